#include "audio/picco_vero.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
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

constexpr int32_t kFrameRisposta = 1024;
// An estimate's outputs are summed 32 at a time, in four vectors of eight kept in registers.
using TOtto = float __attribute__((vector_size(32)));
constexpr size_t kCorsaStima = 32;

// The largest |sum over t of h[t] x[m + t]| for m from 0 to n, a multiple of kCorsaStima;
// compiled below for the processors with AVX2 and FMA and for any other.
[[gnu::always_inline]] inline float CorpoMassimoFiltrato(const float* x, const float* h, size_t prese, size_t n) {
    TOtto alto{};
    for (size_t m = 0; m < n; m += kCorsaStima) {
        TOtto s0{}, s1{}, s2{}, s3{};
        for (size_t t = 0; t < prese; ++t) {
            const TOtto presa = TOtto{} + h[t];
            const float* xt = x + m + t;
            TOtto v0, v1, v2, v3;
            std::memcpy(&v0, xt, sizeof v0);
            std::memcpy(&v1, xt + 8, sizeof v1);
            std::memcpy(&v2, xt + 16, sizeof v2);
            std::memcpy(&v3, xt + 24, sizeof v3);
            s0 += presa * v0;
            s1 += presa * v1;
            s2 += presa * v2;
            s3 += presa * v3;
        }
        for (TOtto v : {s0, s1, s2, s3}) {
            v = v < 0 ? -v : v;
            alto = alto < v ? v : alto;
        }
    }
    float massimo = 0.0F;
    for (size_t i = 0; i < 8; ++i) massimo = std::max(massimo, alto[i]);
    return massimo;
}

[[gnu::target("arch=x86-64-v3")]] float MassimoFiltratoAvx2(const float* x, const float* h, size_t prese, size_t n) {
    return CorpoMassimoFiltrato(x, h, prese, n);
}

float MassimoFiltratoBase(const float* x, const float* h, size_t prese, size_t n) {
    return CorpoMassimoFiltrato(x, h, prese, n);
}

// Chosen here rather than by the loader, which would run the choice before the sanitizers'
// runtime is up.
float MassimoFiltrato(const float* x, const float* h, size_t prese, size_t n) {
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return avx2 ? MassimoFiltratoAvx2(x, h, prese, n) : MassimoFiltratoBase(x, h, prese, n);
}

// The resampler's outputs for one unit sample at frame `dove` of an otherwise silent input.
std::vector<double> Risposta(int32_t frequenza, int32_t dove) {
    TSwr swr = ResamplerPicco(frequenza);
    if (!swr) return {};
    std::vector<double> ingresso(kFrameRisposta, 0.0);
    ingresso[static_cast<size_t>(dove)] = 1.0;
    std::vector<double> uscita(static_cast<size_t>(kFrameRisposta) * (kFrequenzaPicco / frequenza + 1));
    const uint8_t* in = reinterpret_cast<const uint8_t*>(ingresso.data());
    uint8_t* out = reinterpret_cast<uint8_t*>(uscita.data());
    const int dati = swr_convert(swr.get(), &out, static_cast<int>(uscita.size()), &in, kFrameRisposta);
    if (dati < 0) return {};
    uscita.resize(static_cast<size_t>(dati));
    return uscita;
}

}  // namespace

// Output j = m x Rapporto + q of the resampler is the sum over input frames k of x[k] times
// its response r(j - k x Rapporto) to a unit sample, when the response is the same wherever
// the sample stands; that is checked on two neighbouring frames. The float estimate of that
// sum is off by at most (taps + 2) units of float rounding times the sum of |r| x |x| (the
// taps rounded to float, one rounding per product and per addition); twice that is kept,
// which also covers the resampler's own rounding in double.
TPiccoVero::TFiltroStima TPiccoVero::FiltroStima(int32_t frequenza) {
    TPiccoVero::TFiltroStima filtro;
    if (frequenza > kFrequenzaPicco || kFrequenzaPicco % frequenza != 0) return filtro;
    const int32_t rapporto = static_cast<int32_t>(kFrequenzaPicco / frequenza);
    constexpr int32_t kDove = kFrameRisposta / 4;
    const std::vector<double> prima = Risposta(frequenza, kDove);
    const std::vector<double> dopo = Risposta(frequenza, kDove + 1);
    const int64_t centro = int64_t{kDove} * rapporto;
    int64_t da = -1;
    int64_t a = -1;
    for (size_t j = 0; j < prima.size(); ++j) {
        if (prima[j] == 0.0) continue;
        if (da < 0) da = static_cast<int64_t>(j);
        a = static_cast<int64_t>(j);
    }
    // The response must end well inside the outputs given, and be the same one frame later.
    if (da < 0 || a + rapporto >= static_cast<int64_t>(dopo.size()) || a - centro > kFrameRisposta / 4 * rapporto)
        return filtro;
    for (size_t j = 0; j < dopo.size(); ++j) {
        const int64_t d = static_cast<int64_t>(j) - rapporto;
        const double atteso = d >= 0 && d < static_cast<int64_t>(prima.size()) ? prima[static_cast<size_t>(d)] : 0.0;
        if (dopo[j] != atteso) return filtro;
    }
    size_t prese = 0;
    double l1 = 0.0;
    for (int32_t q = 0; q < rapporto; ++q) {
        // Input frame m + u reaches output m x rapporto + q through r(q - u x rapporto).
        std::vector<float> h;
        int32_t primo = 0;
        double somma = 0.0;
        for (int64_t u = (q - (a - centro)) / rapporto - 1; u <= (q - (da - centro)) / rapporto + 1; ++u) {
            const int64_t j = centro + q - u * rapporto;
            const double r = j >= 0 && j < static_cast<int64_t>(prima.size()) ? prima[static_cast<size_t>(j)] : 0.0;
            if (r == 0.0 && h.empty()) continue;
            if (h.empty()) primo = static_cast<int32_t>(u);
            h.push_back(static_cast<float>(r));
            somma += std::fabs(r);
        }
        while (!h.empty() && h.back() == 0.0F) h.pop_back();
        if (h.empty()) h.push_back(0.0F);
        prese = std::max(prese, h.size());
        l1 = std::max(l1, somma);
        filtro.Prese.push_back(std::move(h));
        filtro.Da.push_back(primo);
    }
    filtro.Rapporto = rapporto;
    filtro.ScartoUnitario = 2.0 * static_cast<double>(prese + 2) * std::ldexp(1.0, -24) * l1;
    return filtro;
}

TPiccoVero::TPiccoVero(int32_t Canali, int32_t Frequenza, int64_t FramePezzo)
    : canali_(std::max(Canali, 1)), frequenza_(std::max(Frequenza, 1)) {
    const int64_t passo = PassoFase(frequenza_);
    // Downsampling widens the filter in input frames by the same ratio.
    const int64_t allargamento = (frequenza_ + kFrequenzaPicco - 1) / kFrequenzaPicco;
    margine_ = MultiploSopra(kMargineMinimo * allargamento, passo);
    pezzo_ = MultiploSopra(std::max<int64_t>(FramePezzo, 1), passo);
    filtro_ = FiltroStima(frequenza_);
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
    // The first piece's resampler starts on the stream's own start, which the estimate leaves
    // out, and the last one's outputs stop where the stream's do.
    pezzo.Vaglia = prosegue && pezzo.Scarta > 0 && filtro_.Rapporto > 0;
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
    const auto fermi = [this] { return attesa_.empty() && inCorso_ == 0; };
    segnale_.wait(blocco, fermi);
    // What is still put off may hold the peak: it is resampled now.
    Sfoltisci();
    if (!rinviati_.empty()) {
        for (TPezzo& p : rinviati_) attesa_.push_back(std::move(p));
        rinviati_.clear();
        segnale_.notify_all();
        segnale_.wait(blocco, fermi);
    }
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
        // A piece put off may have been ruled out since.
        const bool escluso = pezzo.Stimato && pezzo.Stima + pezzo.Scarto < Soglia();
        blocco.unlock();
        double picco = 0.0;
        bool riuscito = true;
        bool misurato = false;
        try {
            bool misura = !escluso;
            if (misura && pezzo.Vaglia) {
                pezzo.Stimato = Stima(pezzo);
                blocco.lock();
                misura = DaMisurare(pezzo);
                blocco.unlock();
            }
            if (misura) {
                riuscito = Misura(pezzo, picco);
                misurato = true;
            }
        } catch (const std::bad_alloc&) {
            riuscito = false;
        }
        if (!blocco.owns_lock()) blocco.lock();
        if (misurato) {
            picco_ = std::max(picco_, picco);
            Sfoltisci();
        }
        riuscito_ = riuscito_ && riuscito;
        --inCorso_;
        if (attesa_.empty() && inCorso_ == 0) segnale_.notify_all();
    }
}

// A piece without an estimate is resampled now. One whose estimate reaches the level known
// so far is put off, its samples moved into the list, since a louder piece may still come and
// spare it; when more wait than there are threads, the loudest of them goes to the queue at
// once, to bound the memory they hold.
bool TPiccoVero::DaMisurare(TPezzo& pezzo) {
    if (!pezzo.Stimato) return true;
    soglia_ = std::max(soglia_, pezzo.Stima - pezzo.Scarto);
    Sfoltisci();
    if (pezzo.Stima + pezzo.Scarto < Soglia()) return false;
    pezzo.Vaglia = false;
    rinviati_.push_back(std::move(pezzo));
    pezzo = TPezzo{};
    if (rinviati_.size() > fili_.size()) {
        const auto forte = std::max_element(rinviati_.begin(), rinviati_.end(),
                                            [](const TPezzo& x, const TPezzo& y) { return x.Stima < y.Stima; });
        attesa_.push_front(std::move(*forte));
        rinviati_.erase(forte);
        segnale_.notify_one();
    }
    return false;
}

// Drops the pieces put off that the level known now rules out.
void TPiccoVero::Sfoltisci() {
    const double soglia = Soglia();
    std::erase_if(rinviati_, [soglia](const TPezzo& p) { return p.Stima + p.Scarto < soglia; });
}

// The estimate of the outputs of the piece's own frames (from Scarta on, a piece's length);
// false, with nothing estimated, when a sample or the estimate is not finite or the piece is
// too short for a whole run.
bool TPiccoVero::Stima(TPezzo& pezzo) const {
    const int64_t frame = static_cast<int64_t>(pezzo.Campioni.size()) / canali_;
    const size_t fasi = filtro_.Prese.size();
    int64_t oltre = 0;
    int64_t prima = 0;
    for (size_t q = 0; q < fasi; ++q) {
        oltre = std::max<int64_t>(oltre, filtro_.Da[q] + static_cast<int64_t>(filtro_.Prese[q].size()));
        prima = std::min<int64_t>(prima, filtro_.Da[q]);
    }
    // The piece's own frames, short of the margin after it, which the next piece holds: every
    // output there has all its inputs, and the single pass gives it.
    const int64_t da = std::max(pezzo.Scarta, -prima);
    const int64_t uscite = std::min(pezzo.Scarta + pezzo_, frame - oltre + 1) - da;
    if (uscite < static_cast<int64_t>(kCorsaStima)) return false;
    float massimo = 0.0F;
    for (const float c : pezzo.Campioni) {
        if (!std::isfinite(c)) return false;  // a NaN would pass a max unseen
        massimo = std::max(massimo, std::fabs(c));
    }
    const size_t intere = static_cast<size_t>(uscite) / kCorsaStima * kCorsaStima;
    std::vector<float> x(static_cast<size_t>(frame));
    float stima = 0.0F;
    for (int32_t c = 0; c < canali_; ++c) {
        for (int64_t i = 0; i < frame; ++i) x[static_cast<size_t>(i)] = pezzo.Campioni[static_cast<size_t>(i * canali_ + c)];
        for (size_t q = 0; q < fasi; ++q) {
            const std::vector<float>& h = filtro_.Prese[q];
            const float* base = x.data() + da + filtro_.Da[q];
            stima = std::max(stima, MassimoFiltrato(base, h.data(), h.size(), intere));
            // The outputs left over, with some before them again.
            if (intere < static_cast<size_t>(uscite))
                stima = std::max(stima, MassimoFiltrato(base + uscite - kCorsaStima, h.data(), h.size(), kCorsaStima));
        }
    }
    if (!std::isfinite(stima)) return false;
    pezzo.Stima = stima;
    // Products too small for a normal float lose their relative precision: a little more.
    pezzo.Scarto = filtro_.ScartoUnitario * massimo + 1e-30;
    return true;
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
        platform::TFmtWav formato;
        if (!platform::DecodificaFmtWav(std::span<const uint8_t>(f, letti), formato)) return TEsitoTesta::Rifiutata;
        testa.Canali = formato.Canali;
        testa.Frequenza = static_cast<int32_t>(std::min<uint32_t>(formato.Frequenza, INT32_MAX));
        // An extensible chunk names its samples only with its whole extension.
        const bool float32 = formato.Codice == platform::kTagFloatWav && formato.Bit == 32 &&
                             (!formato.Esteso() || formato.EstensioneIntera());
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
