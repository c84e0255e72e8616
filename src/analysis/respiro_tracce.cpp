/*
 * Phrases the wind notes of one track by moving note-offs and adding expression and pitch-bend
 * events. ElaboraRespiroCanali scans the track into notes and channel facts, links each note to
 * its neighbours on the channel, then visits the notes in track order. Notes point to events and
 * to each other by index, so new events are collected apart and appended only after the last note.
 * A bend curve that ends off centre flags the following note for a reset, which works because that
 * note is visited later.
 */
#include "analysis/respiro_tracce.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/respiro.h"
#include "midi/evento_midi.h"
#include "midi/tempo_bend.h"
#include "platform/arrotonda.h"
#include "platform/casuale.h"
#include "platform/cede_ui.h"

namespace {

constexpr double kDuePi = 2.0 * std::numbers::pi;

struct TCostantiFiato {
    double Pavimento;  // expression floor of the swell
    double Vibrato, Scoop, Caduta;  // depths in cents; 0 switches the effect off
};

// Indexed by the class from ClasseFiato; entry 0 is a filler, since notes of class 0 are skipped
// before the lookup.
constexpr TCostantiFiato kCostanti[6] = {
    {1.0, 0, 0, 0}, {0.78, 4, 20, 40}, {0.80, 11, 18, 35}, {0.85, 8, 0, 0}, {0.85, 0, 0, 0}, {0.82, 10, 0, 0},
};

struct TNotaRespiro {
    size_t On = 0;
    int64_t Off = -1;  // index of the note-off, -1 none
    uint8_t Canale = 0;
    uint8_t Altezza = 0;
    // Program, bend range and expression are those in force at the note-on, not the channel's
    // final ones.
    int32_t Programma = 0;
    int32_t Estensione = 2;  // pitch-bend range in semitones
    int32_t Espressione = 127;
    int64_t Inizio = 0;
    int64_t Fine = 0;
    bool Pulita = true;
    // Gaps are in ticks to the neighbouring notes of the same channel; -1 also stands for no
    // neighbour.
    int64_t GapPrima = -1;
    int64_t GapDopo = -1;
    int64_t Prossima = -1;
    bool AzzeraBend = false;
};

struct TCanaleRespiro {
    int32_t Programma = 0;
    int32_t Estensione = 2;
    int32_t Rpn101 = 127, Rpn100 = 127;
    int32_t Espressione = 127;
    bool Modulazione = false;
    std::vector<int64_t> Cc11, Bend;
    // Per pitch, the index in Note of the note still sounding. Scansiona fills it with -1, because
    // the default 0 would point at the first note.
    std::array<int64_t, 128> Aperta{};
};

struct TScansione {
    std::vector<TNotaRespiro> Note;
    std::array<TCanaleRespiro, 16> Canali;
};


void Controllo(TCanaleRespiro& c, const TEventoMidi& e) {
    switch (e.Dato1) {
        // Stays set once seen, and is read only after the scan, so one modulation event rules out
        // vibrato for the channel's notes in the whole track.
        case 1: c.Modulazione = c.Modulazione || e.Dato2 > 0; break;
        case 101: c.Rpn101 = e.Dato2; break;
        case 100: c.Rpn100 = e.Dato2; break;
        case 6:
            // Data entry means bend range only while registered parameter 0/0 is selected; a range
            // of 0 is ignored.
            if (e.Dato2 > 0 && c.Rpn101 == 0 && c.Rpn100 == 0) c.Estensione = e.Dato2;
            break;
        case 11:
            c.Espressione = e.Dato2;
            c.Cc11.push_back(e.Tick);
            break;
        default: break;
    }
}

TScansione Scansiona(const TArrayEventi& traccia, const TContestoRespiro& contesto) {
    TScansione s;
    for (int32_t c = 0; c < 16; ++c) {
        // The program change may be in another track, so the file-wide first program is the
        // starting value.
        s.Canali[c].Programma = contesto.PrimoProgramma[c];
        s.Canali[c].Aperta.fill(-1);
    }
    for (size_t i = 0; i < traccia.size(); ++i) {
        CedeUI();
        const TEventoMidi& e = traccia[i];
        if (!e.EMessaggioCanale()) continue;
        TCanaleRespiro& c = s.Canali[e.Canale];
        const uint8_t altezza = e.Dato1 & 0x7F;
        if (e.Tipo == 0xC0) {
            c.Programma = e.Dato1;
        } else if (e.Tipo == 0xB0) {
            Controllo(c, e);
        } else if (e.Tipo == 0xE0) {
            c.Bend.push_back(e.Tick);
        } else if (e.ENotaOn()) {
            if (e.Canale == kCanaleBatteria) continue;
            TNotaRespiro n;
            n.On = i;
            n.Canale = e.Canale;
            n.Altezza = altezza;
            n.Programma = c.Programma;
            n.Estensione = c.Estensione;
            n.Espressione = c.Espressione;
            n.Inizio = n.Fine = e.Tick;
            // A repeated note-on of a sounding pitch does not replace the open note: the next
            // note-off closes the first one, and the second stays without an end and is therefore
            // never phrased.
            if (c.Aperta[altezza] < 0) c.Aperta[altezza] = static_cast<int64_t>(s.Note.size());
            s.Note.push_back(n);
        } else if (e.ENota()) {
            if (c.Aperta[altezza] < 0) continue;
            TNotaRespiro& n = s.Note[static_cast<size_t>(c.Aperta[altezza])];
            n.Off = static_cast<int64_t>(i);
            n.Fine = e.Tick;
            c.Aperta[altezza] = -1;
        }
    }
    for (TCanaleRespiro& c : s.Canali) {
        // Cc11Dentro uses a binary search and needs ascending ticks.
        std::sort(c.Cc11.begin(), c.Cc11.end());
        std::sort(c.Bend.begin(), c.Bend.end());
    }
    return s;
}

// A line is clean where every note has its note-off and none overlaps the notes around it.
void Collega(std::vector<TNotaRespiro>& note) {
    std::array<int64_t, 16> precedente, copertura;
    precedente.fill(-1);
    copertura.fill(-1);
    for (size_t k = 0; k < note.size(); ++k) {
        TNotaRespiro& n = note[k];
        n.Pulita = n.Off >= 0;
        if (precedente[n.Canale] >= 0) {
            TNotaRespiro& p = note[static_cast<size_t>(precedente[n.Canale])];
            if (p.Off < 0) {
                // Without an end the gap is unknown, so neither note can be phrased.
                p.Pulita = n.Pulita = false;
            } else {
                n.GapPrima = p.GapDopo = n.Inizio - p.Fine;
                p.Prossima = static_cast<int64_t>(k);
            }
        }
        // The covering note is the one that ends last so far, which need not be the previous one:
        // with notes at 0-960, 100-200 and 300-400, the third is still overlapped by the first.
        // Ending exactly on the next onset is no overlap.
        const int64_t q = copertura[n.Canale];
        if (q >= 0 && (note[static_cast<size_t>(q)].Off < 0 || note[static_cast<size_t>(q)].Fine > n.Inizio))
            note[static_cast<size_t>(q)].Pulita = n.Pulita = false;
        if (q < 0 || (n.Off >= 0 && (note[static_cast<size_t>(q)].Off < 0 || note[static_cast<size_t>(q)].Fine < n.Fine)))
            copertura[n.Canale] = static_cast<int64_t>(k);
        precedente[n.Canale] = static_cast<int64_t>(k);
    }
}

TEventoMidi Bend(uint8_t canale, int64_t tick, double cents, int32_t estensione, int32_t ordine) {
    const double semitoni = estensione < 1 ? 2.0 : estensione;
    // With a range of 2 semitones, -20 cents give -819 from the centre, thus 7373; the clamp holds
    // bends wider than the range.
    const auto valore = std::clamp<int64_t>(platform::Arrotonda(cents * 8192.0 / (semitoni * 100.0)) + 8192, 0, 16383);
    return EventoBend(tick, canale, static_cast<int32_t>(valore), ordine);
}

bool Cc11Dentro(const std::vector<int64_t>& ticks, int64_t inizio, int64_t fine) {
    // Both ends are excluded, so an expression event on the onset itself does not stop the swell.
    auto it = std::lower_bound(ticks.begin(), ticks.end(), inizio + 1);
    return it != ticks.end() && *it <= fine - 1;
}

// Per note: the ticks per millisecond at its start, its length in ms and its order keys.
struct TMisura {
    double M = 1.0;
    double D = 0.0;
    int32_t Prima = 0, Dopo = 0;
};

// Raises expression along a quarter sine in six points, the last being exactly the channel's own
// value. With a floor of 0.8, a 300 ms note at expression 100 starts at 90 and is back at 100
// after 120 ms; from 600 ms on, the full floor applies.
void Gonfia(const TNotaRespiro& n, const TMisura& mi, double pavimento, TArrayEventi& aggiunti) {
    const double r = std::min(mi.D / 600.0, 1.0);
    const double f = 1.0 - r * (1.0 - pavimento);
    const double rampa = std::min(0.4 * mi.D, 450.0);
    int64_t precedente = -1;
    for (int32_t k = 0; k <= 5; ++k) {
        const int64_t valore =
            k == 5 ? std::clamp<int64_t>(n.Espressione, 1, 127)
                   : std::clamp<int64_t>(platform::Arrotonda(n.Espressione * (f + (1.0 - f) * std::sin(k * std::numbers::pi / 10.0))), 1, 127);
        // Kept before the note's end so that the swell does not reach into the next note.
        const int64_t tick = std::min(n.Inizio + platform::Arrotonda(k * rampa / 5.0 * mi.M), n.Fine - 1);
        if (k == 0 || valore != precedente)
            aggiunti.push_back(
                EventoControllo(tick, n.Canale, 11, static_cast<uint8_t>(valore), k == 0 ? mi.Prima : mi.Dopo));
        precedente = valore;
    }
}

struct TEffetti {
    bool Scoop = false, Caduta = false, Vibrato = false;
};

// The scoop into the note, the fall at its end and the vibrato as one bend curve; the last
// value written.
double Curva(const TNotaRespiro& n, const TMisura& mi, const TCostantiFiato& k, const TEffetti& ef,
             TArrayEventi& aggiunti) {
    // All seven values are drawn whichever effects are on, so each curve uses up the same share of
    // the random sequence.
    double u[7];
    for (double& x : u) x = platform::CasualeReale();
    const double S = (0.7 + 0.6 * u[0]) * k.Scoop;
    const double F = (0.7 + 0.6 * u[1]) * k.Caduta;
    const double V = (0.8 + 0.4 * u[2]) * k.Vibrato;
    const double R = 4.9 + 0.7 * u[3];
    const double P1 = 1500.0 + 900.0 * u[4], P2 = 2700.0 + 1300.0 * u[5], P3 = 900.0 + 700.0 * u[6];
    const double ritardo = std::max(0.38 * mi.D, 300.0);
    const double passo = ef.Vibrato ? 14.0 : 8.0;
    double fase = 0.0, ultimo = 0.0;
    for (int64_t j = 0;; ++j) {
        const double t = static_cast<double>(j) * passo;
        if (t > mi.D - 8.0) break;
        double bend = 0.0;
        // The scoop starts S cents flat and closes quadratically to 0 at 85 ms; the fall mirrors
        // it over the last 110 ms.
        if (ef.Scoop && t < 85.0) bend -= std::pow(1.0 - t / 85.0, 2) * S;
        if (ef.Caduta) {
            const double v = t - (mi.D - 110.0);
            if (v > 0.0) bend -= std::pow(v / 110.0, 2) * F;
        }
        if (ef.Vibrato) {
            const double frequenza = (1.0 + 0.07 * std::sin(kDuePi * t / P1) + 0.04 * std::sin(kDuePi * t / P2)) * R;
            // The phase is accumulated because the rate wavers; computing it as rate times t would
            // make the vibrato jump.
            fase += kDuePi * frequenza * passo / 1000.0;
            double a = std::clamp((t - ritardo) / 450.0, 0.0, 1.0);
            // Smooth onset over 450 ms after the delay; the factor b below fades the vibrato out
            // to 0 at 40 ms before the end.
            a = (3.0 - 2.0 * a) * a * a;
            const double b = std::clamp((mi.D - 40.0 - t) / 160.0, 0.0, 1.0);
            bend += (1.0 + 0.18 * std::sin(kDuePi * t / P3)) * V * a * b * std::sin(fase);
        }
        // Changes under 1.2 cents are dropped to thin the events. The last written value can thus
        // stay slightly off centre, which is why it is returned.
        if (std::fabs(bend - ultimo) < 1.2) continue;
        const int64_t tick = std::min(n.Inizio + platform::Arrotonda(t * mi.M), n.Fine - 1);
        // A bend on the onset must precede the note-on, or the note would start at the old pitch.
        aggiunti.push_back(Bend(n.Canale, tick, bend, n.Estensione, tick <= n.Inizio ? mi.Prima : mi.Dopo));
        ultimo = bend;
    }
    return ultimo;
}

// Joins the note to the next one with an 18 ms overlap when the gap between them is short.
bool Lega(const TNotaRespiro& n, const std::vector<TNotaRespiro>& note, const TMisura& mi, TArrayEventi& traccia) {
    if (n.Prossima < 0) return false;
    const TNotaRespiro& p = note[static_cast<size_t>(n.Prossima)];
    const int64_t sovrapposizione = platform::Arrotonda(18.0 * mi.M);
    // Equal pitches are not joined, as the late note-off would cut the second note. At 0.96 ticks
    // per ms the overlap is 17 ticks, and the next note must last more than 51.
    if (n.GapDopo < 0 || n.GapDopo / mi.M > 90.0 || p.Altezza == n.Altezza || p.Off < 0 ||
        p.Fine - p.Inizio <= 3 * sovrapposizione)
        return false;
    // Only the event moves; n.Fine keeps the original end, to which the swell and the curve are
    // fitted.
    traccia[static_cast<size_t>(n.Off)].Tick = p.Inizio + sovrapposizione;
    return true;
}

}  // namespace

int32_t ClasseFiato(int32_t programma) {
    // Program numbers count from 0; 61 to 63 and 76 belong to no class.
    if (programma >= 56 && programma <= 60) return 1;
    if (programma >= 64 && programma <= 67) return 2;
    if (programma >= 68 && programma <= 70) return 3;
    if (programma == 71) return 4;
    if ((programma >= 72 && programma <= 75) || (programma >= 77 && programma <= 79)) return 5;
    return 0;
}

bool ElaboraRespiroCanali(TArrayEventi& traccia, const TContestoRespiro& contesto) {
    for (size_t i = 0; i < traccia.size(); ++i) traccia[i].Ordine = static_cast<int32_t>(4 * i);
    TScansione s = Scansiona(traccia, contesto);
    if (s.Note.empty()) return false;
    Collega(s.Note);

    TArrayEventi aggiunti;
    bool spostati = false;
    for (TNotaRespiro& n : s.Note) {
        CedeUI();
        TMisura mi;
        // For the note-on at index 5, with key 20, the reset gets 18, the events before it 19 and
        // those after it 21, all clear of the previous event's 16 and 17.
        mi.Prima = static_cast<int32_t>(4 * n.On) - 1;
        mi.Dopo = static_cast<int32_t>(4 * n.On) + 1;
        // Done ahead of the class and clean tests, since the flagged note needs the centred bend
        // even if it is not phrased itself.
        if (n.AzzeraBend) aggiunti.push_back(Bend(n.Canale, n.Inizio, 0.0, n.Estensione, mi.Prima - 1));
        const int32_t classe = n.Off >= 0 ? ClasseFiato(n.Programma) : 0;
        if (classe == 0 || !n.Pulita) continue;
        const TCostantiFiato& k = kCostanti[classe];
        // Ticks per ms at the onset: 480 ticks per quarter at 500000 microseconds give 0.96. A
        // tempo change inside the note is not followed.
        mi.M = contesto.Divisione * 1000.0 / static_cast<double>(TempoAlTick(contesto.Tempi, n.Inizio));
        mi.D = static_cast<double>(n.Fine - n.Inizio) / mi.M;
        // Legato comes before the length test, so notes under 200 ms are joined too.
        spostati = Lega(n, s.Note, mi, traccia) || spostati;
        if (mi.D < 200.0) continue;
        const TCanaleRespiro& canale = s.Canali[n.Canale];
        // Expression 0 is skipped because the swell never writes less than 1 and would make a
        // silent note sound.
        if (n.Espressione > 0 && !Cc11Dentro(canale.Cc11, n.Inizio, n.Fine)) Gonfia(n, mi, k.Pavimento, aggiunti);
        // A bend event of the song anywhere on this channel of the track rules out generated
        // curves, which would fight with it.
        if (!canale.Bend.empty()) continue;
        TEffetti ef;
        // A scoop needs a rest of 120 ms before the note, or no earlier note, so joined notes do
        // not slide in.
        ef.Scoop = k.Scoop > 0 && mi.D >= 350.0 && (n.GapPrima < 0 || n.GapPrima / mi.M >= 120.0);
        ef.Caduta = k.Caduta > 0 && mi.D >= 600.0 && (n.GapDopo < 0 || n.GapDopo / mi.M >= 200.0);
        ef.Vibrato = k.Vibrato > 0 && mi.D >= 700.0 && !canale.Modulazione;
        if (!ef.Scoop && !ef.Caduta && !ef.Vibrato) continue;
        const double ultimo = Curva(n, mi, k, ef, aggiunti);
        if (std::fabs(ultimo) > 0.01 && n.Prossima >= 0) s.Note[static_cast<size_t>(n.Prossima)].AzzeraBend = true;
    }
    traccia.insert(traccia.end(), aggiunti.begin(), aggiunti.end());
    return spostati || !aggiunti.empty();
}
