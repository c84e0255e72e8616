#include "audio/catena_lavfi.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <unordered_map>
#include <vector>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include "audio/wav.h"

namespace {

constexpr uint16_t kFormatoFloat = 3;
constexpr int32_t kFrameLettura = 8192;  // what ffmpeg reads of a stereo float WAV at a time

// The library logs through one callback for the whole process. Messages of the filters of an
// open chain go to that chain's record; any other message takes the library's own way.
class TRegistri {
public:
    static TRegistri& Unico() {
        static TRegistri registri;
        return registri;
    }
    void Segui(const void* contesto, std::string* registro) {
        const std::lock_guard<std::mutex> blocco(mutex_);
        registri_[contesto] = registro;
    }
    // Only the entries that still name this record: a context freed meanwhile may already
    // have come back to another chain at the same address.
    void Lascia(const std::vector<const void*>& contesti, const std::string* registro) {
        const std::lock_guard<std::mutex> blocco(mutex_);
        for (const void* c : contesti) {
            const auto voce = registri_.find(c);
            if (voce != registri_.end() && voce->second == registro) registri_.erase(voce);
        }
    }

private:
    TRegistri() { av_log_set_callback(&Richiamo); }

    static void Richiamo(void* contesto, int livello, const char* formato, va_list argomenti) {
        TRegistri& r = Unico();
        {
            const std::lock_guard<std::mutex> blocco(r.mutex_);
            const auto voce = r.registri_.find(contesto);
            if (voce != r.registri_.end()) {
                if (livello <= AV_LOG_INFO) Accoda(*voce->second, formato, argomenti);
                return;
            }
        }
        av_log_default_callback(contesto, livello, formato, argomenti);
    }

    static void Accoda(std::string& registro, const char* formato, va_list argomenti) {
        va_list copia;
        va_copy(copia, argomenti);
        char breve[512];
        const int n = std::vsnprintf(breve, sizeof breve, formato, argomenti);
        if (n >= 0 && static_cast<size_t>(n) < sizeof breve) {
            registro += breve;
        } else if (n > 0) {
            std::vector<char> lungo(static_cast<size_t>(n) + 1);
            std::vsnprintf(lungo.data(), lungo.size(), formato, copia);
            registro.append(lungo.data(), static_cast<size_t>(n));
        }
        va_end(copia);
    }

    std::mutex mutex_;
    std::unordered_map<const void*, std::string*> registri_;
};

struct LiberaGrafo {
    void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};
struct LiberaFrame {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct LiberaInOut {
    void operator()(AVFilterInOut* io) const { avfilter_inout_free(&io); }
};
using TGrafo = std::unique_ptr<AVFilterGraph, LiberaGrafo>;
using TFrame = std::unique_ptr<AVFrame, LiberaFrame>;
using TInOut = std::unique_ptr<AVFilterInOut, LiberaInOut>;

// An end of the chain for the parser: the pad of Filtro, under the label that the chain
// may give it.
TInOut Estremo(const char* etichetta, AVFilterContext* filtro) {
    TInOut io(avfilter_inout_alloc());
    if (!io) return io;
    io->name = av_strdup(etichetta);
    io->filter_ctx = filtro;
    io->pad_idx = 0;
    io->next = nullptr;
    if (!io->name) io.reset();
    return io;
}

// The parser takes a chain's unlabelled ends for [in] and [out], the ends given here.
std::string SenzaEtichetteEstreme(std::string catena) {
    if (catena.starts_with("[0:a]")) catena.erase(0, 5);
    if (catena.ends_with("[wav]")) catena.erase(catena.size() - 5);
    return catena;
}

}  // namespace

struct TCatenaLavfi::TStato {
    TGrafo Grafo;
    AVFilterContext* Sorgente = nullptr;
    AVFilterContext* Pozzo = nullptr;
    TFrame Ingresso{av_frame_alloc()};
    TFrame Uscita{av_frame_alloc()};
    TRicevi Ricevi;
    TRiceviFrame RiceviFrame;
    int Canali = 0;
    int Frequenza = 0;
    int64_t Pts = 0;
    bool Finita = false;  // failed or closed: takes no more input
    std::vector<const void*> Contesti;
    std::string Registro;

    ~TStato() { Libera(); }
    // The filters print their summaries as they are freed.
    void Libera() {
        Grafo.reset();
        TRegistri::Unico().Lascia(Contesti, &Registro);
        Contesti.clear();
    }
};

TCatenaLavfi::TCatenaLavfi() = default;
TCatenaLavfi::~TCatenaLavfi() = default;

namespace {

// The ends of the chain; the output limited to the formats given, when any are.
bool CreaEstremi(AVFilterGraph* g, int canali, int frequenza, const int* formati, AVFilterContext*& sorgente,
                 AVFilterContext*& pozzo) {
    char argomenti[160];
    std::snprintf(argomenti, sizeof argomenti, "time_base=1/%d:sample_rate=%d:sample_fmt=flt:channel_layout=%s",
                  frequenza, frequenza, canali == 1 ? "mono" : "stereo");
    if (avfilter_graph_create_filter(&sorgente, avfilter_get_by_name("abuffer"), "in", argomenti, nullptr, g) < 0 ||
        avfilter_graph_create_filter(&pozzo, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, g) < 0) {
        return false;
    }
    if (formati == nullptr) return true;
    return av_opt_set_int_list(pozzo, "sample_fmts", formati, AV_SAMPLE_FMT_NONE, AV_OPT_SEARCH_CHILDREN) >= 0;
}

}  // namespace

bool TCatenaLavfi::Apri(int Canali, int Frequenza, const std::string& Catena, TRicevi Ricevi) {
    static const int soloFloat[] = {AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_NONE};
    if (!ApriGrafo(Canali, Frequenza, Catena, Ricevi ? soloFloat : nullptr)) return false;
    stato_->Ricevi = std::move(Ricevi);
    return true;
}

bool TCatenaLavfi::ApriPerCodifica(int Canali, int Frequenza, const std::string& Catena, const int* FormatiCampioni,
                                   TRiceviFrame Ricevi) {
    if (!Ricevi || FormatiCampioni == nullptr || !ApriGrafo(Canali, Frequenza, Catena, FormatiCampioni)) return false;
    stato_->RiceviFrame = std::move(Ricevi);
    return true;
}

int TCatenaLavfi::FormatoUscita() const { return stato_ ? av_buffersink_get_format(stato_->Pozzo) : AV_SAMPLE_FMT_NONE; }

void TCatenaLavfi::FrameCodifica(int Frame) {
    if (stato_ && Frame > 0) av_buffersink_set_frame_size(stato_->Pozzo, static_cast<unsigned>(Frame));
}

bool TCatenaLavfi::ApriGrafo(int canali, int frequenza, const std::string& catena, const int* formati) {
    stato_.reset();
    if (canali < 1 || canali > 2 || frequenza < 1) return false;
    auto s = std::make_unique<TStato>();
    s->Grafo.reset(avfilter_graph_alloc());
    if (!s->Grafo || !s->Ingresso || !s->Uscita) return false;
    s->Grafo->nb_threads = 1;
    if (!CreaEstremi(s->Grafo.get(), canali, frequenza, formati, s->Sorgente, s->Pozzo)) return false;
    TInOut uscite = Estremo("in", s->Sorgente);
    TInOut ingressi = Estremo("out", s->Pozzo);
    if (!uscite || !ingressi) return false;
    AVFilterInOut* u = uscite.release();
    AVFilterInOut* i = ingressi.release();
    // The graph speaks for the parser and the set-up, which keeps their complaints in the
    // chain's record as well.
    TRegistri& registri = TRegistri::Unico();
    const auto segui = [&registri, &s](const void* contesto) {
        s->Contesti.push_back(contesto);
        registri.Segui(contesto, &s->Registro);
    };
    segui(s->Grafo.get());
    const int analisi =
        avfilter_graph_parse_ptr(s->Grafo.get(), SenzaEtichetteEstreme(catena).c_str(), &i, &u, s->Grafo.get());
    avfilter_inout_free(&i);
    avfilter_inout_free(&u);
    if (analisi < 0) return false;
    for (unsigned k = 0; k < s->Grafo->nb_filters; ++k) segui(s->Grafo->filters[k]);
    const size_t prima = s->Grafo->nb_filters;
    if (avfilter_graph_config(s->Grafo.get(), s->Grafo.get()) < 0) return false;
    // Configuring may add converters of its own, whose messages belong to the chain too.
    for (size_t k = prima; k < s->Grafo->nb_filters; ++k) segui(s->Grafo->filters[k]);
    s->Canali = canali;
    s->Frequenza = frequenza;
    stato_ = std::move(s);
    return true;
}

int TCatenaLavfi::FrequenzaUscita() const { return stato_ ? av_buffersink_get_sample_rate(stato_->Pozzo) : 0; }

int TCatenaLavfi::CanaliUscita() const { return stato_ ? av_buffersink_get_channels(stato_->Pozzo) : 0; }

bool TCatenaLavfi::Raccogli() {
    TStato& s = *stato_;
    for (;;) {
        const int esito = av_buffersink_get_frame(s.Pozzo, s.Uscita.get());
        if (esito == AVERROR(EAGAIN) || esito == AVERROR_EOF) return true;
        if (esito < 0) return false;
        AVFrame* f = s.Uscita.get();
        bool accolto = true;
        if (s.RiceviFrame) {
            accolto = s.RiceviFrame(f);
        } else if (s.Ricevi) {
            accolto = s.Ricevi(reinterpret_cast<const float*>(f->data[0]), static_cast<size_t>(f->nb_samples));
        }
        av_frame_unref(s.Uscita.get());
        if (!accolto) return false;
    }
}

bool TCatenaLavfi::Invia(const float* Campioni, size_t Frame) {
    if (!stato_ || stato_->Finita) return false;
    if (Frame == 0) return true;
    TStato& s = *stato_;
    AVFrame* f = s.Ingresso.get();
    f->format = AV_SAMPLE_FMT_FLT;
    f->sample_rate = s.Frequenza;
    av_channel_layout_default(&f->ch_layout, s.Canali);
    f->nb_samples = static_cast<int>(Frame);
    f->pts = s.Pts;
    s.Pts += static_cast<int64_t>(Frame);
    if (av_frame_get_buffer(f, 0) < 0) {
        s.Finita = true;
        return false;
    }
    std::memcpy(f->data[0], Campioni, Frame * static_cast<size_t>(s.Canali) * sizeof(float));
    // The source takes the frame's buffers over and leaves it blank.
    s.Finita = av_buffersrc_add_frame_flags(s.Sorgente, f, 0) < 0 || !Raccogli();
    av_frame_unref(f);
    return !s.Finita;
}

bool TCatenaLavfi::Chiudi() {
    if (!stato_) return false;
    TStato& s = *stato_;
    const bool riuscito = !s.Finita && av_buffersrc_add_frame_flags(s.Sorgente, nullptr, 0) >= 0 && Raccogli();
    s.Libera();
    s.Finita = true;
    return riuscito;
}

const std::string& TCatenaLavfi::Registro() const {
    static const std::string vuoto;
    return stato_ ? stato_->Registro : vuoto;
}

bool WavPerCatena(const TWav& Wav) {
    return Wav.Formato() == kFormatoFloat && Wav.BitCampione() == 32 && Wav.Canali() >= 1 && Wav.Canali() <= 2;
}

int32_t FramePezzoLettura() { return kFrameLettura; }

int32_t FiltraPezzi(TCatenaLavfi& Catena, int Canali, const std::function<bool(std::vector<float>&)>& Prossimo,
                    const std::atomic<bool>* Ferma) {
    const auto fermato = [Ferma] { return Ferma != nullptr && Ferma->load(); };
    std::vector<float> campioni;
    try {
        while (Prossimo(campioni)) {
            if (fermato()) return -2;
            if (!Catena.Invia(campioni.data(), campioni.size() / static_cast<size_t>(Canali))) return -1;
        }
    } catch (const std::exception&) {
        return fermato() ? -2 : -1;
    }
    return Catena.Chiudi() ? 0 : -1;
}

int32_t FiltraWav(TWav& Wav, TCatenaLavfi& Catena, const std::atomic<bool>* Ferma) {
    // A file that shrank or holds a sample that is not finite throws from its read.
    return FiltraPezzi(
        Catena, Wav.Canali(), [&Wav](std::vector<float>& campioni) { return Wav.LeggiFloat(kFrameLettura, campioni) > 0; },
        Ferma);
}
