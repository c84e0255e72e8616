#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/passo_formato_zero.h"
#include "midi/evento_midi.h"
#include "midi/mappa_tempo.h"

// What the echo and phrasing passes of one channel share: the song read as one list in time
// order, its tempo map, seconds turned into ticks, and the single-track file they write.

struct TBranoFraseggio {
    std::array<uint8_t, 14> Intestazione{};
    uint16_t Divisione = 480;
    // Every track in one list, in the reader's order (the tracks one after another) until
    // OrdinaBranoFraseggio sorts it by tick, then order key: walked in the reader's order
    // time would run backwards at every track boundary and the tempo changes of the later
    // tracks would be missed.
    TArrayEventi Eventi;
    TMappaTempo Tempi;                   // tempo events with a 3-byte payload, by tick
    int64_t UltimoTick = 0;              // largest tick of any event
};

// False for an unreadable file, a division of 0, and a header whose length field is not 6,
// whose format is not 0 or 1 or whose division is a time code.
bool LeggiBranoFraseggio(const std::string& nomeFile, TBranoFraseggio& brano);

// Puts the events in time order and collects the tempo map and the last tick. The passes
// call it once they know they have work, since sorting a whole song is their largest cost.
void OrdinaBranoFraseggio(TBranoFraseggio& brano);

// s seconds as ticks at the tempo in force at the tick, rounded (ties to even).
int64_t SecondiInTick(const TBranoFraseggio& brano, int64_t tick, double secondi);

// Writes the events in time order (equal ticks keep the list's order) and one end of track
// at fine as a format-0 file of one track (ScriviFormatoZero) with the source's header.
bool ScriviBranoFraseggio(const std::string& destinazione, const TBranoFraseggio& brano, TArrayEventi eventi,
                          int64_t fine);

// Pairs the channel's notes in list order: a note-on with velocity above 0 waits per note
// number (a newer one takes the place of an older one still waiting); a note-off or a note-on
// with velocity 0 closes the waiting one. For every event index, the index of its paired
// note-off (-1 for events that are no paired note-on).
std::vector<int32_t> AccoppiaNote(const TArrayEventi& eventi, int32_t canale);

// The ticks of the channel's note-ons with velocity above 0, in list order (ascending).
std::vector<int64_t> InizioNote(const TArrayEventi& eventi, int32_t canale);

// The first of the ascending starts that lies after the tick; -1 when none.
int64_t ProssimoInizio(const std::vector<int64_t>& inizi, int64_t tick);

// What the phrasing passes ask first about their channel: its first program in time order
// (-1 when none) and whether it has any modulation (controller 1) message. The events may be
// in any order.
struct TCanaleFrase {
    int32_t PrimoProgramma = -1;
    bool HaModulazione = false;
};
TCanaleFrase EsaminaCanaleFrase(const TArrayEventi& eventi, int32_t canale);

// A controller event of the channel for the phrasing passes (order key 0), value clamped to
// 0..127.
TEventoMidi NuovoControllo(int64_t tick, int32_t canale, uint8_t numero, int64_t valore);
