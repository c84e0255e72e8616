#pragma once
#include <cstdint>
#include <span>
#include <vector>

// Ticks per quarter note used when a file gives none or a SMPTE time code.
constexpr uint16_t kDivisioneMidiDiRiserva = 480;

// The raw layout of a Standard MIDI File: a 14-byte "MThd" chunk, then "MTrk" chunks.

struct TChunkTraccia {
    std::span<const uint8_t> Corpo;  // cut to what is left of the file
    bool Tagliato = false;           // the declared length ran past the end of the file
};

// True when the data starts with a 14-byte "MThd" header chunk.
bool HaIntestazioneMidi(std::span<const uint8_t> file);

uint16_t LeggiBE16(std::span<const uint8_t> dati, size_t pos);
uint32_t LeggiBE32(std::span<const uint8_t> dati, size_t pos);

// The number of tracks declared by the header.
uint16_t NumeroTracceIntestazione(std::span<const uint8_t> file);

// Ticks per quarter note of the header; 0 and SMPTE time code become 480.
uint16_t DivisioneIntestazione(std::span<const uint8_t> file);

// The track chunks after the header, at most the number the header declares. A short chunk
// header or a chunk of another type ends the list. Calls CedeUI before each chunk.
std::vector<TChunkTraccia> ElencaChunkTracce(std::span<const uint8_t> file);

// Every chunk the header declares, whatever its type, each cut to what is left of the file;
// for passes that take any chunk in a track's place. False when the file ends inside a chunk
// header before the declared count is reached. Does not call CedeUI.
bool ElencaChunkDichiarati(std::span<const uint8_t> file, std::vector<TChunkTraccia>& chunk);
