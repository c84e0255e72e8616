#include "audio/mix_a_stadi.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "audio/esegui_ffmpeg.h"
#include "audio/somma_wav.h"
#include "audio/wav.h"
#include "midi/nome_temp.h"
#include "platform/cede_ui.h"
#include "platform/core_cpu.h"
#include "platform/file_semplici.h"

namespace {

constexpr const char* kOpzioniSomma = ":duration=longest:dropout_transition=0:normalize=0";
// Stems summed by one process at most: each stem costs its process about the same, so the
// stages share them evenly.
constexpr size_t kStemPerStadio = 6;
// Packets queued ahead from a FIFO, against ffmpeg's default of 8: a stage waiting on the one
// before it would otherwise hold up its own files too.
constexpr const char* kCodaFifo = "64";

std::string Amix(size_t ingressi) { return "amix=inputs=" + std::to_string(ingressi) + kOpzioniSomma; }

// A format that amix sums in float, as it does for all of them together: stereo, 16-bit
// integers or 32-bit float, at the rate of the others.
bool IngressoSommabile(const std::string& file, std::optional<uint32_t>& frequenza) {
    if (!platform::FileEsiste(file)) return false;
    try {
        const TWav wav(file);
        if (!SommabileInFloat(wav) || wav.Canali() != 2 || (frequenza && *frequenza != wav.Frequenza())) return false;
        frequenza = wav.Frequenza();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The rest of a plain graph: one chain of filters on the sum into the graph's one output pad,
// opened by the resampler, which takes the sum in whatever format amix gives, so that no
// filter after it can lead amix to sum in another format than its stages do.
bool CodaLineare(const std::string& coda) {
    const size_t pad = coda.find('[');
    return coda.starts_with("aresample=") && coda.find(';') == std::string::npos && pad != std::string::npos &&
           pad == coda.rfind('[') && coda.back() == ']';
}

// A process that sums its inputs (a FIFO first, when given) into a FIFO of its own.
std::vector<std::string> Somma(const std::string& daFifo, const std::vector<std::string>& file, size_t da, size_t a,
                               const std::string& inFifo) {
    std::vector<std::string> argomenti = {"-nostats", "-nostdin", "-loglevel", "error"};
    if (!daFifo.empty()) argomenti.insert(argomenti.end(), {"-thread_queue_size", kCodaFifo, "-f", "nut", "-i", FileFFmpeg(daFifo)});
    for (size_t i = da; i < a; ++i) AggiungiIngressoFFmpeg(argomenti, file[i]);
    const size_t ingressi = a - da + (daFifo.empty() ? 0 : 1);
    argomenti.insert(argomenti.end(), {"-filter_complex", Amix(ingressi) + "[somma]", "-map", "[somma]", "-c:a",
                                       "pcm_f32le", "-f", "nut", "-y", FileFFmpeg(inFifo)});
    return argomenti;
}

// The sum on threads of its own while this one pumps the UI; false when no thread can be had
// or the sum was stopped or failed.
bool SommaPompando(const std::vector<std::string>& file, const std::string& uscita, const std::atomic<bool>* ferma) {
    const size_t lavoratori = static_cast<size_t>(std::max(NumeroCoreFisici(), 1));
    return EseguiCedendoUI([&] { return SommaWavFloat(file, uscita, ferma, lavoratori); }, false);
}

bool NuovaFifo(TMixAStadi& mix) {
    mix.Fifo.push_back(NomeFileTempUnico("zor_somma_mix_", ".nut"));
    return platform::CreaFifo(mix.Fifo.back());
}

}  // namespace

TMixAStadi::~TMixAStadi() {
    for (const std::string& f : Fifo) platform::Elimina(f);
    if (!Somma.empty()) platform::Elimina(Somma);
}

std::string CodaDopoSomma(const std::vector<std::string>& FileIngressi, const std::string& Grafo) {
    const size_t n = FileIngressi.size();
    const std::string testa = Amix(n) + ",";
    if (n < 2 || !Grafo.starts_with(testa) || !CodaLineare(Grafo.substr(testa.size()))) return {};
    std::optional<uint32_t> frequenza;
    for (const std::string& f : FileIngressi) {
        if (!IngressoSommabile(f, frequenza)) return {};
    }
    return Grafo.substr(testa.size());
}

bool DividiMix(const std::vector<std::string>& FileIngressi, const std::string& Grafo, TMixAStadi& Mix) {
    const std::string coda = CodaDopoSomma(FileIngressi, Grafo);
    if (coda.empty()) return false;
    const size_t n = FileIngressi.size();
    const size_t stadi = (n + kStemPerStadio - 1) / kStemPerStadio;
    size_t da = 0;
    for (size_t k = 0; k < stadi; ++k) {
        const size_t a = n * (k + 1) / stadi;
        const std::string daFifo = Mix.Fifo.empty() ? std::string() : Mix.Fifo.back();
        if (!NuovaFifo(Mix)) return false;
        Mix.Stadi.push_back(Somma(daFifo, FileIngressi, da, a, Mix.Fifo.back()));
        da = a;
    }
    Mix.Ingressi = {"-thread_queue_size", kCodaFifo, "-f", "nut", "-i", FileFFmpeg(Mix.Fifo.back())};
    Mix.Grafo = coda;
    return true;
}

bool SommaMixQui(const std::vector<std::string>& FileIngressi, const std::string& Grafo, TMixAStadi& Mix,
                 const std::atomic<bool>* Ferma) {
    const std::string coda = CodaDopoSomma(FileIngressi, Grafo);
    if (coda.empty()) return false;
    const std::string somma = NomeFileTempUnico("zor_somma_mix_", ".wav");
    if (!SommaPompando(FileIngressi, somma, Ferma)) return false;
    Mix.Somma = somma;
    Mix.Ingressi.clear();
    AggiungiIngressoFFmpeg(Mix.Ingressi, somma);
    Mix.Grafo = coda;
    return true;
}
