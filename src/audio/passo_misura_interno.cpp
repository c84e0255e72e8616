#include "audio/passo_misura_interno.h"

#include <optional>
#include <thread>
#include <vector>

#include "audio/catena_lavfi.h"
#include "audio/picco_vero.h"
#include "audio/wav.h"
#include "audio/wav_lavf.h"
#include "platform/cede_ui.h"
#include "platform/coda_limitata.h"

namespace {

constexpr int32_t kNonQui = -1;
constexpr size_t kPezziInAttesa = 16;  // the pieces that may wait for the meter

// ffmpeg's loudness meter on a thread of its own, fed copies of the pass's output, since it
// costs about twice what the rest of the pass does.
class TMetroAccanto {
public:
    ~TMetroAccanto() { coda_.Chiudi(true); }

    bool Avvia(int canali, int frequenza) {
        if (!metro_.Apri(canali, frequenza, "ebur128=framelog=verbose")) return false;
        canali_ = static_cast<size_t>(canali);
        filo_ = std::jthread([this] { Lavora(); });
        return true;
    }
    // False once the meter has failed.
    bool Invia(const float* campioni, size_t frame) {
        return coda_.Metti(std::vector<float>(campioni, campioni + frame * canali_));
    }
    // The end of the stream: what the meter printed once it closed; none when it failed.
    std::optional<std::string> Fine() {
        coda_.Chiudi();
        if (filo_.joinable()) filo_.join();
        if (fallito_) return std::nullopt;
        return metro_.Registro();
    }

private:
    void Lavora() {
        std::vector<float> pezzo;
        while (coda_.Prendi(pezzo)) {
            if (!metro_.Invia(pezzo.data(), pezzo.size() / canali_)) break;
        }
        fallito_ = !metro_.Chiudi();
        if (fallito_) coda_.Lascia();
    }

    TCatenaLavfi metro_;
    size_t canali_ = 0;
    TCodaLimitata<std::vector<float>> coda_{kPezziInAttesa};
    bool fallito_ = false;  // written by the meter's thread, read once it is joined
    std::jthread filo_;     // last, so that it is joined before the rest goes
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
    if (!WavPerCatena(wav)) return kNonQui;
    TDestinazioni d;
    d.Misura = uscita != nullptr;
    TCatenaLavfi catena;
    if (!catena.Apri(wav.Canali(), static_cast<int>(wav.Frequenza()), grafo,
                     [&d](const float* campioni, size_t frame) { return d.Ricevi(campioni, frame); }) ||
        !d.Apri(file, catena.CanaliUscita(), catena.FrequenzaUscita())) {
        return kNonQui;
    }
    const int32_t filtrato = FiltraWav(wav, catena, ferma);
    if (filtrato != 0) return filtrato;
    if (d.ConFile && !d.File.Chiudi()) return kNonQui;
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
