/*
 * Encodes a WAV inside this process with the FFmpeg libraries, on two threads joined by a bounded
 * queue. Esegui opens the reader, the filter chain, the encoder and the muxer first, so that what
 * cannot be handled is refused before the second thread starts. Filtra then pushes filtered frames
 * into the queue while Codifica hands them to TUscita. A null frame marks a complete stream, and
 * whichever side fails lets go of the queue so that the other does not wait on it.
 */
#include "audio/codifica_lavf.h"

#include <future>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/version.h>
#include <libavformat/avformat.h>
#include <libavformat/version.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
}

#include "audio/catena_lavfi.h"
#include "audio/wav.h"
#include "platform/cede_ui.h"
#include "platform/coda_limitata.h"

namespace {

constexpr int32_t kNonQui = -1;
constexpr size_t kFrameInAttesa = 64;  // the chain's frames that may wait for the encoder

struct LiberaCodifica {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct LiberaFrame {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using TCodifica = std::unique_ptr<AVCodecContext, LiberaCodifica>;
using TFrame = std::unique_ptr<AVFrame, LiberaFrame>;

// The encoder and the muxer, set up as ffmpeg sets them up for this output.
class TUscita {
public:
    // The file is closed before the context is freed, because pb belongs to the context. After
    // Chiudi pb is already null, which avio_closep accepts. The encoder goes afterwards, with its
    // own smart pointer.
    ~TUscita() {
        av_packet_free(&pacchetto_);
        if (!contesto_) return;
        avio_closep(&contesto_->pb);
        avformat_free_context(contesto_);
    }

    const AVCodec* Codec() const { return codec_; }

    bool Trova(bool wav) {
        codec_ = avcodec_find_encoder_by_name(wav ? "pcm_s16le" : "libmp3lame");
        // The packet is allocated with the object, so its failure is caught here, before Scrivi
        // needs it. Esegui walks sample_fmts, hence the null test.
        return codec_ != nullptr && codec_->sample_fmts != nullptr && pacchetto_ != nullptr;
    }

    bool Apri(const std::string& file, bool wav, int formato, int canali, int frequenza) {
        codifica_.reset(avcodec_alloc_context3(codec_));
        // The "file:" prefix keeps any name from being read as another protocol.
        const std::string url = "file:" + file;
        if (!codifica_ || avformat_alloc_output_context2(&contesto_, nullptr, wav ? "wav" : "mp3", url.c_str()) < 0) {
            return false;
        }
        AVCodecContext& c = *codifica_;
        c.sample_fmt = static_cast<AVSampleFormat>(formato);
        c.sample_rate = frequenza;
        av_channel_layout_default(&c.ch_layout, canali);
        // Timestamps count samples: at 48000 Hz a step of 480 is 10 ms.
        c.time_base = AVRational{1, frequenza};
        if (!wav) c.bit_rate = 320000;
        // This flag must be set before avcodec_open2, which decides there whether the codec
        // headers go into the context or into the packets.
        if (contesto_->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(&c, codec_, nullptr) < 0) return false;
        AVStream* flusso = avformat_new_stream(contesto_, nullptr);
        // The parameters are copied after the encoder is opened, since opening it fills in some of
        // them.
        if (!flusso || avcodec_parameters_from_context(flusso->codecpar, &c) < 0) return false;
        flusso->time_base = c.time_base;
        // The program names itself and its encoder in what it writes.
        const std::string codificatore = std::string(LIBAVCODEC_IDENT " ") + codec_->name;
        if (av_dict_set(&contesto_->metadata, "encoder", LIBAVFORMAT_IDENT, 0) < 0 ||
            av_dict_set(&flusso->metadata, "encoder", codificatore.c_str(), 0) < 0) {
            return false;
        }
        return avio_open(&contesto_->pb, url.c_str(), AVIO_FLAG_WRITE) >= 0 &&
               avformat_write_header(contesto_, nullptr) >= 0;
    }

    // The frame size the encoder takes, 0 for any.
    int FrameCodifica() const {
        // frame_size is set by avcodec_open2, so this holds only after Apri has succeeded.
        return (codec_->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0 ? 0 : codifica_->frame_size;
    }

    // A frame, or null for the end.
    bool Codifica(const AVFrame* frame) {
        // Scrivi empties the encoder after each frame, so the next avcodec_send_frame is not
        // turned away for output still waiting. A null frame makes the encoder give up what it has
        // buffered.
        return avcodec_send_frame(codifica_.get(), frame) >= 0 && Scrivi();
    }

    bool Chiudi() {
        const bool scritto = Codifica(nullptr) && av_write_trailer(contesto_) >= 0;
        // The file is closed even when the flush or the trailer failed, and an error on closing
        // counts too, because the last buffered bytes may be written only then.
        return avio_closep(&contesto_->pb) >= 0 && scritto;
    }

private:
    bool Scrivi() {
        for (;;) {
            const int esito = avcodec_receive_packet(codifica_.get(), pacchetto_);
            // EAGAIN means that the encoder wants another frame, EOF that it is fully flushed;
            // both end this round without a fault.
            if (esito == AVERROR(EAGAIN) || esito == AVERROR_EOF) return true;
            if (esito < 0) return false;
            // avformat_write_header may replace the stream's time base with the muxer's own, so
            // the timestamps are converted from the encoder's.
            av_packet_rescale_ts(pacchetto_, codifica_->time_base, contesto_->streams[0]->time_base);
            pacchetto_->stream_index = 0;
            // The write goes through a buffer, so a disk error may show only in pb->error. The
            // call takes over the packet's data and leaves the packet blank for the next turn.
            if (av_interleaved_write_frame(contesto_, pacchetto_) < 0 || contesto_->pb->error < 0) return false;
        }
    }

    const AVCodec* codec_ = nullptr;
    TCodifica codifica_;
    AVFormatContext* contesto_ = nullptr;
    AVPacket* pacchetto_ = av_packet_alloc();
};

// The chain's frames on their way to the encoder; a null frame is the end of the stream.
using TCodaFrame = TCodaLimitata<TFrame>;

// Takes the frame's buffers over into the queue; false once the encoder has gone.
bool Accoda(TCodaFrame& coda, AVFrame* frame) {
    TFrame copia(av_frame_alloc());
    if (!copia) return false;
    av_frame_move_ref(copia.get(), frame);
    return coda.Metti(std::move(copia));
}

// The chain's side: the file read through it into the queue, ended by a null frame.
int32_t Filtra(TWav& wav, TCatenaLavfi& catena, TCodaFrame& coda, const std::atomic<bool>* ferma) {
    const int32_t esito = FiltraWav(wav, catena, ferma);
    // The null frame is sent only after a full, successful read; without it Codifica never writes
    // the trailer of a stream cut short.
    return esito == 0 && !coda.Metti(TFrame()) ? kNonQui : esito;
}

// The encoder's side, until the end of the stream.
bool Codifica(TUscita& uscita, TCodaFrame& coda) {
    TFrame frame;
    while (coda.Prendi(frame)) {
        if (!frame) return uscita.Chiudi();
        if (!uscita.Codifica(frame.get())) return false;
    }
    // The queue ended without a null frame, so the stream is incomplete.
    return false;
}

int32_t Esegui(const std::string& ingresso, const std::string& catenaFiltri, bool wav, const std::string& file,
               const std::atomic<bool>* ferma) {
    TWav lettura(ingresso);
    if (!WavPerCatena(lettura)) return kNonQui;
    TUscita uscita;
    if (!uscita.Trova(wav)) return kNonQui;
    std::vector<int> formati;
    for (const AVSampleFormat* f = uscita.Codec()->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) formati.push_back(*f);
    // The list ends with AV_SAMPLE_FMT_NONE, the same mark that stops the loop above.
    formati.push_back(AV_SAMPLE_FMT_NONE);
    TCodaFrame coda(kFrameInAttesa);
    TCatenaLavfi catena;
    // The chain opens before the encoder, which takes its sample format, channels and rate from
    // the chain's output.
    if (!catena.ApriPerCodifica(lettura.Canali(), static_cast<int>(lettura.Frequenza()), catenaFiltri, formati.data(),
                                [&coda](AVFrame* frame) { return Accoda(coda, frame); }) ||
        !uscita.Apri(file, wav, catena.FormatoUscita(), catena.CanaliUscita(), catena.FrequenzaUscita())) {
        return kNonQui;
    }
    // An encoder with a fixed frame size must get frames of that length, such as 1152 samples for
    // MPEG-1 Layer III, so this is set before filtering starts.
    catena.FrameCodifica(uscita.FrameCodifica());
    std::future<int32_t> filtri = std::async(std::launch::async, [&] {
        const int32_t esito = Filtra(lettura, catena, coda, ferma);
        if (esito != 0) coda.Chiudi();
        return esito;
    });
    const bool codificato = Codifica(uscita, coda);
    // Leaving the queue must come before filtri.get(): if the encoder stopped early, the filter
    // thread could be waiting for room and the join would not end. get() also keeps the locals
    // alive while the lambda uses them by reference.
    coda.Lascia();
    const int32_t esitoFiltri = filtri.get();
    // The filter side's result comes first, so a stop is reported as such and not as an encoder
    // failure.
    if (esitoFiltri != 0) return esitoFiltri;
    return codificato ? 0 : kNonQui;
}

}  // namespace

int32_t CodificaInterna(const std::string& Ingresso, const std::string& Catena, bool Wav, const std::string& File,
                        const std::atomic<bool>* Ferma) {
    return EseguiCedendoUI([&] { return Esegui(Ingresso, Catena, Wav, File, Ferma); }, kNonQui);
}
