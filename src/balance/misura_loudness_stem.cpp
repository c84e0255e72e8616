#include "balance/misura_loudness_stem.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "services/percorsi_programmi.h"
#include "platform/core_cpu.h"
#include "audio/esegui_ffmpeg.h"
#include "services/log_diagnosi.h"
#include "audio/misure_loudness.h"
#include "balance/cache_loudness.h"
#include "platform/cede_ui.h"
#include "platform/blocco_avvio.h"

namespace {

constexpr double kNonMisurato = -999.0;

// One ffmpeg run at a time per slot; the process keeps its own output.
struct TSlotMisura {
    std::unique_ptr<platform::Processo> Processo;
    size_t Indice = 0;
    std::string Chiave;
};

std::vector<std::string> ArgomentiEbur128(const std::string& file) {
    std::vector<std::string> argomenti = {"-hide_banner", "-nostats", "-nostdin", "-threads", "1", "-filter_threads", "1"};
    AggiungiIngressoFFmpeg(argomenti, file);
    argomenti.insert(argomenti.end(), {"-af", "aresample=48000,ebur128", "-f", "null", "-"});
    return argomenti;
}

// Serves the file from the cache or starts its run. False when the file is finished at once
// (missing, cached, or the start failed).
bool AvviaMisura(const std::string& file, TSlotMisura& slot, double& lufs, TProfiloLoudness& profilo,
                 int32_t& trovati) {
    std::error_code errore;
    if (!std::filesystem::is_regular_file(file, errore)) return false;
    slot.Chiave = ChiaveCacheLoudness(file);
    const int32_t voce = CercaCacheLoudness(slot.Chiave);
    if (voce >= 0) {
        lufs = VoceCacheLoudness(voce).Lufs;
        profilo = VoceCacheLoudness(voce).Profilo;
        ++trovati;
        return false;
    }
    try {
        auto processo = std::make_unique<platform::Processo>();
        if (!LanciaProcessoSicuro(*processo, RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg"), ArgomentiEbur128(file))) {
            return false;
        }
        slot.Processo = std::move(processo);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// True once the slot's run has ended and its result is stored.
bool RaccogliMisura(TSlotMisura& slot, double& lufs, TProfiloLoudness& profilo) {
    while (slot.Processo->LeggiUscita(0) > 0) {
    }
    if (slot.Processo->InEsecuzione()) return false;
    LeggiMisuraEbur128(slot.Processo->Uscita(), lufs, profilo);
    MemorizzaCacheLoudness(slot.Chiave, lufs, profilo);
    slot.Processo.reset();
    return true;
}

void Misura(const std::vector<std::string>& file, std::vector<double>& lufs, TProfiliLoudness& profili,
            std::vector<TSlotMisura>& slot, int32_t& trovati) {
    size_t prossimo = 0;
    size_t finiti = 0;
    while (finiti < file.size()) {
        // A file served at once (cached, missing, not started) leaves its slot free for the
        // next one in the same round: unchanged stems never wait for a turn of the loop.
        for (TSlotMisura& s : slot) {
            while (!s.Processo && prossimo < file.size()) {
                s.Indice = prossimo++;
                if (!AvviaMisura(file[s.Indice], s, lufs[s.Indice], profili[s.Indice], trovati)) ++finiti;
            }
        }
        for (TSlotMisura& s : slot) {
            if (s.Processo && RaccogliMisura(s, lufs[s.Indice], profili[s.Indice])) ++finiti;
        }
        if (finiti < file.size()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            CedeUI();
        }
    }
}

}  // namespace

void LeggiMisuraEbur128(const std::string& uscita, double& lufs, TProfiloLoudness& profilo) {
    size_t inizio = 0;
    while (inizio < uscita.size()) {
        size_t fine = uscita.find_first_of("\r\n", inizio);
        if (fine == std::string::npos) fine = uscita.size();
        AggiungiProfiloLoudness(uscita.substr(inizio, fine - inizio), profilo);
        inizio = fine + 1;
    }
    if (!LeggiIntegratoEbur128(uscita, lufs)) lufs = kNonMisurato;
}

void MisuraLoudnessParallela(const std::vector<std::string>& file, std::vector<double>& lufs,
                             TProfiliLoudness& profili) {
    const size_t n = file.size();
    lufs.assign(n, kNonMisurato);
    profili.assign(n, TProfiloLoudness{});
    if (n == 0) return;

    const size_t lavoratori = std::clamp<size_t>(static_cast<size_t>(std::max(NumeroCoreFisici(), 1)), 1, n);
    std::vector<TSlotMisura> slot(lavoratori);
    int32_t trovati = 0;
    const auto registra = [&] {
        if (trovati > 0) {
            LogDiagnosi("loudness: " + std::to_string(trovati) + " di " + std::to_string(n) +
                        " file dalla cache (non cambiati)");
        }
    };
    try {
        Misura(file, lufs, profili, slot, trovati);
    } catch (...) {
        slot.clear();  // stops the runs still going
        registra();
        throw;
    }
    registra();
}
