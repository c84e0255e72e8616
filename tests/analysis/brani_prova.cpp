/*
 * Turns event lists into track chunks and joins them behind a header to give whole MIDI files for
 * the tests. The order keys and a lacking end of track are added to a copy, so the caller's lists
 * stay unchanged.
 */
#include "analysis/brani_prova.h"

#include <algorithm>

#include "midi/traccia_midi.h"

TEventoMidi EventoFirmaTempo(int64_t tick, uint8_t numeratore, uint8_t potenza) {
    return Meta(tick, 0x58, {numeratore, potenza, 24, 8});
}

void AggiungiNota(TArrayEventi& lista, int64_t inizio, int64_t durata, uint8_t canale, uint8_t nota,
                  uint8_t velocita) {
    lista.push_back(Nota(inizio, canale, nota, velocita));
    lista.push_back(EventoNotaOff(inizio + durata, canale, nota));
}

Bytes ChunkEventi(TArrayEventi eventi) {
    // Keys in list order keep the events of one tick as the test wrote them.
    for (size_t i = 0; i < eventi.size(); ++i) eventi[i].Ordine = static_cast<int32_t>(i);
    int64_t ultimo = 0;
    for (const TEventoMidi& e : eventi) ultimo = std::max(ultimo, e.Tick);
    // The end goes at the highest tick, not the last element's, and its key follows all the
    // others: with notes ending at 480 and then at 240 it lands at 480.
    if (eventi.empty() || !EFineTraccia(eventi.back())) eventi.push_back(FineTraccia(ultimo, static_cast<int32_t>(eventi.size())));
    Bytes chunk;
    ScriviChunkTraccia(chunk, eventi);
    return chunk;
}

void ScriviBrano(const std::string& percorso, const std::vector<TArrayEventi>& tracce, uint16_t divisione) {
    Bytes file = FileMidi(1, static_cast<uint16_t>(tracce.size()), divisione, {});
    for (const TArrayEventi& t : tracce) {
        const Bytes chunk = ChunkEventi(t);
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    ScriviFile(percorso, file);
}
