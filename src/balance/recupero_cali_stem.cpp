/*
 * Lifts the detected dips in the stem files themselves and looks up what the grid says about a
 * stem's program. RecuperoCaliCanali starts a filter for each stem with dips, so that they run
 * side by side, then waits for each in turn and measures the rewritten files in one go. The list
 * sollevati ties those phases together through the index of each stem.
 */
#include <filesystem>
#include <memory>

#include "analysis/bilancia_livelli.h"
#include "audio/stato_mixer.h"
#include "balance/guadagno_stem.h"
#include "balance/misura_loudness_stem.h"
#include "balance/mix_contestuale.h"
#include "balance/recupero_cali.h"
#include "midi/evento_midi.h"
#include "platform/formato_numeri.h"

namespace {

// Ownership of Processo passes on when the wait begins, while Indice is still needed afterwards to
// store the new measures.
struct TStemSollevato {
    size_t Indice = 0;
    std::unique_ptr<platform::Processo> Processo;
};

std::string Due(double valore) { return platform::FormatFloat("0.00", valore); }

void LogCalo(int32_t canale, const TCaloAudio& c) {
    LogDiagnosi("recupero cali ch" + std::to_string(canale + 1) + ": " + Due(c.Inizio) + "-" + Due(c.Fine) + " s, CC" +
                std::to_string(c.Controllo) + " " + std::to_string(c.ValorePrima) + "->" +
                std::to_string(c.ValoreDopo) + ", mediane audio compatibili, recupero " + Due(c.GuadagnoDb) + " dB");
}

}  // namespace

void RecuperoCaliCanali(const std::vector<std::string>& stem, const std::string& midi, std::vector<double>& lufs,
                        TProfiliLoudness& profili, const TControlliBilanciamento& controlli) {
    TAnalisiCali analisi;
    if (midi.empty() || !PreparaAnalisiCali(midi, analisi)) return;
    std::vector<TStemSollevato> sollevati;
    // After an exception the filters not yet handed over are stopped and their copies go.
    struct Consegna {
        std::vector<TStemSollevato>& sollevati;
        const std::vector<std::string>& stem;
        // After a normal run every entry has been handed over and this does nothing. The
        // error_code overload is used because an exception leaving a destructor during unwinding
        // would end the program.
        ~Consegna() {
            for (TStemSollevato& s : sollevati) {
                if (!s.Processo) continue;
                s.Processo->Ferma();
                s.Processo.reset();
                std::error_code errore;
                std::filesystem::remove(PercorsoStemElaborato(stem[s.Indice]), errore);
            }
        }
    } consegna{sollevati, stem};
    for (size_t i = 0; i < stem.size(); ++i) {
        const int32_t canale = CanaleStemFinale(stem[i]);
        // Having a profile here is what allows profili[i] to be written unchecked at the end; lufs
        // has no such test and is checked there.
        if (canale < 0 || canale == kCanaleBatteria || canale == StatoAudioMixer.Interruttori.MixerGuidaRiferimento ||
            i >= profili.size())
            continue;
        const TCaliAudio cali = RilevaCaliAudio(analisi, canale, profili[i]);
        if (cali.empty()) continue;
        auto processo = AvviaGuadagnoWav(stem[i], EspressioneRecuperoCali(cali), "", 0.0);
        if (!processo) continue;
        sollevati.push_back({i, std::move(processo)});
        for (const TCaloAudio& c : cali) LogCalo(canale, c);
    }
    for (TStemSollevato& s : sollevati) {
        // A cancel only stops the filters; each one is still passed to AttendiGuadagnoWav.
        if (controlli.Annulla != nullptr && controlli.Annulla->load() && s.Processo->InEsecuzione()) s.Processo->Ferma();
        AttendiGuadagnoWav(std::move(s.Processo), stem[s.Indice]);
    }
    if (sollevati.empty()) return;
    std::vector<std::string> file;
    for (const TStemSollevato& s : sollevati) file.push_back(stem[s.Indice]);
    std::vector<double> nuoviLufs;
    TProfiliLoudness nuoviProfili;
    MisuraLoudnessParallela(file, nuoviLufs, nuoviProfili);
    for (size_t k = 0; k < sollevati.size(); ++k) {
        const size_t i = sollevati[k].Indice;
        if (i < lufs.size()) lufs[i] = nuoviLufs[k];
        profili[i] = nuoviProfili[k];
    }
}

int32_t ProgrammaStemGriglia(const std::string& wav, const TTestiGriglia* griglia) {
    if (griglia == nullptr) return -1;
    // A name without a channel gives -1, hence n = 0, which is refused below.
    const int32_t n = CanaleStemFinale(wav) + 1;
    // Channel n sits in row n + 1, so channel 3 needs at least 5 rows.
    if (n < 1 || n == 10 || griglia->Righe.size() <= static_cast<size_t>(n) + 1 || griglia->Colonne < 3) return -1;
    return ProgrammaDescrizioneCanale(griglia->Cella(2, n + 1));
}

double CompensazioneStemGriglia(const std::string& wav, const TTestiGriglia* griglia) {
    if (!BilanciaAttiva() || griglia == nullptr) return 0.0;
    const int32_t programma = ProgrammaStemGriglia(wav, griglia);
    if (programma < 0) return 0.0;
    return CompensaStrumentoSoundFontDb(programma);
}
