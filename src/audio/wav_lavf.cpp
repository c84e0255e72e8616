#include "audio/wav_lavf.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/version.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
}

struct TScritturaWavLavf::TStato {
    AVFormatContext* Contesto = nullptr;
    AVPacket* Pacchetto = av_packet_alloc();
    int Canali = 0;
    int Frequenza = 0;
    int64_t Frame = 0;
    bool Fallito = false;

    ~TStato() {
        av_packet_free(&Pacchetto);
        if (!Contesto) return;
        avio_closep(&Contesto->pb);
        avformat_free_context(Contesto);
    }
};

TScritturaWavLavf::TScritturaWavLavf() = default;
TScritturaWavLavf::~TScritturaWavLavf() = default;

bool TScritturaWavLavf::Apri(const std::string& File, int Canali, int Frequenza) {
    stato_.reset();
    if (Canali < 1 || Canali > 2 || Frequenza < 1) return false;
    auto s = std::make_unique<TStato>();
    // The "file:" prefix keeps any name from being read as another protocol.
    const std::string url = "file:" + File;
    if (!s->Pacchetto || avformat_alloc_output_context2(&s->Contesto, nullptr, "wav", url.c_str()) < 0) return false;
    AVStream* flusso = avformat_new_stream(s->Contesto, nullptr);
    if (!flusso) return false;
    AVCodecParameters& p = *flusso->codecpar;
    p.codec_type = AVMEDIA_TYPE_AUDIO;
    p.codec_id = AV_CODEC_ID_PCM_F32LE;
    p.format = AV_SAMPLE_FMT_FLT;
    p.sample_rate = Frequenza;
    av_channel_layout_default(&p.ch_layout, Canali);
    p.bits_per_coded_sample = 32;
    p.block_align = 4 * Canali;
    p.bit_rate = static_cast<int64_t>(Frequenza) * 32 * Canali;
    flusso->time_base = AVRational{1, Frequenza};
    // The program names itself in every file it writes.
    if (av_dict_set(&s->Contesto->metadata, "encoder", LIBAVFORMAT_IDENT, 0) < 0) return false;
    if (avio_open(&s->Contesto->pb, url.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    if (avformat_write_header(s->Contesto, nullptr) < 0) return false;
    s->Canali = Canali;
    s->Frequenza = Frequenza;
    stato_ = std::move(s);
    return true;
}

bool TScritturaWavLavf::Scrivi(const float* Campioni, size_t Frame) {
    if (!stato_ || stato_->Fallito) return false;
    if (Frame == 0) return true;
    TStato& s = *stato_;
    AVStream* flusso = s.Contesto->streams[0];
    const AVRational unita{1, s.Frequenza};
    AVPacket& p = *s.Pacchetto;
    // Not reference-counted: the muxer writes the samples out before it returns.
    p.data = reinterpret_cast<uint8_t*>(const_cast<float*>(Campioni));
    p.size = static_cast<int>(Frame * static_cast<size_t>(s.Canali) * sizeof(float));
    p.pts = p.dts = av_rescale_q(s.Frame, unita, flusso->time_base);
    p.duration = av_rescale_q(static_cast<int64_t>(Frame), unita, flusso->time_base);
    p.stream_index = 0;
    s.Frame += static_cast<int64_t>(Frame);
    s.Fallito = av_write_frame(s.Contesto, &p) < 0 || s.Contesto->pb->error < 0;
    p.data = nullptr;
    p.size = 0;
    return !s.Fallito;
}

bool TScritturaWavLavf::Chiudi() {
    if (!stato_) return false;
    TStato& s = *stato_;
    const bool scritto = !s.Fallito && av_write_trailer(s.Contesto) >= 0;
    const bool chiuso = avio_closep(&s.Contesto->pb) >= 0;
    stato_.reset();
    return scritto && chiuso;
}
