/*
 * Finds channels whose choir notes all have velocity 1 and works out a louder velocity for them
 * from the rest of the song. ImpostaSorgenteCoriMinimi analyses a file and stores the result in a
 * single cache guarded by a mutex; the getters only read that cache, so the source has to be set
 * first. The work is repeated only when the path, the file's modification time or one of the two
 * guide channels changes.
 */
#include "analysis/cori_minimi.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "midi/stato_midi.h"
#include "midi/traccia_midi.h"
#include "platform/arrotonda.h"

namespace {

namespace fs = std::filesystem;

struct TChiaveCori {
    std::string Percorso;  // empty: nothing analysed
    int64_t Eta = 0;
    int32_t Guida = -2;
    int32_t Guida2 = -2;
    bool operator==(const TChiaveCori&) const = default;
};

struct TCacheCori {
    std::mutex Guardia;
    TChiaveCori Chiave;
    TCoriMinimi Esito;
};

TCacheCori& Cache() {
    static TCacheCori cache;
    return cache;
}

bool ECoro(int32_t programma) { return programma >= 52 && programma <= 54; }

// Minima and Massima start outside the velocity range, so the first choir note sets both.
struct TCanaleCoro {
    int32_t Note = 0;
    int32_t Minima = 128;
    int32_t Massima = -1;
    bool AltriProgrammi = false;
};

// The analysis of the song's events, track after track as stored.
TCoriMinimi Analizza(const TArrayEventi& eventi, int32_t guida, int32_t guida2) {
    TCoriMinimi esito;
    esito.Analizzato = true;
    // Every channel starts on program 0, so a note before any program change counts as not choir
    // and rules its channel out.
    std::array<int32_t, 16> programma{};
    std::array<TCanaleCoro, 16> canali{};
    std::array<int32_t, 128> istogramma{};
    int32_t totale = 0;
    for (const TEventoMidi& e : eventi) {
        if (!e.EMessaggioCanale()) continue;
        const int32_t c = e.Canale;
        if (e.Tipo == 0xC0) programma[static_cast<size_t>(c)] = e.Dato1;
        if (!e.ENotaOn() || c == kCanaleBatteria) continue;
        TCanaleCoro& canale = canali[static_cast<size_t>(c)];
        const bool coro = ECoro(programma[static_cast<size_t>(c)]);
        if (coro) {
            ++canale.Note;
            canale.Minima = std::min<int32_t>(canale.Minima, e.Dato2);
            canale.Massima = std::max<int32_t>(canale.Massima, e.Dato2);
        } else {
            canale.AltriProgrammi = true;
        }
        // The reference level leaves out the guides, the choirs themselves and nearly silent
        // notes.
        if (c != guida && c != guida2 && !coro && e.Dato2 > 10) {
            ++istogramma[e.Dato2 & 0x7F];
            ++totale;
        }
    }
    if (totale >= 8) {
        int32_t somma = 0;
        for (int32_t v = 11; v < 128; ++v) {
            somma += istogramma[static_cast<size_t>(v)];
            // Stops at the median, the first velocity by which half the notes are counted. A
            // median of 100 gives 55; 127 would give 70 and is held to 64, and 60 would give 33
            // and is raised to 40.
            if (2 * somma < totale) continue;
            esito.Velocita = static_cast<int32_t>(std::clamp<int64_t>(platform::Arrotonda(v * 0.55), 40, 64));
            break;
        }
    }
    for (size_t c = 0; c < 16; ++c) {
        const TCanaleCoro& canale = canali[c];
        esito.Recupero[c] = c != kCanaleBatteria && !canale.AltriProgrammi && canale.Note >= 4 && canale.Minima == 1 &&
                            canale.Massima == 1;
    }
    return esito;
}

}  // namespace

void ImpostaSorgenteCoriMinimi(const std::string& percorsoMidi) {
    TCacheCori& cache = Cache();
    // Held through reading and analysis, so a reader waits for the new result instead of getting
    // half of it.
    const std::lock_guard<std::mutex> blocco(cache.Guardia);
    std::error_code errore;
    if (percorsoMidi.empty() || !fs::exists(percorsoMidi, errore)) {
        // Without a path the stored key matches no real file, so the next valid source is analysed
        // again.
        cache.Chiave.Percorso.clear();
        cache.Esito.Recupero.fill(false);
        cache.Esito.Analizzato = false;
        return;
    }
    const fs::path assoluto = fs::absolute(percorsoMidi, errore);
    TChiaveCori chiave;
    chiave.Percorso = errore ? percorsoMidi : assoluto.lexically_normal().string();
    chiave.Eta = static_cast<int64_t>(fs::last_write_time(percorsoMidi, errore).time_since_epoch().count());
    // The guides belong to the key because Analizza leaves their notes out of the median.
    chiave.Guida = StatoMidiCorrector.GuidaMutata;
    chiave.Guida2 = StatoMidiCorrector.GuidaMutata2;
    if (chiave == cache.Chiave) return;
    cache.Chiave = chiave;
    cache.Esito = TCoriMinimi{};
    uint16_t divisione = 0;
    TArrayEventi eventi;
    if (!LeggiTutteTracceMidi(percorsoMidi, divisione, eventi)) {
        // Forgetting the path makes the next call try the file again instead of taking the empty
        // result as valid.
        cache.Chiave.Percorso.clear();
        return;
    }
    cache.Esito = Analizza(eventi, chiave.Guida, chiave.Guida2);
}

TCoriMinimi CoriMinimi() {
    TCacheCori& cache = Cache();
    const std::lock_guard<std::mutex> blocco(cache.Guardia);
    // The result is copied while the lock is held, so later updates do not touch the caller's
    // copy.
    return cache.Esito;
}

// Takes the lock through CoriMinimi, so it must not be called with Guardia already held.
int32_t VelocitaCoroRecuperato() { return CoriMinimi().Velocita; }

void AzzeraCoriMinimi() {
    TCacheCori& cache = Cache();
    const std::lock_guard<std::mutex> blocco(cache.Guardia);
    cache.Chiave = TChiaveCori{};
    cache.Esito = TCoriMinimi{};
}
