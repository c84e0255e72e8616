#include "soundfonts/decodifiche_insieme.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "midi/nome_temp.h"
#include "platform/blocco_avvio.h"
#include "platform/file_semplici.h"
#include "platform/tempo.h"
#include "soundfonts/registro_intonazione.h"

namespace {

namespace fs = std::filesystem;

std::vector<TDecodificaAnticipata> Anticipate;

// Size and modification time: a rewrite in place keeps the size but not the time.
std::string Chiave(const std::string& wav) {
    std::error_code ec;
    const uintmax_t dimensione = fs::file_size(wav, ec);
    if (ec) return {};
    const fs::file_time_type ora = fs::last_write_time(wav, ec);
    if (ec) return {};
    return std::to_string(dimensione) + "|" + std::to_string(ora.time_since_epoch().count());
}

// The registered track of that file when the diagnosis would decode and measure it: it has
// a MIDI with a note outside the drum channel.
bool DaMisurare(const std::string& wav) {
    const TRenderTune* r = UltimoRenderRegistrato(wav);
    if (r == nullptr || r->Divisione == 0) return false;
    return std::any_of(r->Eventi.begin(), r->Eventi.end(),
                       [](const TEventoMidi& e) { return e.ENotaOn() && e.Canale != kCanaleBatteria; });
}

void Scarta(TDecodificaAnticipata& d) {
    if (d.Processo && d.Processo->Avviato() && !d.Processo->Finito()) d.Processo->Ferma();
    d.Processo.reset();
    std::error_code ec;
    fs::remove(d.Pcm, ec);
}

}  // namespace

std::vector<std::string> ArgomentiDecodificaInsieme(const std::string& wav, const std::string& pcm) {
    return {"-nostdin", "-v", "error", "-y", "-threads", "1", "-filter_threads", "1",
            "-i", "file:" + platform::PercorsoCompleto(wav), "-ac", "1", "-ar", "16000", "-f", "s16le", "file:" + pcm};
}

void AnticipaDecodificaInsieme(const std::string& wav, const std::string& ffmpeg, bool prioritaMinima) {
    const std::string percorso = platform::PercorsoCompleto(wav);
    if (ffmpeg.empty() || !DaMisurare(percorso)) return;
    if (std::any_of(Anticipate.begin(), Anticipate.end(),
                    [&](const TDecodificaAnticipata& d) { return d.Wav == percorso; }))
        return;
    TDecodificaAnticipata d{percorso, ffmpeg, NomeFileTempUnico("zor_tune_insieme_", ".pcm"), Chiave(percorso),
                            std::make_unique<platform::Processo>(), platform::TickCountMs()};
    if (d.Chiave.empty()) return;
    try {
        if (!LanciaProcessoSicuro(*d.Processo, ffmpeg, ArgomentiDecodificaInsieme(percorso, d.Pcm))) return;
        if (prioritaMinima) d.Processo->PrioritaMinima();
    } catch (const std::exception&) {
        return;  // the diagnosis decodes the track itself
    }
    Anticipate.push_back(std::move(d));
}

bool PrendiDecodificaAnticipata(const std::string& wav, const std::string& ffmpeg, TDecodificaAnticipata& presa) {
    const std::string percorso = platform::PercorsoCompleto(wav);
    const auto d = std::find_if(Anticipate.begin(), Anticipate.end(),
                                [&](const TDecodificaAnticipata& x) { return x.Wav == percorso; });
    if (d == Anticipate.end()) return false;
    const bool valida = d->FFmpeg == ffmpeg && d->Chiave == Chiave(percorso);
    if (valida) presa = std::move(*d);
    else Scarta(*d);
    Anticipate.erase(d);
    return valida;
}

size_t DecodificheAnticipateInCorso() {
    return static_cast<size_t>(std::count_if(Anticipate.begin(), Anticipate.end(), [](TDecodificaAnticipata& d) {
        return d.Processo && d.Processo->Avviato() && d.Processo->InEsecuzione();
    }));
}

void ScartaDecodificheAnticipate() {
    for (TDecodificaAnticipata& d : Anticipate) Scarta(d);
    Anticipate.clear();
}
