#include "soundfonts/tabella_intonazione_banchi.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/cede_ui.h"
#include "platform/core_cpu.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/sostituzione_sicura.h"
#include "platform/testo_ascii.h"
#include "services/cartelle.h"
#include "soundfonts/log_intonazione.h"
#include "soundfonts/qualita_sf.h"
#include "soundfonts/sf2_preset.h"
#include "soundfonts/sonda_intonazione.h"

TTabellaIntonazioneBanchi TabellaIntonazioneBanchi;

namespace {

namespace fs = std::filesystem;

constexpr size_t kStackJob = 4194304;
constexpr int32_t kNoteSonda[] = {48, 55, 62, 69, 76, 84};

std::string Nome(const std::string& percorso) { return fs::path(percorso).filename().string(); }

template <typename... T>
std::string Testo(const char* formato, T... valori) {
    char testo[512];
    std::snprintf(testo, sizeof testo, formato, valori...);
    return testo;
}

std::string Decimale(double valore) {
    char testo[64];
    const auto fine = std::to_chars(testo, testo + sizeof testo, valore, std::chars_format::general, 15).ptr;
    return std::string(testo, fine);
}

bool BancoSfz(const std::string& banco) { return EstensioneMinuscola(banco) == ".sfz"; }

void Indicizza(TTabellaIntonazioneBanchi& t, size_t riga) {
    const std::string& testo = t.Righe[riga];
    const size_t tab = testo.find('\t');
    if (tab != std::string::npos) t.Indice.try_emplace(testo.substr(0, tab), riga);
}

// Loads the file the first time only (BloccoLogIntonazione held); a failed load leaves the
// table empty for the rest of the process.
void CaricaIntonazioneBanchi() {
    TTabellaIntonazioneBanchi& t = TabellaIntonazioneBanchi;
    if (t.Caricata) return;
    t.Caricata = true;
    std::ifstream f(PercorsoIntonazioneBanchi(), std::ios::binary);
    std::string riga;
    while (f && std::getline(f, riga)) {
        if (!riga.empty() && riga.back() == '\r') riga.pop_back();
        t.Righe.push_back(riga);
        Indicizza(t, t.Righe.size() - 1);
    }
    if (f.bad()) {
        t.Righe.clear();
        t.Indice.clear();
    }
}

bool CercaSenzaBlocco(const std::string& chiave, double& media, double& dispersione, int32_t& conteggio) {
    CaricaIntonazioneBanchi();
    const auto it = TabellaIntonazioneBanchi.Indice.find(chiave);
    if (it == TabellaIntonazioneBanchi.Indice.end()) return false;
    const std::string& riga = TabellaIntonazioneBanchi.Righe[it->second];
    std::vector<std::string> campi;
    for (size_t inizio = riga.find('\t') + 1;;) {
        const size_t tab = riga.find('\t', inizio);
        campi.push_back(riga.substr(inizio, tab == std::string::npos ? std::string::npos : tab - inizio));
        if (tab == std::string::npos) break;
        inizio = tab + 1;
    }
    if (campi.size() < 3) return false;
    if (!platform::LeggiReale(campi[0], media)) media = 0;
    if (!platform::LeggiReale(campi[1], dispersione)) dispersione = 0;
    int32_t n = 0;
    const auto [fine, errore] = std::from_chars(campi[2].data(), campi[2].data() + campi[2].size(), n);
    conteggio = errore == std::errc() && fine == campi[2].data() + campi[2].size() ? n : 0;
    return true;
}

void RegistraLavoroFam(const TFamJob& job, int32_t& nuove) {
    const std::lock_guard<std::mutex> blocco(BloccoLogIntonazione);
    CaricaIntonazioneBanchi();
    TTabellaIntonazioneBanchi& t = TabellaIntonazioneBanchi;
    for (size_t i = 0; i < static_cast<size_t>(job.FamiglieFatte); ++i) {
        if (!job.Memorizzabili[i]) continue;
        t.Righe.push_back(ChiaveIntonazioneBanco(job.Banco, job.Famiglie[i]) + "\t" + Decimale(job.Scarti[i]) + "\t" +
                          Decimale(job.Dispersioni[i]) + "\t" + std::to_string(job.Misure[i]));
        Indicizza(t, t.Righe.size() - 1);
        ++nuove;
    }
    std::string testo;
    for (const std::string& r : t.Righe) testo += r + "\n";
    std::string messaggio;
    platform::SostituisciFileConTesto(PercorsoIntonazioneBanchi(), testo, messaggio);
}

void AggiungiLavoroFam(const std::string& banco, const std::vector<int32_t>& famiglie, std::vector<TLavoroFam>& lavori) {
    lavori.push_back(TLavoroFam{banco, famiglie});
}

// One program's six probes; false when stopped. `valide` probes gave a deviation.
bool MisuraProgramma(const TSondaTune& sonda, const std::string& banco, int32_t famiglia, double& somma,
                     int32_t& valide, double& minimo, double& massimo) {
    for (const int32_t nota : kNoteSonda) {
        if (!ContinuaIntonazione()) return false;
        double d = 0;
        if (MisuraSonda(sonda, nota, 80, 0, d, 0)) {
            somma += d;
            ++valide;
            minimo = std::min(minimo, d);
            massimo = std::max(massimo, d);
            LogIntonazione(Testo("banchi: %s fam%d prog%d nota%d: scarto %.2f cent", Nome(banco).c_str(), famiglia,
                                 sonda.Programma, nota, d));
        } else {
            LogIntonazione(Testo("banchi: %s fam%d prog%d nota%d: non misurabile", Nome(banco).c_str(), famiglia,
                                 sonda.Programma, nota));
        }
    }
    return true;
}

}  // namespace

std::string PercorsoIntonazioneBanchi() { return CartellaDatiZor() + "intonazione_banchi.tsv"; }

namespace {

// The name a bank's lines are kept under: a symbolic link (Debian's default-GM.sf2) stands for
// the bank it points to, so the bank and its links share one measure.
std::string BancoDellaTabella(const std::string& banco) {
    std::error_code ec;
    if (!fs::is_symlink(banco, ec)) return banco;
    const fs::path reale = fs::canonical(banco, ec);
    return ec ? banco : reale.string();
}

std::string ChiaveDelPercorso(const std::string& banco, int32_t famiglia) {
    struct stat s {};
    int64_t dimensione = 0, tempo = 0;
    if (::stat(banco.c_str(), &s) == 0) {
        dimensione = s.st_size;
        tempo = static_cast<int64_t>(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec;
    }
    return banco + "|" + std::to_string(dimensione) + "|" + std::to_string(tempo) + "|" + std::to_string(famiglia);
}

}  // namespace

std::string ChiaveIntonazioneBanco(const std::string& banco, int32_t famiglia) {
    return ChiaveDelPercorso(BancoDellaTabella(banco), famiglia);
}

bool CercaIntonazioneBanco(const std::string& banco, int32_t famiglia, double& media, double& dispersione,
                           int32_t& conteggio) {
    media = dispersione = 0;
    conteggio = 0;
    const std::string reale = BancoDellaTabella(banco);
    const std::lock_guard<std::mutex> blocco(BloccoLogIntonazione);
    // Lines written before under a link's own name still count.
    return CercaSenzaBlocco(ChiaveDelPercorso(reale, famiglia), media, dispersione, conteggio) ||
           (reale != banco && CercaSenzaBlocco(ChiaveDelPercorso(banco, famiglia), media, dispersione, conteggio));
}

bool IntonazioneBancoFamiglia(const std::string& banco, int32_t famiglia, double& media, double& dispersione,
                              int32_t& conteggio) {
    return CercaIntonazioneBanco(banco, famiglia, media, dispersione, conteggio) && conteggio > 0;
}

int32_t BancoIntonatoPerFamiglia(const std::string& banco, int32_t famiglia, double mediaMassima,
                                 double dispersioneMassima) {
    const bool sfz = BancoSfz(banco);
    const int32_t chiave = sfz ? -1 : famiglia;
    double media = 0, dispersione = 0;
    int32_t conteggio = 0;
    if (!IntonazioneBancoFamiglia(banco, chiave, media, dispersione, conteggio)) return -1;
    if (chiave == 0 || (sfz && MinuscoleAscii(Nome(banco)).find("piano") != std::string::npos))
        dispersioneMassima = std::max(dispersioneMassima, 25.0);
    return std::fabs(media) <= mediaMassima && dispersione <= dispersioneMassima ? 1 : 0;
}

TFamJob::TFamJob(const TLavoroFam& lavoro, std::string motore, std::string ffmpeg, bool sfz)
    : Banco(lavoro.Banco), Motore(std::move(motore)), FFmpeg(std::move(ffmpeg)), Sfz(sfz), Famiglie(lavoro.Famiglie),
      filo_(kStackJob) {}

void TFamJob::Avvia() {
    filo_.Avvia([this] { Execute(); });
}

void TFamJob::Execute() {
    ThreadPoolIntonazione = true;
    CedeUIDisabilitata = true;
    FamiglieFatte = 0;
    Scarti.assign(Famiglie.size(), 0);
    Dispersioni.assign(Famiglie.size(), 0);
    Misure.assign(Famiglie.size(), 0);
    Memorizzabili.assign(Famiglie.size(), 1);
    try {
        for (size_t i = 0; i < Famiglie.size(); ++i) {
            if (AnnullaPoolIntonazione.load() != 0) break;
            double media = 0, dispersione = 0;
            int32_t conteggio = 0;
            bool memorizzabile = true;
            if (!MisuraFamigliaBanco(Motore, Banco, FFmpeg, Sfz, Famiglie[i], media, dispersione, conteggio,
                                     memorizzabile)) {
                if (AnnullaPoolIntonazione.load() != 0) break;
                media = dispersione = 0;
                conteggio = 0;
            }
            Scarti[i] = media;
            Dispersioni[i] = dispersione;
            Misure[i] = conteggio;
            Memorizzabili[i] = memorizzabile ? 1 : 0;
            FamiglieFatte = static_cast<int32_t>(i) + 1;
        }
    } catch (...) {
        // An error ends the job quietly: what was finished is still registered.
    }
    finito_.store(1);
}

bool MisuraFamigliaBanco(const std::string& motore, const std::string& banco, const std::string& ffmpeg, bool sfz,
                         int32_t famiglia, double& media, double& dispersione, int32_t& conteggio, bool& memorizzabile) {
    media = dispersione = 0;
    conteggio = 0;
    memorizzabile = true;
    const int32_t falliti = ProcessiIntonazioneFalliti;
    std::vector<int32_t> programmi;
    if (sfz) {
        programmi = {0};
    } else {
        for (const int32_t p : ProgrammiFamigliaSF(famiglia))
            if (Sf2ContienePreset(banco, p)) programmi.push_back(p);
        if (programmi.empty()) return false;
        if (programmi.size() > 3) programmi = {programmi.front(), programmi[programmi.size() / 2], programmi.back()};
    }
    double peggiore = -1;
    for (const int32_t programma : programmi) {
        if (!ContinuaIntonazione()) return false;
        TSondaTune sonda;
        sonda.Renderer = motore;
        sonda.Banco = banco;
        sonda.FFmpeg = ffmpeg;
        sonda.Sfz = sfz;
        sonda.Programma = programma;
        double somma = 0, minimo = 1e9, massimo = -1e9;
        int32_t valide = 0;
        if (!MisuraProgramma(sonda, banco, famiglia, somma, valide, minimo, massimo)) return false;
        if (valide < 4) {
            LogIntonazione(Testo("banchi: %s fam%d prog%d: non valutabile (%d misure valide su %d)", Nome(banco).c_str(),
                                 famiglia, programma, valide, 6));
            continue;
        }
        const double m = somma / valide, d = massimo - minimo;
        LogIntonazione(Testo("banchi: %s fam%d prog%d: scarto medio %.2f cent, dispersione %.2f cent (%d misure)",
                             Nome(banco).c_str(), famiglia, programma, m, d, valide));
        if (d * 0.5 + std::fabs(m) > peggiore) {
            peggiore = d * 0.5 + std::fabs(m);
            media = m;
            dispersione = d;
            conteggio = valide;
        }
    }
    memorizzabile = ProcessiIntonazioneFalliti == falliti;
    LogIntonazione(Testo("banchi: %s fam%d: peggiore scarto medio %.2f cent, dispersione %.2f cent, %d misure valide",
                         Nome(banco).c_str(), famiglia, media, dispersione, conteggio));
    return true;
}

bool AggiungiLavoriBanco(const std::string& banco, bool sfz, std::vector<TLavoroFam>& lavori) {
    std::vector<int32_t> famiglie;
    double m = 0, d = 0;
    int32_t n = 0;
    if (sfz) {
        if (!CercaIntonazioneBanco(banco, -1, m, d, n)) famiglie.push_back(-1);
    } else {
        for (int32_t f = 0; f < kFamiglieSF; ++f)
            if (f != kFamigliaBatteria && !CercaIntonazioneBanco(banco, f, m, d, n)) famiglie.push_back(f);
    }
    for (size_t i = 0; i < famiglie.size(); i += 3)
        AggiungiLavoroFam(banco,
                          std::vector<int32_t>(famiglie.begin() + static_cast<std::ptrdiff_t>(i),
                                               famiglie.begin() + static_cast<std::ptrdiff_t>(std::min(i + 3, famiglie.size()))),
                          lavori);
    return !famiglie.empty();
}

bool MisuraBanchiIntonazione(const std::vector<std::string>& banchi, bool sfz, const std::string& motore,
                             const std::string& ffmpeg, TBancoAvanzamento avanzamento, int32_t& nuove) {
    nuove = 0;
    if (banchi.empty()) return true;
    const int32_t thread = std::clamp(NumeroCoreFisici(), 2, 8);
    std::vector<TLavoroFam> lavori;
    int32_t daMisurare = 0;
    for (const std::string& b : banchi)
        if (platform::FileEsiste(b) && EstensioneMinuscola(b) == (sfz ? ".sfz" : ".sf2") && AggiungiLavoriBanco(b, sfz, lavori))
            ++daMisurare;
    if (TuneLog)
        TuneLog(Testo("intonazione: banchi %s: %d banchi da misurare su %d trovati, %d lavori su %d thread (gli altri "
                      "banchi sono in cache)",
                      sfz ? "SFZ" : "SF2", daMisurare, static_cast<int>(banchi.size()), static_cast<int>(lavori.size()),
                      thread));
    if (lavori.empty()) return true;
    AnnullaPoolIntonazione.store(0);
    std::vector<std::unique_ptr<TFamJob>> slot(lavori.size());
    const auto attendiTutti = [&slot] {
        for (auto& j : slot)
            if (j) j->Attendi();
    };
    size_t avviati = 0, finiti = 0;
    int32_t inCorso = 0;
    bool fermato = false, risultato = true;
    try {
        while (finiti < lavori.size()) {
            while (!fermato && avviati < lavori.size() && inCorso < thread) {
                slot[avviati] = std::make_unique<TFamJob>(lavori[avviati], motore, ffmpeg, sfz);
                slot[avviati]->Avvia();
                ++avviati;
                ++inCorso;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            for (size_t i = 0; i < avviati; ++i) {
                if (!slot[i] || !slot[i]->Finito()) continue;
                slot[i]->Attendi();
                RegistraLavoroFam(*slot[i], nuove);
                if (TuneLog)
                    TuneLog(Testo("intonazione: lavoro %s registrato: %d famiglie salvate (%d/%d)",
                                  Nome(slot[i]->Banco).c_str(), slot[i]->FamiglieFatte, static_cast<int>(finiti + 1),
                                  static_cast<int>(lavori.size())));
                slot[i].reset();
                --inCorso;
                ++finiti;
            }
            int32_t inSospeso = 0;
            std::string ultimo;
            for (size_t i = 0; i < lavori.size(); ++i)
                if ((i >= avviati || slot[i]) && lavori[i].Banco != ultimo) {
                    ++inSospeso;
                    ultimo = lavori[i].Banco;
                }
            InoltraLogBanchi();
            if (!fermato && avanzamento != nullptr && !avanzamento(daMisurare - inSospeso, daMisurare, "")) {
                fermato = true;
                AnnullaPoolIntonazione.store(1);
                risultato = false;
                if (TuneLog) TuneLog("intonazione: banchi: interruzione richiesta");
            }
            if (fermato && inCorso == 0) break;
        }
    } catch (...) {
        AnnullaPoolIntonazione.store(1);
        attendiTutti();
        throw;
    }
    InoltraLogBanchi();
    if (TuneLog)
        TuneLog(Testo("intonazione: banchi: fine, %d nuove misure salvate in intonazione_banchi.tsv", nuove));
    return risultato;
}

void AzzeraTabellaIntonazioneBanchi() {
    const std::lock_guard<std::mutex> blocco(BloccoLogIntonazione);
    TabellaIntonazioneBanchi = TTabellaIntonazioneBanchi{};
}
