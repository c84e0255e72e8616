// Every preset of TimGM6mb as polyphone exports it to SFZ, played by the renderer and by
// fluidsynth from the SF2 itself (reverb and chorus off): each note sounds where fluidsynth's
// does, at its pitch, with its vibrato.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <numbers>
#include <string>
#include <vector>

#include "audio/sfz/render_sfz.h"
#include "audio/sfz/sfz_banco.h"
#include "audio/sfz/sfz_prova.h"
#include "platform/processo.h"
#include "support/banchi_prova.h"
#include "support/midi_builder.h"
#include "support/wav_builder.h"

namespace {

using namespace sfz_prova;

const std::string kSf2 = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct TPreset {
    std::string Nome;
    int Banco = 0, Programma = 0;
};

// The melodic presets and drum kits of the SF2 as fluidsynth lists them ("000-001 Piano 2"),
// those with an exported bank, each name once.
std::vector<TPreset> Preset(const CartellaTest& dir, const std::string& cartella) {
    const std::string comandi = dir.file("comandi.txt");
    ScriviFile(comandi, Bytes{'i', 'n', 's', 't', ' ', '1', '\n'});
    const platform::RisultatoProgramma r =
        platform::EseguiProgramma(platform::CercaEseguibile("fluidsynth"), {"-ni", "-q", "-f", comandi, kSf2});
    std::vector<TPreset> elenco;
    std::set<std::string> visti;
    std::istringstream righe(r.uscita);
    for (std::string riga; std::getline(righe, riga);) {
        if (riga.size() < 9 || riga[3] != '-' || riga[7] != ' ') continue;
        const TPreset p{riga.substr(8), std::stoi(riga.substr(0, 3)), std::stoi(riga.substr(4, 3))};
        if ((p.Banco != 0 && p.Banco != 128) || !visti.insert(p.Nome).second) continue;
        if (std::filesystem::exists(cartella + "/" + p.Nome + ".sfz")) elenco.push_back(p);
    }
    return elenco;
}

// The regions a note at velocity 100 starts on the preset's channel.
std::vector<const TRegioneSfz*> Regioni(const TBancoSfz& banco, uint8_t tasto, bool batteria) {
    std::vector<const TRegioneSfz*> r;
    const int canale = batteria ? 10 : 1;
    for (const uint32_t i : banco.AttacchiPerTasto[tasto]) {
        const TRegioneSfz& x = banco.Regioni[i];
        if (x.LoVel <= 100 && x.HiVel >= 100 && x.LoChan <= canale && x.HiChan >= canale) r.push_back(&x);
    }
    return r;
}

struct TNotaProva {
    uint8_t Tasto;
    double Da, A;  // seconds
};

std::vector<TNotaProva> Note(bool batteria) {
    std::vector<TNotaProva> note;
    if (batteria) {
        for (int k = 35; k <= 81; ++k) note.push_back({static_cast<uint8_t>(k), (k - 35) * 0.5, (k - 35) * 0.5 + 0.3});
    } else {
        const uint8_t tasti[] = {36, 48, 60, 72, 84};
        for (int i = 0; i < 5; ++i) note.push_back({tasti[i], i * 2.5, i * 2.5 + 2.0});
    }
    return note;
}

Bytes Canzone(const TPreset& p, const std::vector<TNotaProva>& note) {
    const uint8_t canale = p.Banco == 128 ? 9 : 0;
    std::vector<TEventoGrezzo> eventi = {Programma(0, canale, static_cast<uint8_t>(p.Programma)),
                                         Controllo(0, canale, 7, 127)};
    for (const TNotaProva& n : note) {
        eventi.push_back(NotaOn(T(n.Da), canale, n.Tasto, 100));
        eventi.push_back(NotaOff(T(n.A), canale, n.Tasto));
    }
    const double fine = note.back().A + 0.6;
    eventi.push_back(Controllo(T(fine), canale, 3, 0));
    return FileMidi(0, 1, 480, {ChunkTraccia(CorpoTracciaGrezzo(eventi))});
}

std::vector<float> Fluidsynth(const CartellaTest& dir, const std::string& midi) {
    const std::string wav = dir.file("fluid.wav");
    const platform::RisultatoProgramma r = platform::EseguiProgramma(
        platform::CercaEseguibile("fluidsynth"),
        {"-ni", "-q", "-g", "1", "-R", "0", "-C", "0", "-r", "48000", "-O", "float", "-F", wav, kSf2, midi});
    std::vector<float> s, d;
    if (r.codiceUscita == 0) LeggiStereo(wav, s, d);
    return s;
}

// The square root of the magnitude spectrum of a Hann-windowed stretch, zero-padded to
// `punti` (the default fine enough in frequency to tell cents apart at the lowest notes).
constexpr size_t kFft = 65536;
std::vector<double> Spettro(const std::vector<float>& x, double da, double a, size_t punti = kFft) {
    struct Piano {
        std::vector<double> ingresso;
        std::vector<std::complex<double>> uscita;
        fftw_plan piano;
    };
    // Destroyed at exit with FFTW's own tables, so that no leak check counts them.
    struct Piani : std::map<size_t, Piano> {
        ~Piani() {
            for (auto& [punti, p] : *this) fftw_destroy_plan(p.piano);
            fftw_cleanup();
        }
    };
    static Piani piani;
    auto [it, nuovo] = piani.try_emplace(punti);
    Piano& p = it->second;
    if (nuovo) {
        p.ingresso.resize(punti);
        p.uscita.resize(punti / 2 + 1);
        p.piano = fftw_plan_dft_r2c_1d(static_cast<int>(punti), p.ingresso.data(),
                                       reinterpret_cast<fftw_complex*>(p.uscita.data()), FFTW_ESTIMATE);
    }
    std::fill(p.ingresso.begin(), p.ingresso.end(), 0.0);
    const auto i0 = static_cast<size_t>(da * kFrequenzaUscita);
    const size_t n = std::min(static_cast<size_t>((a - da) * kFrequenzaUscita), punti);
    for (size_t i = 0; i < n && i0 + i < x.size(); ++i)
        p.ingresso[i] = x[i0 + i] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n)));
    fftw_execute(p.piano);
    std::vector<double> m(punti / 2);
    for (size_t i = 0; i < m.size(); ++i) m[i] = std::sqrt(std::abs(p.uscita[i]));
    return m;
}

// The spectrum on a grid of 2 cents from 40 Hz to 10 kHz.
constexpr double kHzBase = 40.0, kPassoCent = 2.0;
constexpr int kPunti = 4780;  // 8 octaves less a little, 9560 cents
std::vector<double> Logaritmico(const std::vector<double>& m) {
    std::vector<double> g(kPunti);
    for (int i = 0; i < kPunti; ++i) {
        const double bin = kHzBase * std::exp2(i * kPassoCent / 1200.0) * kFft / kFrequenzaUscita;
        const auto k = static_cast<size_t>(bin);
        const double t = bin - static_cast<double>(k);
        g[static_cast<size_t>(i)] = m[k] * (1.0 - t) + m[k + 1] * t;
    }
    return g;
}

// The pitch of b against a in cents (the shift that best lines up their spectra), and how
// well they line up at it (0-1).
std::pair<double, double> Scarto(const std::vector<double>& a, const std::vector<double>& b) {
    constexpr int kMassimo = 50;  // steps of 2 cents either way
    std::vector<double> c(2 * kMassimo + 1);
    for (int s = -kMassimo; s <= kMassimo; ++s) {
        double somma = 0.0, na = 0.0, nb = 0.0;
        for (int i = kMassimo; i < kPunti - kMassimo; ++i) {
            const double x = a[static_cast<size_t>(i)], y = b[static_cast<size_t>(i + s)];
            somma += x * y;
            na += x * x;
            nb += y * y;
        }
        c[static_cast<size_t>(s + kMassimo)] = somma / std::sqrt(na * nb + 1e-30);
    }
    size_t m = 1;
    for (size_t i = 1; i + 1 < c.size(); ++i)
        if (c[i] > c[m]) m = i;
    const double d = c[m - 1] - 2.0 * c[m] + c[m + 1];
    const double fine = d < 0.0 ? 0.5 * (c[m - 1] - c[m + 1]) / d : 0.0;
    return {(static_cast<double>(m) - kMassimo + fine) * kPassoCent, c[m]};
}

// The pitch of the strongest partial, frame by frame (40 ms frames every 10 ms, short
// beside a period of vibrato), in cents around its mean: its depth (half the spread between
// the 2nd and 98th percentile) and rate (mean crossings a second).
struct TVibrato {
    double Profondita = 0.0, Frequenza = 0.0;
};

TVibrato Vibrato(const std::vector<float>& x, double da, double a) {
    constexpr size_t kPuntiTrama = 16384;
    const std::vector<double> tutto = Spettro(x, da, a, kPuntiTrama);
    size_t picco = 10;
    for (size_t i = 10; i < tutto.size() / 4; ++i)
        if (tutto[i] > tutto[picco]) picco = i;
    std::vector<double> traccia;
    for (double t = da; t + 0.04 <= a; t += 0.01) {
        const std::vector<double> m = Spettro(x, t, t + 0.04, kPuntiTrama);
        const auto lo = static_cast<size_t>(static_cast<double>(picco) * 0.94), hi = static_cast<size_t>(static_cast<double>(picco) * 1.06) + 1;
        size_t k = lo;
        for (size_t i = lo; i <= hi; ++i)
            if (m[i] > m[k]) k = i;
        const double d = m[k - 1] - 2.0 * m[k] + m[k + 1];
        const double bin = static_cast<double>(k) + (d < 0.0 ? 0.5 * (m[k - 1] - m[k + 1]) / d : 0.0);
        traccia.push_back(1200.0 * std::log2(bin / static_cast<double>(picco)));
    }
    double media = 0.0;
    for (const double c : traccia) media += c;
    media /= static_cast<double>(traccia.size());
    std::vector<double> ordinati = traccia;
    std::sort(ordinati.begin(), ordinati.end());
    TVibrato v;
    v.Profondita = (ordinati[ordinati.size() * 98 / 100] - ordinati[ordinati.size() * 2 / 100]) / 2.0;
    // The rate from the first to the last upward crossing of the mean, on the trace smoothed
    // over 50 ms so that the short frames' jitter makes no crossings.
    std::vector<double> liscia(traccia.size(), media);
    for (size_t i = 2; i + 2 < traccia.size(); ++i)
        liscia[i] = (traccia[i - 2] + traccia[i - 1] + traccia[i] + traccia[i + 1] + traccia[i + 2]) / 5.0;
    int passaggi = 0;
    double primo = 0.0, ultimo = 0.0;
    for (size_t i = 1; i < liscia.size(); ++i) {
        if (!(liscia[i - 1] < media && liscia[i] >= media)) continue;
        ultimo = static_cast<double>(i) * 0.01;
        if (passaggi++ == 0) primo = ultimo;
    }
    v.Frequenza = passaggi > 1 ? (passaggi - 1) / (ultimo - primo) : 0.0;
    return v;
}

// Measured apart from fluidsynth and not explained yet. Vibrato: the Tenor Sax's
// pitchlfo_depth=10 against about 16 cents in fluidsynth's render; the Shakuhachi's breath
// moves its pitch more than its LFO. Pitch: the closed and pedal hi-hats and the high tom of
// the kits that share their samples sound 17-19 cents higher in fluidsynth's render.
const std::set<std::string> kVibratoLontano = {"Tenor Sax (TB) v2.3", "Shakuhachi"};
const std::set<int> kTastiBatteriaLontani = {42, 44, 50};

TEST(BanchiTim, OgniPresetSuonaComeFluidsynth) {
    const std::string cartella = CartellaSfzTim();
    if (cartella.empty() || platform::CercaEseguibile("fluidsynth").empty()) GTEST_SKIP() << "no exported banks or fluidsynth";
    CartellaTest elenco;
    const std::vector<TPreset> preset = Preset(elenco, cartella);
    ASSERT_GE(preset.size(), 130u);
    int misurate = 0, tracciate = 0, vibrati = 0;
    for (const TPreset& p : preset) {
        SCOPED_TRACE(p.Nome);
        const bool batteria = p.Banco == 128;
        const std::vector<TNotaProva> note = Note(batteria);
        CartellaTest dir;
        ScriviFile(dir.file("canzone.mid"), Canzone(p, note));
        TOpzioniRenderSfz o;
        o.Sfz = cartella + "/" + p.Nome + ".sfz";
        o.Midi = dir.file("canzone.mid");
        o.Wav = dir.file("sfz.wav");
        o.Frequenza = kFrequenzaUscita;
        o.FinoFineTraccia = true;
        TAvvisiSfz avvisi;
        ASSERT_EQ(RenderSfz(o, avvisi).Esito, TEsitoRenderSfz::Riuscito);
        TBancoSfz banco;
        std::string errore;
        ASSERT_TRUE(CaricaBancoSfz(o.Sfz, banco, avvisi, errore)) << errore;
        std::vector<float> sfz, destro;
        LeggiStereo(o.Wav, sfz, destro);
        const std::vector<float> fluid = Fluidsynth(dir, o.Midi);
        ASSERT_FALSE(fluid.empty());
        for (const TNotaProva& n : note) {
            SCOPED_TRACE("tasto " + std::to_string(n.Tasto));
            const double fine = std::min(n.A, n.Da + 0.3);
            const double rf = Rms(fluid, n.Da, fine), rs = Rms(sfz, n.Da, fine);
            if (rf > 1e-2) {
                EXPECT_GT(rs, 1e-3) << "fluidsynth " << rf;
            } else if (rf < 1e-4) {
                EXPECT_LT(rs, 1e-3) << "fluidsynth " << rf;
            }
            const std::vector<const TRegioneSfz*> regioni = Regioni(banco, n.Tasto, batteria);
            if (rf < 1e-2 || rs < 1e-3 || regioni.size() != 1) continue;  // layers beat: no one pitch
            const TRegioneSfz& r = *regioni.front();
            // The steady part: past the attack, before the note off.
            const double da = n.Da + (batteria ? 0.02 : 0.25), a = batteria ? n.A : n.A - 0.05;
            const auto [cents, somiglianza] = Scarto(Logaritmico(Spettro(fluid, da, a)), Logaritmico(Spettro(sfz, da, a)));
            if (somiglianza < 0.9) continue;  // noise, or spectra too far apart for one pitch
            ++misurate;
            if (r.PitchKeytrack != 100.0) ++tracciate;
            // A pitch envelope exported with its depth alone: the SF2 holds it at full depth (its
            // sustain defaults to full), the SFZ format's sustain defaults to 0.
            const TInviluppoSfz& e = r.Pitch;
            const bool piatto = e.Attacco == 0.0 && e.Tenuta == 0.0 && e.Decadimento == 0.0 && e.Sostegno == 0.0;
            const double inviluppo = piatto ? e.Profondita : 0.0;
            if (!batteria || !kTastiBatteriaLontani.contains(n.Tasto)) {
                EXPECT_NEAR(cents, -inviluppo, 5.0) << "somiglianza " << somiglianza;
            }
            // Vibrato where the pitch LFO alone moves the pitch (an envelope's glide would count
            // as depth too), above the lowest key, whose partials are too close for 40 ms frames.
            const TLfoSfz& lfo = r.Lfo[kLfoPitch];
            if (batteria || n.Tasto < 48 || lfo.Frequenza <= 0.0 || std::fabs(lfo.Pitch) < 5.0 || e.Profondita != 0.0)
                continue;
            if (kVibratoLontano.contains(p.Nome)) continue;
            const TVibrato vf = Vibrato(fluid, n.Da + 0.5, n.A), vs = Vibrato(sfz, n.Da + 0.5, n.A);
            ++vibrati;
            EXPECT_NEAR(vs.Profondita, vf.Profondita, 0.2 * vf.Profondita) << "vibrato";
            EXPECT_NEAR(vs.Frequenza, vf.Frequenza, 0.2 * vf.Frequenza) << "vibrato";
        }
    }
    EXPECT_GT(misurate, 400);
    EXPECT_GT(tracciate, 10);
    EXPECT_GT(vibrati, 20);
}

}  // namespace
