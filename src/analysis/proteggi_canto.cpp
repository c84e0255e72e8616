/*
 * Turns the notes around a sung guide down in a working MIDI file and writes the result as a new
 * file. The guide's notes come from the song; controllers, programs, tempo and last tick come from
 * the working file, and both meet in a TIngressoGriglia from which CalcolaGuadagniCanto derives a
 * gain per channel and slot. Applica then scales velocities in memory, and nothing is written
 * until the report text is ready. ApplicaProteggiCantoSuTemp chains the percussion limiter and
 * this step, each new file becoming the working file for what follows.
 */
#include "analysis/proteggi_canto.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "analysis/canale_guida.h"
#include "analysis/proteggi_canto_griglia.h"
#include "midi/stato_midi.h"
#include "platform/arrotonda.h"
#include "platform/cede_ui.h"
#include "platform/file_semplici.h"

namespace {

// With fewer guide notes the step stops with a report. The check also protects Registro, which
// indexes the sorted pitches and needs at least one.
constexpr size_t kNoteGuidaMinime = 32;
constexpr uint8_t kKitRoom = 8;

// nuovo must name a different, finished file, because the old one is deleted before its name is
// replaced.
void Sostituisci(std::string& nomeLavoro, const std::string& nuovo) {
    platform::Elimina(nomeLavoro);
    nomeLavoro = nuovo;
}

// Only the first "%d" is filled in; a template without one comes back unchanged.
std::string Formato(std::string_view modello, int32_t numero) {
    std::string testo(modello);
    const size_t segnaposto = testo.find("%d");
    if (segnaposto != std::string::npos) testo.replace(segnaposto, 2, std::to_string(numero));
    return testo;
}

// The guide's notes of the song: one beat long unless a note-off ends them later.
std::vector<TNotaGuida> NoteGuida(const TTracceMidi& brano, int32_t guida, int32_t divisione) {
    std::vector<TNotaGuida> note;
    for (const TArrayEventi& traccia : brano) {
        // For each pitch, the index in note of the note still waiting for its note-off, -1 for
        // none. Indices stay valid when push_back reallocates, and the reset per track means a
        // note-off ends only notes of its own track.
        std::array<int64_t, 128> aperta;
        aperta.fill(-1);
        for (const TEventoMidi& e : traccia) {
            CedeUI();
            if (e.Canale != guida || !e.ENota() || e.Dato1 > 127) continue;
            if (e.ENotaOn()) {
                // A repeated note-on before the note-off takes over the entry, so the earlier note
                // keeps its one-beat end.
                aperta[e.Dato1] = static_cast<int64_t>(note.size());
                note.push_back({e.Tick, e.Tick + divisione, e.Dato1, e.Dato2, 0.0});
            } else if (aperta[e.Dato1] >= 0) {
                TNotaGuida& n = note[static_cast<size_t>(aperta[e.Dato1])];
                // With a division of 480, a note at tick 960 first ends at 1440; a note-off at
                // 1200 shortens it to 1200, while one at 960 would make it empty and leaves 1440.
                if (e.Tick > n.Inizio) n.Fine = e.Tick;
                aperta[e.Dato1] = -1;
            }
        }
    }
    return note;
}

// A channel without a program change keeps PrimoProgramma 0 and is therefore treated like one that
// selects program 0.
struct TFattiLavoro {
    TControlliCanali Controlli;
    std::array<int32_t, 16> PrimoProgramma{};
    int64_t UltimoTick = 0;
};

TFattiLavoro FattiLavoro(const TTracceMidi& lavoro) {
    TFattiLavoro f;
    std::array<int64_t, 16> tickProgramma;
    tickProgramma.fill(-1);
    for (const TArrayEventi& traccia : lavoro)
        for (const TEventoMidi& e : traccia) {
            CedeUI();
            f.UltimoTick = std::max(f.UltimoTick, e.Tick);
            // Past this point Canale indexes arrays of 16, so events that are not channel messages
            // must not get through.
            if (!e.EMessaggioCanale()) continue;
            if (e.EControllo(7)) f.Controlli.Volume[e.Canale].push_back({e.Tick, e.Dato2});
            if (e.EControllo(11)) f.Controlli.Espressione[e.Canale].push_back({e.Tick, e.Dato2});
            // The lowest tick wins across all tracks, and at equal ticks the event read first
            // stays.
            if (e.Tipo == 0xC0 && (tickProgramma[e.Canale] < 0 || e.Tick < tickProgramma[e.Canale])) {
                tickProgramma[e.Canale] = e.Tick;
                f.PrimoProgramma[e.Canale] = e.Dato1;
            }
        }
    auto perTick = [](const TCcPunto& a, const TCcPunto& b) { return a.Tick < b.Tick; };
    for (int32_t c = 0; c < 16; ++c) {
        // The points were gathered track by track, but the lookup by tick is a binary search and
        // needs them sorted. The stable sort keeps reading order at equal ticks, so the last one
        // read is in force.
        std::stable_sort(f.Controlli.Volume[c].begin(), f.Controlli.Volume[c].end(), perTick);
        std::stable_sort(f.Controlli.Espressione[c].begin(), f.Controlli.Espressione[c].end(), perTick);
    }
    return f;
}

// The first tempo of each track with exactly three data bytes, a later track winning.
double TempoBpm(const TTracceMidi& lavoro) {
    double tempo = 100.0;
    for (const TArrayEventi& traccia : lavoro) {
        auto it = std::find_if(traccia.begin(), traccia.end(), [](const TEventoMidi& e) {
            return e.ETempo() && e.Dati.size() == 3;
        });
        if (it == traccia.end()) continue;
        const int64_t micro = it->MicrosecondiQuarto();
        // 500000 microseconds per quarter give 120 beats per minute. A zero value is passed over,
        // which also avoids dividing by it.
        if (micro > 0) tempo = 60'000'000.0 / static_cast<double>(micro);
    }
    return tempo;
}

std::array<TClasseCanale, 16> Classi(const std::array<int32_t, 16>& programmi, int32_t guida) {
    std::array<TClasseCanale, 16> classi{};
    const int32_t seconda = StatoMidiCorrector.GuidaMutata2;
    for (int32_t c = 0; c < 16; ++c) {
        if (c == kCanaleBatteria || c == guida) continue;
        // The bass programs of General MIDI, counted from 0. This test precedes the one for the
        // second muted guide, so that channel still counts as bass when it has such a program, and
        // otherwise stays ccNessuna like the drums and the guide.
        if (programmi[c] >= 32 && programmi[c] <= 39)
            classi[c] = TClasseCanale::ccBasso;
        else if (c != seconda)
            classi[c] = TClasseCanale::ccAccompagnamento;
    }
    return classi;
}

// Velocities of the lowered channels scaled by their slot's gain; the count of notes changed.
int32_t Applica(TTracceMidi& lavoro, const TIngressoGriglia& in, const TGuadagniCanto& g) {
    int32_t cambiate = 0;
    for (TArrayEventi& traccia : lavoro)
        for (TEventoMidi& e : traccia) {
            CedeUI();
            // Abbassati counts slots with a gain below 0.97, so a channel that never falls that
            // far keeps all its velocities.
            if (!e.ENotaOn() || g.Abbassati[e.Canale] == 0) continue;
            const TClasseCanale classe = in.Classi[e.Canale];
            // These two filters mirror those of Energie, so notes left out of the measurement are
            // not scaled either. The drums carry ccNessuna and are let through by channel number.
            if (classe == TClasseCanale::ccNessuna && e.Canale != kCanaleBatteria) continue;
            if (classe == TClasseCanale::ccAccompagnamento && (e.Dato1 < in.Basso || e.Dato1 > in.Alto)) continue;
            const std::vector<double>& guadagno = g.Guadagno[e.Canale];
            const int64_t slot = e.Tick / g.Lunghezza;
            // Division rounds toward zero, so a tick of -1 would land in slot 0 without the sign
            // test.
            if (e.Tick < 0 || slot >= static_cast<int64_t>(guadagno.size())) continue;
            const double G = guadagno[static_cast<size_t>(slot)];
            if (G >= 0.995) continue;
            // The floor of 1 matters because a note-on with velocity 0 means note-off in MIDI.
            // Velocity 100 at gain 0.6 becomes 60; velocity 1 stays 1 and is not counted as
            // changed.
            const int64_t nuova = std::max<int64_t>(platform::Arrotonda(e.Dato2 * G), 1);
            if (nuova < e.Dato2) {
                e.Dato2 = static_cast<uint8_t>(nuova);
                ++cambiate;
            }
        }
    return cambiate;
}

// A standard kit that had to be held down a lot gives way to the softer Room kit.
bool KitRoom(TTracceMidi& lavoro, int32_t primoProgramma, const TGuadagniCanto& g) {
    const int32_t abbassati = g.Abbassati[kCanaleBatteria];
    // The mean reduction over the lowered slots must reach 0.2: a sum of 1.5 over 6 slots gives
    // 0.25 and passes. Testing the count first keeps the division away from zero.
    if (primoProgramma != 0 || abbassati < 2 || g.Riduzione[kCanaleBatteria] / abbassati < 0.2) return false;
    bool trovato = false;
    for (TArrayEventi& traccia : lavoro)
        for (TEventoMidi& e : traccia) {
            CedeUI();
            if (e.Tipo == 0xC0 && e.Canale == kCanaleBatteria && e.Dato1 == 0) {
                e.Dato1 = kKitRoom;
                trovato = true;
            }
        }
    // First program 0 without a matching event means the channel has no program change at all, so
    // one is added at tick 0.
    if (!trovato && !lavoro.empty()) {
        lavoro.front().push_back(EventoProgramma(0, kCanaleBatteria, kKitRoom, -1));
        trovato = true;
    }
    return trovato;
}

std::string ElencoAbbassati(const TGuadagniCanto& g) {
    std::string elenco;
    for (int32_t c = 0; c < 16; ++c) {
        if (g.Abbassati[c] < 2) continue;
        // The mean reduction over the lowered slots: a sum of 1.2 over 4 slots reads "-30%". A
        // channel with a single lowered slot is not listed.
        const int64_t percento = platform::Arrotonda(g.Riduzione[c] / g.Abbassati[c] * 100.0);
        if (!elenco.empty()) elenco += ", ";
        elenco += "canale " + std::to_string(c + 1) + " (-" + std::to_string(percento) + "%)";
    }
    return elenco;
}

// The 5th and 95th percentile of the guide's pitches, widened by an octave each way.
void Registro(const std::vector<TNotaGuida>& guida, int32_t& basso, int32_t& alto) {
    std::vector<int32_t> altezze;
    for (const TNotaGuida& n : guida) altezze.push_back(n.Altezza);
    std::sort(altezze.begin(), altezze.end());
    // 100 notes give k = 5 and so the sorted entries 5 and 94. The widened limits may pass 0 or
    // 127, since they are only compared with pitches.
    const size_t k = altezze.size() / 20;
    basso = altezze[k] - 12;
    alto = altezze[altezze.size() - 1 - k] + 12;
}

bool Nucleo(const std::string& brano, const std::string& lavoro, int32_t guida, bool batteria,
            std::string& nuovoNome, std::string& rapporto) {
    if (guida < 0 || guida > 15) return false;
    TTracceMidi tracceBrano, tracceLavoro;
    int32_t divisioneBrano = 0, divisioneLavoro = 0;
    // Ticks of both files are placed on one grid without conversion, so their divisions must be
    // equal.
    if (!LeggiTracceProteggi(brano, tracceBrano, divisioneBrano) ||
        !LeggiTracceProteggi(lavoro, tracceLavoro, divisioneLavoro) || divisioneBrano != divisioneLavoro)
        return false;

    TIngressoGriglia in;
    in.Guida = NoteGuida(tracceBrano, guida, divisioneBrano);
    if (in.Guida.size() < kNoteGuidaMinime) {
        rapporto = Formato("Proteggi il canto: la guida (canale %d) non suona in questo brano", guida + 1);
        return false;
    }
    const TFattiLavoro fatti = FattiLavoro(tracceLavoro);
    in.Lavoro = &tracceLavoro;
    in.Controlli = &fatti.Controlli;
    in.UltimoTick = fatti.UltimoTick;
    for (TNotaGuida& n : in.Guida) {
        n.Livello = fatti.Controlli.Livello(guida, n.Inizio, n.Velocita);
        // Guide notes may sound past the last event of the working file, and the grid must reach
        // them too.
        in.UltimoTick = std::max(in.UltimoTick, n.Fine);
    }
    in.Classi = Classi(fatti.PrimoProgramma, guida);
    in.PrimoProgramma = fatti.PrimoProgramma;
    in.Divisione = divisioneLavoro;
    in.Tempo = TempoBpm(tracceLavoro);
    in.Batteria = batteria;
    Registro(in.Guida, in.Basso, in.Alto);

    TGuadagniCanto guadagni;
    // The gains must be computed before Applica runs, because the grid measures the velocities
    // that Applica overwrites through the same tracks.
    if (!CalcolaGuadagniCanto(in, guadagni)) return false;
    const int32_t cambiate = Applica(tracceLavoro, in, guadagni);
    const bool room = batteria && KitRoom(tracceLavoro, fatti.PrimoProgramma[kCanaleBatteria], guadagni);
    const std::string elenco = ElencoAbbassati(guadagni);
    const std::string intestazione = "Proteggi il canto (guida canale " + std::to_string(guida + 1) + "): ";
    // A false return can still carry a report. A kit change alone does not lead to a new file.
    if (cambiate == 0 || elenco.empty()) {
        rapporto = intestazione + "nessun intervento necessario";
        return false;
    }
    std::string testo = intestazione + "abbassati " + elenco + (room ? "; batteria: kit Room" : "");
    // Claims no lowering that a failed write never made.
    if (!ScriviUscitaProteggi(lavoro, "olw_canto_", tracceLavoro, nuovoNome)) return false;
    rapporto = std::move(testo);
    return true;
}

}  // namespace

bool ProteggiCantoNucleo(const std::string& brano, const std::string& lavoro, int32_t guida, bool batteria,
                         std::string& nuovoNome, std::string& rapporto) {
    // An empty name at the start lets the handler below tell whether this call had already named
    // an output file, which it then deletes.
    nuovoNome.clear();
    rapporto.clear();
    try {
        return Nucleo(brano, lavoro, guida, batteria, nuovoNome, rapporto);
    } catch (...) {
        if (!nuovoNome.empty()) platform::Elimina(nuovoNome);
        nuovoNome.clear();
        return false;
    }
}

bool ApplicaProteggiCantoSuTemp(std::string& nomeLavoro, const std::string& brano, int32_t guida,
                                bool limitaPercussioni, std::string& rapporto) {
    rapporto.clear();
    if (nomeLavoro.empty()) return false;
    bool sostituito = false;
    std::string nuovo, rapportoPercussioni;
    // Running the limiter first means the grid measures the drums as already softened.
    if (limitaPercussioni && LimitaPercussioniTom(nomeLavoro, nuovo, rapportoPercussioni)) {
        Sostituisci(nomeLavoro, nuovo);
        sostituito = true;
    }
    // Without a recognised guide only the core step is skipped; a file from the limiter stays in
    // place and still makes the result true.
    if (guida < 0) guida = TrovaCanaleGuida(brano);
    if (guida < 0) {
        rapporto = "Proteggi il canto: guida non riconosciuta (imposta il cursore mute guida)";
    } else {
        if (ProteggiCantoNucleo(brano, nomeLavoro, guida, limitaPercussioni, nuovo, rapporto)) {
            Sostituisci(nomeLavoro, nuovo);
            sostituito = true;
        }
    }
    // The limiter's report goes last although it ran first, with "; " only when there is text
    // before it.
    if (!rapportoPercussioni.empty()) rapporto += (rapporto.empty() ? "" : "; ") + rapportoPercussioni;
    return sostituito;
}
