/*
 * Rebalances cymbals, and in rock mode also kick and snare, inside an already rendered drum stem.
 * RegolaPiattiContestuali checks that the stem is the registered render, then CorreggiBatteria
 * renders each class separately, measures how far their sum is from the stem, computes corrections
 * and builds a new file that replaces the stem. Temporary files and the registration belong to one
 * TPuliziaPiatti, which outlives the whole attempt. Except for a stop by the user, a failure
 * becomes a message and the stem stays as it was.
 */
#include "balance/piatti_contestuali.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/somma_wav.h"
#include "audio/stato_mixer.h"
#include "balance/piatti_interno.h"
#include "balance/registro_piatti.h"
#include "midi/nome_temp.h"
#include "platform/core_cpu.h"
#include "platform/formato_numeri.h"
#include "platform/sostituzione_sicura.h"
#include "platform/unita.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kAmix = "amix=inputs=";
// normalize=0 keeps amix from scaling its inputs down, without which neither the difference nor
// the rebuilt mix would have the right level.
constexpr const char* kAmixCoda = ":normalize=0:duration=longest:dropout_transition=0";
// Just above the -70 that silence measures, so a silent difference never counts as audible.
constexpr double kSogliaDifferenza = -69.0;
const std::array<const char*, kClassiPiatti> kEtichette = {"crash", "ride", "", "cassa", "rullante"};

// Everything one run names on disk, deleted however the run ends, and the registration with it.
struct TPuliziaPiatti {
    TRenderClassi Classi;
    std::string Differenza;
    std::string Ricostruito;
    // The error_code overload keeps the destructor from throwing on a file that was never written
    // or has already been moved over the stem.
    ~TPuliziaPiatti() {
        std::error_code errore;
        for (const auto* lista : {&Classi.Midi, &Classi.Wav}) {
            for (const std::string& f : *lista) fs::remove(f, errore);
        }
        if (!Differenza.empty()) fs::remove(Differenza, errore);
        if (!Ricostruito.empty()) fs::remove(Ricostruito, errore);
        PulisciRenderPiatti();
    }
};

std::string Db4(double v) { return platform::FormatFloat("0.0000", v); }

// The sum of the class renders at the stem's gain minus the stem: what the split misses.
std::string GrafoDifferenza(int32_t n, double guadagno) {
    // The class renders are inputs 0 to n-1 and the stem is input n. Its volume of -1 has no dB
    // unit, so it is a linear factor that flips the polarity and makes the last amix a
    // subtraction.
    std::string g;
    for (int32_t k = 0; k < n; ++k) g += "[" + std::to_string(k) + ":a]";
    return g + kAmix + std::to_string(n) + kAmixCoda + ",volume=" + Db4(guadagno) + "dB[sum];[" + std::to_string(n) +
           ":a]volume=-1[neg];[sum][neg]" + kAmix + "2" + kAmixCoda;
}

// Outside rock mode the stem is replaced by its three class renders, each at the stem's gain plus
// its correction. In rock mode the stem stays as the base and each class adds only its change:
// about -6 dB gives a factor near -0.5, which takes half of that class away, and 0 dB adds
// nothing.
std::string GrafoRicostruzione(bool modoRock, double guadagno, const std::array<double, kClassiPiatti>& correzioni,
                               int64_t campioni) {
    std::string g;
    if (!modoRock) {
        for (int32_t k = 0; k < 3; ++k) {
            g += "[" + std::to_string(k) + ":a]volume=" + Db4(guadagno + correzioni[k]) + "dB[g" + std::to_string(k) +
                 "];";
        }
        g += "[g0][g1][g2]" + std::string(kAmix) + "3" + kAmixCoda;
    } else {
        g = "[0:a]anull[base];";
        for (int32_t k = 0; k < kClassiPiatti; ++k) {
            const double f = (platform::GuadagnoDaDb(correzioni[k]) - 1.0) * platform::GuadagnoDaDb(guadagno);
            g += "[" + std::to_string(k + 1) + ":a]volume=" + platform::FormatFloat("0.00000000", f) + "[d" +
                 std::to_string(k) + "];";
        }
        g += "[base][d0][d1][d2][d3][d4]" + std::string(kAmix) + "6" + kAmixCoda;
    }
    // apad alone would never end; with atrim the result has exactly the stem's sample count,
    // whether the mix is shorter or longer.
    return g + ",apad,atrim=end_sample=" + std::to_string(campioni);
}

// Holds references, so the stem list and the environment must outlive it; Batteria is range
// checked before it is built.
struct TIngressiPiatti {
    const std::vector<TStemBilancio>& Stem;
    size_t Batteria;
    const TAmbientePiatti& Ambiente;
    bool Rock;
    bool Disco;
    const TStemBilancio& StemBatteria() const { return Stem[Batteria]; }
};

// The corrections per class and their log lines; class 2 stays at 0.
std::array<double, kClassiPiatti> Correzioni(const TIngressiPiatti& x, const TColpiPiatti& colpi,
                                             const TProfiliLoudness& misure, int32_t n, std::string& messaggio) {
    std::vector<bool> altri(x.Stem.size(), false);
    for (size_t i = 0; i < x.Stem.size(); ++i) altri[i] = x.Stem[i].Incluso && i != x.Batteria;
    const TProfiliLoudness profili = CampoStem(x.Stem, &TStemBilancio::Profilo);
    const std::vector<double> guadagni = CampoStem(x.Stem, &TStemBilancio::Guadagno);
    // The floor of 0.01 keeps the logarithm finite when Fattore is 0. A gain of 3 dB with a
    // Fattore of 0.5 gives a shift of about 9 dB.
    const double spostamento =
        x.StemBatteria().Guadagno - platform::DbDaGuadagno(std::max(x.StemBatteria().Fattore, 0.01));
    std::array<double, kClassiPiatti> correzioni{};
    for (int32_t k = 0; k < n; ++k) {
        if (k == 2) continue;
        double rapporto = 0.0;
        int32_t finestre = 0;
        const bool ritmo = k >= 3;
        // A class with fewer than four hits or no measured series keeps a correction of 0 but
        // still gets its log line, with ratio and windows at 0.
        if (colpi.Colpi[k] >= 4 && static_cast<size_t>(k) < misure.size() && !misure[k].empty()) {
            // True only if the hardest hit reaches velocity 64, and in disco mode never for
            // classes 3 and 4.
            const bool rialzo = colpi.VelocitaMassima[k] >= 64 && !(x.Disco && ritmo);
            correzioni[k] = GuadagnoPiattiContestuale({misure[k], colpi.Finestre[k], spostamento, rialzo, ritmo},
                                                      {profili, altri, guadagni}, rapporto, finestre);
        }
        const std::string riga =
            std::string(ritmo ? "rock " : "piatti ") + kEtichette[k] +
            (ritmo ? ": rapporto accompagnamento " : ": rapporto attacchi ") + platform::FormatFloat("0.0", rapporto) +
            (ritmo ? " dB, fascia -4..+2 dB, " : " dB, fascia -24..-12 dB, ") + std::to_string(finestre) +
            " finestre, correzione " + platform::FormatFloat("0.0", correzioni[k]) + " dB";
        messaggio += (messaggio.empty() ? "" : "; ") + riga;
    }
    return correzioni;
}

// The class renders at the stem's gain minus the stem, as the difference graph computes it:
// summed in this process when it can sum those files as ffmpeg does, by ffmpeg otherwise.
void ScriviDifferenza(const TAmbientePiatti& ambiente, const std::vector<std::string>& classi, const std::string& stem,
                      int32_t n, double guadagno, const std::string& uscita) {
    // Stays outside the try, whose handler would swallow the exception of a user's stop.
    VerificaInterruzionePiatti(ambiente.Continua);
    try {
        // The gain goes through the same four-decimal text as in the ffmpeg graph, so both ways
        // apply the same factor.
        const std::vector<TGruppoSomma> gruppi = {{classi, FattoreVolumeDb(Db4(guadagno))}, {{stem}, -1.0f}};
        if (SommaGruppiWavFloat(gruppi, uscita, nullptr, static_cast<size_t>(std::max(NumeroCoreFisici(), 1)))) return;
    } catch (const std::exception&) {
        // ffmpeg's run tells what is wrong with these files
    }
    std::vector<std::string> ingressi = classi;
    ingressi.push_back(stem);
    EseguiFFmpegPiatti(ambiente.FFmpeg, GrafoDifferenza(n, guadagno), uscita, ingressi, ambiente.Continua);
}

// The difference is too loud to count as silence against the stem.
bool DifferenzaUdibile(double livello, const TIngressiPiatti& x) {
    // For a stem at -20 with a gain of 2 dB the relative limit is -53: a difference at -50 is
    // audible, one at -60 is not.
    return livello > kSogliaDifferenza && livello > x.StemBatteria().Lufs + x.StemBatteria().Guadagno - 35.0;
}

// True only once the stem on disk has been replaced. On false, messaggio may still hold a reason
// or the log lines of corrections that were all 0.
bool CorreggiBatteria(const TIngressiPiatti& x, std::string& messaggio, TPuliziaPiatti& pulizia) {
    const TPiattiContinua& continua = x.Ambiente.Continua;
    const std::string& stem = x.StemBatteria().Percorso;
    const int64_t campioni = ContaCampioniWav(stem);
    if (campioni < 1) throw std::runtime_error("Durata WAV non leggibile");
    TColpiPiatti colpi;
    if (!LeggiColpiPiatti(RenderPiattiRegistrato().MidiCopia, x.Rock, colpi)) return false;
    // These checks come before the class renders, which would be wasted if no class had enough
    // hits.
    if (!AbbastanzaColpiPiatti(colpi, x.Rock) || !ComandoPiattiUtilizzabile(RenderPiattiRegistrato())) return false;
    const int32_t n = x.Rock ? 5 : 3;
    RenderClassiPiatti(n, x.Rock, continua, pulizia.Classi);

    const double guadagno = x.StemBatteria().Guadagno;
    // The name is stored before the file is written, so a partial file is deleted too.
    pulizia.Differenza = NomeFileTempUnico("zor_piatti_diff_", ".wav");
    ScriviDifferenza(x.Ambiente, pulizia.Classi.Wav, stem, n, guadagno, pulizia.Differenza);
    std::vector<std::string> misurati = pulizia.Classi.Wav;
    // The difference goes last, so its loudness is at index n and the profiles 0 to n-1 match the
    // class numbers Correzioni uses.
    misurati.push_back(pulizia.Differenza);
    std::vector<double> lufs;
    TProfiliLoudness profili;
    x.Ambiente.Misura(misurati, lufs, profili);
    const double differenza = static_cast<size_t>(n) < lufs.size() ? lufs[static_cast<size_t>(n)] : -999.0;
    // Here the whole difference would end up in the result, since the class renders replace the
    // stem; rock mode keeps the stem and is judged further down.
    if (!x.Rock && DifferenzaUdibile(differenza, x)) {
        messaggio = "piatti: ricostruzione non abbastanza fedele, kit originale conservato";
        return false;
    }
    const std::array<double, kClassiPiatti> correzioni = Correzioni(x, colpi, profili, n, messaggio);
    if (std::all_of(correzioni.begin(), correzioni.end(), [](double c) { return c == 0.0; })) return false;
    if (x.Rock) {
        double m = 0.0;
        // In rock mode the error enters only in proportion to the largest change: -3 dB gives
        // |0.708 - 1| = 0.292, about -10.7 dB, so a difference at -45 is judged as -55.7.
        for (double c : correzioni) m = std::max(m, std::fabs(platform::GuadagnoDaDb(c) - 1.0));
        if (DifferenzaUdibile(platform::DbDaGuadagno(std::max(m, 0.000001)) + differenza, x)) {
            messaggio = "rock: separazione non abbastanza fedele per la correzione richiesta, kit originale conservato";
            return false;
        }
    }
    pulizia.Ricostruito = NomeFileTempUnico("zor_piatti_mix_", ".wav");
    std::vector<std::string> parti;
    // The order must match GrafoRicostruzione, which reads the stem as input 0 and class k as
    // input k + 1 in rock mode.
    if (x.Rock) parti.push_back(stem);
    parti.insert(parti.end(), pulizia.Classi.Wav.begin(), pulizia.Classi.Wav.end());
    EseguiFFmpegPiatti(x.Ambiente.FFmpeg, GrafoRicostruzione(x.Rock, guadagno, correzioni, campioni),
                       pulizia.Ricostruito, parti, continua);
    // Last chance to honour a stop before the stem is changed.
    VerificaInterruzionePiatti(continua);
    // Moved into place, never copied over: a failure leaves the previous stem whole.
    std::string errore;
    if (!platform::SostituisciFileConFile(stem, pulizia.Ricostruito, errore)) {
        throw std::runtime_error("Salvataggio piatti corretto fallito");
    }
    return true;
}

}  // namespace

// The command must contain the MIDI copy's path and a "-F" followed by another argument; the end
// test on opzione has to precede the + 1.
bool ComandoPiattiUtilizzabile(const TRenderPiatti& r) {
    const auto midi = std::find(r.Parametri.begin(), r.Parametri.end(), r.MidiCopia);
    const auto opzione = std::find(r.Parametri.begin(), r.Parametri.end(), "-F");
    return !r.MidiCopia.empty() && midi != r.Parametri.end() && opzione != r.Parametri.end() &&
           opzione + 1 != r.Parametri.end();
}

// Uses the same minimum of four hits as Correzioni, so a pass means at least one class can be
// considered. Class 2 does not count, as it is never corrected.
bool AbbastanzaColpiPiatti(const TColpiPiatti& colpi, bool modoRock) {
    return colpi.Colpi[0] >= 4 || colpi.Colpi[1] >= 4 || (modoRock && (colpi.Colpi[3] >= 4 || colpi.Colpi[4] >= 4));
}

bool RegolaPiattiContestuali(const std::vector<TStemBilancio>& stem, int32_t indiceBatteria,
                             const TAmbientePiatti& ambiente, std::string& messaggio) {
    messaggio.clear();
    const TRenderPiatti& registrato = RenderPiattiRegistrato();
    if (indiceBatteria < 0 || static_cast<size_t>(indiceBatteria) >= stem.size() || registrato.MidiCopia.empty() ||
        stem[static_cast<size_t>(indiceBatteria)].Percorso != registrato.Wav) {
        return false;
    }
    const bool rock = ambiente.ModoRock;
    const TIngressiPiatti x{stem, static_cast<size_t>(indiceBatteria), ambiente, rock, rock && ambiente.ModoDisco};
    // Created only after the checks above, so a call for another stem leaves the registration in
    // place; declared outside the try, it cleans up on a return and on a rethrow.
    TPuliziaPiatti pulizia;
    try {
        return CorreggiBatteria(x, messaggio, pulizia);
    } catch (const std::exception& e) {
        // A stop by the user must reach the caller and end the run, so it is not turned into a
        // message.
        if (std::string(e.what()) == kInterrottoUtente) throw;
        messaggio = std::string("piatti: controllo non applicato, kit originale conservato: ") + e.what();
        return false;
    }
}
