#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "styles/catalogo_stili.h"
#include "styles/midi_stile.h"

// The transformation of styles 0-4: a new styled MIDI from the song's own.
bool TrasformaStileBase(const std::string& sorgente, const std::string& destinazione, const TSceltaStile& scelta,
                        TProgrammiCanali& programmi, std::string& rapporto);

struct TVoceTempo {
    int64_t Tick = 0;
    uint32_t Tempo = 500000;
};

// The song as read, with the facts every step of the transformation shares.
struct TLavoroStile {
    TMidiStile Midi;
    std::vector<TVoceTempo> MappaTempo;  // the tempo events as read, by tick
    size_t TracciaTempo = 0;
    std::array<bool, 16> Usato{};
    std::array<std::vector<uint8_t>, 16> Velocita;
    std::array<int32_t, 16> PrimoProgramma{};
    std::array<int32_t, 16> Mediana{};
    int32_t ProssimoOrdine = 0;
    double I = 0.0;  // Intensita / 100 in single precision
    double F = 0.0;  // I / 0.7
};

void RaccogliFattiStile(TLavoroStile& lavoro);

// The tempo in force at a tick from the map as read (500000 before the first entry).
uint32_t TempoAlTick(const TLavoroStile& lavoro, int64_t tick);
// Ticks that the milliseconds last at that tick; a tempo of 0 counts as 500000.
int64_t MsInTick(const TLavoroStile& lavoro, int64_t tick, double millisecondi);
// The element at count / 2 of the sorted list (the upper middle); 64 for none.
int32_t MedianaVelocity(std::vector<uint8_t> velocita);

// Deletes the channel's pitch bends that its instrument cannot make sound right.
void PuliziaBendStile(TLavoroStile& lavoro, int32_t canale, const TProgrammiCanali& programmi);

// Velocity times a factor, rounded (ties to even) into 1..127.
uint8_t VelocitaStile(double valore);

// Parts of the transformation kept in their own files.
std::string ArrangiamentoBallad(TLavoroStile& lavoro, const std::string& sorgente, TProgrammiCanali& programmi,
                                bool& riuscito);
std::string InterpretazioneBluesLento(TLavoroStile& lavoro);
std::string InterpretazioneShuffle(const TLavoroStile& lavoro);
std::string InterpretazioneBallad(TLavoroStile& lavoro);
