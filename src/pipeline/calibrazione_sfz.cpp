#include "pipeline/calibrazione_sfz.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "analysis/limita_punte.h"
#include "audio/motore_sfizz.h"
#include "audio/verifica_render.h"
#include "balance/mix_contestuale.h"
#include "balance/misura_loudness_stem.h"
#include "balance/regole_ruoli.h"
#include "midi/nome_temp.h"
#include "platform/cede_ui.h"
#include "platform/file_binario.h"
#include "platform/file_ini.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/md5.h"
#include "platform/processo.h"
#include "platform/tempo.h"
#include "platform/testo_ascii.h"
#include "services/cartelle.h"
#include "services/log_diagnosi.h"
#include "soundfonts/sfz_attacco_corto.h"

std::atomic<bool> StopCalibrazioneSfz{false};

namespace {

namespace fs = std::filesystem;

constexpr const char* kLivelli = "Livelli";
constexpr const char* kNomi = "Nomi";
constexpr uint64_t kLimiteRenderMs = 120000;

void AggiungiVlq(std::vector<uint8_t>& uscita, uint32_t valore) {
    uint8_t byte[5];
    int n = 0;
    do {
        byte[n++] = static_cast<uint8_t>(valore & 0x7F);
        valore >>= 7;
    } while (valore != 0);
    while (n > 1) uscita.push_back(static_cast<uint8_t>(byte[--n] | 0x80));
    uscita.push_back(byte[0]);
}

void AggiungiBE(std::vector<uint8_t>& uscita, uint32_t valore, int byte) {
    for (int i = byte - 1; i >= 0; --i) uscita.push_back(static_cast<uint8_t>(valore >> (8 * i)));
}

bool LivelloValido(double lufs) { return std::isfinite(lufs) && lufs >= -60; }

bool LivelloInCache(const platform::FileIni& ini, const std::string& chiave, double& livello) {
    const std::string testo = Rifilato(ini.ReadString(kLivelli, chiave, ""));
    return !testo.empty() && platform::LeggiReale(testo, livello);
}

void MemorizzaLivello(platform::FileIni& ini, const std::string& banco, double livello) {
    const std::string chiave = ChiaveCalibrazioneSfz(banco);
    ini.WriteString(kLivelli, chiave, platform::FormatFloat("0.00", livello));
    ini.WriteString(kNomi, chiave, fs::path(banco).filename().string());
}

double MisuraUno(const std::string& wav) {
    std::vector<double> lufs;
    TProfiliLoudness profili;
    MisuraLoudnessParallela({wav}, lufs, profili);
    return lufs.empty() ? -999 : lufs[0];
}

// One bank of the parallel calibration and everything it leaves to clean up.
struct TLavoroCalibrazione {
    std::string Banco, Corto, Compatibile, Midi, Wav;
    std::unique_ptr<platform::Processo> Processo;
    uint64_t Inizio = 0;
    bool Avviato = false, Finito = false, Riuscito = false;

    ~TLavoroCalibrazione() {
        if (Processo) Processo->Ferma();
        platform::Elimina(Midi);
        platform::Elimina(Wav);
        if (!Compatibile.empty() && Compatibile != Corto) platform::Elimina(Compatibile);
    }
};

void AvviaLavoro(TLavoroCalibrazione& l, const std::string& sfizz) {
    l.Avviato = true;
    l.Midi = NomeFileTempUnico("zor_calib_sfz_", ".mid");
    l.Wav = l.Midi + ".wav";
    try {
        if (!ScriviMidiCalibrazioneSfz(l.Midi, 0)) {
            l.Finito = true;
            return;
        }
        l.Corto = PreparaSfzAttaccoCorto(l.Banco);
        l.Compatibile = PreparaSfzCompatibile(l.Corto);
        platform::OpzioniProcesso opzioni;
        opzioni.catturaUscita = false;
        l.Processo = std::make_unique<platform::Processo>();
        if (!l.Processo->Avvia(sfizz,
                               {"--sfz", l.Compatibile, "--midi", l.Midi, "--wav", l.Wav, "--samplerate", "48000",
                                "--use-eot"},
                               opzioni)) {
            l.Processo.reset();
            l.Finito = true;
            return;
        }
        l.Inizio = platform::TickCountMs();
    } catch (const std::exception&) {
        l.Processo.reset();
        l.Finito = true;
    }
}

// Whether the job ended now (its process released).
bool ControllaLavoro(TLavoroCalibrazione& l) {
    if (!l.Avviato || l.Finito || !l.Processo) return false;
    if (!l.Processo->InEsecuzione()) {
        l.Riuscito = l.Processo->CodiceUscita() == 0 && platform::FileEsiste(l.Wav);
    } else if (StopCalibrazioneSfz.load() || platform::TickCountMs() - l.Inizio > kLimiteRenderMs) {
        l.Processo->Ferma();
    } else {
        return false;
    }
    l.Processo.reset();
    l.Finito = true;
    return true;
}

}  // namespace

std::string PercorsoCalibrazioneSfz() { return CartellaDatiZor() + "tobrisa_calibrazione_sfz.ini"; }

bool ScriviMidiCalibrazioneSfz(const std::string& percorso, int32_t programma) {
    try {
        std::vector<uint8_t> traccia;
        const auto evento = [&traccia](uint32_t delta, std::initializer_list<uint8_t> byte) {
            AggiungiVlq(traccia, delta);
            traccia.insert(traccia.end(), byte);
        };
        for (const auto& [numero, valore] :
             {std::pair<uint8_t, uint8_t>{7, 100}, {11, 127}, {91, 0}, {93, 0}, {10, 64}, {0, 0}, {32, 0}})
            evento(0, {0xB0, numero, valore});
        evento(1, {0xC0, static_cast<uint8_t>(((programma % 128) + 128) % 128)});
        uint32_t tick = 1;
        uint32_t inizio = 10;
        for (const uint8_t nota : {52, 55, 60, 64, 67, 72}) {
            evento(inizio - tick, {0x90, nota, 90});
            evento(864, {0x80, nota, 0});
            tick = inizio + 864;
            inizio += 960;
        }
        evento(8640 - tick, {0xFF, 0x2F, 0x00});
        std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
        AggiungiBE(file, static_cast<uint32_t>(traccia.size()), 4);
        file.insert(file.end(), traccia.begin(), traccia.end());
        return platform::ScriviFileBinario(percorso, file);
    } catch (const std::exception&) {
        return false;
    }
}

std::string ChiaveCalibrazioneSfz(const std::string& banco) {
    const std::string percorso = platform::PercorsoCompleto(banco);
    struct stat s {};
    int64_t dimensione = 0, tempo = 0;
    if (::stat(percorso.c_str(), &s) == 0) {
        dimensione = s.st_size;
        tempo = s.st_mtim.tv_sec;
    }
    return platform::Md5DiTesto(percorso + "|" + std::to_string(dimensione) + "|" + std::to_string(tempo) + "|v2");
}

int32_t CalibraBanchiSfz(const std::vector<std::string>& banchi, int32_t parallelo,
                         const std::function<void(int32_t, int32_t)>& avanzamento) {
    if (banchi.empty() || !IsSfizzAvailable()) return 0;
    const std::string sfizz = RisolviPercorsoSfizzRender();
    if (!platform::FileEsiste(sfizz)) return 0;
    parallelo = std::max(parallelo, 1);
    platform::FileIni ini(PercorsoCalibrazioneSfz());
    std::vector<std::unique_ptr<TLavoroCalibrazione>> lavori;
    for (const std::string& b : banchi) {
        double livello = 0;
        if (EstensioneMinuscola(b) != ".sfz" || !platform::FileEsiste(b) ||
            LivelloInCache(ini, ChiaveCalibrazioneSfz(b), livello) ||
            std::any_of(lavori.begin(), lavori.end(), [&b](const auto& l) { return UgualiSenzaMaiuscole(l->Banco, b); }))
            continue;
        lavori.push_back(std::make_unique<TLavoroCalibrazione>());
        lavori.back()->Banco = b;
    }
    if (lavori.empty()) return 0;
    const uint64_t inizio = platform::TickCountMs();
    const auto totale = static_cast<int32_t>(lavori.size());
    int32_t inCorso = 0, finiti = 0;
    size_t prossimo = 0;
    while (finiti < totale && !(StopCalibrazioneSfz.load() && inCorso == 0)) {
        while (prossimo < lavori.size() && inCorso < parallelo && !StopCalibrazioneSfz.load()) {
            TLavoroCalibrazione& l = *lavori[prossimo++];
            AvviaLavoro(l, sfizz);
            if (l.Finito) {
                ++finiti;
            } else {
                ++inCorso;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        CedeUI();
        for (auto& l : lavori)
            if (ControllaLavoro(*l)) {
                --inCorso;
                ++finiti;
                if (avanzamento) avanzamento(finiti, totale);
            }
    }
    std::vector<std::string> wav;
    std::vector<const TLavoroCalibrazione*> riusciti;
    for (const auto& l : lavori)
        if (l->Riuscito) {
            wav.push_back(l->Wav);
            riusciti.push_back(l.get());
        }
    int32_t misurati = 0;
    if (!wav.empty()) {
        std::vector<double> lufs;
        TProfiliLoudness profili;
        MisuraLoudnessParallela(wav, lufs, profili);
        std::string nomi;
        for (size_t i = 0; i < riusciti.size() && i < lufs.size(); ++i) {
            if (!LivelloValido(lufs[i])) continue;
            MemorizzaLivello(ini, riusciti[i]->Banco, lufs[i]);
            nomi += (nomi.empty() ? "" : ", ") + fs::path(riusciti[i]->Banco).filename().string();
            ++misurati;
        }
        ini.UpdateFile();
        char testo[4096];
        std::snprintf(testo, sizeof testo, "calibrazione SFZ in parallelo: %d banchi misurati su %d da calibrare in %d ms (%s)",
                      misurati, totale, static_cast<int>(platform::TickCountMs() - inizio), nomi.c_str());
        LogDiagnosi(testo);
    }
    return misurati;
}

bool CalibraBancoSfz(const std::string& banco, int32_t programma, double& livello, bool& daCache) {
    livello = 0;
    daCache = false;
    if (!platform::FileEsiste(banco)) return false;
    platform::FileIni ini(PercorsoCalibrazioneSfz());
    if (LivelloInCache(ini, ChiaveCalibrazioneSfz(banco), livello)) {
        daCache = true;
        return true;
    }
    livello = 0;
    const std::string midi = NomeFileTempUnico("zor_calib_sfz_", ".mid");
    const std::string wav = midi + ".wav";
    struct TPulizia {
        const std::string& Midi;
        const std::string& Wav;
        ~TPulizia() {
            platform::Elimina(Midi);
            platform::Elimina(Wav);
        }
    } pulizia{midi, wav};
    if (!ScriviMidiCalibrazioneSfz(midi, programma)) return false;
    if (!SfizzRenderMidiToWavEx(PreparaSfzAttaccoCorto(banco), midi, wav, 48000, 1.0, nullptr, nullptr, 120, nullptr) ||
        !platform::FileEsiste(wav))
        return false;
    const double misura = MisuraUno(wav);
    if (!LivelloValido(misura)) return false;
    livello = misura;
    MemorizzaLivello(ini, banco, livello);
    ini.UpdateFile();
    return true;
}

int32_t IndiceCanaleStemWav(const std::string& percorso) { return CanaleDaStem(percorso); }

double GuadagnoCalibrazioneSfz(int32_t programma, double livello, double riferimento) {
    double g = riferimento - livello;
    if (programma >= 56 && programma <= 79) g += 0.8;
    if (programma >= 40 && programma <= 55) g += 5.5;
    if (programma >= 60 && programma <= 63) g += 2.5;
    if (programma >= 0 && programma <= 7) g -= 16;
    if (programma >= 32 && programma <= 39) g -= 5;
    return std::clamp(g, -18.0, 18.0);
}

std::vector<double> CalibrazioneSfzDeiCanali(const std::vector<std::string>& stem, const TTestiGriglia* griglia) {
    std::vector<double> guadagni(stem.size(), 0.0);
    if (griglia == nullptr) return guadagni;
    const auto canale = [&](const std::string& s) {
        const int32_t c = IndiceCanaleStemWav(s);
        const bool dentro = c >= 0 && c != 9 && c + 2 < static_cast<int32_t>(griglia->Righe.size()) && griglia->Colonne > 2;
        return dentro ? c : -1;
    };
    std::vector<std::string> banchi;
    for (const std::string& s : stem) {
        const int32_t c = canale(s);
        if (c < 0 || CanaleRecuperatoSf2[static_cast<size_t>(c)]) continue;
        const std::string banco = Rifilato(griglia->Cella(1, c + 2));
        if (EstensioneMinuscola(banco) == ".sfz") banchi.push_back(banco);
    }
    CalibraBanchiSfz(banchi, 4, nullptr);
    for (size_t i = 0; i < stem.size(); ++i) {
        const int32_t c = canale(stem[i]);
        if (c < 0) continue;
        const std::string inizio = "calibrazione SFZ ch" + std::to_string(c + 1);
        if (CanaleRecuperatoSf2[static_cast<size_t>(c)]) {
            LogDiagnosi(inizio + ": stem rifatto con un SoundFont .sf2 (recupero), nessuna calibrazione");
            continue;
        }
        const std::string banco = Rifilato(griglia->Cella(1, c + 2));
        if (EstensioneMinuscola(banco) != ".sfz") continue;
        const int32_t programma = ProgrammaDescrizioneCanale(griglia->Cella(2, c + 2));
        if (programma < 0 || programma > 127) continue;
        double livello = 0;
        bool daCache = false;
        if (!CalibraBancoSfz(banco, programma, livello, daCache)) {
            LogDiagnosi(inizio + ": misura non riuscita, nessuna correzione");
            continue;
        }
        const double riferimento = LivelloGmLufs[static_cast<size_t>(programma)];
        guadagni[i] = GuadagnoCalibrazioneSfz(programma, livello, riferimento);
        char testo[1024];
        std::snprintf(testo, sizeof testo, "%s prog %d (%s): banco %s LUFS, riferimento %s, guadagno %s%s dB (%s)",
                      inizio.c_str(), programma, fs::path(banco).filename().c_str(),
                      platform::FormatFloat("0.0", livello).c_str(), platform::FormatFloat("0.0", riferimento).c_str(),
                      guadagni[i] >= 0 ? "+" : "", platform::FormatFloat("0.0", guadagni[i]).c_str(),
                      daCache ? "cache" : "misurato ora");
        LogDiagnosi(testo);
    }
    return guadagni;
}
