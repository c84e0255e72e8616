#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "soundfonts/qualita_sf.h"

// The project's one reader of SoundFont 2 files (RIFF form "sfbk"; SF3 banks with Ogg
// samples have the same structure): the preset and instrument tables and the sample headers,
// never the sample data, which is skipped by seeking, so a bank of hundreds of megabytes
// costs the few kilobytes of its tables. Every index is checked against its table, so a
// damaged file gives fewer zones, never a fault; nothing throws. One object per file, used
// by one thread at a time.

struct TPresetSF2 {
    std::string Nome;  // the 20 name bytes before the first zero, trimmed
    uint16_t Programma = 0;
    uint16_t Banco = 0;
    uint16_t PrimoBag = 0;
};

// The generators the readers look at, by their numbers in the standard.
inline constexpr uint16_t kOpRilascio = 38;      // releaseVolEnv, timecents
inline constexpr uint16_t kOpStrumento = 41;     // instrument
inline constexpr uint16_t kOpTasti = 43;         // keyRange
inline constexpr uint16_t kOpVelocita = 44;      // velRange
inline constexpr uint16_t kOpCampione = 53;      // sampleID
inline constexpr uint16_t kOpModiCampione = 54;  // sampleModes: 1 and 3 loop

struct TGenSF2 {
    uint16_t Operatore = 0;
    uint16_t Valore = 0;  // ranges: low byte the lower bound, high byte the upper
};

struct TSampleSF2 {
    uint32_t Inizio = 0;  // frames; byte offsets of the Ogg data when Tipo has kSampleCompresso
    uint32_t Fine = 0;
    uint32_t Frequenza = 0;
    uint16_t Tipo = 0;
};

inline constexpr uint16_t kSampleCompresso = 0x10;

class TInfoSF2 {
public:
    std::vector<TPresetSF2> Preset;  // the terminal record included
    std::vector<uint16_t> PBag;      // generator index of each preset bag
    std::vector<TGenSF2> PGen;
    std::vector<uint16_t> Inst;  // first bag of each instrument, the terminal included
    std::vector<uint16_t> IBag;
    std::vector<TGenSF2> IGen;
    std::vector<TSampleSF2> Campioni;
    int64_t DimensioneSm24 = 0;  // above 0: a 24-bit bank
    int32_t ProgrammiGM = 0;     // distinct programs 0..127 of bank 0
    bool BancoBatteria = false;  // a preset of bank 128 exists

    // True when the file was read as a SoundFont with all seven preset-data tables.
    bool Carica(const std::string& percorso);
    // Presets without the terminal record, never below 0.
    int32_t NumPreset() const;
    // A full General MIDI set: at least 100 programs in bank 0.
    bool EGM() const;
    // The preset that plays the programs (in order of preference; bank 128 for drums), or -1.
    int32_t TrovaPreset(const TProgrammiSF& programmi, bool batteria) const;
    TQualitaSF Misura(const TProgrammiSF& programmi, bool batteria) const;
    // The sampled zones of preset p (an instrument zone inside a preset zone, with the key and
    // velocity ranges both allow), at most kMassimoZoneSF. Linear in the size of the tables:
    // each instrument is read once, whatever the number of preset zones that name it.
    TZoneSF ZonePreset(int32_t p) const;
};

// Loads the bank and measures the family (drums for family 16); the empty record when the
// file does not load.
TQualitaSF MisuraQualitaSF2(const std::string& percorso, int32_t famiglia);

// Where each record's run of the next table starts, from the records' start indexes. The
// runs are laid out in order (the bags of instrument i follow those of i - 1, the generators
// of bag b those of b - 1); an index that goes back would hand the same records to many
// owners and make a crafted file cost the cube of its size, so each start is at least the
// previous one: every record then belongs to one owner, and a walk of the tables is linear
// in their size. Starts are also limited to the next table's length. A well-formed file
// reads exactly as its indexes say.
std::vector<uint32_t> IniziOrdinatiSF2(const std::vector<uint16_t>& indici, size_t limite);

// The run [da, a) of record r in starts given by IniziOrdinatiSF2; the terminal record owns
// nothing.
inline std::pair<uint32_t, uint32_t> RunSF2(const std::vector<uint32_t>& inizi, uint32_t r) {
    if (r >= inizi.size()) return {0, 0};
    return {inizi[r], r + 1 < inizi.size() ? inizi[r + 1] : inizi[r]};
}

// Where the runs of every table start: the bags of each preset and instrument, the
// generators of each bag (IniziOrdinatiSF2 of each index table).
struct TIniziSF2 {
    std::vector<uint32_t> BagPreset, GenPreset, BagStrumento, GenStrumento;
};
TIniziSF2 IniziSF2(const TInfoSF2& info);
