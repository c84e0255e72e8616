#include "soundfonts/sonda_intonazione.h"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "audio/wav.h"
#include "midi/evento_midi.h"
#include "midi/nome_temp.h"
#include "platform/blocco_avvio.h"
#include "platform/file_binario.h"
#include "platform/file_semplici.h"
#include "platform/md5.h"
#include "platform/processo.h"
#include "platform/tempo.h"
#include "platform/testo_ascii.h"
#include "services/ambiente_render.h"
#include "soundfonts/log_intonazione.h"
#include "soundfonts/midi_intonazione.h"
#include "soundfonts/sf2_preset.h"
#include "soundfonts/stima_frequenza.h"

namespace {

constexpr size_t kUscitaMassima = 65536;
constexpr size_t kCampioniMinimi = 20000;  // 1.25 s at 16 kHz
constexpr int32_t kFinestre = 13;

bool UscitaSegnalaErrore(const std::string& uscita) {
    for (const char* segno : {"error:", "failed", "not found"})
        if (uscita.find(segno) != std::string::npos) return true;
    return false;
}

std::string ChiaveSonda(const TSondaTune& s, int32_t nota, int32_t velocita, int32_t registro, int32_t fine) {
    std::string testo = s.Banco + "|" + s.Renderer + "|" + std::to_string(s.Programma) + "|" +
                        std::to_string(s.NumeroBanco) + "|" + std::to_string(nota) + "|" + std::to_string(velocita) +
                        "|" + std::to_string(registro) + "|" + std::to_string(fine);
    for (const TEventoMidi& c : s.Controlli) testo += "|" + std::to_string(c.Dato1) + ":" + std::to_string(c.Dato2);
    return platform::Md5DiTesto(testo);
}

// Every probe event is on the first channel.
constexpr uint8_t kCanaleSonda = 0;

void ScriviMidiSonda(const std::string& nome, const TSondaTune& s, int32_t nota, int32_t velocita, int32_t fine) {
    TArrayEventi eventi;
    eventi.push_back(EventoControllo(0, kCanaleSonda, 0, static_cast<uint8_t>(s.NumeroBanco / 128)));
    eventi.push_back(EventoControllo(0, kCanaleSonda, 32, static_cast<uint8_t>(s.NumeroBanco % 128)));
    eventi.push_back(EventoProgramma(0, kCanaleSonda, static_cast<uint8_t>(s.Programma)));
    for (const TEventoMidi& c : s.Controlli) eventi.push_back(EventoControllo(0, kCanaleSonda, c.Dato1, c.Dato2));
    if (fine != 0) {
        const int32_t v = ValoreFineTuning(fine);
        for (const auto& [numero, valore] : {std::pair<int, int>{101, 0}, {100, 1}, {6, v / 128}, {38, v % 128}, {101, 127}, {100, 127}})
            eventi.push_back(
                EventoControllo(0, kCanaleSonda, static_cast<uint8_t>(numero), static_cast<uint8_t>(valore)));
    }
    eventi.push_back(EventoNota(0, kCanaleSonda, static_cast<uint8_t>(nota), static_cast<uint8_t>(velocita)));
    eventi.push_back(EventoNotaOff(1440, kCanaleSonda, static_cast<uint8_t>(nota)));
    for (size_t i = 0; i < eventi.size(); ++i) eventi[i].Ordine = static_cast<int32_t>(i);
    ScriviMidiFormato0(nome, 480, eventi);
}

bool LeggiPcm(const std::string& pcm, TCampioniTune& campioni) {
    std::vector<uint8_t> byte;
    if (!platform::LeggiFileBinario(pcm, byte)) return false;
    campioni.resize(byte.size() / 2);
    for (size_t i = 0; i < campioni.size(); ++i)
        campioni[i] = static_cast<int16_t>(byte[2 * i] | (byte[2 * i + 1] << 8)) / 32768.0;
    return campioni.size() >= kCampioniMinimi;
}

// The probe decoded as ffmpeg -t 1.4 -ac 1 -ar 16000 -f s16le gives it, in-process or through
// ffmpeg for a WAV it cannot read.
bool DecodificaSonda(const std::string& ffmpeg, const std::string& wav, const std::string& pcm,
                     TCampioniTune& campioni) {
    if (LeggiWavSonda(wav, campioni)) return campioni.size() >= kCampioniMinimi;
    const std::vector<std::string> decodifica = {"-nostdin", "-v",  "error", "-y",   "-i",    "file:" + wav, "-t",
                                                 "1.4",      "-ac", "1",     "-ar", "16000", "-f",         "s16le",
                                                 "file:" + pcm};
    if (!EseguiProcessoIntonazione(ffmpeg, decodifica, kLimiteProcessoTuneMs) || !platform::FileEsiste(pcm))
        return false;
    return LeggiPcm(pcm, campioni);
}

bool MisuraFinestre(const TCampioniTune& campioni, double attesa, int32_t nota, int32_t velocita, double& scarto) {
    TScartiTune scarti;
    for (int32_t i = 0; i < kFinestre; ++i) {
        if (!ContinuaIntonazione()) return false;
        double f0 = 0;
        if (!StimaFrequenza(campioni, kFrequenzaTune, 3200 + i * 1280, f0)) return false;
        scarti.push_back(1200.0 * std::log2(f0 / attesa));
    }
    if (CentroStabile(scarti, scarto)) return true;
    const auto [minimo, massimo] = std::minmax_element(scarti.begin(), scarti.end());
    char testo[128];
    std::snprintf(testo, sizeof testo, "nota%d velocity%d: centro non stabile, escursione %.2f cent", nota, velocita,
                  *massimo - *minimo);
    LogIntonazione(testo);
    return false;
}

// Deletes the probe's files whatever way the probe ends.
struct TFileSonda {
    std::string Midi = NomeFileTempUnico("zor_tune_probe_", ".mid");
    std::string Wav = Midi + ".wav";
    std::string Pcm = Midi + ".pcm";
    ~TFileSonda() {
        std::error_code ec;
        for (const std::string* f : {&Midi, &Wav, &Pcm}) std::filesystem::remove(*f, ec);
    }
};

bool RenderEMisura(const TSondaTune& s, const TFileSonda& f, int32_t nota, int32_t velocita, double attesa,
                   int32_t fine, double& scarto) {
    ScriviMidiSonda(f.Midi, s, nota, velocita, fine);
    if (!EseguiProcessoIntonazione(s.Renderer, ArgomentiRenderSonda(s, f.Midi, f.Wav), kLimiteProcessoTuneMs) ||
        !platform::FileEsiste(f.Wav))
        return false;
    TCampioniTune campioni;
    if (!DecodificaSonda(s.FFmpeg, f.Wav, f.Pcm, campioni)) return false;
    return MisuraFinestre(campioni, attesa, nota, velocita, scarto);
}

// A probe of the run as the first thread that asked for it measured it: the cached value
// ("uncertain" or the deviation) and the log lines the measuring wrote. The threads that ask
// for it later take both, so each thread's log reads as if it had rendered the probe itself.
struct TSondaCondivisa {
    bool Pronta = false;
    bool Abbandonata = false;  // its thread was stopped first: the next thread to ask measures it
    std::string Valore;
    std::vector<std::string> Righe;
    int32_t ProcessiFalliti = 0;  // programs of its measuring that did not start, timed out or failed
    // An SF2 bank's probe is a fact about the bank file: it is kept for the later runs as long
    // as the file (device, inode, size, time, as when it was measured) stays the same. Empty
    // for an SFZ bank, whose sample files may change under an unchanged .sfz.
    std::string Banco;
    std::string IdentitaBanco;
};

// At most this many probes are kept between runs (a few hundred make one song's check).
constexpr size_t kSondeTenute = 50000;

std::string IdentitaBancoSf2(const std::string& banco) {
    struct stat info {};
    if (::stat(banco.c_str(), &info) != 0) return {};
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":" +
           std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
}

std::mutex BloccoSondeCondivise;
std::condition_variable SondaCondivisaPronta;
std::map<std::string, std::shared_ptr<TSondaCondivisa>> SondeCondivise;

// The probe as measured by another thread, waiting while one measures it. Null when no thread
// has (the key is then reserved for the caller in riservata) or when a stop request came while
// waiting (nothing reserved).
std::shared_ptr<const TSondaCondivisa> CercaSondaCondivisa(const std::string& chiave,
                                                           std::shared_ptr<TSondaCondivisa>& riservata) {
    std::unique_lock<std::mutex> blocco(BloccoSondeCondivise);
    for (;;) {
        std::shared_ptr<TSondaCondivisa>& voce = SondeCondivise[chiave];
        if (!voce || voce->Abbandonata) {
            voce = std::make_shared<TSondaCondivisa>();
            riservata = voce;
            return nullptr;
        }
        if (voce->Pronta) return voce;
        const std::shared_ptr<TSondaCondivisa> attesa = voce;  // still reached if the run forgets it
        SondaCondivisaPronta.wait_for(blocco, std::chrono::milliseconds(20),
                                      [&] { return attesa->Pronta || attesa->Abbandonata; });
        if (attesa->Pronta) return attesa;
        blocco.unlock();
        const bool continua = ContinuaIntonazione();
        blocco.lock();
        if (!continua) return nullptr;
    }
}

// Hands the reserved probe to the threads waiting for it: its value and lines, or, when it
// ends without one (stopped, or an exception), the key back to whoever asks next.
class TPubblicaSonda {
public:
    explicit TPubblicaSonda(std::shared_ptr<TSondaCondivisa> voce) : voce_(std::move(voce)) {}
    TPubblicaSonda(const TPubblicaSonda&) = delete;
    TPubblicaSonda& operator=(const TPubblicaSonda&) = delete;
    ~TPubblicaSonda() {
        if (voce_) Chiudi(nullptr);
    }
    std::vector<std::string> Righe;

    void Chiudi(const std::string* valore, int32_t processiFalliti = 0, const std::string& banco = {},
                const std::string& identitaBanco = {}) {
        {
            const std::lock_guard<std::mutex> blocco(BloccoSondeCondivise);
            if (valore != nullptr) {
                voce_->Valore = *valore;
                voce_->Righe = std::move(Righe);
                voce_->ProcessiFalliti = processiFalliti;
                voce_->Banco = banco;
                voce_->IdentitaBanco = identitaBanco;
                voce_->Pronta = true;
            } else {
                voce_->Abbandonata = true;
            }
        }
        voce_.reset();
        SondaCondivisaPronta.notify_all();
    }

private:
    std::shared_ptr<TSondaCondivisa> voce_;
};

// Copies the calling thread's tuning lines into righe while it lives.
struct TCopiaRighe {
    explicit TCopiaRighe(std::vector<std::string>& righe) : precedente(RigheCopiateIntonazione) {
        RigheCopiateIntonazione = &righe;
    }
    ~TCopiaRighe() { RigheCopiateIntonazione = precedente; }
    TCopiaRighe(const TCopiaRighe&) = delete;
    TCopiaRighe& operator=(const TCopiaRighe&) = delete;
    std::vector<std::string>* precedente;
};

bool DaValoreCache(const std::string& valore, double& scarto) {
    if (valore == "uncertain") return false;
    scarto = std::stod(valore);
    return true;
}

}  // namespace

thread_local int32_t ProcessiIntonazioneFalliti = 0;

std::vector<std::string> ArgomentiRenderSonda(const TSondaTune& s, const std::string& midi, const std::string& wav) {
    if (s.Sfz) return {"--sfz", s.Banco, "--midi", midi, "--wav", wav, "--samplerate", "16000", "--use-eot"};
    // Loading only the samples of the probed preset renders the same samples in half the time.
    return {"-ni", "-F", wav, "-r", "16000", "-g", "0.4", "-R", "0", "-C", "0", "-o", "synth.cpu-cores=1",
            "-o", "synth.dynamic-sample-loading=1", s.Banco, midi};
}

bool LeggiWavSonda(const std::string& wav, TCampioniTune& campioni) {
    campioni.clear();
    try {
        TWav file(wav);
        if (file.Formato() != 1 || file.BitCampione() != 16 || file.Frequenza() != kFrequenzaTune ||
            file.Canali() < 1 || file.Canali() > 2)
            return false;
        TPunteSerie letti;
        const int32_t frame = file.Leggi(kCampioniSonda, letti);
        campioni.resize(static_cast<size_t>(frame));
        for (size_t i = 0; i < campioni.size(); ++i) {
            if (file.Canali() == 1) {
                campioni[i] = letti[i];
                continue;
            }
            // Exact: every 16-bit sample is a multiple of 2^-15.
            const auto sinistro = static_cast<int32_t>(letti[2 * i] * 32768.0);
            const auto destro = static_cast<int32_t>(letti[2 * i + 1] * 32768.0);
            campioni[i] = ((sinistro + destro + 1) >> 1) / 32768.0;
        }
        return true;
    } catch (const std::exception&) {
        campioni.clear();
        return false;
    }
}

void AzzeraSondeCondivise() {
    const std::lock_guard<std::mutex> blocco(BloccoSondeCondivise);
    if (SondeCondivise.size() > kSondeTenute) {
        SondeCondivise.clear();
        return;
    }
    std::map<std::string, std::string> identitaAttuali;  // bank -> its identity now
    std::erase_if(SondeCondivise, [&identitaAttuali](const auto& voce) {
        const std::shared_ptr<TSondaCondivisa>& s = voce.second;
        if (!s || !s->Pronta || s->ProcessiFalliti != 0 || s->IdentitaBanco.empty()) return true;
        const auto [attuale, nuova] = identitaAttuali.try_emplace(s->Banco);
        if (nuova) attuale->second = IdentitaBancoSf2(s->Banco);
        return attuale->second != s->IdentitaBanco;
    });
}


bool EseguiProcessoIntonazione(const std::string& programma, const std::vector<std::string>& argomenti,
                               int32_t limiteMs) {
    if (!ContinuaIntonazione()) return false;
    platform::Processo processo;
    if (!LanciaProcessoSicuro(processo, programma, argomenti, OpzioniRenderSuFile())) {
        ++ProcessiIntonazioneFalliti;
        return false;
    }
    return AttendiProcessoIntonazione(processo, platform::TickCountMs(), limiteMs, {});
}

bool AttendiProcessoIntonazione(platform::Processo& processo, uint64_t inizio, int32_t limiteMs,
                                const std::function<void()>& aOgniGiro) {
    while (processo.InEsecuzione()) {
        const bool scaduto = platform::TickCountMs() - inizio > static_cast<uint64_t>(limiteMs);
        if (!ContinuaIntonazione() || scaduto) {
            processo.Ferma();
            if (scaduto) ++ProcessiIntonazioneFalliti;
            return false;
        }
        if (aOgniGiro) aOgniGiro();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::string uscita = MinuscoleAscii(std::string_view(processo.Uscita()).substr(0, kUscitaMassima));
    const bool riuscito = processo.CodiceUscita() == 0 && ContinuaIntonazione() && !UscitaSegnalaErrore(uscita);
    if (!riuscito && ContinuaIntonazione()) ++ProcessiIntonazioneFalliti;
    if (!riuscito && !uscita.empty()) LogIntonazione("prova motore non valida: " + uscita.substr(0, 300));
    return riuscito;
}

bool MisuraSonda(const TSondaTune& sonda, int32_t nota, int32_t velocita, int32_t registro, double& scarto,
                 int32_t fineTuning) {
    scarto = 0;
    const double attesa = 440.0 * std::pow(2.0, (nota + registro - 69) / 12.0);
    if (attesa < 45.0 || attesa > 1800.0 || !ContinuaIntonazione()) return false;
    if (!sonda.Sfz && (sonda.NumeroBanco != 0 || !Sf2ContienePreset(sonda.Banco, sonda.Programma))) return false;
    const std::string chiave = ChiaveSonda(sonda, nota, velocita, registro, fineTuning);
    if (!CacheSondeTune) CacheSondeTune.emplace();
    if (const auto trovata = CacheSondeTune->find(chiave); trovata != CacheSondeTune->end())
        return DaValoreCache(trovata->second, scarto);
    std::shared_ptr<TSondaCondivisa> riservata;
    if (const auto condivisa = CercaSondaCondivisa(chiave, riservata)) {
        for (const std::string& riga : condivisa->Righe) LogIntonazione(riga);
        // The failures met by the thread that measured it count on this one too.
        ProcessiIntonazioneFalliti += condivisa->ProcessiFalliti;
        (*CacheSondeTune)[chiave] = condivisa->Valore;
        return DaValoreCache(condivisa->Valore, scarto);
    }
    if (!riservata) return false;  // stopped while another thread measured it
    TPubblicaSonda pubblica(std::move(riservata));
    const int32_t fallitiPrima = ProcessiIntonazioneFalliti;
    const std::string identitaBanco = sonda.Sfz ? std::string() : IdentitaBancoSf2(sonda.Banco);
    bool riuscito = false;
    const auto memorizza = [&](bool condividi) {
        if (!ContinuaIntonazione()) return;
        char testo[64];
        std::snprintf(testo, sizeof testo, "%.17g", scarto);
        const std::string valore = riuscito ? std::string(testo) : std::string("uncertain");
        (*CacheSondeTune)[chiave] = valore;
        if (condividi) pubblica.Chiudi(&valore, ProcessiIntonazioneFalliti - fallitiPrima, sonda.Banco, identitaBanco);
    };
    try {
        const TCopiaRighe copia(pubblica.Righe);
        const TFileSonda file;
        riuscito = RenderEMisura(sonda, file, nota, velocita, attesa, fineTuning, scarto);
    } catch (...) {
        // A probe that failed so is not shared: another thread asking for it meets the failure.
        riuscito = false;
        memorizza(false);
        throw;
    }
    if (!riuscito) scarto = 0;
    memorizza(true);
    return riuscito;
}
