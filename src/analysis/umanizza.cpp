/*
 * Sends a channel's MIDI file through a chain of passes, each reading the file that the last
 * successful one wrote. TCatenaFile holds the current name, and a pass that fails leaves it as it
 * was, so the chain goes on without that pass. ApplicaUmanizzazioneMidi chooses the passes; its
 * last step, a plain copy or the final rewrite, writes outside the chain into the file the caller
 * receives. The pedal boundaries come from the source, before any pass has changed it.
 */
#include "analysis/umanizza.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "analysis/confini_pedale.h"
#include "analysis/limita_punte.h"
#include "analysis/riscrittura_umanizzata.h"
#include "analysis/rumori_corde.h"
#include "midi/batteria.h"
#include "midi/correttore.h"
#include "midi/groove.h"
#include "midi/nome_temp.h"
#include "midi/stato_midi.h"
#include "midi/traccia_midi.h"
#include "platform/file_binario.h"

namespace {

namespace fs = std::filesystem;

constexpr double kCastanets = 0.7;

// A file that cannot be read gives empty boundaries, not an error.
TConfiniPedale ConfiniDelFile(const std::string& nomeFile) {
    TConfiniPedale confini;
    uint16_t divisione = 0;
    TArrayEventi eventi;
    if (!LeggiTutteTracceMidi(nomeFile, divisione, eventi)) return confini;
    for (const TEventoMidi& e : eventi)
        if (e.Tipo == 0xB0) AggiungiConfinePedale(confini, e.Canale, e.Dato1, e.Tick);
    return confini;
}

// The chain's current file and the intermediates it leaves behind, deleted however the
// chain ends; each newer intermediate replaces the one before it at once.
class TCatenaFile {
public:
    // corrente_ copies the member because the parameter has been moved from by then; this relies
    // on sorgente_ being declared first.
    explicit TCatenaFile(std::string sorgente) : sorgente_(std::move(sorgente)), corrente_(sorgente_) {}
    ~TCatenaFile() { Elimina(corrente_); }
    // Two objects with the same current name would both delete that file.
    TCatenaFile(const TCatenaFile&) = delete;
    TCatenaFile& operator=(const TCatenaFile&) = delete;

    const std::string& Corrente() const { return corrente_; }

    // The outcome of a pass that wrote (or tried to write) nuovo.
    void Passo(bool riuscito, const std::string& nuovo) {
        if (!riuscito) {
            if (!nuovo.empty()) Elimina(nuovo);
            return;
        }
        // The old file is deleted before the new name is taken, so nuovo must name a different
        // file.
        Elimina(corrente_);
        corrente_ = nuovo;
    }

private:
    void Elimina(const std::string& nome) const {
        // The source belongs to the caller and stays, even while it is still the current file.
        if (nome == sorgente_) return;
        std::error_code errore;
        // The error is dropped: this also runs in the destructor, where an exception would end the
        // program.
        fs::remove(nome, errore);
    }

    std::string sorgente_;
    std::string corrente_;
};

void PassiBatteria(TCatenaFile& catena) {
    std::string uscita;
    // Passo takes the name by reference and reads it only after the pass has run, so it sees what
    // the pass wrote into uscita.
    catena.Passo(CorreggiStereoBatteria(catena.Corrente(), uscita), uscita);
    const double rinforzo = StatoMidiCorrector.RinforzoCassaSfz;
    if (rinforzo > 1.0) {
        // After a successful pass uscita names the current file. Without the clear, a pass that
        // fails before choosing a name would make Passo delete that file.
        uscita.clear();
        catena.Passo(RinforzaCassaMidi(catena.Corrente(), uscita, rinforzo), uscita);
    }
    uscita.clear();
    catena.Passo(AbbassaCastanetsMidi(catena.Corrente(), uscita, kCastanets), uscita);
}

void PassiMelodici(TCatenaFile& catena, const std::string& suffisso, bool wheelSfz) {
    const std::string senzaRumori = NomeFileTempUnico("senzarumori_" + suffisso, ".mid");
    int32_t rimosse = 0;
    catena.Passo(RimuoviRumoriCordeOriginali(catena.Corrente(), senzaRumori, rimosse), senzaRumori);
    std::string corretto;
    catena.Passo(CorreggiEspressioneFiati(catena.Corrente(), corretto, wheelSfz), corretto);
    const std::string punte = NomeFileTempUnico("punte_" + suffisso, ".mid");
    catena.Passo(LimitaPunteFamiglie(catena.Corrente(), punte, false, true, false, -1, 0), punte);
}

}  // namespace

bool CopiaFile(const std::string& sorgente, const std::string& destinazione) {
    std::error_code errore;
    if (!fs::exists(sorgente, errore)) return false;
    std::vector<uint8_t> contenuto;
    if (!platform::LeggiFileBinario(sorgente, contenuto)) throw std::runtime_error("lettura non riuscita: " + sorgente);
    if (!platform::ScriviFileBinario(destinazione, contenuto))
        throw std::runtime_error("scrittura non riuscita: " + destinazione);
    return true;
}

bool ApplicaUmanizzazioneMidi(const std::string& sorgente, std::string& umanizzato, int32_t canale, bool batteria,
                              int32_t programma, int32_t pan, int32_t programmaSostituto, bool umanizzazione,
                              bool antiMolla, int32_t sogliaAntiMolla, bool wheelSfz) {
    // sorgente must not be the same string as umanizzato, which is emptied here before the source
    // is read.
    umanizzato.clear();
    const TConfiniPedale confini = ConfiniDelFile(sorgente);
    TCatenaFile catena(sorgente);
    if (batteria || canale == kCanaleBatteria) PassiBatteria(catena);
    const std::string suffisso = "ch" + std::to_string(canale) + "_";
    if (!umanizzazione) {
        umanizzato = NomeFileTempUnico("humanized_" + suffisso, ".mid");
        // A copy even when no pass has run: the current file is either the caller's source or an
        // intermediate that catena deletes on return.
        return CopiaFile(catena.Corrente(), umanizzato);
    }
    if (StatoMidiCorrector.GruppiCorrezione.find('G') != std::string::npos) {
        std::string groove;
        catena.Passo(ApplicaGroove(catena.Corrente(), groove), groove);
    }
    if (!batteria) PassiMelodici(catena, suffisso, wheelSfz);
    umanizzato = NomeFileTempUnico("humanized_" + suffisso, ".mid");
    TRiscritturaUmanizzata r;
    r.Canale = canale;
    r.Batteria = batteria;
    r.Programma = programma;
    r.Pan = pan;
    r.ProgrammaSostituto = programmaSostituto;
    r.AntiMolla = antiMolla;
    r.SogliaAntiMolla = sogliaAntiMolla;
    return RiscriviUmanizzato(catena.Corrente(), umanizzato, r, confini);
}

uint32_t SemeUmanizzazione(const std::string& nomeBrano, int32_t canale) {
    uint32_t h = 17;
    // The cast keeps bytes above 127 positive where char is signed, and the mask keeps h within 31
    // bits. For a file named "a" and channel 2, h = 17 * 31 + 97 = 624 and the seed is 2 * 7919 +
    // 624 = 16462.
    for (const char b : fs::path(nomeBrano).filename().string()) h = (h * 31u + static_cast<uint8_t>(b)) & 0x7FFFFFFFu;
    return static_cast<uint32_t>(canale) * 7919u + h;
}
