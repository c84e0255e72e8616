#pragma once
// Songs for the audio-to-MIDI tests and benchmark, built in code: written as MIDI, rendered
// by fluidsynth with TimGM6mb, and the notes of a MIDI file read back in seconds for scoring.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "midi/evento_midi.h"
#include "midi/mappa_tempo.h"
#include "midi/passo_midi.h"
#include "midi/traccia_midi.h"
#include "platform/processo.h"
#include "support/canzone_densa.h"
#include "support/note_traccia.h"

namespace brano_prova {

inline constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// 600 ticks a beat at 600000 us a beat: one tick is one millisecond.
inline constexpr uint16_t kDivisione = 600;

struct TNotaProva {
    double Inizio = 0;  // seconds
    int32_t Altezza = 0;
    uint8_t Canale = 0;
};

// Format 1: a tempo track (one tick a millisecond) and the given tracks.
inline void ScriviBrano(const std::string& percorso, std::vector<TArrayEventi> tracce) {
    tracce.insert(tracce.begin(), TArrayEventi{canzone_densa::MetaDensa(0, 0x51, {0x09, 0x27, 0xC0})});
    TFileMidiTracce file;
    file.Intestazione = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, static_cast<uint8_t>(tracce.size()),
                         static_cast<uint8_t>(kDivisione >> 8), static_cast<uint8_t>(kDivisione & 0xFF)};
    for (TArrayEventi& t : tracce) {
        t = note_traccia::Traccia(std::move(t));
        TEventoMidi fine = canzone_densa::MetaDensa(t.empty() ? 0 : t.back().Tick, kMetaFineTraccia, {});
        fine.Ordine = static_cast<int32_t>(t.size());
        t.push_back(fine);
    }
    file.Tracce = std::move(tracce);
    const std::vector<uint8_t> byte = ScriviFileMidiTracce(file);
    std::ofstream(percorso, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(byte.data()), static_cast<std::streamsize>(byte.size()));
}

// Renders the MIDI at 22050 Hz; false when fluidsynth fails.
inline bool RenderizzaWav(const std::string& midi, const std::string& wav) {
    const platform::RisultatoProgramma r =
        platform::EseguiProgramma("fluidsynth", {"-ni", "-g", "0.6", "-r", "22050", "-F", wav, kSoundFont, midi});
    return r.codiceUscita == 0 && std::filesystem::exists(wav);
}

// `secondi` long: piano triads every 2 s, a picked bass every second and a flute melody in
// half-second notes, each part in a register of its own.
inline std::vector<TArrayEventi> BranoMisto(int32_t secondi, std::vector<TNotaProva>& note) {
    static const uint8_t kAccordi[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    static const uint8_t kBassi[4] = {36, 33, 41, 43};
    static const uint8_t kMelodia[8] = {76, 79, 81, 79, 76, 74, 72, 74};
    TArrayEventi piano{canzone_densa::Canale(0, 0xC0, 0, 0, 0)};
    TArrayEventi basso{canzone_densa::Canale(0, 0xC0, 1, 33, 0)};
    TArrayEventi flauto{canzone_densa::Canale(0, 0xC0, 2, 73, 0)};
    // Parts never overlap themselves, so no note ends on the tick where it sounds again.
    const auto aggiungi = [&](TArrayEventi& t, int64_t ms, int64_t durata, uint8_t canale, uint8_t altezza) {
        canzone_densa::AggiungiNota(t, ms, durata, canale, altezza, canale == 2 ? 110 : 90);
        note.push_back({ms / 1000.0, altezza, canale});
    };
    for (int32_t s = 0; s + 2 <= secondi; s += 2) {
        for (uint8_t n : kAccordi[(s / 2) % 4]) aggiungi(piano, s * 1000, 1800, 0, n);
    }
    for (int32_t s = 0; s < secondi; ++s) aggiungi(basso, s * 1000, 800, 1, kBassi[(s / 2) % 4]);
    for (int32_t k = 0; k < secondi * 2; ++k) aggiungi(flauto, k * 500, 450, 2, kMelodia[k % 8]);
    std::sort(note.begin(), note.end(), [](const TNotaProva& a, const TNotaProva& b) { return a.Inizio < b.Inizio; });
    return {piano, basso, flauto};
}

// The note onsets of a MIDI file in seconds (one tempo, as the transcriber writes it).
inline std::vector<TNotaProva> NoteDelMidi(const std::string& percorso) {
    uint16_t divisione = 0;
    TArrayEventi eventi;
    std::vector<TNotaProva> note;
    if (!LeggiTutteTracceMidi(percorso, divisione, eventi)) return note;
    TMappaTempo mappa;
    AggiungiTempi(mappa, eventi, TPayloadTempo::ptSoloTre);
    OrdinaMappaTempo(mappa);
    for (const TEventoMidi& e : eventi) {
        if (e.ENotaOn()) note.push_back({MsTraTick(mappa, divisione, 0, e.Tick) / 1000.0, e.Dato1, e.Canale});
    }
    return note;
}

struct TPunteggio {
    double Precisione = 0;
    double Richiamo = 0;
};

// A found note is right when a note of the same pitch starts within the tolerance and has
// not been matched before.
inline TPunteggio Punteggio(const std::vector<TNotaProva>& attese, const std::vector<TNotaProva>& trovate,
                            double tolleranza = 0.050) {
    std::vector<bool> usata(attese.size(), false);
    size_t giuste = 0;
    for (const TNotaProva& t : trovate) {
        for (size_t i = 0; i < attese.size(); ++i) {
            if (!usata[i] && attese[i].Altezza == t.Altezza && std::abs(attese[i].Inizio - t.Inizio) <= tolleranza) {
                usata[i] = true;
                ++giuste;
                break;
            }
        }
    }
    return {trovate.empty() ? 0 : double(giuste) / double(trovate.size()),
            attese.empty() ? 0 : double(giuste) / double(attese.size())};
}

}  // namespace brano_prova
