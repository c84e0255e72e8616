#pragma once
#include <cstdint>
#include <string>
#include <vector>

// How good a bank is for one instrument family: the measurement record that the SF2 and SFZ
// readers fill, the programs each bank family stands for, the reduction of playable zones to
// key zones and dynamic layers, the 0-10 score and the line shown to the user. Pure
// functions of their arguments, safe on any thread.

// The bank families 0-22: the 16 General MIDI families, then drums, electric piano, harp,
// accordion and harmonica, electric guitar, low synth lead, clean or jazz electric guitar.
inline constexpr int32_t kFamiglieSF = 23;
inline constexpr int32_t kFamigliaBatteria = 16;

struct TQualitaSF {
    bool Valida = false;            // a measurement was made
    bool StrumentoAssente = false;  // SF2: presets, but none for the family
    int32_t Punti = 0;              // 0..10
    int32_t ZoneTastiera = 0;       // distinct key ranges
    int32_t LivelliDinamica = 0;    // most sample sets one probe key plays across velocities
    int32_t FrequenzaCampioni = 0;  // Hz, 0 when no sample header was read
    int32_t BitCampioni = 0;
    bool Stereo = false;
    double DimensioneMB = 0.0;  // used sample data, 10^6 bytes
    int32_t RoundRobin = 0;     // SFZ: largest seq_length
    int32_t CampioniTotali = 0;    // SFZ: distinct sample files
    int32_t CampioniMancanti = 0;  // SFZ: of them missing on disk
    std::string NomePreset;        // SF2: the measured preset

    bool operator==(const TQualitaSF&) const = default;
};

// One playable zone; Campione is an SF2 sample header number, or for SFZ the number of the
// sample file in order of first use.
struct TZonaSF {
    int32_t NotaMin = 0;
    int32_t NotaMax = 0;
    int32_t VelMin = 0;
    int32_t VelMax = 0;
    int32_t Campione = 0;
    int32_t RilascioTc = -12000;  // the volume envelope's release, timecents
    uint16_t ModiCampione = 0;    // 1 or 3: the sample loops
};
using TZoneSF = std::vector<TZonaSF>;

// No measurement records more zones: a crafted bank could otherwise ask for gigabytes.
inline constexpr size_t kMassimoZoneSF = 30000;
using TProgrammiSF = std::vector<int32_t>;

TQualitaSF QualitaVuota();

// The General MIDI programs of a family in order of preference (the SF2 preset search takes
// the first one the bank has); empty outside 0-22. Drums ask program 0 of bank 128.
TProgrammiSF ProgrammiFamigliaSF(int32_t famiglia);

// Sets ZoneTastiera and LivelliDinamica from the zones; the other fields stay as they are.
void AnalizzaZoneSF(const TZoneSF& zone, bool batteria, TQualitaSF& qualita);

// Sets Punti from the other fields.
void CalcolaPuntiQualitaSF(TQualitaSF& qualita);

// The one-line Italian description ("qualità 8/10: 18 campioni sulla tastiera, ...").
std::string DescriviQualitaSF(const TQualitaSF& qualita);
