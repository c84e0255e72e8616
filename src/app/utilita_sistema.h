#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Small services shared by the windows and jobs. None of them shows a message: every failure
// ends in a neutral result. (Waiting for a child while the interface stays alive is
// platform::AttendiProcesso.)

// The user's Music folder with a trailing "/": the XDG music folder when it exists, else the
// first existing of the localised names below the home folder, else the home folder.
std::string TrovaCartellaMusica();

// How much a quiet SFZ bank is raised: 10^(-m/20) for a mean m of its "volume=" opcodes below
// -3 dB (m limited to -12 dB), else 1.0. Remembered per path for the whole run.
double GuadagnoCompensazioneSfz(const std::string& percorsoSfz);

// The transposition of an SFZ bank laid out an octave or more away: the value of its
// "transpose=" opcodes when all agree and it is 12 or more in magnitude, else 0. Remembered
// per path for the whole run; safe to call from several threads at once.
int32_t TrasposizioneSfz(const std::string& percorsoSfz);

// Forgets the remembered SFZ answers (tests).
void AzzeraCacheSfz();

// Opens the folder that holds the path in the desktop's file manager, unless that folder was
// the last one opened and force is false. GUI thread only.
void ApriCartellaFile(const std::string& percorso, bool forza);

// Forgets the last folder opened (tests).
void AzzeraUltimaCartellaAperta();

// The length of an audio file in whole seconds (truncated), from ffprobe; 0 on any failure.
int32_t LeggiDurataMp3(const std::string& percorso);

// The items of the reverb choice list and, index by index, the impulse-response file each
// stands for (empty for the first two). The item index is what the settings store.
struct TVociRiverbero {
    std::vector<std::string> Voci;
    std::vector<std::string> NomiFile;
};

// The impulse responses are the "*.wav" files of the resources' "ir" folder.
std::string CartellaRisposteImpulso();

// "Nessun Riverbero", "Reverbero Algoritmico", then one "Reverbero IR <Name>" per WAV file of
// the folder in case-insensitive name order. The window fills its combo from it and selects
// the first item.
TVociRiverbero PopolaComboBoxIR(const std::string& cartellaIR = CartellaRisposteImpulso());

// The number of processors the system runs, at least 1; callers size their pools of
// parallel outside processes with it. Safe to call from several threads at once.
int32_t NumeroCoreFisici();
