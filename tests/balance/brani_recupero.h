#pragma once
// Small songs for the recovery tests, timed in seconds (division 480 at 120 bpm: 960 ticks a
// second), and their real fluidsynth renders with the TimGM6mb bank.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "midi/evento_midi.h"
#include "platform/processo.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/midi_eventi.h"

namespace brani_recupero {

inline constexpr const char* kBanco = "/usr/share/sounds/sf2/TimGM6mb.sf2";

inline int64_t Tick(double secondi) { return std::llround(secondi * 960.0); }

// A steady part: from `inizio` to `fine`, one note every `passo` seconds held until the next,
// cycling through the keys, after its program and channel volume at time 0.
struct TParte {
    uint8_t Canale = 0;
    uint8_t Programma = 16;
    uint8_t Volume = 100;
    std::vector<uint8_t> Tasti = {60, 64, 67};
    uint8_t Velocita = 100;
    double Passo = 0.5;
    double Inizio = 0.0;
    double Fine = 20.0;
};

inline TArrayEventi EventiParte(const TParte& p) {
    using namespace midi_eventi;
    TArrayEventi eventi = {Programma(0, p.Canale, p.Programma), Controllo(0, p.Canale, 7, p.Volume)};
    size_t k = 0;
    for (double t = p.Inizio; t + p.Passo <= p.Fine + 1e-9; t += p.Passo, ++k) {
        const uint8_t tasto = p.Tasti[k % p.Tasti.size()];
        eventi.push_back(Nota(Tick(t), p.Canale, tasto, p.Velocita));
        eventi.push_back(NotaOff(Tick(t + p.Passo), p.Canale, tasto));
    }
    return eventi;
}

// Format 1: a tempo track, then one track per list (sorted by tick, end of track appended).
inline void ScriviBrano(const std::string& percorso, std::vector<TArrayEventi> tracce) {
    std::vector<TArrayEventi> tutte = {{Meta(0, 0x51, {0x07, 0xA1, 0x20}), FineTraccia(0)}};
    for (TArrayEventi& t : tracce) {
        int64_t ultimo = 0;
        for (const TEventoMidi& e : t) ultimo = std::max(ultimo, e.Tick);
        std::stable_sort(t.begin(), t.end(), [](const TEventoMidi& a, const TEventoMidi& b) { return a.Tick < b.Tick; });
        t.push_back(FineTraccia(ultimo));
        tutte.push_back(t);
    }
    ScriviFile(percorso, midi_eventi::FileDiTracce(1, 480, tutte));
}

inline std::vector<std::string> ComandoFluidsynth(const std::string& midi, const std::string& wav) {
    return {"-ni", "-q", "-R", "0", "-C", "0", "-g", "0.5", "-r", "44100", "-F", wav, kBanco, midi};
}

inline std::string Fluidsynth() { return platform::CercaEseguibile("fluidsynth"); }

inline bool StrumentiPresenti() {
    std::error_code errore;
    return !Fluidsynth().empty() && !platform::CercaEseguibile("ffmpeg").empty() && std::filesystem::exists(kBanco, errore);
}

inline bool Renderizza(const std::string& midi, const std::string& wav) {
    const platform::RisultatoProgramma r = platform::EseguiProgramma(Fluidsynth(), ComandoFluidsynth(midi, wav));
    std::error_code errore;
    return r.avviato && r.codiceUscita == 0 && std::filesystem::exists(wav, errore);
}

inline std::string LeggiTesto(const std::string& percorso) { return ContenutoFile(percorso); }

}  // namespace brani_recupero
