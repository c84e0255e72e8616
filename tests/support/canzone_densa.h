#pragma once
// A dense, deterministic 16-channel song for benchmarks and whole-song tests of the MIDI
// passes. Format 1, division 480, 4/4: a conductor track (time signature and a few tempo
// changes) and one track per channel. Every channel plays notes (channel 9 a drum kit with
// kicks, snares, hats, rides, toms and the odd double hit) and carries program changes,
// controllers 7, 11 and 91 and pitch bends, so every pass finds work in it. At length 1 the
// song holds about 200,000 events; `lunghezza` 2 and 4 repeat the bars that many times more.
// Built from a fixed linear congruential sequence, never from the shared generator.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "midi/evento_midi.h"
#include "midi/passo_midi.h"

namespace canzone_densa {

constexpr uint16_t kDivisione = 480;
constexpr int kBattutePerLunghezza = 530;
constexpr int64_t kTickBattuta = 4 * kDivisione;

// A small linear congruential sequence, so the song never depends on shared state.
struct TSequenza {
    uint32_t Stato;
    uint32_t Prossimo(uint32_t n) {
        Stato = Stato * 1664525u + 1013904223u;
        return (Stato >> 8) % n;
    }
};

inline TEventoMidi Canale(int64_t tick, uint8_t tipo, uint8_t canale, uint8_t d1, uint8_t d2) {
    TEventoMidi e;
    e.Tick = tick;
    e.Tipo = tipo;
    e.Canale = canale;
    e.Dato1 = d1;
    e.Dato2 = tipo == 0xC0 || tipo == 0xD0 ? 0 : d2;
    return e;
}

inline TEventoMidi MetaDensa(int64_t tick, uint8_t tipo, std::vector<uint8_t> dati) {
    TEventoMidi e;
    e.Tick = tick;
    e.Tipo = 0xFF;
    e.TipoMeta = tipo;
    e.Dati = std::move(dati);
    return e;
}

inline void AggiungiNota(TArrayEventi& t, int64_t inizio, int64_t durata, uint8_t canale, uint8_t nota,
                         uint8_t velocita) {
    t.push_back(Canale(inizio, 0x90, canale, nota, velocita));
    t.push_back(Canale(inizio + durata, 0x80, canale, nota, 0));
}

inline TArrayEventi TracciaDirettore(int battute) {
    TArrayEventi t;
    t.push_back(MetaDensa(0, 0x58, {4, 2, 24, 8}));
    const int cambi[] = {500000, 468750, 535714, 441176};  // 120, 128, 112, 136 bpm
    for (int i = 0; i < 4; ++i) {
        const int tempo = cambi[i];
        const int64_t tick = static_cast<int64_t>(battute) * kTickBattuta * i / 4;
        t.push_back(MetaDensa(tick, 0x51, {static_cast<uint8_t>(tempo >> 16), static_cast<uint8_t>(tempo >> 8),
                                           static_cast<uint8_t>(tempo)}));
    }
    TEventoMidi fine = MetaDensa(static_cast<int64_t>(battute) * kTickBattuta, kMetaFineTraccia, {});
    t.push_back(fine);
    return t;
}

// Programs per channel: pianos, basses, guitars, strings, winds, pads; 9 is the kit.
constexpr uint8_t kProgrammi[16] = {0, 33, 25, 48, 56, 73, 89, 1, 27, 0, 40, 65, 4, 52, 80, 22};

inline void BattutaMelodica(TArrayEventi& t, TSequenza& seq, uint8_t c, int64_t b0, int battuta) {
    // Half the channels play one mechanical velocity, the others vary: groove has both kinds.
    const bool meccanico = c % 2 == 0;
    const uint8_t base = static_cast<uint8_t>(36 + (c * 5) % 48);
    for (int i = 0; i < 8; ++i) {
        const int64_t tick = b0 + i * (kDivisione / 2);
        const uint8_t nota = static_cast<uint8_t>(base + seq.Prossimo(13));
        const uint8_t vel = meccanico ? 104 : static_cast<uint8_t>(60 + seq.Prossimo(67));
        AggiungiNota(t, tick, kDivisione / 2 - 20, c, nota, vel);
    }
    for (int beat = 0; beat < 4; ++beat) {
        t.push_back(Canale(b0 + beat * kDivisione, 0xB0, c, 11, static_cast<uint8_t>(70 + seq.Prossimo(50))));
    }
    if (battuta % 2 == 0) t.push_back(Canale(b0, 0xB0, c, 7, static_cast<uint8_t>(60 + seq.Prossimo(60))));
    if (battuta % 16 == 0) {
        t.push_back(Canale(b0, 0xB0, c, 91, static_cast<uint8_t>(seq.Prossimo(80))));
        t.push_back(Canale(b0, 0xC0, c, kProgrammi[c], 0));
    }
    if (c % 3 == 0) {
        for (int k = 0; k < 4; ++k) {
            const uint32_t bend = 8192 + seq.Prossimo(2048) - 1024;
            t.push_back(Canale(b0 + kDivisione + k * 60, 0xE0, c, static_cast<uint8_t>(bend & 0x7F),
                               static_cast<uint8_t>(bend >> 7)));
        }
        t.push_back(Canale(b0 + kDivisione + 300, 0xE0, c, 0, 64));
    }
}

inline void BattutaBatteria(TArrayEventi& t, TSequenza& seq, int64_t b0, int battuta) {
    const uint8_t c = 9;
    for (int s = 0; s < 16; ++s) {
        const int64_t tick = b0 + s * (kDivisione / 4);
        AggiungiNota(t, tick, 30, c, battuta % 8 == 7 ? 51 : 42, 90);
        if (s % 8 == 0) AggiungiNota(t, tick, 30, c, 36, 100);
        if (s % 8 == 4) AggiungiNota(t, tick, 30, c, 38, static_cast<uint8_t>(95 + seq.Prossimo(20)));
    }
    if (battuta % 4 == 3) {
        for (int k = 0; k < 4; ++k) AggiungiNota(t, b0 + 3 * kDivisione + k * 120, 30, c, 45 + 2 * k, 100);
    }
    if (battuta % 8 == 0) {
        AggiungiNota(t, b0, 60, c, 49, 110);
        AggiungiNota(t, b0, 60, c, 49, 96);  // a double hit
        t.push_back(Canale(b0, 0xB0, c, 10, static_cast<uint8_t>(seq.Prossimo(128))));
        t.push_back(Canale(b0, 0xB0, c, 8, 64));
        t.push_back(Canale(b0, 0xB0, c, 7, static_cast<uint8_t>(90 + seq.Prossimo(30))));
        t.push_back(Canale(b0, 0xB0, c, 91, 40));
    }
}

inline TArrayEventi TracciaCanale(uint8_t c, int battute) {
    TArrayEventi t;
    TSequenza seq{0x9E3779B9u ^ (uint32_t{c} * 2654435761u)};
    t.push_back(MetaDensa(0, 0x03, {'C', 'h', static_cast<uint8_t>('A' + c)}));
    for (int b = 0; b < battute; ++b) {
        const int64_t b0 = b * kTickBattuta;
        if (c == kCanaleBatteria)
            BattutaBatteria(t, seq, b0, b);
        else
            BattutaMelodica(t, seq, c, b0, b);
    }
    // Events were made bar by bar; the file order must not go back in time.
    std::stable_sort(t.begin(), t.end(), [](const TEventoMidi& a, const TEventoMidi& b) { return a.Tick < b.Tick; });
    for (size_t i = 0; i < t.size(); ++i) t[i].Ordine = static_cast<int32_t>(i);
    TEventoMidi fine = MetaDensa(static_cast<int64_t>(battute) * kTickBattuta, kMetaFineTraccia, {});
    fine.Ordine = static_cast<int32_t>(t.size());
    t.push_back(fine);
    return t;
}

// The song in memory, one list per track (conductor first, then channels 0-15).
inline TFileMidiTracce CanzoneDensa(int lunghezza = 1) {
    const int battute = kBattutePerLunghezza * (lunghezza < 1 ? 1 : lunghezza);
    TFileMidiTracce file;
    file.Intestazione = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 17, kDivisione >> 8, kDivisione & 0xFF};
    file.Tracce.push_back(TracciaDirettore(battute));
    for (uint8_t c = 0; c < 16; ++c) file.Tracce.push_back(TracciaCanale(c, battute));
    return file;
}

inline std::vector<uint8_t> CanzoneDensaBytes(int lunghezza = 1) {
    TFileMidiTracce file = CanzoneDensa(lunghezza);
    return ScriviFileMidiTracce(file);
}

inline size_t ContaEventi(const TFileMidiTracce& file) {
    size_t n = 0;
    for (const TArrayEventi& t : file.Tracce) n += t.size();
    return n;
}

}  // namespace canzone_densa
