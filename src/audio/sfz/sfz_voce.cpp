#include "audio/sfz/sfz_voce.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/unita.h"

namespace {

// Pitch, filter and envelope modulation change every this many frames.
constexpr int kSottoBlocco = 32;
// Six octaves above the sample's own rate: past that the interpolation only aliases.
constexpr double kPassoMassimo = 64.0;
constexpr double kGlideSecondi = 0.005;

void Modi(TVoceSfz& v, const TRegioneSfz& r, const TCampioneSfz& c, bool daRilascio) {
    TModoLoopSfz modo = r.Loop;
    if (modo == TModoLoopSfz::DalCampione) modo = c.LoopInizio ? TModoLoopSfz::Continuo : TModoLoopSfz::NoLoop;
    // A release sample plays once through: no key is left to end a loop.
    if (daRilascio && (modo == TModoLoopSfz::Continuo || modo == TModoLoopSfz::Sostenuto)) modo = TModoLoopSfz::NoLoop;
    v.IgnoraNoteOff = daRilascio || modo == TModoLoopSfz::OneShot;
    v.LoopInizio = std::clamp<int64_t>(r.LoopStart.value_or(c.LoopInizio.value_or(0)), 0, c.Frame - 1);
    v.LoopFine = std::clamp<int64_t>(r.LoopEnd.value_or(c.LoopFine.value_or(c.Frame - 1)), 0, c.Frame - 1);
    v.Loop = (modo == TModoLoopSfz::Continuo || modo == TModoLoopSfz::Sostenuto) && v.LoopFine > v.LoopInizio;
    v.LoopSoloTenuta = modo == TModoLoopSfz::Sostenuto;
}

// Catmull-Rom through four neighbours, t in [0, 1) between p1 and p2.
inline double Hermite(double p0, double p1, double p2, double p3, double t) {
    const double c1 = 0.5 * (p2 - p0);
    const double c2 = p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3;
    const double c3 = 0.5 * (p3 - p0) + 1.5 * (p1 - p2);
    return ((c3 * t + c2) * t + c1) * t + p1;
}

// Advances an envelope over a sub-block; returns its level at the sub-block's start.
double Avanza(TStatoInviluppoSfz& s, int frame) {
    const double livello = s.Livello;
    for (int i = 0; i < frame; ++i) PassoInviluppoSfz(s);
    return livello;
}

void Spegni(TVoceSfz& v) { v.Attiva = false; }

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
    if (r.Offset >= c.Frame) return false;
    v = {};
    v.Attiva = true;
    v.R = a.Regione;
    v.Campione = a.Campione;
    v.Canale = a.Canale;
    v.Nota = a.Nota;
    v.Ordine = a.Ordine;
    v.Posizione = static_cast<double>(r.Offset);
    const double semitoni = a.Nota - r.KeyCenter + r.Transpose;
    v.PassoBase = platform::RapportoDaCentesimi(semitoni * 100.0 + r.Tune) * c.Frequenza / frequenza;
    Modi(v, r, c, a.DaRilascio);
    AvviaInviluppoSfz(v.Amp, r.Amp, frequenza, kRilascioMinimoSfz);
    AvviaInviluppoSfz(v.Fil, r.Fil, frequenza, 0.0);
    AvviaInviluppoSfz(v.Pitch, r.Pitch, frequenza, 0.0);
    v.ConFiltro = r.Cutoff.has_value() && r.Filtro != TFiltroSfz::Nessuno;
    if (v.ConFiltro) AvviaFiltroSfz(v.Filtro, r.Filtro, r.Resonance);
    v.GuadagnoVelocita = GuadagnoVelocitaSfz(r.AmpVeltrack, a.Velocita) * platform::GuadagnoDaDb(r.Volume);
    return true;
}

void GuadagniVoceSfz(TVoceSfz& v, double guadagnoCanale, double panCanale, bool subito) {
    const double pan = std::clamp(v.R->Pan / 100.0 + panCanale, -1.0, 1.0);
    // Constant power, unity in both channels at the centre.
    const double angolo = (pan + 1.0) * std::numbers::pi / 4.0;
    const double g = v.GuadagnoVelocita * guadagnoCanale * std::numbers::sqrt2;
    v.ObiettivoSinistro = g * std::cos(angolo);
    v.ObiettivoDestro = g * std::sin(angolo);
    if (subito) {
        v.Sinistro = v.ObiettivoSinistro;
        v.Destro = v.ObiettivoDestro;
    }
}

void RilasciaVoceSfz(TVoceSfz& v) {
    v.Rilasciata = true;
    RilasciaInviluppoSfz(v.Amp);
    RilasciaInviluppoSfz(v.Fil);
    RilasciaInviluppoSfz(v.Pitch);
}

void FermaVoceSfz(TVoceSfz& v, double frequenza) {
    v.Fermata = true;
    RilasciaInviluppoSfz(v.Amp, static_cast<int64_t>(kRilascioRapidoSfz * frequenza));
}

namespace {

struct Lettura {
    const float* sinistro;
    const float* destro;
    int64_t frame;
    bool loop;
    int64_t loopInizio, loopFine, lunghezzaLoop;
};

// Reads up to n frames of the sample into s (and d) at `passo` frames per frame; returns how
// many it read before the sample's end.
template <bool Stereo>
int Interpola(TVoceSfz& v, const Lettura& l, double passo, double* s, double* d, int n) {
    double pos = v.Posizione;
    int i = 0;
    for (; i < n; ++i) {
        if (!l.loop && pos >= static_cast<double>(l.frame)) break;
        const auto k = static_cast<int64_t>(pos);
        const double t = pos - static_cast<double>(k);
        int64_t k2 = k + 1, k3 = k + 2;
        if (l.loop && k3 > l.loopFine) {
            while (k2 > l.loopFine) k2 -= l.lunghezzaLoop;
            while (k3 > l.loopFine) k3 -= l.lunghezzaLoop;
        }
        s[i] = Hermite(l.sinistro[k - 1], l.sinistro[k], l.sinistro[k2], l.sinistro[k3], t);
        if constexpr (Stereo) d[i] = Hermite(l.destro[k - 1], l.destro[k], l.destro[k2], l.destro[k3], t);
        pos += passo;
        if (l.loop && pos >= static_cast<double>(l.loopFine + 1)) {
            pos = static_cast<double>(l.loopInizio) +
                  std::fmod(pos - static_cast<double>(l.loopInizio), static_cast<double>(l.lunghezzaLoop));
        }
    }
    v.Posizione = pos;
    return i;
}

}  // namespace

bool RenderVoceSfz(TVoceSfz& v, double centesimi, float* sinistro, float* destro, int frame, double frequenza) {
    const TCampioneSfz& c = *v.Campione;
    const bool stereo = c.Canali == 2;
    Lettura l{c.Sinistro.data() + TCampioneSfz::kGuardiaPrima,
              stereo ? c.Destro.data() + TCampioneSfz::kGuardiaPrima : nullptr,
              c.Frame, false, v.LoopInizio, v.LoopFine, v.LoopFine - v.LoopInizio + 1};
    const double glide = 1.0 - std::exp(-1.0 / (kGlideSecondi * frequenza));
    double s[kSottoBlocco], d[kSottoBlocco], amp[kSottoBlocco];
    for (int inizio = 0; inizio < frame; inizio += kSottoBlocco) {
        const int voluti = std::min(frame - inizio, kSottoBlocco);
        const double pitch = Avanza(v.Pitch, voluti) * v.R->Pitch.Profondita;
        const double passo = std::min(v.PassoBase * platform::RapportoDaCentesimi(centesimi + pitch), kPassoMassimo);
        l.loop = v.Loop && !(v.LoopSoloTenuta && v.Rilasciata);
        const int letti = stereo ? Interpola<true>(v, l, passo, s, d, voluti) : Interpola<false>(v, l, passo, s, d, voluti);
        if (v.ConFiltro) {
            const double fil = Avanza(v.Fil, voluti) * v.R->Fil.Profondita;
            ImpostaCutoffSfz(v.Filtro, *v.R->Cutoff * platform::RapportoDaCentesimi(fil), frequenza);
            FiltraBloccoSfz(v.Filtro, false, s, letti);
            if (stereo) FiltraBloccoSfz(v.Filtro, true, d, letti);
            PulisciFiltroSfz(v.Filtro);
        }
        BloccoInviluppoSfz(v.Amp, amp, letti);
        const double* destri = stereo ? d : s;
        float* uscitaS = sinistro + inizio;
        float* uscitaD = destro + inizio;
        // Locals, so that the stores into the mix do not send the glide through memory.
        double gs = v.Sinistro, gd = v.Destro;
        const double os = v.ObiettivoSinistro, od = v.ObiettivoDestro;
        for (int i = 0; i < letti; ++i) {
            gs += (os - gs) * glide;
            gd += (od - gd) * glide;
            uscitaS[i] += static_cast<float>(s[i] * amp[i] * gs);
            uscitaD[i] += static_cast<float>(destri[i] * amp[i] * gd);
        }
        v.Sinistro = gs;
        v.Destro = gd;
        const bool silenzio = v.Amp.Fase == TFaseInviluppoSfz::Finito ||
                              (v.Amp.Fase == TFaseInviluppoSfz::Sostegno && v.Amp.Livello <= 0.0);
        // A filter driven past its range can run away; the voice goes rather than the mix.
        if (letti < voluti || silenzio || !std::isfinite(v.Filtro.Sezione[0].z1Sinistro) ||
            !std::isfinite(v.Filtro.PoloSinistro)) {
            Spegni(v);
            return false;
        }
    }
    return true;
}
