#include "audio/passo_misura_interno.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "audio/catena_lavfi.h"
#include "audio/metro_ebur128.h"
#include "audio/picco_vero.h"
#include "audio/somma_wav.h"
#include "audio/wav.h"
#include "audio/wav_lavf.h"
#include "platform/cede_ui.h"
#include "platform/coda_limitata.h"
#include "platform/core_cpu.h"

namespace {

constexpr int32_t kNonQui = -1;
constexpr size_t kPezziInAttesa = 16;  // the pieces that may wait for the thread that takes them

// The loudness meter on a thread of its own, handed the pass's output piece by piece.
class TMetroAccanto {
public:
    ~TMetroAccanto() { coda_.Chiudi(true); }

    bool Avvia(int canali, int frequenza) {
        if (!metro_.Avvia(canali, frequenza)) return false;
        canali_ = static_cast<size_t>(canali);
        filo_ = std::jthread([this] { Lavora(); });
        return true;
    }
    // The meter never leaves its queue, so every piece is taken.
    void Invia(std::vector<float> pezzo) { coda_.Metti(std::move(pezzo)); }
    // The end of the stream: what ffmpeg's meter would have printed of it.
    std::string Fine() {
        coda_.Chiudi();
        if (filo_.joinable()) filo_.join();
        return metro_.Riepilogo();
    }

private:
    void Lavora() {
        std::vector<float> pezzo;
        while (coda_.Prendi(pezzo)) metro_.Aggiungi(pezzo.data(), pezzo.size() / canali_);
    }

    TMetroEbur128 metro_;
    size_t canali_ = 0;
    TCodaLimitata<std::vector<float>> coda_{kPezziInAttesa};
    std::jthread filo_;  // last, so that it is joined before the rest goes
};

// Where the chain's output goes, set up once the chain tells its format. The chain's thread
// only hands each piece over: the file, the true peak and the meter take it on a thread of
// their own, so that reading and filtering alone set the pace of the pass.
class TDestinazioni {
public:
    explicit TDestinazioni(bool misura) : misura_(misura) {}
    ~TDestinazioni() { coda_.Chiudi(true); }
    TDestinazioni(const TDestinazioni&) = delete;
    TDestinazioni& operator=(const TDestinazioni&) = delete;

    bool Apri(const std::string& file, int canali, int frequenza) {
        if (canali < 1 || canali > 2) return false;
        canali_ = static_cast<size_t>(canali);
        conFile_ = !file.empty();
        if (conFile_ && !file_.Apri(file, canali, frequenza)) return false;
        if (misura_) {
            picco_.emplace(canali, frequenza);
            if (!metro_.Avvia(canali, frequenza)) return false;
        }
        filo_ = std::jthread([this] { Consegna(); });
        return true;
    }
    // On the chain's thread; false once the file could not be written.
    bool Ricevi(const float* campioni, size_t frame) {
        return coda_.Metti(std::vector<float>(campioni, campioni + frame * canali_));
    }
    // Once the chain has ended: every piece taken and the file closed; false when it could
    // not be written.
    bool Fine() {
        coda_.Chiudi();
        if (filo_.joinable()) filo_.join();
        return !fallita_ && (!conFile_ || file_.Chiudi());
    }
    // Then what the meter printed and the true peak; none when the peak failed.
    std::optional<std::string> Figure() {
        double picco = 0.0;
        const bool piccoMisurato = picco_->Fine(picco);
        const std::string registro = metro_.Fine();
        if (!piccoMisurato) return std::nullopt;
        return registro + RighePiccoVero(picco);
    }

private:
    void Consegna() {
        std::vector<float> pezzo;
        while (coda_.Prendi(pezzo)) {
            const size_t frame = pezzo.size() / canali_;
            if (conFile_ && !file_.Scrivi(pezzo.data(), frame)) {
                fallita_ = true;
                coda_.Lascia();
                return;
            }
            if (!misura_) continue;
            picco_->Aggiungi(pezzo.data(), frame);
            metro_.Invia(std::move(pezzo));
        }
    }

    const bool misura_;
    size_t canali_ = 0;
    bool conFile_ = false;
    TScritturaWavLavf file_;
    std::optional<TPiccoVero> picco_;
    TMetroAccanto metro_;
    TCodaLimitata<std::vector<float>> coda_{kPezziInAttesa};
    bool fallita_ = false;  // written by the thread below, read once it is joined
    std::jthread filo_;     // last, so that it is joined before the rest goes
};

// The pass over what Filtra takes through the chain, Canali and Frequenza its format; Uscita
// null for one that only writes the file.
int32_t Esegui(int canali, int frequenza, const std::function<int32_t(TCatenaLavfi&)>& filtra,
               const std::string& grafo, const std::string& file, std::string* uscita) {
    TDestinazioni d(uscita != nullptr);
    TCatenaLavfi catena;
    if (!catena.Apri(canali, frequenza, grafo,
                     [&d](const float* campioni, size_t frame) { return d.Ricevi(campioni, frame); }) ||
        !d.Apri(file, catena.CanaliUscita(), catena.FrequenzaUscita())) {
        return kNonQui;
    }
    const int32_t filtrato = filtra(catena);
    if (filtrato != 0) return filtrato;
    if (!d.Fine()) return kNonQui;
    if (uscita == nullptr) return 0;
    const std::optional<std::string> figure = d.Figure();
    if (!figure) return kNonQui;
    *uscita = *figure;
    return 0;
}

int32_t EseguiSuFile(const std::string& ingresso, const std::string& grafo, const std::string& file,
                     const std::atomic<bool>* ferma, std::string* uscita) {
    TWav wav(ingresso);
    if (!WavPerCatena(wav)) return kNonQui;
    return Esegui(
        wav.Canali(), static_cast<int>(wav.Frequenza()),
        [&wav, ferma](TCatenaLavfi& catena) { return FiltraWav(wav, catena, ferma); }, grafo, file, uscita);
}

}  // namespace

int32_t PassoMisuraInterno(const std::string& Ingresso, const std::string& Grafo, const std::string& File,
                           const std::atomic<bool>* Ferma, std::string& Uscita) {
    return EseguiCedendoUI([&] { return EseguiSuFile(Ingresso, Grafo, File, Ferma, &Uscita); }, kNonQui);
}

int32_t PassoInterno(const std::string& Ingresso, const std::string& Grafo, const std::string& File,
                     const std::atomic<bool>* Ferma) {
    return EseguiCedendoUI([&] { return EseguiSuFile(Ingresso, Grafo, File, Ferma, nullptr); }, kNonQui);
}

int32_t PassoMisuraSomma(const std::vector<std::string>& Stem, const std::string& Grafo, const std::string& File,
                         const std::atomic<bool>* Ferma, std::string& Uscita) {
    return EseguiCedendoUI(
        [&] {
            const size_t lavoratori = static_cast<size_t>(std::max(NumeroCoreFisici() / 2, 1));
            TSommaInLettura somma(Stem, FramePezzoLettura(), lavoratori, Ferma);
            if (!somma.Aperta() || somma.Canali() > 2) return kNonQui;
            const int canali = somma.Canali();
            const auto filtra = [&somma, canali, Ferma](TCatenaLavfi& catena) {
                return FiltraPezzi(
                    catena, canali, [&somma](std::vector<float>& pezzo) { return somma.Prossimo(pezzo); }, Ferma);
            };
            return Esegui(canali, static_cast<int>(somma.Frequenza()), filtra, Grafo, File, &Uscita);
        },
        kNonQui);
}
