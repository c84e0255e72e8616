#pragma once
#include <string>
#include <vector>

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
