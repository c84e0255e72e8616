#include "audio/passo_misura_interno.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "audio/catena_lavfi.h"
#include "audio/picco_vero.h"
#include "audio/wav.h"
#include "audio/wav_lavf.h"
#include "platform/cede_ui.h"

namespace {

constexpr int32_t kAnnullato = -2;
constexpr int32_t kNonQui = -1;
constexpr uint16_t kFormatoFloat = 3;
constexpr int32_t kFrameLettura = 8192;  // what ffmpeg reads of a stereo float WAV at a time
constexpr size_t kPezziInAttesa = 16;    // the pieces that may wait for the meter

// ffmpeg's loudness meter on a thread of its own, fed copies of the pass's output, since it
// costs about twice what the rest of the pass does.
class TMetroAccanto {
public:
    ~TMetroAccanto() { Smetti(true); }

    bool Avvia(int canali, int frequenza) {
        if (!metro_.Apri(canali, frequenza, "ebur128=framelog=verbose")) return false;
        canali_ = static_cast<size_t>(canali);
        filo_ = std::jthread([this] { Lavora(); });
        return true;
    }
    // False once the meter has failed.
    bool Invia(const float* campioni, size_t frame) {
        std::unique_lock<std::mutex> blocco(mutex_);
        spazio_.wait(blocco, [this] { return coda_.size() < kPezziInAttesa || fallito_; });
        if (fallito_) return false;
        coda_.emplace_back(campioni, campioni + frame * canali_);
        pronto_.notify_one();
        return true;
    }
    // The end of the stream: what the meter printed once it closed; none when it failed.
    std::optional<std::string> Fine() {
        Smetti(false);
        if (filo_.joinable()) filo_.join();
        if (fallito_) return std::nullopt;
        return metro_.Registro();
    }

private:
    // Without Scarta, the pieces waiting are measured first.
    void Smetti(bool scarta) {
        const std::lock_guard<std::mutex> blocco(mutex_);
        chiuso_ = true;
        if (scarta) coda_.clear();
        pronto_.notify_one();
    }
    void Fallisci() {
        const std::lock_guard<std::mutex> blocco(mutex_);
        fallito_ = true;
        spazio_.notify_one();
    }
    void Lavora() {
        for (;;) {
            std::vector<float> pezzo;
            {
                std::unique_lock<std::mutex> blocco(mutex_);
                pronto_.wait(blocco, [this] { return !coda_.empty() || chiuso_; });
                if (coda_.empty()) break;
                pezzo = std::move(coda_.front());
                coda_.pop_front();
                spazio_.notify_one();
            }
            if (!metro_.Invia(pezzo.data(), pezzo.size() / canali_)) return Fallisci();
        }
        if (!metro_.Chiudi()) Fallisci();
    }

    TCatenaLavfi metro_;
    size_t canali_ = 0;
    std::mutex mutex_;
    std::condition_variable pronto_;
    std::condition_variable spazio_;
    std::deque<std::vector<float>> coda_;
    bool chiuso_ = false;
    bool fallito_ = false;
    std::jthread filo_;  // last, so that it is joined before the rest goes
};

// Where the chain's output goes, set up once the chain tells its format.
struct TDestinazioni {
    TScritturaWavLavf File;
    bool ConFile = false;
    bool Misura = false;
    std::optional<TPiccoVero> Picco;
    TMetroAccanto Metro;

    bool Apri(const std::string& file, int canali, int frequenza) {
        if (canali < 1 || canali > 2) return false;
        ConFile = !file.empty();
        if (ConFile && !File.Apri(file, canali, frequenza)) return false;
        if (!Misura) return true;
        Picco.emplace(canali, frequenza);
        return Metro.Avvia(canali, frequenza);
    }
    bool Ricevi(const float* campioni, size_t frame) {
        if (ConFile && !File.Scrivi(campioni, frame)) return false;
        if (!Misura) return true;
        Picco->Aggiungi(campioni, frame);
        return Metro.Invia(campioni, frame);
    }
    // What the meter printed and the true peak; none when either failed.
    std::optional<std::string> Figure() {
        double picco = 0.0;
        const bool piccoMisurato = Picco->Fine(picco);
        const std::optional<std::string> registro = Metro.Fine();
        if (!piccoMisurato || !registro) return std::nullopt;
        return *registro + RighePiccoVero(picco);
    }
};

// The pass; Uscita null for one that only writes the file.
int32_t Esegui(const std::string& ingresso, const std::string& grafo, const std::string& file,
               const std::atomic<bool>* ferma, std::string* uscita) {
    TWav wav(ingresso);
    if (wav.Formato() != kFormatoFloat || wav.BitCampione() != 32 || wav.Canali() < 1 || wav.Canali() > 2) return kNonQui;
    TDestinazioni d;
    d.Misura = uscita != nullptr;
    TCatenaLavfi catena;
    if (!catena.Apri(wav.Canali(), static_cast<int>(wav.Frequenza()), grafo,
                     [&d](const float* campioni, size_t frame) { return d.Ricevi(campioni, frame); }) ||
        !d.Apri(file, catena.CanaliUscita(), catena.FrequenzaUscita())) {
        return kNonQui;
    }
    std::vector<float> campioni;
    while (wav.LeggiFloat(kFrameLettura, campioni) > 0) {
        if (ferma != nullptr && ferma->load()) return kAnnullato;
        if (!catena.Invia(campioni.data(), campioni.size() / wav.Canali())) return kNonQui;
    }
    if (!catena.Chiudi() || (d.ConFile && !d.File.Chiudi())) return kNonQui;
    if (!d.Misura) return 0;
    const std::optional<std::string> figure = d.Figure();
    if (!figure) return kNonQui;
    *uscita = *figure;
    return 0;
}

}  // namespace

int32_t PassoMisuraInterno(const std::string& Ingresso, const std::string& Grafo, const std::string& File,
                           const std::atomic<bool>* Ferma, std::string& Uscita) {
    return EseguiCedendoUI([&] { return Esegui(Ingresso, Grafo, File, Ferma, &Uscita); }, kNonQui);
}

int32_t PassoInterno(const std::string& Ingresso, const std::string& Grafo, const std::string& File,
                     const std::atomic<bool>* Ferma) {
    return EseguiCedendoUI([&] { return Esegui(Ingresso, Grafo, File, Ferma, nullptr); }, kNonQui);
}
