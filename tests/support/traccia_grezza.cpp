#include "support/traccia_grezza.h"

#include <algorithm>

#include "midi/traccia_midi.h"

TEventoGrezzo NotaOn(int64_t tick, uint8_t canale, uint8_t nota, uint8_t velocita) {
    return {tick, {static_cast<uint8_t>(0x90 | canale), nota, velocita}};
}

TEventoGrezzo NotaOff(int64_t tick, uint8_t canale, uint8_t nota) {
    return {tick, {static_cast<uint8_t>(0x80 | canale), nota, 0}};
}

TEventoGrezzo Controllo(int64_t tick, uint8_t canale, uint8_t numero, uint8_t valore) {
    return {tick, {static_cast<uint8_t>(0xB0 | canale), numero, valore}};
}

TEventoGrezzo Programma(int64_t tick, uint8_t canale, uint8_t programma) {
    return {tick, {static_cast<uint8_t>(0xC0 | canale), programma}};
}

TEventoGrezzo Bend(int64_t tick, uint8_t canale, int valore) {
    const int grezzo = valore + 8192;
    return {tick, {static_cast<uint8_t>(0xE0 | canale), static_cast<uint8_t>(grezzo & 0x7F),
                   static_cast<uint8_t>((grezzo >> 7) & 0x7F)}};
}

TEventoGrezzo Tempo(int64_t tick, uint32_t microsecondiQuarto) {
    return {tick, {0xFF, 0x51, 3, static_cast<uint8_t>(microsecondiQuarto >> 16),
                   static_cast<uint8_t>(microsecondiQuarto >> 8), static_cast<uint8_t>(microsecondiQuarto)}};
}

Bytes CorpoTracciaGrezzo(std::vector<TEventoGrezzo> eventi, bool runningStatus) {
    std::stable_sort(eventi.begin(), eventi.end(),
                     [](const TEventoGrezzo& a, const TEventoGrezzo& b) { return a.Tick < b.Tick; });
    Bytes corpo;
    int64_t tick = 0;
    uint8_t stato = 0;
    for (const TEventoGrezzo& e : eventi) {
        ScriviVLQ(corpo, static_cast<uint32_t>(e.Tick - tick));
        tick = e.Tick;
        const bool ripete = runningStatus && e.Byte[0] < 0xF0 && e.Byte[0] == stato;
        corpo.insert(corpo.end(), e.Byte.begin() + (ripete ? 1 : 0), e.Byte.end());
        stato = e.Byte[0] < 0xF0 ? e.Byte[0] : 0;  // meta and SysEx events cancel running status
    }
    corpo.insert(corpo.end(), {0x00, 0xFF, 0x2F, 0x00});
    return corpo;
}
