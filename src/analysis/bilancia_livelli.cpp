/*
 * Keeps the balance settings and the analysis of one song, and answers factor queries from them.
 * Setters and the song preparation take the lock exclusively; queries share it, so several threads
 * can read together. The song must be prepared and balancing switched on before queries give
 * anything but 1.0. The guide channel has to be set before the preparation, because the analysis
 * leaves guide channels out.
 */
#include "analysis/bilancia_livelli.h"

#include <filesystem>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <vector>

#include "analysis/bilancia_analisi.h"
#include "midi/stato_midi.h"
#include "platform/file_binario.h"

namespace {

namespace fs = std::filesystem;

// The module's state: the switches published for a job and the analysis of one song.
// Analyses take the lock exclusively, queries share it.
struct TStatoBilanciaLivelli {
    std::shared_mutex Blocco;
    bool BilanciaAttiva = false;
    int32_t BilanciaGuida = -1;
    int64_t IntroArchiFineTick = 0;
    int64_t IntroArchiRampaTick = 1;
    std::string Chiave;  // identifies the analysed song; empty when nothing is analysed
    TBilanciaRisultato Risultato;
};

// Built on first use, which the language makes safe when several threads arrive at once.
TStatoBilanciaLivelli& Stato() {
    static TStatoBilanciaLivelli stato;
    return stato;
}

// The guides belong to the key because they change which channels are excluded. The file time
// makes an edited song under the same path count as new.
std::string ChiaveBrano(const std::string& percorso, int32_t guida, int32_t guidaMutata2) {
    std::error_code errore;
    const auto tempo = fs::last_write_time(percorso, errore).time_since_epoch().count();
    std::string chiave = "drum-context-v3|" + percorso + "|" + std::to_string(tempo) + "|" + std::to_string(guida) +
                         "|" + std::to_string(guidaMutata2);
    // The analysis constants: a change of them must not reuse an older result.
    for (int costante : {60, 45, 60, 80, 30}) {
        chiave += '|';
        chiave += std::to_string(costante);
    }
    return chiave;
}

}  // namespace

void ImpostaBilanciaAttiva(bool attiva) {
    std::unique_lock<std::shared_mutex> guardia(Stato().Blocco);
    Stato().BilanciaAttiva = attiva;
}

bool BilanciaAttiva() {
    std::shared_lock<std::shared_mutex> guardia(Stato().Blocco);
    return Stato().BilanciaAttiva;
}

void ImpostaBilanciaGuida(int32_t canale) {
    std::unique_lock<std::shared_mutex> guardia(Stato().Blocco);
    Stato().BilanciaGuida = canale;
}

int32_t BilanciaGuida() {
    std::shared_lock<std::shared_mutex> guardia(Stato().Blocco);
    return Stato().BilanciaGuida;
}

void ImpostaIntroArchiTick(int64_t fine, int64_t rampa) {
    // One lock covers both values, so no reader sees the tick half of a change in progress.
    std::unique_lock<std::shared_mutex> guardia(Stato().Blocco);
    Stato().IntroArchiFineTick = fine;
    Stato().IntroArchiRampaTick = rampa;
}

int64_t IntroArchiFineTick() {
    std::shared_lock<std::shared_mutex> guardia(Stato().Blocco);
    return Stato().IntroArchiFineTick;
}

int64_t IntroArchiRampaTick() {
    std::shared_lock<std::shared_mutex> guardia(Stato().Blocco);
    return Stato().IntroArchiRampaTick;
}

void BilanciaPreparaBrano(const std::string& percorso) {
    std::error_code errore;
    if (percorso.empty() || !fs::exists(percorso, errore)) return;
    TStatoBilanciaLivelli& stato = Stato();
    // Held through the whole analysis: queries wait for it, and a second caller with the same song
    // then finds the key already set.
    std::unique_lock<std::shared_mutex> guardia(stato.Blocco);
    try {
        const TGuideBilancia guide{stato.BilanciaGuida, StatoMidiCorrector.GuidaMutata2};
        const std::string chiave = ChiaveBrano(percorso, guide.Guida, guide.GuidaMutata2);
        if (chiave == stato.Chiave) return;
        stato.Risultato = TBilanciaRisultato();
        // Cleared before the file is read, so a failure leaves neutral factors and an empty key,
        // and the next call tries again.
        stato.Chiave.clear();
        std::vector<uint8_t> file;
        TBilanciaRisultato risultato;
        if (!platform::LeggiFileBinario(percorso, file) || !AnalizzaBilanciaLivelli(file, guide, risultato)) return;
        stato.Risultato = std::move(risultato);
        // Set last, once the result it names is in place.
        stato.Chiave = chiave;
    } catch (...) {
        stato.Risultato = TBilanciaRisultato();
        stato.Chiave.clear();
    }
}

double BilanciaDrumFattore() {
    std::shared_lock<std::shared_mutex> guardia(Stato().Blocco);
    // Reads the field directly, since calling BilanciaAttiva here would take the same lock twice
    // on one thread. Switching off hides the analysis without discarding it.
    return Stato().BilanciaAttiva ? Stato().Risultato.FattoreBatteria : 1.0;
}

double BilanciaTappetoFattore(int32_t canale) {
    std::shared_lock<std::shared_mutex> guardia(Stato().Blocco);
    if (!Stato().BilanciaAttiva || canale < 0 || canale > 15) return 1.0;
    return Stato().Risultato.FattoriTappeto[static_cast<size_t>(canale)];
}

double BilanciaFattore(int32_t canale, int64_t tick) {
    std::shared_lock<std::shared_mutex> guardia(Stato().Blocco);
    const TStatoBilanciaLivelli& stato = Stato();
    const int64_t segmento = stato.Risultato.LunghezzaSegmento;
    // A zero length means nothing is analysed, and testing it here also guards the division below.
    if (!stato.BilanciaAttiva || segmento == 0 || canale < 0 || canale > 15) return 1.0;
    // With segments of 3840 ticks, tick 4000 falls in segment 1.
    const int64_t indice = tick / segmento;
    const std::vector<float>& fattori = stato.Risultato.FattoriSegmento[static_cast<size_t>(canale)];
    // Covers ticks past the analysed end as well as the drums, whose list is empty.
    if (indice < 0 || indice >= static_cast<int64_t>(fattori.size())) return 1.0;
    return fattori[static_cast<size_t>(indice)];
}

double CompensaStrumentoSoundFontDb(int32_t) { return 0.0; }

double IntroArchiFattore(int64_t) { return 1.0; }

void AzzeraBilanciaLivelli() {
    TStatoBilanciaLivelli& stato = Stato();
    std::unique_lock<std::shared_mutex> guardia(stato.Blocco);
    stato.BilanciaAttiva = false;
    stato.BilanciaGuida = -1;
    stato.IntroArchiFineTick = 0;
    stato.IntroArchiRampaTick = 1;
    // An empty key makes the next preparation analyse again, even for the same song.
    stato.Chiave.clear();
    stato.Risultato = TBilanciaRisultato();
}
