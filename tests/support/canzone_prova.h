#pragma once
// Small songs for pass tests: channel-message builders and a writer that takes one list per
// track in file order.

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "midi/evento_midi.h"
#include "midi/passo_midi.h"
#include "support/midi_builder.h"

namespace canzone_prova {

inline TEventoMidi Messaggio(int64_t tick, uint8_t tipo, uint8_t canale, uint8_t d1, uint8_t d2) {
    TEventoMidi e;
    e.Tick = tick;
    e.Tipo = tipo;
    e.Canale = canale;
    e.Dato1 = d1;
    e.Dato2 = d2;
    return e;
}

inline TEventoMidi Spenta(int64_t tick, uint8_t canale, uint8_t nota) { return Messaggio(tick, 0x80, canale, nota, 0); }
inline TEventoMidi Controllo(int64_t tick, uint8_t canale, uint8_t numero, uint8_t valore) {
    return Messaggio(tick, 0xB0, canale, numero, valore);
}
inline TEventoMidi Programma(int64_t tick, uint8_t canale, uint8_t programma) {
    return Messaggio(tick, 0xC0, canale, programma, 0);
}
inline TEventoMidi Tempo(int64_t tick, uint32_t microsecondiPerBattito) {
    return Meta(tick, 0x51,
                {static_cast<uint8_t>(microsecondiPerBattito >> 16), static_cast<uint8_t>(microsecondiPerBattito >> 8),
                 static_cast<uint8_t>(microsecondiPerBattito)});
}

// A note-on and its note-off.
inline void AggiungiNota(TArrayEventi& traccia, int64_t inizio, int64_t durata, uint8_t canale, uint8_t nota,
                         uint8_t velocita) {
    traccia.push_back(Nota(inizio, canale, nota, velocita));
    traccia.push_back(Spenta(inizio + durata, canale, nota));
}

// The file bytes: format 1, one chunk per list. Each list is put in tick order (events of
// equal tick keep the order given) and closed with an end of track at its last tick.
inline Bytes BytesCanzone(std::vector<TArrayEventi> tracce, uint16_t divisione = 480) {
    TFileMidiTracce file;
    file.Intestazione = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, static_cast<uint8_t>(tracce.size() >> 8),
                         static_cast<uint8_t>(tracce.size()), static_cast<uint8_t>(divisione >> 8),
                         static_cast<uint8_t>(divisione)};
    for (TArrayEventi& t : tracce) {
        std::stable_sort(t.begin(), t.end(), [](const TEventoMidi& a, const TEventoMidi& b) { return a.Tick < b.Tick; });
        for (size_t i = 0; i < t.size(); ++i) t[i].Ordine = static_cast<int32_t>(i);
        t.push_back(FineTraccia(t.empty() ? 0 : t.back().Tick, static_cast<int32_t>(t.size())));
    }
    file.Tracce = std::move(tracce);
    return ScriviFileMidiTracce(file);
}

inline std::string ScriviCanzone(const std::string& percorso, std::vector<TArrayEventi> tracce,
                                 uint16_t divisione = 480) {
    ScriviFile(percorso, BytesCanzone(std::move(tracce), divisione));
    return percorso;
}

// The tracks of a written file, each as Descrivi lines without its end of track.
inline std::vector<std::vector<std::string>> DescriviTracce(const std::string& percorso) {
    TFileMidiTracce file;
    std::vector<std::vector<std::string>> righe;
    if (!LeggiFileMidiTracce(percorso, file)) return righe;
    for (TArrayEventi& t : file.Tracce) {
        std::erase_if(t, EFineTraccia);
        righe.push_back(Descrivi(t));
    }
    return righe;
}

// Files in the private temporary folder whose name starts with prefisso.
inline size_t FileTempCon(const std::string& cartella, const std::string& prefisso) {
    size_t n = 0;
    for (const auto& voce : std::filesystem::directory_iterator(cartella)) {
        n += voce.path().filename().string().rfind(prefisso, 0) == 0;
    }
    return n;
}

}  // namespace canzone_prova
