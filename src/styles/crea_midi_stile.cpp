#include "styles/crea_midi_stile.h"

#include <exception>
#include <filesystem>

#include "analysis/analisi_canali.h"
#include "midi/guadagni_griglia.h"
#include "platform/sostituzione_sicura.h"
#include "styles/copia_stile.h"
#include "styles/pulizia_stile.h"
#include "styles/trasforma_stile.h"

namespace {

// A synth bass (38, 39) on the copy becomes the finger bass; the channels changed.
int32_t BassiSintetici(const std::string& sorgente, const std::string& destinazione, TProgrammiCanali& programmi) {
    TCanaliInfoArray info;
    AnalizzaMidiCanali(sorgente, info);
    int32_t cambiati = 0;
    for (int32_t c = 0; c < 16; ++c) {
        if (c == 9 || !info[c].Usato || (info[c].Programma != 38 && info[c].Programma != 39)) continue;
        std::string forzato, errore;
        std::error_code ec;
        if (ForzaProgrammaCanale(destinazione, c, 0, 33, forzato) && std::filesystem::exists(forzato, ec)) {
            if (platform::SostituisciFileConFile(destinazione, forzato, errore)) {
                programmi[c] = 33;
                ++cambiati;
            } else {
                CopiaFileStile(sorgente, destinazione, errore);
            }
        }
        if (!forzato.empty()) std::filesystem::remove(forzato, ec);
    }
    return cambiati;
}

std::string Pulizia(const std::string& destinazione) {
    TCanaliInfoArray info;
    AnalizzaMidiCanali(destinazione, info);
    std::string testo;
    try {
        if (PuliziaStile(destinazione, info, testo)) return testo;
    } catch (const std::exception&) {
        // The copy keeps its state before the clean-up; the style still applies.
    }
    return {};
}

}  // namespace

bool CreaMidiStileGenerico(const std::string& sorgente, const std::string& destinazione, const TSceltaStile& scelta,
                           TProgrammiCanali& programmi, std::string& rapporto) {
    rapporto.clear();
    programmi.fill(-1);
    if (scelta.Stile < 5 || scelta.Stile > 15) {
        rapporto = "Stile non valido.";
        return false;
    }
    std::string errore;
    if (!CopiaFileStile(sorgente, destinazione, errore)) {
        rapporto = "Impossibile creare il MIDI con stile.";
        return false;
    }
    if (scelta.Arrangiamento) {
        const int32_t cambiati = BassiSintetici(sorgente, destinazione, programmi);
        rapporto += Pulizia(destinazione);
        rapporto += cambiati > 0
                        ? "Arrangiamento: basso sintetico sostituito con basso elettrico; il resto degli strumenti del "
                          "brano e' invariato.\n"
                        : "Arrangiamento: gli strumenti del brano sono gia' adatti, nessuna modifica.\n";
    }
    if (scelta.Interpretazione) rapporto += "Interpretazione: nessuna modifica separata per questo stile.\n";
    if (scelta.Produzione)
        rapporto +=
            "Produzione: profilo " + NomeStileGenere(scelta.Stile) + " (applicata nel preascolto e nell'MP3).\n";
    return true;
}

bool CreaMidiStile(const std::string& sorgente, const std::string& destinazione, const TSceltaStile& scelta,
                   TProgrammiCanali& programmi, std::string& rapporto) {
    rapporto.clear();
    if (scelta.Stile > 4) return CreaMidiStileGenerico(sorgente, destinazione, scelta, programmi, rapporto);
    return TrasformaStileBase(sorgente, destinazione, scelta, programmi, rapporto);
}
