#include "balance/misura_loudness_stem.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "services/percorsi_programmi.h"
#include "platform/core_cpu.h"
#include "audio/esegui_ffmpeg.h"
#include "services/log_diagnosi.h"
#include "audio/misura_ebur128.h"
#include "audio/misura_in_scrittura.h"
#include "audio/misure_loudness.h"
#include "balance/cache_loudness.h"
#include "platform/blocco_avvio.h"
#include "platform/cede_ui.h"
#include "platform/pool_processi.h"

namespace {

constexpr double kNonMisurato = -999.0;

// One file's run; the process keeps its own output until it is read.
struct TMisura {
    std::unique_ptr<platform::Processo> Processo;
    std::string Chiave;
};

std::vector<std::string> ArgomentiEbur128(const std::string& file) {
    std::vector<std::string> argomenti = {"-hide_banner", "-nostats", "-nostdin", "-threads", "1", "-filter_threads", "1"};
    AggiungiIngressoFFmpeg(argomenti, file);
    argomenti.insert(argomenti.end(), {"-af", "aresample=48000,ebur128", "-f", "null", "-"});
    return argomenti;
}

// One file's measure taken in this process: its loudness and windows, or false when the file
// is not a WAV that can be read here (ffmpeg measures it then).
struct TMisuraInterna {
    bool Ok = false;
    double Lufs = kNonMisurato;
    TProfiloLoudness Profilo;
};

TRichiestaEbur128 RichiestaStem() {
    TRichiestaEbur128 richiesta;
    richiesta.Finestre = true;
    return richiesta;
}

// The figures as the balancing takes them: to the tenth, as ffmpeg prints them.
TMisuraInterna DaMisura(TMisuraEbur128 misura) {
    TMisuraInterna esito;
    esito.Ok = true;
    esito.Lufs = AlDecimo(misura.Integrato);
    esito.Profilo = std::move(misura.Momentanea);
    if (esito.Profilo.size() > kMaxFinestreProfilo) esito.Profilo.resize(kMaxFinestreProfilo);
    for (double& v : esito.Profilo) v = AlDecimo(v);
    return esito;
}

TMisuraInterna MisuraInterna(const std::string& file) {
    TMisuraEbur128 misura;
    std::string errore;
    if (!MisuraEbur128(file, RichiestaStem(), misura, errore)) return {};
    return DaMisura(std::move(misura));
}

// The stems being written, each measured as it grows.
struct TMisuraSeguita {
    std::string File;
    std::unique_ptr<TMisuraInScrittura> Misura;
};
std::vector<TMisuraSeguita> Seguite;

std::vector<TMisuraSeguita>::iterator CercaSeguita(const std::string& file) {
    return std::find_if(Seguite.begin(), Seguite.end(), [&](const TMisuraSeguita& m) { return m.File == file; });
}

// The following of the file, taken out of the list; null when it is not followed.
std::unique_ptr<TMisuraInScrittura> PrendiSeguita(const std::string& file) {
    const auto m = CercaSeguita(file);
    if (m == Seguite.end()) return nullptr;
    std::unique_ptr<TMisuraInScrittura> misura = std::move(m->Misura);
    Seguite.erase(m);
    return misura;
}

// The measures taken early, each under the file's cache key at its start.
struct TMisuraAnticipata {
    std::string Chiave;
    std::future<TMisuraInterna> Esito;
};
std::vector<TMisuraAnticipata> Anticipate;

// The early measure under this key; end() when there is none (never for an empty key, which
// no early measure has).
std::vector<TMisuraAnticipata>::iterator CercaAnticipata(const std::string& chiave) {
    return std::find_if(Anticipate.begin(), Anticipate.end(),
                        [&](const TMisuraAnticipata& m) { return m.Chiave == chiave; });
}

void AttendiAnticipata(const TMisuraAnticipata& m) {
    while (m.Esito.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) CedeUI();
}

// The early measure of the file with this key, waited for while the UI is pumped; none when
// nobody measured that file as it is.
std::optional<TMisuraInterna> PrendiAnticipata(const std::string& chiave) {
    const auto a = CercaAnticipata(chiave);
    if (a == Anticipate.end()) return std::nullopt;
    AttendiAnticipata(*a);
    TMisuraInterna esito = a->Esito.get();
    Anticipate.erase(a);
    return esito;
}

// Measures the files at the given indices in this process, as many at once as there are
// workers, while the UI is pumped on this thread.
std::vector<TMisuraInterna> MisureInterne(const std::vector<std::string>& file, const std::vector<size_t>& indici,
                                         size_t lavoratori) {
    std::vector<TMisuraInterna> esiti(indici.size());
    std::atomic<size_t> prossimo{0};
    std::atomic<size_t> finiti{0};
    const auto lavora = [&] {
        for (size_t k = prossimo++; k < indici.size(); k = prossimo++) {
            esiti[k] = MisuraInterna(file[indici[k]]);
            ++finiti;
        }
    };
    {
        std::vector<std::jthread> fili;
        try {
            for (size_t f = 0; f < std::min(lavoratori, indici.size()); ++f) fili.emplace_back(lavora);
        } catch (const std::system_error&) {
            if (fili.empty()) lavora();  // no thread to be had: measured here, the UI waits
        }
        AttendiCedendoUI([&] { return finiti >= indici.size(); });
    }
    return esiti;
}

// Serves the file from the cache or from the measure taken here, or starts its ffmpeg run.
// False when the file is finished at once (missing, cached, measured here, or the start
// failed).
bool AvviaMisura(const std::string& file, TMisura& misura, double& lufs, TProfiloLoudness& profilo,
                 int32_t& trovati, TMisuraInterna* interna) {
    if (misura.Chiave.empty()) return false;  // not a regular file
    if (interna != nullptr && interna->Ok) {
        lufs = interna->Lufs;
        profilo = std::move(interna->Profilo);
        MemorizzaCacheLoudness(misura.Chiave, lufs, profilo);
        return false;
    }
    const int32_t voce = CercaCacheLoudness(misura.Chiave);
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
        misura.Processo = std::move(processo);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Stores the result of a run that has ended and frees its output.
void RaccogliMisura(TMisura& misura, double& lufs, TProfiloLoudness& profilo) {
    LeggiMisuraEbur128(misura.Processo->Uscita(), lufs, profilo);
    MemorizzaCacheLoudness(misura.Chiave, lufs, profilo);
    misura.Processo.reset();
}

// The files the cache does not hold, each measured in this process first. Every regular
// file's cache key is taken here, before its measure, so a file changed meanwhile is
// stored under its older key and measured again next time.
std::vector<TMisuraInterna*> MisureNonInCache(const std::vector<std::string>& file, size_t lavoratori,
                                             std::vector<TMisura>& misure, std::vector<TMisuraInterna>& esiti) {
    std::vector<size_t> indici;
    std::vector<size_t> anticipati;
    for (size_t i = 0; i < file.size(); ++i) {
        std::error_code errore;
        if (!std::filesystem::is_regular_file(file[i], errore)) continue;
        misure[i].Chiave = ChiaveCacheLoudness(file[i]);
        if (CercaCacheLoudness(misure[i].Chiave) >= 0) continue;
        (CercaAnticipata(misure[i].Chiave) != Anticipate.end() ? anticipati : indici).push_back(i);
    }
    esiti = MisureInterne(file, indici, lavoratori);
    for (const size_t i : anticipati) {
        // A file listed twice finds the early measure only once.
        const std::optional<TMisuraInterna> presa = PrendiAnticipata(misure[i].Chiave);
        esiti.push_back(presa ? *presa : MisuraInterna(file[i]));
    }
    indici.insert(indici.end(), anticipati.begin(), anticipati.end());
    std::vector<TMisuraInterna*> perFile(file.size(), nullptr);
    for (size_t k = 0; k < indici.size(); ++k) perFile[indici[k]] = &esiti[k];
    return perFile;
}

// A file served at once (cached, missing, not started) leaves its slot to the next one in the
// same turn: unchanged stems never wait for a turn of the loop.
void Misura(const std::vector<std::string>& file, std::vector<double>& lufs, TProfiliLoudness& profili,
            size_t lavoratori, int32_t& trovati) {
    std::vector<TMisura> misure(file.size());
    std::vector<TMisuraInterna> esiti;
    const std::vector<TMisuraInterna*> interne = MisureNonInCache(file, lavoratori, misure, esiti);
    platform::OpzioniPool opzioni;
    opzioni.slot = lavoratori;
    opzioni.pausaMs = 10;
    platform::TPoolProcessi pool(
        file.size(), opzioni,
        [&](size_t i) -> platform::Processo* {
            return AvviaMisura(file[i], misure[i], lufs[i], profili[i], trovati, interne[i]) ? misure[i].Processo.get()
                                                                                           : nullptr;
        },
        [&](size_t i, platform::Processo&, platform::EsitoAttesa) -> platform::Processo* {
            RaccogliMisura(misure[i], lufs[i], profili[i]);
            return nullptr;
        });
    pool.Esegui();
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

void SeguiMisuraLoudness(const std::string& file) {
    if (CercaSeguita(file) != Seguite.end()) return;
    try {
        Seguite.push_back({file, std::make_unique<TMisuraInScrittura>(file, RichiestaStem())});
    } catch (const std::system_error&) {
        // No thread to be had: the file is measured once it is written.
    }
}

bool MisuraLoudnessSeguita(const std::string& file) { return CercaSeguita(file) != Seguite.end(); }

void AnticipaMisuraLoudness(const std::string& file) {
    std::shared_ptr<TMisuraInScrittura> seguita = PrendiSeguita(file);
    std::error_code errore;
    if (!std::filesystem::is_regular_file(file, errore)) return;
    std::string chiave = ChiaveCacheLoudness(file);
    if (chiave.empty() || CercaCacheLoudness(chiave) >= 0 || CercaAnticipata(chiave) != Anticipate.end()) return;
    try {
        // The measure taken while the file was written, when it is the file's; else one now.
        Anticipate.push_back({std::move(chiave), std::async(std::launch::async, [file, seguita] {
                                  std::optional<TMisuraEbur128> misura = seguita ? seguita->Concludi() : std::nullopt;
                                  return misura ? DaMisura(std::move(*misura)) : MisuraInterna(file);
                              })});
    } catch (const std::system_error&) {
        // No thread to be had: the balancing measures the file itself.
    }
}

void RinominaFileMisurato(const std::string& da, const std::string& a, std::error_code& errore) {
    const std::string prima = ChiaveCacheLoudness(da);
    const auto m = CercaAnticipata(prima);
    // A measure still running may not have opened the file yet: it must find it where it was.
    if (m != Anticipate.end()) AttendiAnticipata(*m);
    std::filesystem::rename(da, a, errore);
    if (errore || m == Anticipate.end()) return;
    const std::string chiave = ChiaveCacheLoudness(a);
    // The key is the path, then the file's size, time and inode, which a rename keeps.
    if (!chiave.empty() && chiave.substr(a.size()) == prima.substr(da.size())) m->Chiave = chiave;
}

size_t MisureLoudnessAnticipateInCorso() {
    return static_cast<size_t>(std::count_if(Anticipate.begin(), Anticipate.end(), [](const TMisuraAnticipata& m) {
        return m.Esito.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    }));
}

TFineMisureLoudnessAnticipate::~TFineMisureLoudnessAnticipate() {
    Seguite.clear();
    for (TMisuraAnticipata& m : Anticipate) m.Esito.wait();
    Anticipate.clear();
}

void MisuraLoudnessParallela(const std::vector<std::string>& file, std::vector<double>& lufs,
                             TProfiliLoudness& profili) {
    const size_t n = file.size();
    lufs.assign(n, kNonMisurato);
    profili.assign(n, TProfiloLoudness{});
    if (n == 0) return;

    const size_t lavoratori = std::clamp<size_t>(static_cast<size_t>(std::max(NumeroCoreFisici(), 1)), 1, n);
    int32_t trovati = 0;
    const auto registra = [&] {
        if (trovati > 0) {
            LogDiagnosi("loudness: " + std::to_string(trovati) + " di " + std::to_string(n) +
                        " file dalla cache (non cambiati)");
        }
    };
    try {
        Misura(file, lufs, profili, lavoratori, trovati);  // its pool stops the runs on an exception
    } catch (...) {
        registra();
        throw;
    }
    registra();
}
