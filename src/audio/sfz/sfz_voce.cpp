#include "audio/sfz/sfz_voce.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/unita.h"

namespace {

// Pitch, filter, LFO and envelope modulation change every this many frames.
constexpr int kSottoBlocco = 64;
// Six octaves above the sample's own rate: past that the interpolation only aliases.
constexpr double kPassoMassimo = 64.0;
constexpr double kGlideSecondi = 0.005;
// A glide this close to its target (relative, about -100 dB) jumps there.
constexpr double kGlideFinito = 1.0e-5;

void Modi(TVoceSfz& v, const TRegioneSfz& r, const TCampioneSfz& c, bool daRilascio) {
    TModoLoopSfz modo = r.Loop;
    if (modo == TModoLoopSfz::DalCampione) modo = c.LoopInizio ? TModoLoopSfz::Continuo : TModoLoopSfz::NoLoop;
    // count plays the sample whole, so many times, whatever the loop mode says.
    if (r.Count > 0) modo = TModoLoopSfz::OneShot;
    // A release sample plays once through: no key is left to end a loop.
    if (daRilascio && (modo == TModoLoopSfz::Continuo || modo == TModoLoopSfz::Sostenuto)) modo = TModoLoopSfz::NoLoop;
    v.IgnoraNoteOff = daRilascio || modo == TModoLoopSfz::OneShot;
    v.LoopInizio = std::clamp<int64_t>(r.LoopStart.value_or(c.LoopInizio.value_or(0)), 0, v.Fine - 1);
    v.LoopFine = std::clamp<int64_t>(r.LoopEnd.value_or(c.LoopFine.value_or(v.Fine - 1)), 0, v.Fine - 1);
    v.Loop = (modo == TModoLoopSfz::Continuo || modo == TModoLoopSfz::Sostenuto) && v.LoopFine > v.LoopInizio;
    v.LoopSoloTenuta = modo == TModoLoopSfz::Sostenuto;
    v.GiriLoop = r.LoopCount;
    v.Ripetizioni = std::max<int64_t>(r.Count - 1, 0);
}

// A controller's value as a 0-1 fraction; the note's own velocity and key past 127.
double ValoreCc(const TVoceSfz& v, const TControlliSfz& controlli, int cc) {
    if (cc == kCcVelocitaSfz) return v.Velocita / 127.0;
    if (cc == kCcTastoSfz) return v.Nota / 127.0;
    return controlli[static_cast<size_t>(cc)] / 127.0;
}

// The amplitude envelope with its controllers, read once at the note's start.
TInviluppoSfz InviluppoAmp(const TVoceSfz& v, const TControlliSfz& controlli) {
    TInviluppoSfz e = v.R->Amp;
    using B = TBersaglioCcSfz;
    for (const TModulazioneCcSfz& m : v.R->Modulazioni) {
        const double x = m.Quantita * ValoreCc(v, controlli, m.Cc);
        switch (m.Bersaglio) {
            case B::AmpRitardo: e.Ritardo += x; break;
            case B::AmpAttacco: e.Attacco += x; break;
            case B::AmpTenuta: e.Tenuta += x; break;
            case B::AmpDecadimento: e.Decadimento += x; break;
            case B::AmpSostegno: e.Sostegno += x; break;
            case B::AmpRilascio: e.Rilascio += x; break;
            default: break;
        }
    }
    return e;  // negative times and a sustain out of 0-1 are clamped by the envelope
}

void AvviaLfo(TVoceSfz& v, double frequenza) {
    v.NumLfo = 0;
    for (size_t i = 0; i < v.R->Lfo.size() && v.NumLfo < static_cast<int>(v.Lfo.size()); ++i) {
        const auto indice = static_cast<uint8_t>(i);
        if (LfoAttivoSfz(v.R->Lfo[i], *v.R, indice)) AvviaLfoSfz(v.Lfo[static_cast<size_t>(v.NumLfo++)], v.R->Lfo[i], indice, frequenza);
    }
}

// The Catmull-Rom weights of the four neighbours at kFasi fractions between two frames: the
// inner loop reads them instead of evaluating the polynomial (the fraction rounded to 1/1024
// moves a sample by less than its own rounding).
constexpr int kFasi = 1024;
// In single precision, as the samples are: the sum of four products loses nothing audible.
// A row is one vector, so that the four products are one multiplication.
using TQuattro = float __attribute__((vector_size(16)));
struct TPesiHermite {
    std::array<TQuattro, kFasi + 1> Pesi{};
    TPesiHermite() {
        for (int i = 0; i <= kFasi; ++i) {
            const double t = static_cast<double>(i) / kFasi, t2 = t * t, t3 = t2 * t;
            Pesi[static_cast<size_t>(i)] = TQuattro{static_cast<float>(-0.5 * t3 + t2 - 0.5 * t),
                                                    static_cast<float>(1.5 * t3 - 2.5 * t2 + 1.0),
                                                    static_cast<float>(-1.5 * t3 + 2.0 * t2 + 0.5 * t),
                                                    static_cast<float>(0.5 * t3 - 0.5 * t2)};
        }
    }
};
const TPesiHermite kPesi;

// The weighted sum of p[-1] .. p[2], in pairs.
inline double Pesata(const float* p, const TQuattro& w) {
    TQuattro x;
    std::memcpy(&x, p - 1, sizeof x);
    const TQuattro prodotti = x * w;
    const TQuattro coppie = prodotti + __builtin_shufflevector(prodotti, prodotti, 2, 3, 0, 1);
    return coppie[0] + coppie[1];
}

// Catmull-Rom through p[-1] .. p[2], t in [0, 1) between p[0] and p[1].
inline double Hermite(const float* p, double t) { return Pesata(p, kPesi.Pesi[static_cast<size_t>(t * kFasi + 0.5)]); }

// The same at a position in the sample, rounded to 1/kFasi of a frame in one step: the frame
// and the row of weights are the integer and fractional parts of one product, so there is no
// subtraction and second rounding. A fraction that rounds up to the next frame reads that
// frame with the weights of 0, which equal the last row; the frame after the four it reads
// must exist, with a weight of 0.
inline double HermiteA(const float* campioni, double pos) {
    const auto q = static_cast<uint64_t>(static_cast<int64_t>(pos * kFasi + 0.5));
    return Pesata(campioni + q / kFasi, kPesi.Pesi[q % kFasi]);
}

void Spegni(TVoceSfz& v) { v.Vita = TVitaVoceSfz::Libera; }

}  // namespace

double GuadagnoVelocitaSfz(double veltrack, int velocita) {
    const double v = std::clamp(velocita, 0, 127) / 127.0;
    if (veltrack >= 0.0) return 1.0 - veltrack * (1.0 - v * v);
    const double inversa = 1.0 - v;
    return 1.0 + veltrack * (1.0 - inversa * inversa);
}

bool AvviaVoceSfz(TVoceSfz& v, const TAvvioVoceSfz& a, double frequenza) {
    const TRegioneSfz& r = *a.Regione;
    const TCampioneSfz& c = *a.Campione;
    const int64_t fine = r.End ? std::min(*r.End + 1, c.Frame) : c.Frame;
    if (r.End == -1 || r.Offset >= fine) return false;
    v = {};
    v.Vita = TVitaVoceSfz::Suona;
    v.R = a.Regione;
    v.Campione = a.Campione;
    v.Canale = a.Canale;
    v.Nota = a.Nota;
    v.Velocita = a.Velocita;
    v.Ordine = a.Ordine;
    v.Posizione = static_cast<double>(r.Offset);
    v.Inizio = r.Offset;
    v.Fine = fine;
    const double centesimi = (a.Nota - r.KeyCenter) * r.PitchKeytrack + r.Transpose * 100.0 + r.Tune +
                             r.PitchVeltrack * a.Velocita / 127.0 + r.PitchRandom * (2.0 * a.Caso - 1.0);
    v.PassoBase = platform::RapportoDaCentesimi(centesimi) * c.Frequenza / frequenza;
    Modi(v, r, c, a.DaRilascio);
    static const TControlliSfz kNessuno{};
    const TControlliSfz& controlli = a.Controlli ? *a.Controlli : kNessuno;
    AvviaInviluppoSfz(v.Amp, InviluppoAmp(v, controlli), frequenza, kRilascioMinimoSfz);
    AvviaInviluppoSfz(v.Fil, r.Fil, frequenza, 0.0);
    AvviaInviluppoSfz(v.Pitch, r.Pitch, frequenza, 0.0);
    AvviaLfo(v, frequenza);
    ModulaVoceSfz(v, controlli);
    v.ConFiltro = r.Cutoff.has_value() && r.Filtro != TFiltroSfz::Nessuno;
    if (v.ConFiltro) AvviaFiltroSfz(v.Filtro, r.Filtro, r.Resonance);
    v.GuadagnoVelocita = GuadagnoVelocitaSfz(r.AmpVeltrack, a.Velocita) * platform::GuadagnoDaDb(r.Volume);
    return true;
}

void ModulaVoceSfz(TVoceSfz& v, const TControlliSfz& controlli) {
    v.CentesimiCc = v.CutoffCc = v.VolumeCc = v.PanCc = 0.0;
    for (int i = 0; i < v.NumLfo; ++i) {
        TStatoLfoSfz& s = v.Lfo[static_cast<size_t>(i)];
        s.Pitch = s.Lfo->Pitch;
        s.Volume = s.Lfo->Volume;
        s.Cutoff = s.Lfo->Cutoff;
    }
    using B = TBersaglioCcSfz;
    for (const TModulazioneCcSfz& m : v.R->Modulazioni) {
        const double x = m.Quantita * ValoreCc(v, controlli, m.Cc);
        switch (m.Bersaglio) {
            case B::Volume: v.VolumeCc += x; break;
            case B::Pan: v.PanCc += x; break;
            case B::Cutoff: v.CutoffCc += x; break;
            case B::Pitch: v.CentesimiCc += x; break;
            case B::LfoPitch:
            case B::LfoVolume:
            case B::LfoCutoff:
                for (int i = 0; i < v.NumLfo; ++i) {
                    TStatoLfoSfz& s = v.Lfo[static_cast<size_t>(i)];
                    if (s.Indice != m.Lfo) continue;
                    (m.Bersaglio == B::LfoPitch ? s.Pitch : m.Bersaglio == B::LfoVolume ? s.Volume : s.Cutoff) += x;
                }
                break;
            default: break;
        }
    }
}

void GuadagniVoceSfz(TVoceSfz& v, double guadagnoCanale, double panCanale, bool subito) {
    const double pan = std::clamp(v.R->Pan + v.PanCc + panCanale, -1.0, 1.0);
    // Constant power, unity in both channels at the centre.
    const double angolo = (pan + 1.0) * std::numbers::pi / 4.0;
    const double g = v.GuadagnoVelocita * platform::GuadagnoDaDb(v.VolumeCc) * guadagnoCanale * std::numbers::sqrt2;
    v.ObiettivoSinistro = g * std::cos(angolo);
    v.ObiettivoDestro = g * std::sin(angolo);
    if (subito) {
        v.Sinistro = v.ObiettivoSinistro;
        v.Destro = v.ObiettivoDestro;
    }
}

void RilasciaVoceSfz(TVoceSfz& v) {
    v.Vita = TVitaVoceSfz::Rilasciata;
    RilasciaInviluppoSfz(v.Amp);
    RilasciaInviluppoSfz(v.Fil);
    RilasciaInviluppoSfz(v.Pitch);
}

void FermaVoceSfz(TVoceSfz& v, double frequenza) {
    if (v.Vita == TVitaVoceSfz::Suona) v.Vita = TVitaVoceSfz::Fermata;
    RilasciaInviluppoSfz(v.Amp, static_cast<int64_t>(kRilascioRapidoSfz * frequenza));
}

namespace {

struct Lettura {
    const float* sinistro;
    const float* destro;
    bool loop;
    int64_t loopInizio, loopFine, lunghezzaLoop;
};

// One frame read with every test: across the loop's end, the sample's end, a count restart.
// False at the sample's end.
template <bool Stereo>
bool FrameLento(TVoceSfz& v, Lettura& l, double passo, double& pos, double* s, double* d) {
    if (!l.loop && pos >= static_cast<double>(v.Fine)) {
        if (v.Ripetizioni <= 0) return false;
        --v.Ripetizioni;
        pos = static_cast<double>(v.Inizio) + (pos - static_cast<double>(v.Fine));
    }
    const auto k = static_cast<int64_t>(pos);
    const double t = pos - static_cast<double>(k);
    int64_t k2 = k + 1, k3 = k + 2;
    if (l.loop && k3 > l.loopFine) {
        while (k2 > l.loopFine) k2 -= l.lunghezzaLoop;
        while (k3 > l.loopFine) k3 -= l.lunghezzaLoop;
    }
    const float sinistri[4] = {l.sinistro[k - 1], l.sinistro[k], l.sinistro[k2], l.sinistro[k3]};
    *s = Hermite(sinistri + 1, t);
    if constexpr (Stereo) {
        const float destri[4] = {l.destro[k - 1], l.destro[k], l.destro[k2], l.destro[k3]};
        *d = Hermite(destri + 1, t);
    }
    pos += passo;
    if (l.loop && pos >= static_cast<double>(l.loopFine + 1)) {
        pos = static_cast<double>(l.loopInizio) +
              std::fmod(pos - static_cast<double>(l.loopInizio), static_cast<double>(l.lunghezzaLoop));
        // loop_count: after its last round the sample plays on to its end.
        if (v.GiriLoop > 0 && --v.GiriLoop == 0) v.Loop = l.loop = false;
    }
    return true;
}

// Reads up to n frames of the sample into s (and d) at `passo` frames per frame; returns how
// many it read before the sample's end. The frames whose four neighbours lie before the
// loop's or the sample's end go through a loop without tests.
template <bool Stereo>
int Interpola(TVoceSfz& v, Lettura& l, double passo, double* s, double* d, int n) {
    double pos = v.Posizione;
    int i = 0;
    while (i < n) {
        const double limite = l.loop ? static_cast<double>(l.loopFine - 1) : static_cast<double>(v.Fine);
        const double liberi = std::floor((limite - pos) / passo);
        const int m = liberi > 0.0 ? static_cast<int>(std::min<double>(liberi, n - i)) : 0;
        for (int j = 0; j < m; ++j, ++i) {
            s[i] = HermiteA(l.sinistro, pos);
            if constexpr (Stereo) d[i] = HermiteA(l.destro, pos);
            pos += passo;
        }
        if (i == n) break;
        if (!FrameLento<Stereo>(v, l, passo, pos, s + i, d + i)) break;
        ++i;
    }
    v.Posizione = pos;
    return i;
}

// The gains into the mix: where they are in their glide, where they glide to, and what is
// left of the distance after each frame.
struct Guadagni {
    double s, d;
    const double obiettivoS, obiettivoD, resta;
};

// Adds one frame into the mix; the glide keeps the distance to the target, so that its chain
// from frame to frame is one multiplication.
template <bool Glide>
struct Somma {
    double distanzaS, distanzaD;
    const double obiettivoS, obiettivoD, resta;
    float* uscitaS;
    float* uscitaD;
    double gs, gd;

    explicit Somma(const Guadagni& g, float* s, float* d)
        : distanzaS(g.s - g.obiettivoS), distanzaD(g.d - g.obiettivoD), obiettivoS(g.obiettivoS),
          obiettivoD(g.obiettivoD), resta(g.resta), uscitaS(s), uscitaD(d), gs(g.s), gd(g.d) {}

    void operator()(int i, double x, double y, double amp) {
        if constexpr (Glide) {
            distanzaS *= resta;
            distanzaD *= resta;
            gs = obiettivoS + distanzaS;
            gd = obiettivoD + distanzaD;
        }
        uscitaS[i] += static_cast<float>(x * amp * gs);
        uscitaD[i] += static_cast<float>(y * amp * gd);
    }
};

// The last stage, one pass over the block: the filter's last section (when `sezione` is
// given), the amplitude and the gains, added into the mix. The filter's recursion is the
// one chain from frame to frame, stepped two frames at a time; the rest of the work runs
// beside it.
template <bool Stereo, bool Filtro, bool Glide>
void Mescola(const double* s, const double* d, const double* amp, int n, TBiquad* sezione, Guadagni& g,
             float* uscitaS, float* uscitaD) {
    Somma<Glide> somma(g, uscitaS, uscitaD);
    int i = 0;
    if constexpr (Filtro) {
        // Locals, so that the stores into the mix do not send the state through memory.
        const TBiquad c = *sezione;
        const TDoppioPassoSfz doppio = DoppioPassoSfz(c);
        double s1 = c.z1Sinistro, s2 = c.z2Sinistro, d1 = c.z1Destro, d2 = c.z2Destro;
        for (; i + 1 < n; i += 2) {
            double x0, x1, y0, y1;
            DoppioPassoSezioneSfz(doppio, s[i], s[i + 1], s1, s2, x0, x1);
            if constexpr (Stereo) {
                DoppioPassoSezioneSfz(doppio, d[i], d[i + 1], d1, d2, y0, y1);
            } else {
                y0 = x0;
                y1 = x1;
            }
            somma(i, x0, y0, amp[i]);
            somma(i + 1, x1, y1, amp[i + 1]);
        }
        if (i < n) {
            const double x = PassoSezioneSfz(c, s[i], s1, s2);
            somma(i, x, Stereo ? PassoSezioneSfz(c, d[i], d1, d2) : x, amp[i]);
        }
        sezione->z1Sinistro = s1;
        sezione->z2Sinistro = s2;
        sezione->z1Destro = d1;
        sezione->z2Destro = d2;
    } else {
        for (; i < n; ++i) somma(i, s[i], Stereo ? d[i] : s[i], amp[i]);
    }
    g.s = somma.gs;
    g.d = somma.gd;
}

template <bool Stereo>
void MescolaBlocco(const double* s, const double* d, const double* amp, int n, TBiquad* sezione, Guadagni& g,
                   float* uscitaS, float* uscitaD) {
    const bool glide =
        std::fabs(g.obiettivoS - g.s) + std::fabs(g.obiettivoD - g.d) > kGlideFinito * (std::fabs(g.obiettivoS) + std::fabs(g.obiettivoD));
    if (!glide) {
        // The glide has arrived: no chain from one frame to the next.
        g.s = g.obiettivoS;
        g.d = g.obiettivoD;
    }
    if (sezione != nullptr) {
        (glide ? Mescola<Stereo, true, true> : Mescola<Stereo, true, false>)(s, d, amp, n, sezione, g, uscitaS, uscitaD);
    } else {
        (glide ? Mescola<Stereo, false, true> : Mescola<Stereo, false, false>)(s, d, amp, n, nullptr, g, uscitaS, uscitaD);
    }
}

// The gain of the volume LFOs now (from their dB).
double GuadagnoLfo(const TUscitaLfoSfz& u) { return u.Decibel == 0.0 ? 1.0 : platform::GuadagnoDaDb(u.Decibel); }

// Once past its attack and hold the envelope only falls: a voice below -90 dB at the output
// (with the gains it glides towards) stays inaudible, held or released.
bool Silenziosa(const TVoceSfz& v) {
    using F = TFaseInviluppoSfz;
    if (v.Amp.Fase == F::Finito) return true;
    if (v.Amp.Fase != F::Decadimento && v.Amp.Fase != F::Sostegno && v.Amp.Fase != F::Rilascio) return false;
    const double guadagno = std::max({v.Sinistro, v.Destro, v.ObiettivoSinistro, v.ObiettivoDestro}) * v.GuadagnoLfo;
    return v.Amp.Livello * guadagno < kSogliaSilenzioSfz;
}

}  // namespace

bool RenderVoceSfz(TVoceSfz& v, double centesimi, float* sinistro, float* destro, int frame, double frequenza) {
    const TCampioneSfz& c = *v.Campione;
    const bool stereo = c.Canali == 2;
    Lettura l{c.Sinistro.data() + TCampioneSfz::kGuardiaPrima,
              stereo ? c.Destro.data() + TCampioneSfz::kGuardiaPrima : nullptr, false, v.LoopInizio, v.LoopFine,
              v.LoopFine - v.LoopInizio + 1};
    // What is left of a glide's distance after one frame.
    const double resta = std::exp(-1.0 / (kGlideSecondi * frequenza));
    double s[kSottoBlocco], d[kSottoBlocco], amp[kSottoBlocco];
    for (int inizio = 0; inizio < frame; inizio += kSottoBlocco) {
        const int voluti = std::min(frame - inizio, kSottoBlocco);
        // Control values of the sub-block.
        TUscitaLfoSfz lfo;
        for (int i = 0; i < v.NumLfo; ++i) PassoLfoSfz(v.Lfo[static_cast<size_t>(i)], voluti, lfo);
        const double inviluppoPitch = v.R->Pitch.Profondita != 0.0 ? AvanzaInviluppoSfz(v.Pitch, voluti) * v.R->Pitch.Profondita : 0.0;
        const double pitch = inviluppoPitch + lfo.Centesimi + v.CentesimiCc;
        const double passo = std::min(v.PassoBase * platform::RapportoDaCentesimi(centesimi + pitch), kPassoMassimo);
        // The sample.
        l.loop = v.Loop && !(v.LoopSoloTenuta && v.Rilasciata());
        const int letti = stereo ? Interpola<true>(v, l, passo, s, d, voluti) : Interpola<false>(v, l, passo, s, d, voluti);
        // The filter, all but its last section.
        TBiquad* sezione = nullptr;
        if (v.ConFiltro) {
            const double inviluppoFil = v.R->Fil.Profondita != 0.0 ? AvanzaInviluppoSfz(v.Fil, voluti) * v.R->Fil.Profondita : 0.0;
            const double fil = inviluppoFil + lfo.CentesimiCutoff + v.CutoffCc;
            ImpostaCutoffSfz(v.Filtro, *v.R->Cutoff * platform::RapportoDaCentesimi(fil), frequenza);
            FiltraBloccoSfz(v.Filtro, false, s, letti);
            if (stereo) FiltraBloccoSfz(v.Filtro, true, d, letti);
            sezione = SezioneFinaleSfz(v.Filtro);
        }
        // The amplitude: the envelope, the volume LFOs gliding from the last block's gain.
        BloccoInviluppoSfz(v.Amp, amp, letti);
        if (v.NumLfo > 0) {
            const double g0 = v.GuadagnoLfo, g1 = GuadagnoLfo(lfo);
            const double passoG = (g1 - g0) / voluti;
            for (int i = 0; i < letti; ++i) amp[i] *= g0 + passoG * (i + 1);
            v.GuadagnoLfo = g1;
        }
        // The last filter section, the gains, the mix.
        Guadagni g{v.Sinistro, v.Destro, v.ObiettivoSinistro, v.ObiettivoDestro, resta};
        (stereo ? MescolaBlocco<true> : MescolaBlocco<false>)(s, d, amp, letti, sezione, g, sinistro + inizio, destro + inizio);
        v.Sinistro = g.s;
        v.Destro = g.d;
        if (v.ConFiltro) PulisciFiltroSfz(v.Filtro);
        // A filter driven past its range can run away; the voice goes rather than the mix.
        if (letti < voluti || Silenziosa(v) || !std::isfinite(v.Filtro.Sezione[0].z1Sinistro) ||
            !std::isfinite(v.Filtro.PoloSinistro)) {
            Spegni(v);
            return false;
        }
    }
    return true;
}
