#include "audio/somma_wav.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <tuple>

#include "audio/wav_scrittura.h"
#include "platform/file_semplici.h"

namespace {

using TIngressi = std::vector<std::unique_ptr<TWav>>;

// Frames summed at a time: big enough that a read costs little per sample, small enough
// that the sum and one input's samples stay in the processor's caches.
constexpr int32_t kFrameBlocco = 16384;
// Below this many frames a share is not worth a thread.
constexpr int64_t kFrameTrattoMinimo = 4 * kFrameBlocco;
// The bytes of IntestazioneWavFloat's header, before the first sample.
constexpr int64_t kByteTesta = std::tuple_size_v<decltype(IntestazioneWavFloat(0, 0, 0))>;

// The inputs of every group opened, all of one kind amix sums in float, group by group; empty
// when any is not, or when no group has an input.
std::vector<TIngressi> Apri(const std::vector<TGruppoSomma>& gruppi) {
    std::vector<TIngressi> wav(gruppi.size());
    const TWav* primo = nullptr;
    try {
        for (size_t g = 0; g < gruppi.size(); ++g) {
            for (const std::string& f : gruppi[g].Ingressi) {
                wav[g].push_back(std::make_unique<TWav>(f));
                const TWav& w = *wav[g].back();
                if (primo == nullptr) primo = &w;
                if (!SommabileInFloat(w) || w.Canali() != primo->Canali() || w.Frequenza() != primo->Frequenza())
                    return {};
            }
        }
    } catch (const std::exception&) {
        return {};  // missing or no WAV: not a sum this can take
    }
    if (primo == nullptr) return {};
    return wav;
}

const TWav& Primo(const std::vector<TIngressi>& wav) {
    return **std::find_if(wav.begin(), wav.end(), [](const TIngressi& g) { return !g.empty(); })->begin();
}

int64_t FramePiuLungo(const std::vector<TIngressi>& wav) {
    int64_t frame = 0;
    for (const TIngressi& g : wav) {
        for (const auto& w : g) frame = std::max(frame, w->NumFrame());
    }
    return frame;
}

bool Fermato(const std::atomic<bool>* ferma) { return ferma != nullptr && ferma->load(); }

[[noreturn]] void ErroreFile(const std::string& percorso) {
    throw std::system_error(errno, std::generic_category(), "Impossibile scrivere \"" + percorso + "\"");
}

// A file open for writing, closed when it goes.
struct TFile {
    explicit TFile(const std::string& percorso, const char* modo) : f(std::fopen(percorso.c_str(), modo)) {
        if (f == nullptr) ErroreFile(percorso);
    }
    ~TFile() {
        if (f != nullptr) std::fclose(f);
    }
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;
    void Chiudi(const std::string& percorso) {
        std::FILE* g = f;
        f = nullptr;
        if (std::fclose(g) != 0) ErroreFile(percorso);
    }
    std::FILE* f;
};

// Adds the next n frames of a group onto the sum: the group's own sum times its factor. An
// input that has ended adds nothing: a zero, which changes no sum that began from zero.
void AggiungiGruppo(const TIngressi& wav, float fattore, int32_t n, std::vector<float>& gruppo,
                    std::vector<float>& campioni, std::vector<float>& somma) {
    std::fill(gruppo.begin(), gruppo.end(), 0.0f);
    for (const auto& w : wav) {
        w->LeggiFloat(n, campioni);
        for (size_t i = 0; i < campioni.size(); ++i) gruppo[i] += campioni[i];
    }
    for (size_t i = 0; i < somma.size(); ++i) somma[i] += gruppo[i] * fattore;
}

// The next n frames of the sum from the inputs' readers into somma; gruppo and campioni are
// the caller's, kept from block to block.
void SommaBlocco(const std::vector<TIngressi>& wav, const std::vector<float>& fattori, int32_t n, uint16_t canali,
                 std::vector<float>& gruppo, std::vector<float>& campioni, std::vector<float>& somma) {
    somma.assign(static_cast<size_t>(n) * canali, 0.0f);
    gruppo.resize(somma.size());
    for (size_t g = 0; g < wav.size(); ++g) AggiungiGruppo(wav[g], fattori[g], n, gruppo, campioni, somma);
}

void Vai(const std::vector<TIngressi>& wav, int64_t frame) {
    for (const TIngressi& g : wav) {
        for (const auto& w : g) w->Vai(frame);
    }
}

// The frames [da, a) of the sum, from the inputs' own readers, written at their place in the
// output, whose header is already there.
void SommaTratto(const std::vector<TIngressi>& wav, const std::vector<float>& fattori, const std::string& uscita,
                 int64_t da, int64_t a, const std::atomic<bool>* ferma) {
    const uint16_t canali = Primo(wav).Canali();
    TFile file(uscita, "r+b");
    if (std::fseek(file.f, kByteTesta + da * canali * 4, SEEK_SET) != 0) ErroreFile(uscita);
    Vai(wav, da);
    std::vector<float> somma;
    std::vector<float> gruppo;
    std::vector<float> campioni;
    for (int64_t fatti = da; fatti < a && !Fermato(ferma);) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(kFrameBlocco, a - fatti));
        SommaBlocco(wav, fattori, n, canali, gruppo, campioni, somma);
        if (std::fwrite(somma.data(), sizeof(float), somma.size(), file.f) != somma.size()) ErroreFile(uscita);
        fatti += n;
    }
    file.Chiudi(uscita);
}

// The sum cut into shares of about equal length, one per worker, each on a thread with
// readers of its own but the first, summed here. The first failure is thrown once all
// have ended.
void SommaInTratti(const std::vector<TGruppoSomma>& gruppi, std::vector<TIngressi> primi, const std::string& uscita,
                   int64_t frame, size_t lavoratori, const std::atomic<bool>* ferma) {
    std::vector<float> fattori;
    for (const TGruppoSomma& g : gruppi) fattori.push_back(g.Fattore);
    const size_t tratti = static_cast<size_t>(
        std::clamp<int64_t>(frame / kFrameTrattoMinimo, 1, static_cast<int64_t>(std::max<size_t>(lavoratori, 1))));
    std::vector<std::exception_ptr> errori(tratti);
    const auto tratto = [&](size_t k, const std::vector<TIngressi>& wav) {
        try {
            SommaTratto(wav, fattori, uscita, frame * static_cast<int64_t>(k) / static_cast<int64_t>(tratti),
                        frame * static_cast<int64_t>(k + 1) / static_cast<int64_t>(tratti), ferma);
        } catch (...) {
            errori[k] = std::current_exception();
        }
    };
    std::vector<std::vector<TIngressi>> altri(tratti);
    {
        std::vector<std::jthread> fili;
        for (size_t k = 1; k < tratti; ++k) {
            altri[k] = Apri(gruppi);
            if (altri[k].empty()) throw std::runtime_error("WAV cambiato durante la somma");
            try {
                fili.emplace_back(tratto, k, std::cref(altri[k]));
            } catch (const std::system_error&) {
                tratto(k, altri[k]);  // no thread to be had: summed here
            }
        }
        tratto(0, primi);
    }
    for (const std::exception_ptr& e : errori) {
        if (e) std::rethrow_exception(e);
    }
}

}  // namespace

TSommaInLettura::TSommaInLettura(const std::vector<std::string>& Ingressi, int32_t FramePezzo, size_t Lavoratori,
                                 const std::atomic<bool>* Ferma)
    : framePezzo_(std::max(FramePezzo, 1)), ferma_(Ferma) {
    std::vector<TIngressi> primi = Apri({{Ingressi, 1.0f}});
    if (primi.empty()) return;
    canali_ = Primo(primi).Canali();
    frequenza_ = Primo(primi).Frequenza();
    frame_ = FramePiuLungo(primi);
    if (static_cast<int64_t>(canali_) * 4 * frame_ > kMaxByteDatiWavFloat) return;
    const int64_t tratto = static_cast<int64_t>(framePezzo_) * kPezziTratto;
    const auto tratti = static_cast<size_t>((frame_ + tratto - 1) / tratto);
    const size_t n = std::clamp<size_t>(Lavoratori, 1, std::max<size_t>(tratti, 1));
    for (size_t k = 0; k < n; ++k) {
        lavoratori_.push_back(std::make_unique<TLavoratore>());
        lavoratori_.back()->Ingressi = k == 0 ? std::move(primi) : Apri({{Ingressi, 1.0f}});
        if (lavoratori_.back()->Ingressi.empty()) {
            lavoratori_.clear();
            return;
        }
    }
    try {
        for (size_t k = 0; k < n; ++k) lavoratori_[k]->Filo = std::jthread([this, k] { Lavora(k); });
    } catch (const std::system_error&) {
        Termina();
        lavoratori_.clear();
        return;
    }
    aperta_ = true;
}

TSommaInLettura::~TSommaInLettura() { Termina(); }

void TSommaInLettura::Termina() {
    for (const auto& l : lavoratori_) l->Pezzi.Lascia();
    for (const auto& l : lavoratori_) {
        if (l->Filo.joinable()) l->Filo.join();
    }
}

// Worker k sums the stretches k, k + n, k + 2n... in turn, each cut into pieces, and waits
// while its reader has not taken the ones before.
void TSommaInLettura::Lavora(size_t k) {
    TLavoratore& l = *lavoratori_[k];
    const int64_t tratto = static_cast<int64_t>(framePezzo_) * kPezziTratto;
    const std::vector<float> fattori = {1.0f};
    std::vector<float> gruppo;
    std::vector<float> campioni;
    const int64_t salto = tratto * static_cast<int64_t>(lavoratori_.size());
    try {
        for (int64_t da = static_cast<int64_t>(k) * tratto; da < frame_; da += salto) {
            Vai(l.Ingressi, da);
            const int64_t a = std::min(frame_, da + tratto);
            for (int64_t fatti = da; fatti < a;) {
                if (Fermato(ferma_)) {
                    l.Pezzi.Chiudi();
                    return;
                }
                const int32_t n = static_cast<int32_t>(std::min<int64_t>(framePezzo_, a - fatti));
                std::vector<float> pezzo;
                SommaBlocco(l.Ingressi, fattori, n, canali_, gruppo, campioni, pezzo);
                if (!l.Pezzi.Metti(std::move(pezzo))) return;
                fatti += n;
            }
        }
    } catch (...) {
        l.Errore = std::current_exception();
    }
    l.Pezzi.Chiudi();
}

bool TSommaInLettura::Prossimo(std::vector<float>& Pezzo) {
    if (!aperta_ || letti_ >= frame_) return false;
    const int64_t tratto = static_cast<int64_t>(framePezzo_) * kPezziTratto;
    TLavoratore& l = *lavoratori_[static_cast<size_t>(letti_ / tratto) % lavoratori_.size()];
    if (!l.Pezzi.Prendi(Pezzo)) {
        if (l.Errore) std::rethrow_exception(l.Errore);
        throw std::runtime_error("somma interrotta");
    }
    letti_ += static_cast<int64_t>(Pezzo.size() / canali_);
    return true;
}

bool SommabileInFloat(const TWav& Wav) {
    return (Wav.Formato() == 1 && Wav.BitCampione() == 16) || (Wav.Formato() == 3 && Wav.BitCampione() == 32);
}

bool SommaGruppiWavFloat(const std::vector<TGruppoSomma>& Gruppi, const std::string& Uscita,
                         const std::atomic<bool>* Ferma, size_t Lavoratori) {
    std::vector<TIngressi> wav = Apri(Gruppi);
    if (wav.empty()) return false;
    const uint16_t canali = Primo(wav).Canali();
    const uint32_t frequenza = Primo(wav).Frequenza();
    const int64_t frame = FramePiuLungo(wav);
    if (static_cast<int64_t>(canali) * 4 * frame > kMaxByteDatiWavFloat) return false;
    try {
        TFile file(Uscita, "wb");
        const auto testa =
            IntestazioneWavFloat(canali, frequenza, static_cast<uint32_t>(static_cast<int64_t>(canali) * 4 * frame));
        if (std::fwrite(testa.data(), 1, testa.size(), file.f) != testa.size()) ErroreFile(Uscita);
        file.Chiudi(Uscita);
        SommaInTratti(Gruppi, std::move(wav), Uscita, frame, Lavoratori, Ferma);
    } catch (...) {
        platform::Elimina(Uscita);
        throw;
    }
    if (!Fermato(Ferma)) return true;
    platform::Elimina(Uscita);
    return false;
}

bool SommaWavFloat(const std::vector<std::string>& Ingressi, const std::string& Uscita,
                   const std::atomic<bool>* Ferma, size_t Lavoratori) {
    return SommaGruppiWavFloat({{Ingressi, 1.0f}}, Uscita, Ferma, Lavoratori);
}

float FattoreVolumeDb(const std::string& Db) {
    // The parser reads the number as strtod does in the C locale (from_chars, whatever this
    // process's locale) and turns "dB" into 10^(x/20) as exp2(log2(10) x / 20); the filter then
    // scales float samples by that gain as a float.
    constexpr double kLog2Di10 = 3.32192809488736234787;
    double db = 0.0;
    std::from_chars(Db.data(), Db.data() + Db.size(), db);
    return static_cast<float>(std::exp2(kLog2Di10 * (db / 20.0)));
}
