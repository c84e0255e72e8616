#pragma once
#include <array>
#include <cstdint>
#include <string>

// The volume-rule letters of the role balancing, its instrument-levelling switch and the
// user's manual volume references. Each balancing rule is switched by one capital letter
// (B D S H F A P M T E G I C R W Y Q); the settings loader publishes the letters, the
// levelling switch and the SFZ calibration switch before every job, the channel level balancing refills the references from
// the song's own settings before every run. GUI thread only.

// One point of a channel's level chosen by the user: the gain wanted at that time.
struct TRiferimentoVolume {
    bool Attivo = false;
    double Secondi = 0.0;   // 0..43200
    double Guadagno = 0.0;  // dB, -36..12
};

struct TStatoRegoleVolume {
    // "*" alone: every rule but Q; empty: none; otherwise exactly the letters it holds.
    std::string RegoleVolumeAttive = "*";
    bool LivellaStrumentiAttivo = false;
    // The song's "CalibraLivelliSfz" option: the SFZ bank calibration reaches engine 2's stems.
    bool CalibraLivelliSfzAttivo = true;
    // Guitar channels counted by the last ProponiRegoleVolumeMidi (proposte_regole.h).
    int32_t UltimoNumChitarre = 0;
    std::array<TRiferimentoVolume, 16> RiferimentiVolumeCanale{};  // by MIDI channel 0..15
};

// The one process-wide state of the rules.
extern TStatoRegoleVolume StatoRegoleVolume;

// Back to the values the program starts with (tests).
void ReimpostaStatoRegoleVolume();

// Stores the letters trimmed of blanks and control characters and upper-cased; "-" stores
// the empty set.
void ImpostaRegoleVolume(const std::string& lettere);

// Whether the rule of that letter is on.
bool RegolaVolumeAttiva(char lettera);

// Every reference inactive, at 0 s and 0 dB.
void AzzeraRiferimentiVolume();

// Makes the channel's reference active at that time and gain. A channel outside 0..15, a
// value that is not finite, a time outside 0..43200 s or a gain outside -36..12 dB leaves the
// entry as it was.
void ImpostaRiferimentoVolume(int canale, double secondi, double guadagnoDb);
