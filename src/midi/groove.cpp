/*
 * Gives mechanical MIDI parts shaped velocities and small time shifts. ApplicaGroove reads the
 * tracks, gathers song-wide values and statistics, then passes the tracks in turn to
 * RielaboraTraccia. That function sorts a track, builds note links and hit lists in a TSweep, and
 * sends the louder note-ons to RielaboraNota, which sets the velocity and lets SpostaNota shift
 * the note. Event positions stay fixed during the sweep because the links are indices, so the
 * track is sorted again only afterwards. The last-note and counter arrays live across tracks, and
 * Rapporto prints the counters at the end.
 */
#include "midi/groove.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "midi/groove_statistiche.h"
#include "midi/nome_temp_casuale.h"
#include "midi/stato_midi.h"
#include "midi/traccia_midi.h"
#include "midi/tracce_dichiarate.h"
#include "platform/arrotonda.h"
#include "platform/casuale.h"
#include "platform/cede_ui.h"
#include "platform/formato_numeri.h"

namespace {

constexpr int64_t kNessuno = -1;

bool In(uint8_t nota, std::initializer_list<uint8_t> insieme) {
    return std::find(insieme.begin(), insieme.end(), nota) != insieme.end();
}

bool Cassa(uint8_t n) { return In(n, {35, 36}); }
bool Rullante(uint8_t n) { return In(n, {38, 40}); }
bool CharlestonChiuso(uint8_t n) { return In(n, {42, 44}); }
bool CharlestonAperto(uint8_t n) { return n == 46; }
bool Piatto(uint8_t n) { return In(n, {49, 52, 55, 57}); }
bool Ride(uint8_t n) { return In(n, {51, 53, 59}); }
bool InsiemeRiempimento(uint8_t n) { return In(n, {38, 40, 41, 43, 45, 47, 48, 50}); }
bool InsiemeGroove(uint8_t n) { return In(n, {35, 36, 42, 44, 46}); }

uint8_t Nota(const TEventoMidi& e) { return e.Dato1 & 0x7F; }
uint8_t Velocita(const TEventoMidi& e) { return e.Dato2 & 0x7F; }
// The velocity without its top bit, as everywhere in this pass.
bool NotaAccesa(const TEventoMidi& e) { return EStatoNotaOn(e.Tipo, Velocita(e)); }
bool NotaSpenta(const TEventoMidi& e) { return EStatoNotaOff(e.Tipo, Velocita(e)); }
// Index into tables of 16 * 128 entries, one per channel and note: channel 9, note 38 gives 9 *
// 128 + 38 = 1190. The masks keep it in range.
size_t Chiave(const TEventoMidi& e) { return size_t{e.Canale & 0x0Fu} * 128 + Nota(e); }

struct TContoCanale {
    int32_t Rielaborate = 0;
    int32_t VelocitaCambiate = 0;
    int64_t ScartoVelocita = 0;
    int32_t Spostate = 0;
    double ScartoMs = 0.0;
};

// Ticks of a set of drum hits of one track, kept sorted while hits move, so that the hits
// near a tick are counted in logarithmic time.
struct TTickOrdinati {
    std::vector<int64_t> Tick;

    // Hits with |tick - centro| < raggio.
    int64_t ContaVicini(int64_t centro, int64_t raggio) const {
        // Both ends are excluded: around 480 with radius 240, hits at 240 and 720 do not count.
        // With radius 0 the two searches can cross, hence the test before subtracting.
        const auto da = std::upper_bound(Tick.begin(), Tick.end(), centro - raggio);
        const auto a = std::lower_bound(Tick.begin(), Tick.end(), centro + raggio);
        return a > da ? a - da : 0;
    }

    // Precondition: vecchio is in the list, otherwise the search may give an index past the end.
    // With equal ticks it does not matter which one is replaced. The new value is then swapped
    // along until the order holds again.
    void Sposta(int64_t vecchio, int64_t nuovo) {
        auto i = static_cast<size_t>(std::lower_bound(Tick.begin(), Tick.end(), vecchio) - Tick.begin());
        Tick[i] = nuovo;
        while (i + 1 < Tick.size() && Tick[i + 1] < Tick[i]) std::swap(Tick[i], Tick[i + 1]), ++i;
        while (i > 0 && Tick[i - 1] > Tick[i]) std::swap(Tick[i], Tick[i - 1]), --i;
    }
};

// Links between the notes of one sorted track. Positions never change during the sweep
// (only ticks do), so they are found once.
struct TLegamiNote {
    std::vector<int64_t> Fine;             // note-on: the first later note-off of its channel and note
    std::vector<int64_t> AccesaDopo;       // note-off: the first later note-on of its channel and note
    std::vector<int64_t> SpentaPrima;      // note-on: the nearest earlier note-off of its channel and note
};

// Two linear passes with one slot per channel and note, instead of a search for each event. The
// forward pass remembers the latest note-off, the backward pass the next note-off and note-on.
TLegamiNote Legami(const TArrayEventi& traccia) {
    const size_t n = traccia.size();
    TLegamiNote l{std::vector<int64_t>(n, kNessuno), std::vector<int64_t>(n, kNessuno), std::vector<int64_t>(n, kNessuno)};
    std::vector<int64_t> ultima(16 * 128, kNessuno), prossimaSpenta(16 * 128, kNessuno),
        prossimaAccesa(16 * 128, kNessuno);
    for (size_t i = 0; i < n; ++i) {
        const TEventoMidi& e = traccia[i];
        if (NotaAccesa(e)) l.SpentaPrima[i] = ultima[Chiave(e)];
        if (NotaSpenta(e)) ultima[Chiave(e)] = static_cast<int64_t>(i);
    }
    for (size_t i = n; i-- > 0;) {
        const TEventoMidi& e = traccia[i];
        if (NotaAccesa(e)) {
            l.Fine[i] = prossimaSpenta[Chiave(e)];
            prossimaAccesa[Chiave(e)] = static_cast<int64_t>(i);
        } else if (NotaSpenta(e)) {
            l.AccesaDopo[i] = prossimaAccesa[Chiave(e)];
            prossimaSpenta[Chiave(e)] = static_cast<int64_t>(i);
        }
    }
    return l;
}

// Uses the same channel and note tests as SpostaNota, so that each hit it moves is found in the
// list.
TTickOrdinati ColpiDi(const TArrayEventi& traccia, bool (*insieme)(uint8_t)) {
    TTickOrdinati colpi;
    for (const TEventoMidi& e : traccia) {
        if (e.Canale == kCanaleBatteria && NotaAccesa(e) && insieme(Nota(e))) colpi.Tick.push_back(e.Tick);
    }
    std::sort(colpi.Tick.begin(), colpi.Tick.end());
    return colpi;
}

// The reference members before Traccia are shared by the whole song; the links and hit lists
// belong to one track and hold only while no event is inserted, removed or reordered.
struct TSweep {
    const TValoriGroove& Valori;
    const TStatisticheGroove& Statistiche;
    std::array<int, 16>& UltimaNota;
    std::array<TContoCanale, 16>& Conti;
    TArrayEventi& Traccia;
    TLegamiNote Legami;
    TTickOrdinati Riempimento;
    TTickOrdinati Groove;
};

// A ride hit on the drum channel within a sixty-fourth of the hat, walking the list both ways.
bool SottoRide(const TArrayEventi& traccia, size_t i, int64_t raggio) {
    const int64_t tick = traccia[i].Tick;
    auto ride = [&](const TEventoMidi& e) { return e.Canale == kCanaleBatteria && NotaAccesa(e) && Ride(Nota(e)); };
    // Each walk stops at the first event beyond raggio, so only the neighbourhood is visited. A
    // ride exactly raggio away still counts, unlike in ContaVicini.
    for (size_t j = i; j-- > 0 && std::abs(traccia[j].Tick - tick) <= raggio;) {
        if (ride(traccia[j])) return true;
    }
    for (size_t j = i + 1; j < traccia.size() && std::abs(traccia[j].Tick - tick) <= raggio; ++j) {
        if (ride(traccia[j])) return true;
    }
    return false;
}

struct TPosizione {
    int64_t Sedicesimo;
    int64_t Battito;
    int64_t Battuta;
};

TPosizione Posizione(int64_t tick, const TValoriGroove& v) {
    // An eighth of a beat ahead, so notes played a little early count for the next position.
    const int64_t t = tick + v.Divisione / 8;
    // With 480 ticks per beat and 4 beats, tick 1910 becomes 1970: bar 1, beat 0, sixteenth 0. A
    // hit 10 ticks early thus gets the accent of the downbeat it was aimed at.
    return {((t % v.Divisione) * 4 / v.Divisione) % 4, (t / v.Divisione) % v.BattitiPerBattuta,
            t / (v.Divisione * v.BattitiPerBattuta)};
}

// Factor on the old velocity: strongest on the first beat of the bar, neutral on the other beats,
// weaker on the half beat and weakest on the sixteenths around it.
double AccentoBase(const TPosizione& p) {
    if (p.Sedicesimo == 0) return p.Battito == 0 ? 1.06 : 1.0;
    return p.Sedicesimo == 2 ? 0.88 : 0.78;
}

// Moves the note-on at i (and its end) by d milliseconds unless that would crowd the
// neighbouring notes of the same pitch. Returns the ticks moved.
int64_t SpostaNota(TSweep& s, size_t i, int d) {
    TArrayEventi& traccia = s.Traccia;
    const double tpm = s.Valori.TickPerMs;
    // At 480 ticks per beat and 120 beats per minute TickPerMs is 0.96, so 7 ms is 6.72 and moves
    // 7 ticks. On coarse grids a small offset can round to no move at all.
    int64_t m = platform::Arrotonda(d * tpm);
    if (m == 0) return 0;
    // A note near the start moves back only as far as tick 0: at tick 2, a move of -5 becomes -2.
    if (traccia[i].Tick + m < 0) m = -traccia[i].Tick;
    const int64_t margine = platform::Arrotonda(10 * tpm);
    const int64_t fine = s.Legami.Fine[i];
    // Going later, the note's end must stay 10 ms clear of the next note-on of the same pitch;
    // going earlier, its start must stay 10 ms clear of the previous note-off. A move that would
    // break this is dropped whole, not shortened. The ticks compared already include earlier moves
    // of the sweep.
    if (m > 0 && fine != kNessuno) {
        const int64_t dopo = s.Legami.AccesaDopo[static_cast<size_t>(fine)];
        if (dopo != kNessuno && traccia[static_cast<size_t>(dopo)].Tick < traccia[static_cast<size_t>(fine)].Tick + m + margine)
            m = 0;
    } else if (m < 0) {
        const int64_t prima = s.Legami.SpentaPrima[i];
        if (prima != kNessuno && traccia[i].Tick + m < traccia[static_cast<size_t>(prima)].Tick + margine) m = 0;
    }
    if (m == 0) return 0;
    // The end travels by the same amount, so the note keeps its length.
    if (fine != kNessuno) traccia[static_cast<size_t>(fine)].Tick += m;
    TEventoMidi& e = traccia[i];
    // Must run before e.Tick changes, because Sposta looks the hit up by its old tick.
    if (e.Canale == kCanaleBatteria && InsiemeRiempimento(Nota(e))) s.Riempimento.Sposta(e.Tick, e.Tick + m);
    if (e.Canale == kCanaleBatteria && InsiemeGroove(Nota(e))) s.Groove.Sposta(e.Tick, e.Tick + m);
    e.Tick += m;
    return m;
}

void RielaboraNota(TSweep& s, size_t i) {
    TEventoMidi& e = s.Traccia[i];
    const uint8_t c = e.Canale & 0x0F;
    const uint8_t k = Nota(e);
    const bool batteria = c == kCanaleBatteria;
    // Drums are judged by note and other channels as a whole, so mcSoloTempo can occur only for
    // drum notes.
    const TMeccanico meccanico =
        batteria ? s.Statistiche.NotaBatteria[k] : (s.Statistiche.CanaleMeccanico[c] ? TMeccanico::mcVelocita : TMeccanico::mcNo);
    if (meccanico == TMeccanico::mcNo) return;

    const TValoriGroove& v = s.Valori;
    const TPosizione p = Posizione(e.Tick, v);
    double g = AccentoBase(p);
    int d = 0;
    bool sottoRide = false;
    bool finale = false;
    if (batteria) {
        // The floors only lift weak positions: a kick on a weak sixteenth goes from 0.78 to 0.94,
        // while one on the downbeat keeps 1.06.
        if (Cassa(k)) g = std::max(g, 0.94);
        if (Rullante(k)) g = std::max(g, 0.9), d = 7;
        if (CharlestonChiuso(k) && p.Sedicesimo != 0) d = 4;
        if (CharlestonAperto(k)) {
            if (p.Sedicesimo == 2) g = 1.0;
            d = 3;
        }
        if (Piatto(k)) g = std::max(g, 1.3);
        // The jitter is added to the fixed delay of the sound. Every reworked note takes two
        // random draws, one for time and one for velocity; changing their number or order changes
        // the output for a given seed.
        d += Cassa(k) ? platform::Casuale(5) - 2 : Rullante(k) ? platform::Casuale(7) - 3 : platform::Casuale(9) - 4;
        if (CharlestonChiuso(k) && SottoRide(s.Traccia, i, v.Divisione / 16)) {
            sottoRide = true;
            g *= 0.7;
        }
        if (InsiemeRiempimento(k)) {
            const int64_t raggio = v.Divisione / 2;
            // The count includes this hit, so a fill needs three others less than half a beat
            // away. On beat 3, sixteenth 2 of a 4/4 bar the factor is 14 / 16 * 0.25 + 0.95, about
            // 1.17, and it replaces the accent chosen above.
            if (s.Riempimento.ContaVicini(e.Tick, raggio) >= 4) {
                // A fill: a crescendo through the bar from 0.95.
                g = static_cast<double>(p.Battito * 4 + p.Sedicesimo) / static_cast<double>(v.BattitiPerBattuta * 4) * 0.25 + 0.95;
                finale = true;
            } else if (s.Groove.ContaVicini(e.Tick, raggio) == 0) {
                // Isolated means no kick or hi-hat less than half a beat away; up to two other
                // fill hits may still be near.
                g = 1.15;  // an isolated hit
                finale = true;
            }
        }
    } else {
        // A bass holds its weight off the beat; an octave leap up is played lighter.
        if (s.Statistiche.Programma[c] >= 32 && s.Statistiche.Programma[c] <= 39) {
            g = std::max(g, 1.0);
            // UltimaNota is -1 until the channel has had a reworked note, so the first one is
            // never taken for a leap. Going from 28 to 40 is exactly 12 and counts.
            if (s.UltimaNota[c] >= 0 && k - s.UltimaNota[c] >= 12) g *= 0.85;
        }
        s.UltimaNota[c] = k;
        d = platform::Casuale(7) - 3;
    }
    // The sine gives 0, 1, 0, -1 over four bars, hence factors 1, 1.05, 1 and 0.95. Fills and
    // isolated hits keep their own level.
    if (!finale) g *= 1 + 0.05 * std::sin(static_cast<double>(p.Battuta) * 2 * std::numbers::pi * 0.25);

    int r = 0;
    if (meccanico == TMeccanico::mcSoloTempo) {
        // The velocities of this sound already vary, so the accent is discarded; only the
        // softening under a ride and a small random change remain.
        g = sottoRide ? 0.7 : 1.0;
        r = platform::Casuale(7) - 3;
    } else if (!batteria || Cassa(k)) {
        r = platform::Casuale(9) - 4;
    } else {
        r = platform::Casuale(15) - 7;
    }
    const int vecchia = Velocita(e);
    // The lower limit of 1 matters: a note-on with velocity 0 means note-off in MIDI, which would
    // break the links and the hit lists.
    const auto nuova = static_cast<int>(std::clamp<int64_t>(platform::Arrotonda(vecchia * g) + r, 1, 127));
    TContoCanale& conto = s.Conti[c];
    ++conto.Rielaborate;
    if (nuova != vecchia) {
        ++conto.VelocitaCambiate;
        conto.ScartoVelocita += std::abs(nuova - vecchia);
    }
    e.Dato2 = static_cast<uint8_t>(nuova);

    const int64_t m = SpostaNota(s, i, d);
    if (m != 0) {
        ++conto.Spostate;
        // Counts the move really made, after rounding and the stop at tick 0. The lower bound on
        // TickPerMs keeps the division away from zero.
        conto.ScartoMs += static_cast<double>(std::abs(m)) / std::max(v.TickPerMs, 0.0001);
    }
}

void RielaboraTraccia(TArrayEventi& traccia, const TValoriGroove& valori, const TStatisticheGroove& statistiche,
                      std::array<int, 16>& ultimaNota, std::array<TContoCanale, 16>& conti) {
    CedeUI();
    // Legami, SottoRide and the sweep need time order, so this comes before the TSweep is built.
    OrdinaEventi(traccia);
    TSweep s{valori,          statistiche, ultimaNota, conti, traccia, Legami(traccia), ColpiDi(traccia, InsiemeRiempimento),
             ColpiDi(traccia, InsiemeGroove)};
    for (size_t i = 0; i < traccia.size(); ++i) {
        CedeUI();
        // Notes at velocity 10 or below are left as they are, yet they still count as neighbours
        // in the links and hit lists.
        if (NotaAccesa(traccia[i]) && Velocita(traccia[i]) > 10) RielaboraNota(s, i);
    }
    OrdinaEventi(traccia);
}

void Rapporto(const std::array<TContoCanale, 16>& conti) {
    for (size_t c = 0; c < conti.size(); ++c) {
        const TContoCanale& k = conti[c];
        if (k.Rielaborate == 0) continue;
        char riga[256];
        // The velocity average is an integer division over changed notes only: 50 over 8 notes
        // prints 6. The divisors are at least 1, for channels where nothing changed or moved.
        std::snprintf(riga, sizeof riga,
                      "\n  groove ch%d: %d note rielaborate, velocity cambiata su %d (scarto medio %d), spostate nel "
                      "tempo %d (scarto medio %s ms)",
                      static_cast<int>(c + 1), k.Rielaborate, k.VelocitaCambiate,
                      static_cast<int>(k.ScartoVelocita / std::max(k.VelocitaCambiate, 1)), k.Spostate,
                      platform::FormatFloat("0.0", k.ScartoMs / std::max(k.Spostate, 1)).c_str());
        StatoMidiCorrector.ChiusureFiatiRapporto.Accoda(riga);
    }
}

}  // namespace

bool ApplicaGroove(const std::string& nomeIngresso, std::string& nomeUscita) {
    return EseguiPassoMidiNomeCasuale("groove_", nomeUscita, [&](std::vector<uint8_t>& uscita) {
        TFileMidiTracce file;
        if (!LeggiTracceDichiarate(nomeIngresso, file, TChunkOltreFine::cfTaglia)) return false;
        const TValoriGroove valori = ValoriGroove(file);
        // Taken from the whole file before the first track is rewritten, since reworked notes
        // would no longer look mechanical.
        const TStatisticheGroove statistiche = StatisticheGroove(file, valori);
        std::array<int, 16> ultimaNota;
        ultimaNota.fill(-1);
        std::array<TContoCanale, 16> conti{};
        for (TArrayEventi& traccia : file.Tracce) RielaboraTraccia(traccia, valori, statistiche, ultimaNota, conti);
        Rapporto(conti);
        uscita = ScriviTracceConCede(file);
        return true;
    });
}
