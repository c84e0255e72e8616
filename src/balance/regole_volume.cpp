/*
 * Holds the volume-rule letters and the per-channel references in one shared state that the
 * setters write and RegolaVolumeAttiva reads.
 */
#include "balance/regole_volume.h"

#include <cmath>

TStatoRegoleVolume StatoRegoleVolume;

void ReimpostaStatoRegoleVolume() { StatoRegoleVolume = TStatoRegoleVolume{}; }

void ImpostaRegoleVolume(const std::string& lettere) {
    size_t inizio = 0;
    size_t fine = lettere.size();
    while (inizio < fine && static_cast<unsigned char>(lettere[inizio]) <= ' ') ++inizio;
    while (fine > inizio && static_cast<unsigned char>(lettere[fine - 1]) <= ' ') --fine;
    // Trimming touches the ends only, so " b d " is stored as "B D"; the inner blank stays and
    // matches no rule letter.
    std::string regole = lettere.substr(inizio, fine - inizio);
    for (char& c : regole) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    StatoRegoleVolume.RegoleVolumeAttive = regole == "-" ? std::string() : regole;
}

bool RegolaVolumeAttiva(char lettera) {
    const std::string& regole = StatoRegoleVolume.RegoleVolumeAttive;
    // The wildcard counts only as the whole string: "*" turns on B but not Q, while "*Q" is
    // searched literally and turns on Q but not B.
    if (regole == "*") return lettera != 'Q';
    return regole.find(lettera) != std::string::npos;
}

void AzzeraRiferimentiVolume() { StatoRegoleVolume.RiferimentiVolumeCanale.fill(TRiferimentoVolume{}); }

void ImpostaRiferimentoVolume(int canale, double secondi, double guadagnoDb) {
    if (canale < 0 || canale > 15 || !std::isfinite(secondi) || !std::isfinite(guadagnoDb)) return;
    if (secondi < 0.0 || secondi > 43200.0 || guadagnoDb < -36.0 || guadagnoDb > 12.0) return;
    StatoRegoleVolume.RiferimentiVolumeCanale[static_cast<size_t>(canale)] = {true, secondi, guadagnoDb};
}
