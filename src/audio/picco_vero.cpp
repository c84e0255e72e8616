#include "audio/picco_vero.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <optional>
#include <span>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "platform/blocchi_wav.h"
#include "platform/byte_le.h"
#include "platform/core_cpu.h"

static_assert(std::endian::native == std::endian::little, "the stream's float samples are read as they lie");

namespace {

constexpr int64_t kFrequenzaPicco = 192000;
// Frames read before a piece and past it: far more than the resampler's filter reaches.
constexpr int64_t kMargineMinimo = 4096;
constexpr int32_t kBloccoIngresso = 4096;
constexpr int32_t kFiliMassimi = 16;

struct TLiberaSwr {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
using TSwr = std::unique_ptr<SwrContext, TLiberaSwr>;

// One channel's resampler, set up as the ebur128 filter sets up its own.
TSwr ResamplerPicco(int32_t frequenza) {
    TSwr swr(swr_alloc());
    if (!swr) return swr;
    const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    av_opt_set_chlayout(swr.get(), "in_chlayout", &mono, 0);
    av_opt_set_int(swr.get(), "in_sample_rate", frequenza, 0);
    av_opt_set_sample_fmt(swr.get(), "in_sample_fmt", AV_SAMPLE_FMT_DBL, 0);
    av_opt_set_chlayout(swr.get(), "out_chlayout", &mono, 0);
    av_opt_set_int(swr.get(), "out_sample_rate", kFrequenzaPicco, 0);
    av_opt_set_sample_fmt(swr.get(), "out_sample_fmt", AV_SAMPLE_FMT_DBL, 0);
    if (swr_init(swr.get()) < 0) swr.reset();
    return swr;
}

// Frames between two samples where the resampling phase starts over.
int64_t PassoFase(int32_t frequenza) { return frequenza / std::gcd(static_cast<int64_t>(frequenza), kFrequenzaPicco); }

int64_t MultiploSopra(int64_t valore, int64_t passo) { return (valore + passo - 1) / passo * passo; }

}  // namespace

TPiccoVero::TPiccoVero(int32_t Canali, int32_t Frequenza, int64_t FramePezzo)
    : canali_(std::max(Canali, 1)), frequenza_(std::max(Frequenza, 1)) {
    const int64_t passo = PassoFase(frequenza_);
    // Downsampling widens the filter in input frames by the same ratio.
    const int64_t allargamento = (frequenza_ + kFrequenzaPicco - 1) / kFrequenzaPicco;
    margine_ = MultiploSopra(kMargineMinimo * allargamento, passo);
    pezzo_ = MultiploSopra(std::max<int64_t>(FramePezzo, 1), passo);
    const int32_t fili = std::clamp(NumeroCoreFisici(), 1, kFiliMassimi);
    for (int32_t i = 0; i < fili; ++i) fili_.emplace_back([this] { Lavora(); });
}

TPiccoVero::~TPiccoVero() {
    {
        std::lock_guard<std::mutex> blocco(mutex_);
        chiuso_ = true;
        attesa_.clear();
    }
    segnale_.notify_all();
}

void TPiccoVero::Aggiungi(const float* Campioni, size_t Frame) {
    coda_.insert(coda_.end(), Campioni, Campioni + Frame * static_cast<size_t>(canali_));
    const auto fineCoda = [this] { return inizioCoda_ + static_cast<int64_t>(coda_.size()) / canali_; };
    while (fineCoda() >= prossimo_ + pezzo_ + margine_) Taglia(prossimo_ + pezzo_ + margine_, true);
}

// Hands the frames from the start of the queue up to `fine` on as the piece that starts at
// prossimo_ (with the margins around it), and keeps, for a next piece, the margin before it.
void TPiccoVero::Taglia(int64_t fine, bool prosegue) {
    TPezzo pezzo;
    const auto campione = [this](int64_t frame) { return static_cast<size_t>((frame - inizioCoda_) * canali_); };
    pezzo.Campioni.assign(coda_.begin(), coda_.begin() + static_cast<std::ptrdiff_t>(campione(fine)));
    pezzo.Scarta = prossimo_ - inizioCoda_;
    if (prosegue) {
        prossimo_ += pezzo_;
        const int64_t nuovoInizio = std::max(inizioCoda_, prossimo_ - margine_);
        coda_.erase(coda_.begin(), coda_.begin() + static_cast<std::ptrdiff_t>(campione(nuovoInizio)));
        inizioCoda_ = nuovoInizio;
    } else {
        coda_.clear();
    }
    {
        std::lock_guard<std::mutex> blocco(mutex_);
        attesa_.push_back(std::move(pezzo));
    }
    segnale_.notify_one();
}

bool TPiccoVero::Fine(double& Picco) {
    const int64_t fineCoda = inizioCoda_ + static_cast<int64_t>(coda_.size()) / canali_;
    if (fineCoda > prossimo_) Taglia(fineCoda, false);
    std::unique_lock<std::mutex> blocco(mutex_);
    segnale_.wait(blocco, [this] { return attesa_.empty() && inCorso_ == 0; });
    Picco = picco_;
    return riuscito_;
}

void TPiccoVero::Lavora() {
    std::unique_lock<std::mutex> blocco(mutex_);
    for (;;) {
        segnale_.wait(blocco, [this] { return chiuso_ || !attesa_.empty(); });
        if (chiuso_) return;
        TPezzo pezzo = std::move(attesa_.front());
        attesa_.pop_front();
        ++inCorso_;
        blocco.unlock();
        double picco = 0.0;
        bool riuscito = false;
        try {
            riuscito = Misura(pezzo, picco);
        } catch (const std::bad_alloc&) {
        }
        blocco.lock();
        picco_ = std::max(picco_, picco);
        riuscito_ = riuscito_ && riuscito;
        --inCorso_;
        if (attesa_.empty() && inCorso_ == 0) segnale_.notify_all();
    }
}

// Output j of a resampler started on a piece's first frame lies at frame j x rate / 192000.
// Those of the margin before the piece are dropped: the resampler made them without the
// samples before its first one. Every other output is exact, since the resampler gives none
// before it has every sample its filter reaches.
bool TPiccoVero::Misura(const TPezzo& pezzo, double& picco) const {
    const int64_t frame = static_cast<int64_t>(pezzo.Campioni.size()) / canali_;
    const int64_t da = pezzo.Scarta * kFrequenzaPicco;
    std::vector<double> ingresso(kBloccoIngresso);
    std::vector<double> uscita;
    for (int32_t c = 0; c < canali_; ++c) {
        TSwr swr = ResamplerPicco(frequenza_);
        if (!swr) return false;
        // Room for every output a block can give, so that none is held back for a next call
        // that the last block does not have.
        uscita.resize(static_cast<size_t>(
            av_rescale_rnd(kBloccoIngresso + kMargineMinimo, kFrequenzaPicco, frequenza_, AV_ROUND_UP)));
        int64_t j = 0;
        for (int64_t inizio = 0; inizio < frame; inizio += kBloccoIngresso) {
            const int32_t n = static_cast<int32_t>(std::min<int64_t>(kBloccoIngresso, frame - inizio));
            for (int32_t i = 0; i < n; ++i) ingresso[i] = pezzo.Campioni[static_cast<size_t>((inizio + i) * canali_ + c)];
            const uint8_t* in = reinterpret_cast<const uint8_t*>(ingresso.data());
            uint8_t* out = reinterpret_cast<uint8_t*>(uscita.data());
            const int dati = swr_convert(swr.get(), &out, static_cast<int>(uscita.size()), &in, n);
            if (dati < 0) return false;
            for (int k = 0; k < dati; ++k, ++j) {
                if (j * frequenza_ >= da) picco = std::max(picco, std::fabs(uscita[static_cast<size_t>(k)]));
            }
        }
    }
    return true;
}

std::string TestoPiccoVero(double Picco) {
    char testo[32];
    std::snprintf(testo, sizeof testo, "%.1f", 20.0 * std::log10(Picco));
    return testo;
}

std::string RighePiccoVero(double Picco) { return "\n  True peak:\n    Peak: " + TestoPiccoVero(Picco) + " dBFS\n"; }

namespace {

constexpr size_t kTestaMassima = 1 << 16;
constexpr uint16_t kFormatoFloat = 3;
constexpr uint16_t kFormatoEsteso = 0xFFFE;

// The header of the stream, gathered until its "data" chunk begins: the format of its
// samples and where they start.
struct TTestaWav {
    int32_t Canali = 0;
    int32_t Frequenza = 0;
    size_t InizioDati = 0;
};

enum class TEsitoTesta { Manca, Pronta, Rifiutata };

TEsitoTesta LeggiTesta(const std::vector<uint8_t>& byte, TTestaWav& testa) {
    platform::TBlocchiWav blocchi{std::span<const uint8_t>(byte)};
    if (byte.size() < 12) return TEsitoTesta::Manca;
    if (blocchi.Forma() != platform::TFormaWav::Riff) return TEsitoTesta::Rifiutata;
    platform::TBloccoWav blocco;
    bool fmt = false;
    while (blocchi.Prossimo(blocco)) {
        if (blocco.Id == "data") {
            if (!fmt) return TEsitoTesta::Rifiutata;
            testa.InizioDati = static_cast<size_t>(blocco.Inizio);
            return TEsitoTesta::Pronta;
        }
        if (blocco.Troncato()) return TEsitoTesta::Manca;
        if (blocco.Id != "fmt ") continue;
        uint8_t f[40] = {};
        const size_t letti = blocchi.Leggi(blocco, f, sizeof f);
        uint16_t formato = letti >= 16 ? LeU16(f) : 0;
        if (formato == kFormatoEsteso) formato = letti >= 40 ? LeU16(f + 24) : 0;
        testa.Canali = LeU16(f + 2);
        testa.Frequenza = static_cast<int32_t>(std::min<uint32_t>(LeU32(f + 4), INT32_MAX));
        const bool float32 = formato == kFormatoFloat && LeU16(f + 14) == 32;
        if (!float32 || testa.Canali < 1 || testa.Canali > 8 || testa.Frequenza < 1) return TEsitoTesta::Rifiutata;
        fmt = true;
    }
    return TEsitoTesta::Manca;
}

// Takes the stream's bytes in runs of any length: its header first, then whole frames for the
// meter, a frame cut between two runs carried over to the next.
class TLettoreFlusso {
public:
    bool Ricevi(const uint8_t* dati, size_t n) {
        if (!picco_) return RiceviTesta(dati, n);
        avanzo_.insert(avanzo_.end(), dati, dati + n);
        const size_t byteFrame = sizeof(float) * static_cast<size_t>(testa_.Canali);
        const size_t frame = avanzo_.size() / byteFrame;
        if (frame == 0) return true;
        campioni_.resize(frame * static_cast<size_t>(testa_.Canali));
        std::memcpy(campioni_.data(), avanzo_.data(), frame * byteFrame);
        picco_->Aggiungi(campioni_.data(), frame);
        avanzo_.erase(avanzo_.begin(), avanzo_.begin() + static_cast<std::ptrdiff_t>(frame * byteFrame));
        return true;
    }

    bool Fine(double& picco, std::string& errore) {
        if (!picco_) {
            errore = rifiutata_ ? "flusso non in WAV float a 32 bit" : "flusso WAV senza dati";
            return false;
        }
        if (!picco_->Fine(picco)) {
            errore = "picco vero: ricampionamento non avviato";
            return false;
        }
        return true;
    }

private:
    bool RiceviTesta(const uint8_t* dati, size_t n) {
        avanzo_.insert(avanzo_.end(), dati, dati + n);
        switch (LeggiTesta(avanzo_, testa_)) {
            case TEsitoTesta::Rifiutata:
                rifiutata_ = true;
                return false;
            case TEsitoTesta::Manca:
                return avanzo_.size() < kTestaMassima;
            case TEsitoTesta::Pronta:
                break;
        }
        picco_.emplace(testa_.Canali, testa_.Frequenza);
        std::vector<uint8_t> resto(avanzo_.begin() + static_cast<std::ptrdiff_t>(testa_.InizioDati), avanzo_.end());
        avanzo_.clear();
        return Ricevi(resto.data(), resto.size());
    }

    TTestaWav testa_;
    bool rifiutata_ = false;
    std::vector<uint8_t> avanzo_;
    std::vector<float> campioni_;
    std::optional<TPiccoVero> picco_;
};

}  // namespace

bool MisuraPiccoVeroFifo(platform::TFifoLettura& Fifo, const std::atomic<bool>& Finito, double& Picco,
                         std::string& Errore) {
    Picco = 0.0;
    TLettoreFlusso lettore;
    if (!Fifo.Leggi(Finito, [&lettore](const uint8_t* dati, size_t n) { return lettore.Ricevi(dati, n); })) {
        Errore = Fifo.Errore();
        return false;
    }
    return lettore.Fine(Picco, Errore);
}
