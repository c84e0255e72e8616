#include "audio/misura_ebur128.h"

#include <ebur128.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace {

constexpr double kNessunValore = -120.7;  // what ffmpeg prints for a window without energy
constexpr double kSilenzioIntegrato = -70.0;
constexpr int kCanaliMassimi = 2;
// A header claiming more would only size the read buffer from outside input.
constexpr int kFrequenzaMassima = 768000;

struct ChiudiFile {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
struct ChiudiMisuratore {
    void operator()(ebur128_state* s) const { ebur128_destroy(&s); }
};
using TFile = std::unique_ptr<SNDFILE, ChiudiFile>;
using TMisuratore = std::unique_ptr<ebur128_state, ChiudiMisuratore>;

double Finito(double lufs, double altrimenti) { return std::isfinite(lufs) ? lufs : altrimenti; }

int Modo(const TRichiestaEbur128& r) {
    int modo = EBUR128_MODE_I;
    if (r.Breve || r.Range) modo |= EBUR128_MODE_S;
    if (r.PiccoVero) modo |= EBUR128_MODE_TRUE_PEAK;
    return modo;
}

// Each channel at weight 1: libebur128 would take a mono file's only channel for the left.
bool CanaliUguali(ebur128_state* s, int canali) {
    for (int c = 0; c < canali; ++c) {
        if (ebur128_set_channel(s, static_cast<unsigned>(c), EBUR128_LEFT) != EBUR128_SUCCESS) return false;
    }
    return true;
}

// The figures read after each 100 ms window.
void DopoFinestra(ebur128_state* s, const TRichiestaEbur128& r, int64_t finestra, TMisuraEbur128& m,
                  std::vector<double>& brevi) {
    // The first three windows hold less than the 400 ms a momentary value needs.
    if (r.Finestre) {
        double momentanea = kNessunValore;
        if (finestra >= 3) ebur128_loudness_momentary(s, &momentanea);
        m.Momentanea.push_back(Finito(momentanea, kNessunValore));
    }
    if ((r.Breve || r.Range) && finestra >= 29) {
        double breve = kNessunValore;
        ebur128_loudness_shortterm(s, &breve);
        breve = Finito(breve, kNessunValore);
        m.MassimoBreve = std::max(m.MassimoBreve, breve);
        if (r.Range && breve >= kSilenzioIntegrato) brevi.push_back(breve);
    }
}

// The loudness range as ffmpeg takes it: from the short-term values of every 100 ms window
// (libebur128's own range takes one block a second, and read more than 1 LU apart on a
// song), those within 20 LU of their power mean, the 95th percentile minus the 10th.
double RangeDaBrevi(std::vector<double> brevi) {
    if (brevi.empty()) return 0.0;
    double potenza = 0.0;
    for (double v : brevi) potenza += std::pow(10.0, v / 10.0);
    const double soglia = 10.0 * std::log10(potenza / static_cast<double>(brevi.size())) - 20.0;
    std::erase_if(brevi, [soglia](double v) { return v < soglia; });
    if (brevi.empty()) return 0.0;
    std::sort(brevi.begin(), brevi.end());
    // ffmpeg's rank: the value with round(p x n) values at or below it.
    const auto percentile = [&brevi](double p) {
        const auto rango = std::llround(p * static_cast<double>(brevi.size()));
        return brevi[static_cast<size_t>(std::clamp<long long>(rango - 1, 0, static_cast<long long>(brevi.size()) - 1))];
    };
    return percentile(0.95) - percentile(0.10);
}

// The frames of the part of the file asked for, window by window.
bool Leggi(SNDFILE* f, const SF_INFO& info, const TRichiestaEbur128& r, TMisuratoreEbur128& misuratore) {
    const auto finestra = static_cast<sf_count_t>(info.samplerate / 10);
    sf_count_t restanti = info.frames;
    if (r.InizioSec > 0.0) {
        const auto inizio = static_cast<sf_count_t>(std::llround(r.InizioSec * info.samplerate));
        if (inizio >= info.frames) return true;
        if (sf_seek(f, inizio, SEEK_SET) < 0) return false;
        restanti -= inizio;
    }
    if (r.DurataSec > 0.0) restanti = std::min(restanti, static_cast<sf_count_t>(std::llround(r.DurataSec * info.samplerate)));
    std::vector<float> blocco(static_cast<size_t>(finestra * info.channels));
    while (restanti > 0) {
        const sf_count_t voluti = std::min(finestra, restanti);
        const sf_count_t letti = sf_readf_float(f, blocco.data(), voluti);
        if (letti <= 0) break;
        if (!misuratore.Aggiungi(blocco.data(), static_cast<size_t>(letti))) return false;
        restanti -= letti;
        if (letti < finestra) break;
    }
    return sf_error(f) == SF_ERR_NO_ERROR;
}

}  // namespace

struct TMisuratoreEbur128::TStato {
    TMisuratore Misuratore;
};

TMisuratoreEbur128::TMisuratoreEbur128() = default;
TMisuratoreEbur128::~TMisuratoreEbur128() = default;

bool TMisuratoreEbur128::Avvia(int Canali, int Frequenza, const TRichiestaEbur128& Richiesta) {
    stato_.reset();
    richiesta_ = Richiesta;
    canali_ = Canali;
    finestra_ = static_cast<size_t>(Frequenza / 10);
    finestre_ = 0;
    parziale_.clear();
    brevi_.clear();
    misura_ = TMisuraEbur128{};
    if (Canali < 1 || Canali > kCanaliMassimi || Frequenza < 10 || Frequenza > kFrequenzaMassima) return false;
    auto stato = std::make_unique<TStato>();
    stato->Misuratore.reset(ebur128_init(static_cast<unsigned>(Canali), static_cast<unsigned long>(Frequenza),
                                         Modo(Richiesta)));
    if (!stato->Misuratore || !CanaliUguali(stato->Misuratore.get(), Canali)) return false;
    stato_ = std::move(stato);
    return true;
}

bool TMisuratoreEbur128::Finestra(const float* Campioni, size_t Frame, bool Intera) {
    ebur128_state* s = stato_->Misuratore.get();
    if (ebur128_add_frames_float(s, Campioni, Frame) != EBUR128_SUCCESS) return false;
    if (Intera) DopoFinestra(s, richiesta_, finestre_++, misura_, brevi_);
    return true;
}

bool TMisuratoreEbur128::Aggiungi(const float* Campioni, size_t Frame) {
    if (!stato_) return false;
    const auto c = static_cast<size_t>(canali_);
    while (Frame > 0) {
        // Whole windows straight from the caller's samples; the rest waits for the next call.
        if (parziale_.empty() && Frame >= finestra_) {
            if (!Finestra(Campioni, finestra_, true)) return false;
            Campioni += finestra_ * c;
            Frame -= finestra_;
            continue;
        }
        const size_t presi = std::min(Frame, finestra_ - parziale_.size() / c);
        parziale_.insert(parziale_.end(), Campioni, Campioni + presi * c);
        Campioni += presi * c;
        Frame -= presi;
        if (parziale_.size() / c < finestra_) continue;
        if (!Finestra(parziale_.data(), finestra_, true)) return false;
        parziale_.clear();
    }
    return true;
}

bool TMisuratoreEbur128::Concludi(TMisuraEbur128& Misura) {
    if (!stato_) return false;
    if (!parziale_.empty() && !Finestra(parziale_.data(), parziale_.size() / static_cast<size_t>(canali_), false))
        return false;
    parziale_.clear();
    ebur128_state* s = stato_->Misuratore.get();
    double integrato = kSilenzioIntegrato;
    ebur128_loudness_global(s, &integrato);
    misura_.Integrato = std::max(Finito(integrato, kSilenzioIntegrato), kSilenzioIntegrato);
    if (richiesta_.PiccoVero) {
        double picco = 0.0;
        for (int c = 0; c < canali_; ++c) {
            double canale = 0.0;
            if (ebur128_true_peak(s, static_cast<unsigned>(c), &canale) == EBUR128_SUCCESS) picco = std::max(picco, canale);
        }
        misura_.PiccoVero = picco > 0.0 ? 20.0 * std::log10(picco) : kNessunValore;
    }
    if (richiesta_.Range) misura_.Range = RangeDaBrevi(brevi_);
    Misura = std::move(misura_);
    stato_.reset();
    return true;
}

double AlDecimo(double Valore) { return std::round(Valore * 10.0) / 10.0; }

bool MisuraEbur128(const std::string& File, const TRichiestaEbur128& Richiesta, TMisuraEbur128& Misura,
                   std::string& Errore) {
    Misura = TMisuraEbur128{};
    Errore.clear();
    SF_INFO info{};
    TFile f;
    {
        // A failed open writes its message into the library's one global buffer: measures on
        // several threads open one at a time.
        static std::mutex apertura;
        const std::lock_guard<std::mutex> blocco(apertura);
        f.reset(sf_open(File.c_str(), SFM_READ, &info));
        if (!f) Errore = sf_strerror(nullptr);
    }
    if (!f) return false;
    if (info.channels < 1 || info.channels > kCanaliMassimi || info.samplerate < 10 ||
        info.samplerate > kFrequenzaMassima) {
        Errore = "formato non misurabile";
        return false;
    }
    TMisuratoreEbur128 misuratore;
    if (!misuratore.Avvia(info.channels, info.samplerate, Richiesta)) {
        Errore = "misuratore EBU R128 non disponibile";
        return false;
    }
    if (!Leggi(f.get(), info, Richiesta, misuratore)) {
        Errore = "lettura fallita: " + std::string(sf_strerror(f.get()));
        return false;
    }
    return misuratore.Concludi(Misura);
}
