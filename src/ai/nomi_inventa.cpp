#include "ai/nomi_inventa.h"

#include "platform/file_semplici.h"
#include "platform/nomi_percorso.h"
#include "services/sidecar.h"

std::string CartellaConBarra(const std::string& percorso) { return std::string(CartellaInPercorso(percorso)); }

std::string NomeConStile(const std::string& destinazione, const std::string& audio, const std::string& ultimoNomeAuto,
                         const std::string& tagStile, const std::string& tagVariazione) {
    if (destinazione.empty()) return {};
    const std::string cartella = CartellaConBarra(destinazione);
    const std::string nome = BaseNomeMidi(audio);
    if (destinazione != ultimoNomeAuto && destinazione != cartella + nome + "_inventato.wav") return {};
    const std::string tag = tagStile.empty() ? "" : "_" + tagStile;
    std::string candidato = cartella + nome + tag + "_inventato.wav";
    if (platform::Esiste(candidato)) {
        const std::string base = cartella + nome + tag + "_" + tagVariazione;
        candidato = base + "_inventato.wav";
        for (int n = 2; platform::Esiste(candidato); ++n) candidato = base + "_" + std::to_string(n) + "_inventato.wav";
    }
    return candidato;
}

std::string NomeAnteprima(const std::string& destinazione) {
    return std::string(PercorsoSenzaEstensione(destinazione)) + "_anteprima" +
           std::string(EstensioneInPercorso(destinazione));
}

std::string NomeSenzaVoce(const std::string& audio, const std::string& destinazione) {
    return CartellaConBarra(destinazione) + BaseNomeMidi(audio) + "_senza_voce.wav";
}
