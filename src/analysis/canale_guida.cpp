/*
 * Chooses the channel most likely to carry the melody. TrovaCanaleGuida drops the drums and the
 * channels that start on a guitar or bass, then passes the rest to RilevaCanaleMelodiaProbabile,
 * which ranks them by mean pitch and tests only the winner for playing one note at a time. When
 * that winner fails, the runner-up is not tried; control returns to TrovaCanaleGuida, which may
 * still settle on the reserve channel.
 */
#include "analysis/canale_guida.h"

#include <algorithm>
#include <array>
#include <vector>

#include "analysis/note_midi_int.h"
#include "analysis/tracce_proteggi.h"
#include "midi/evento_midi.h"

namespace {

constexpr int32_t kCanaleRiserva = 3;
// Eight notes let a channel compete on pitch, but the winner needs 32.
constexpr int64_t kNoteMinimeCanale = 8;
constexpr int64_t kNoteMinimeVincitore = 32;
constexpr int64_t kCelleMassime = 400'000;
constexpr double kQuotaMonofonica = 0.85;

struct TConteggioCanale {
    int64_t Note = 0;
    int64_t SommaAltezze = 0;
};

// The winner plays one note at a time when at least 85 % of the sixteenth-note cells its
// notes occupy hold a single note.
bool Monofonico(const TNoteMidiIntArray& note, int32_t canale, uint16_t divisione, int64_t ultimaFine) {
    // A sixteenth is a quarter of the division, 120 ticks at 480; the floor of 1 avoids dividing
    // by zero for divisions below 4.
    int64_t cella = std::max<int64_t>(divisione / 4, 1);
    // Wider cells cap the memory for very long songs: an end at 96000000 with 120-tick cells would
    // need 800001 of them, so the cell becomes 241 ticks and 398341 suffice.
    if (ultimaFine / cella + 1 > kCelleMassime) cella = ultimaFine / kCelleMassime + 1;
    std::vector<uint8_t> celle(static_cast<size_t>(ultimaFine / cella + 1), 0);
    const int64_t ultimaCella = static_cast<int64_t>(celle.size()) - 1;
    for (const TNotaMidiInt& n : note) {
        if (n.Canale != canale) continue;
        // A note takes the cells whose first tick it covers: with 120-tick cells, 130 to 250 takes
        // only cell 2. A short overlap between two notes thus often leaves no shared cell.
        int64_t prima = (n.Inizio + cella - 1) / cella;
        int64_t ultima = (n.Fine - 1) / cella;
        // A note that covers no cell start, such as 130 to 200, is counted in the cell where it
        // begins, here cell 1.
        if (ultima < prima) prima = ultima = n.Inizio / cella;
        ultima = std::min(ultima, ultimaCella);
        // Counters stop at 255, since wrapping round could make a crowded cell look like a single
        // note.
        for (int64_t i = prima; i <= ultima; ++i)
            if (celle[static_cast<size_t>(i)] < 255) ++celle[static_cast<size_t>(i)];
    }
    int64_t occupate = 0, singole = 0;
    for (uint8_t c : celle) {
        occupate += c > 0;
        singole += c == 1;
    }
    return occupate > 0 && static_cast<double>(singole) / static_cast<double>(occupate) >= kQuotaMonofonica;
}

// A channel without a program change has -1 here and so stays a candidate.
bool ChitarraOBasso(int32_t programma) { return programma >= 24 && programma <= 39; }

// First means first in stored order, track after track, not the earliest tick.
std::array<int32_t, 16> PrimiProgrammi(const TTracceMidi& tracce) {
    std::array<int32_t, 16> programmi;
    programmi.fill(-1);
    for (const TArrayEventi& traccia : tracce)
        for (const TEventoMidi& e : traccia)
            if (e.Tipo == 0xC0 && e.Canale < 16 && programmi[e.Canale] == -1) programmi[e.Canale] = e.Dato1;
    return programmi;
}

int64_t NoteOnCanale(const TTracceMidi& tracce, int32_t canale) {
    int64_t conteggio = 0;
    for (const TArrayEventi& traccia : tracce)
        for (const TEventoMidi& e : traccia) conteggio += e.ENotaOn() && e.Canale == canale;
    return conteggio;
}

}  // namespace

int32_t RilevaCanaleMelodiaProbabile(const std::string& nomeFile, std::span<const int32_t> candidati) {
    if (candidati.size() < 2) return -1;
    TNoteMidiIntArray note;
    uint16_t divisione = 0;
    if (!CaricaNoteMidiInt(nomeFile, note, divisione) || note.empty()) return -1;
    std::array<bool, 16> candidato{};
    for (int32_t c : candidati)
        if (c >= 0 && c < 16) candidato[static_cast<size_t>(c)] = true;

    std::array<TConteggioCanale, 16> conteggi{};
    int64_t ultimaFine = 0;
    // The notes are changed in place, so Monofonico later sees the repaired ends too.
    for (TNotaMidiInt& n : note) {
        // An open or empty note counts as one quarter note.
        if (n.Inizio >= n.Fine) n.Fine = n.Inizio + divisione;
        if (n.Canale == kCanaleBatteria || !candidato[n.Canale]) continue;
        ++conteggi[n.Canale].Note;
        conteggi[n.Canale].SommaAltezze += n.Altezza;
        ultimaFine = std::max(ultimaFine, n.Fine);
    }

    int32_t vincitore = -1;
    double altezzaMigliore = 0;
    int validi = 0;
    for (int32_t c = 0; c < 16; ++c) {
        const TConteggioCanale& k = conteggi[static_cast<size_t>(c)];
        if (k.Note < kNoteMinimeCanale) continue;
        ++validi;
        const double media = static_cast<double>(k.SommaAltezze) / static_cast<double>(k.Note);
        // On equal means the lower channel index stays the winner.
        if (vincitore < 0 || media > altezzaMigliore) {
            vincitore = c;
            altezzaMigliore = media;
        }
    }
    // The count is tested first, so a vincitore of -1 is never used as an index.
    if (validi < 2 || conteggi[static_cast<size_t>(vincitore)].Note < kNoteMinimeVincitore) return -1;
    return Monofonico(note, vincitore, divisione, ultimaFine) ? vincitore : -1;
}

int32_t TrovaCanaleGuida(const std::string& nomeFile) {
    TTracceMidi tracce;
    int32_t divisione = 0;
    LeggiTracceProteggi(nomeFile, tracce, divisione);
    const std::array<int32_t, 16> programmi = PrimiProgrammi(tracce);
    std::vector<int32_t> candidati;
    for (int32_t c = 0; c < 16; ++c)
        if (c != kCanaleBatteria && !ChitarraOBasso(programmi[static_cast<size_t>(c)])) candidati.push_back(c);
    const int32_t guida = RilevaCanaleMelodiaProbabile(nomeFile, candidati);
    if (guida >= 0 && guida != kCanaleBatteria) return guida;
    if (!ChitarraOBasso(programmi[kCanaleRiserva]) && NoteOnCanale(tracce, kCanaleRiserva) >= kNoteMinimeVincitore)
        return kCanaleRiserva;
    return -1;
}
