#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/midi_taglio.h"

// Banks (.sf2 and .sfz) are assigned to channels by instrument family: the 16 General MIDI
// families of 8 programs (0-15) and 7 extra ones (16-22). The user keeps one bank per family
// for the SFZ engine and one for the SF2 engines, in section "SoundFontFamiglie" of the
// global settings file.

inline constexpr int32_t kNumeroFamiglieSf = 23;

// Display names, each followed by its program range (shown as listed, even where the rule
// below is narrower).
extern const std::array<std::string_view, kNumeroFamiglieSf> NomiFamiglieSfIt;
extern const std::array<std::string_view, kNumeroFamiglieSf> NomiFamiglieSfEn;

// One bank path per family; empty = none.
using TSoundFontFamiglieArray = std::array<std::string, kNumeroFamiglieSf>;
// Per family the active column: 1 SFZ, 2 SF2.
using TFamAttivoArray = std::array<int32_t, kNumeroFamiglieSf>;

// Per MIDI channel (0-based): the last song computed plays it in the low register. GUI
// thread only.
extern std::array<bool, 16> RegistroGraveCanale;

// The name in the interface language; "" outside 0-22.
std::string NomeFamigliaSf(int32_t famiglia);

// The family of a channel (0-15) playing a program: 16 for channel 9 whatever the program,
// -1 for a program outside 0-127, the extra families for electric piano, harp, accordion,
// guitars and low synth leads (by RegistroGraveCanale), else program div 8.
int32_t FamigliaSfDaCanale(int32_t canale, int32_t programma);

// Recomputes RegistroGraveCanale for a song: a channel other than 9 whose median note lies
// below C3 (note 48). All false for an empty path or a file that cannot be read.
void AggiornaRegistroGraveMidi(const std::string& midi);

// The same from medians already taken (-1 for a channel without notes; all -1 when the song
// could not be read).
void ImpostaRegistroGrave(const TMedianeNote& mediane);

// Reads the family banks of the settings file (both empty and SFZ active where nothing is
// stored), including the single-column form of older versions and the fallbacks of the
// extra families on their parents. A file that exists but cannot be read throws.
void CaricaFamiglieSfDoppie(const std::string& percorsoIni, TSoundFontFamiglieArray& sfz,
                            TSoundFontFamiglieArray& sf2, TFamAttivoArray& attivi);

// Writes the family banks; an empty bank deletes its key, and a low synth lead or clean
// guitar equal to its parent is left unstored so that it follows the parent again. Nothing
// for an empty path; a failure to read or write the file throws.
void SalvaFamiglieSfDoppie(const std::string& percorsoIni, const TSoundFontFamiglieArray& sfz,
                           const TSoundFontFamiglieArray& sf2, const TFamAttivoArray& attivi);
