/*
 * Writes, as text, the filter graphs that ffmpeg runs for the final mix. CatenaMix joins the stems
 * and adds tone, echo or reverb as TSchemaMix asks; the Grafo functions then close that chain, or
 * a stereo step over a finished file, with the pad [wav] and, when measuring, [misout] and the
 * profile's [pr0] to [pr9]. The functions fit together through pad names and through whether a
 * piece of text ends open or closed, so a change to one end needs the same change at the other.
 */
#include "audio/filtri_mix.h"

#include "platform/formato_numeri.h"

const std::array<TBandaProfilo, 7> BandeProfilo = {{
    {40, 150}, {150, 400}, {400, 1000}, {1000, 3000}, {3000, 6000}, {6000, 10000}, {10000, 16000},
}};

namespace {

constexpr const char* kMono = "pan=mono|c0=0.5*c0+0.5*c1";
constexpr const char* kSoloRms = "measure_perchannel=none:measure_overall=RMS_level";
constexpr const char* kLimitatoreMix = "alimiter=limit=0.97:level=disabled:attack=50:release=300:asc=0";
// The text before this must leave the [echoMain] pad waiting and end with the echo send still
// open. The levels repeat those of the plain aecho in CatenaMix: 0.8 * 0.9 = 0.72 dry, 0.4 * 0.9 =
// 0.36 at 80 ms and 0.3 * 0.9 = 0.27 at 150 ms. Only the delayed copies of the send are mixed in,
// so the drums get no echo.
constexpr const char* kEcoAsciutto =
    ",asplit=2[delay1][delay2];"
    "[delay1]adelay=80|80,volume=0.36[e1];[delay2]adelay=150|150,volume=0.27[e2];"
    "[echoMain]volume=0.72[echoDry];[echoDry][e1][e2]amix=inputs=3:normalize=0:duration=longest:dropout_transition=0";
// The response is scaled to unit energy ("gain to noise"), so that the wet send has the
// send's own power whatever the response's length; afir's default scales it by the sum of
// its magnitudes, which leaves a long diffuse tail some 30-40 dB under the send, unheard.
constexpr const char* kRispostaImpulso =
    ":a]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo,atrim=end=1.2,afade=t=out:st=0.78:d=0.42[ir_p];"
    "[torev]highpass=f=250[torevhp];[torevhp][ir_p]afir=gtype=gn[wet];[wet]volume=";

std::string Due(double valore) { return platform::FormatFloat("0.00", valore); }

std::string Ingresso(int32_t i) { return "[" + std::to_string(i) + ":a]"; }

// The drums are the whole mix here, so there is nothing left to echo or reverberate.
bool SoloBatteria(const TSchemaMix& s) { return s.BatteriaSenzaRiverbero && s.K == 0 && s.N == 1; }

// The stems split for the dry-drum mode without a prepared send: S1 splits every stem but
// the drums, S2 feeds the whole mix, S3 the reverb.
struct TRamiBatteria {
    std::string S1;
    std::string S2;
    std::string S3;
};

TRamiBatteria RamiBatteria(const TSchemaMix& s) {
    TRamiBatteria rami;
    // Outside this mode the three texts stay empty, and the amix in CatenaMix has no input labels:
    // ffmpeg then connects the inputs in order.
    if (!ModoBatteriaAsciutta(s) || s.D >= 0) return rami;
    for (int32_t i = 0; i < s.N; ++i) {
        const std::string n = std::to_string(i);
        if (i == s.K) {
            rami.S2 += Ingresso(i);
            continue;
        }
        // With N 3 and K 1, S1 splits inputs 0 and 2, S2 is "[m0][1:a][m2]" and S3 is "[w0][w2]".
        rami.S1 += Ingresso(i) + "asplit=2[m" + n + "][w" + n + "];";
        rami.S2 += "[m" + n + "]";
        rami.S3 += "[w" + n + "]";
    }
    return rami;
}

std::string SommaSenzaBatteria(const TSchemaMix& s, const TRamiBatteria& rami, bool normalizzaPrima) {
    const std::string opzioni = normalizzaPrima ? ":normalize=0:duration=longest:dropout_transition=0"
                                                : ":duration=longest:dropout_transition=0:normalize=0";
    // N - 1 must equal the number of pads in S3, which lacks just the drums.
    return rami.S3 + "amix=inputs=" + std::to_string(s.N - 1) + opzioni + ",aresample=48000";
}

// Limiter and the stereo step's place at the end of a chain without the reverb's pads.
std::string CodaSemplice(const TSchemaMix& s) {
    std::string coda;
    if (s.Mastering) coda += std::string(",") + kLimitatoreMix;
    if (s.Larghezza != 1.0) coda += ",anull";
    return coda;
}

std::string RiverberoIR(const TSchemaMix& s, const TRamiBatteria& rami) {
    // Closes the chain that CatenaMix left open. The reverb's send is then the prepared input, the
    // stems without drums, or a copy of the whole mix. Each path ends in "[out]", which
    // SenzaPadFinale relies on.
    std::string c = "[base];";
    if (s.D >= 0) {
        c += "[base]anull[main];" + Ingresso(s.D) + "aresample=48000[torev];";
    } else if (ModoBatteriaAsciutta(s)) {
        c += "[base]anull[main];" + SommaSenzaBatteria(s, rami, false) + "[torev];";
    } else {
        c += "[base]asplit=2[main][torev];";
    }
    // kRispostaImpulso begins with ":a]", which completes the input label opened here, and ends at
    // "volume=", waiting for the number. A StileRiverbero of 1 gives 0.25.
    c += "[" + std::to_string(s.R) + kRispostaImpulso + Due(0.25 * s.StileRiverbero) + "[wetlow];";
    const bool allarga = s.Larghezza != 1.0;
    if (s.Mastering) {
        c += "[main][wetlow]amix=inputs=2:normalize=0[premaster];[premaster]";
        // The limiter follows the sum, so it also holds the peaks that the reverb adds.
        c += kLimitatoreMix;
        c += allarga ? "[prestereo];[prestereo]anull[out]" : "[out]";
    } else {
        c += allarga ? "[main][wetlow]amix=inputs=2:normalize=0[prestereo];[prestereo]anull[out]"
                     : "[main][wetlow]amix=inputs=2:normalize=0[out]";
    }
    return c;
}

std::string CodaMisura(bool profilo, const std::string& apertura) {
    if (!profilo) return apertura + "asplit=2[wav][mis];[mis]ebur128=peak=true[misout]";
    // apertura must end where a filter can follow directly, with a pad label or a comma. ebur128
    // also passes audio on, so its output needs the pad [misout].
    return apertura + "asplit=3[wav][mis][prof];[mis]ebur128=peak=true[misout];" + FiltroProfiloStile("[prof]");
}

}  // namespace

std::string FiltroProfiloStile(const std::string& Etichetta) {
    // Ten copies: the whole mix in mono, the seven bands, mid and side. The count, the pads 8 and
    // 9 and the loop in AggiungiMappeProfilo all depend on BandeProfilo having seven entries.
    std::string t = Etichetta + "asplit=10";
    for (int i = 0; i < 10; ++i) t += "[pq" + std::to_string(i) + "]";
    t += std::string(";[pq0]") + kMono + ",astats@tot=" + kSoloRms + "[pr0];";
    for (size_t i = 0; i < BandeProfilo.size(); ++i) {
        const std::string basso = std::to_string(BandeProfilo[i].Basso);
        const std::string alto = std::to_string(BandeProfilo[i].Alto);
        // Each filter is doubled for a steeper edge, 24 dB per octave instead of 12, so that
        // neighbouring bands leak less into the reading. The name after "@" tells the astats
        // results apart.
        t += "[pq" + std::to_string(i + 1) + "]" + kMono + ",highpass=f=" + basso + ",highpass=f=" + basso +
             ",lowpass=f=" + alto + ",lowpass=f=" + alto + ",astats@b" + std::to_string(i) + "=" + kSoloRms + "[pr" +
             std::to_string(i + 1) + "];";
    }
    t += std::string("[pq8]") + kMono + ",astats@mid=" + kSoloRms + "[pr8];" +
         "[pq9]pan=mono|c0=0.5*c0-0.5*c1,astats@side=" + kSoloRms + "[pr9]";
    return t;
}

void AggiungiMappeProfilo(std::vector<std::string>& Parametri) {
    for (int i = 0; i < 10; ++i) {
        // A labelled output of the graph must be mapped, so each one goes to the null muxer, which
        // discards the audio. This fits only a graph built with the profile.
        Parametri.insert(Parametri.end(), {"-map", "[pr" + std::to_string(i) + "]", "-f", "null", "-"});
    }
}

std::string CatenaEqCorrettiva(const std::array<double, 7>& G) {
    // The outer bands get shelves. The five between get bells at about the geometric middle of
    // their band, as wide as the band in octaves: for 150-400 Hz the middle is about 245 and
    // log2(400 / 150) is about 1.4. The text ends without a comma.
    return "bass=g=" + Due(G[0]) + ":f=120" + ",equalizer=f=245:t=o:w=1.4:g=" + Due(G[1]) +
           ",equalizer=f=630:t=o:w=1.3:g=" + Due(G[2]) + ",equalizer=f=1730:t=o:w=1.6:g=" + Due(G[3]) +
           ",equalizer=f=4240:t=o:w=1:g=" + Due(G[4]) + ",equalizer=f=7750:t=o:w=0.75:g=" + Due(G[5]) +
           ",treble=g=" + Due(G[6]) + ":f=12000";
}

bool UsaRispostaImpulso(const TSchemaMix& Schema) { return Schema.R >= 0 && !SoloBatteria(Schema); }

bool ModoBatteriaAsciutta(const TSchemaMix& s) {
    // The mode needs an effect to keep the drums out of, and a way to do so: a known drum stem
    // among others, or a prepared send.
    return s.BatteriaSenzaRiverbero && (s.R >= 0 || s.Eco) && ((s.K >= 0 && s.N > 1) || s.D >= 0);
}

std::string CatenaMix(const TSchemaMix& s) {
    const TRamiBatteria rami = RamiBatteria(s);
    // normalize=0 adds the stems at their own level; amix would otherwise scale them down by the
    // number of inputs.
    std::string c = rami.S1 + rami.S2 + "amix=inputs=" + std::to_string(s.N) +
                    ":duration=longest:dropout_transition=0:normalize=0,aresample=48000";
    if (s.Bassi) c += ",bass=g=" + Due(s.GuadagnoBassi);
    if (s.Alti) c += ",treble=g=" + Due(s.GuadagnoAlti);
    if (!s.StileEq.empty()) c += "," + s.StileEq;
    if (s.Presenza) c += ",bass=g=-3:f=100,equalizer=f=2500:t=q:w=0.8:g=4,treble=g=4:f=8000";
    // Echo is tested before the impulse response, so with both set the echo is used and the chain
    // does not end in "[out]".
    if (s.Eco && ModoBatteriaAsciutta(s)) {
        c += "[echoMain];";
        c += s.D >= 0 ? Ingresso(s.D) + "aresample=48000" : SommaSenzaBatteria(s, rami, true);
        return c + kEcoAsciutto + CodaSemplice(s);
    }
    if (s.Eco) {
        if (!SoloBatteria(s)) c += ",aecho=0.8:0.9:80|150:0.4|0.3";
        return c + CodaSemplice(s);
    }
    if (UsaRispostaImpulso(s)) return c + RiverberoIR(s, rami);
    return c + CodaSemplice(s);
}

namespace {

// The chain without the reverb's closing pad "[out]".
std::string SenzaPadFinale(const std::string& Catena, bool ConIR) {
    // "[out]" is five characters. ConIR must be true only when CatenaMix ended with the reverb;
    // otherwise the end of a real filter would be cut off.
    return ConIR && Catena.size() >= 5 ? Catena.substr(0, Catena.size() - 5) : Catena;
}

}  // namespace

std::string GrafoMixMisura(const std::string& Catena, bool ConIR, bool Profilo) {
    // With its closing pad gone, the chain ends in an open filter in both cases, so one "[mix]"
    // label serves them alike.
    return CodaMisura(Profilo, SenzaPadFinale(Catena, ConIR) + "[mix];[mix]");
}

std::string GrafoSoloMix(const std::string& Catena, bool ConIR) { return SenzaPadFinale(Catena, ConIR) + "[wav]"; }

std::string GrafoStereoMisura(const std::string& FiltroStereo, bool Profilo) {
    // The comma links the filter straight to asplit, so FiltroStereo must be a bare filter or
    // chain without pad labels of its own at either end.
    return CodaMisura(Profilo, "[0:a]" + FiltroStereo + ",");
}

std::string GrafoSoloStereo(const std::string& FiltroStereo) { return "[0:a]" + FiltroStereo + "[wav]"; }
