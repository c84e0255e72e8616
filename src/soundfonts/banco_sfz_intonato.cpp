#include "soundfonts/banco_sfz_intonato.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/arrotonda.h"
#include "platform/file_semplici.h"
#include "platform/md5.h"
#include "platform/testo_ascii.h"
#include "services/cartelle.h"
#include "soundfonts/log_intonazione.h"
#include "soundfonts/misura_banco_sfz.h"
#include "soundfonts/opcode_sfz.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kVersioneChiave = "banco-v9|";

template <typename... T>
std::string Testo(const char* formato, T... valori) {
    char testo[512];
    std::snprintf(testo, sizeof testo, formato, valori...);
    return testo;
}

// The run's files in the cache, named after its key.
struct TFileCache {
    std::string Base;  // folder + key
    std::string Sfz() const { return Base + ".sfz"; }
    std::string Prova() const { return Base + ".sfz.prova.sfz"; }
    std::string Ok() const { return Base + ".ok"; }
    std::string No() const { return Base + ".no"; }
    std::string Misure() const { return Base + "_misure.tsv"; }
    std::string Rapporto() const { return Base + ".txt"; }
};

void ScriviRighe(const std::string& percorso, const std::vector<std::string>& righe) {
    std::ofstream f(percorso, std::ios::binary | std::ios::trunc);
    for (const std::string& r : righe) f << r << '\n';
}

// The report and a final verdict; nothing at all once the user stopped the run, so that a
// cancel never becomes a verdict (the message then says the measurement did not finish).
bool Verdetto(const TRunBancoSfz& run, const TFileCache& f, const std::string& marcatore, std::string& messaggio) {
    if (!ContinuaIntonazione()) {
        messaggio = "misura del banco non riuscita";
        return false;
    }
    ScriviRighe(f.Rapporto(), run.Rapporto);
    if (!marcatore.empty()) ScriviRighe(marcatore, {});
    return true;
}

std::string Unite(const std::vector<std::string>& righe) {
    std::string testo;
    for (const std::string& r : righe) testo += r + "\n";
    return testo;
}

// The deviations of a region that is not measured alone, from the plan measures.
TScartiTune ScartiDalPiano(const TRunBancoSfz& run, const TRegSfz& r) {
    std::vector<size_t> velocita;
    for (size_t v = 0; v < run.VelocitaPiano.size(); ++v)
        if (run.VelocitaPiano[v] >= r.LoVel && run.VelocitaPiano[v] <= r.HiVel) velocita.push_back(v);
    if (velocita.empty()) {
        const double centro = (r.LoVel + r.HiVel) / 2.0;
        size_t vicina = 0;
        for (size_t v = 1; v < run.VelocitaPiano.size(); ++v)
            if (std::fabs(run.VelocitaPiano[v] - centro) < std::fabs(run.VelocitaPiano[vicina] - centro)) vicina = v;
        velocita.push_back(vicina);
    } else if (velocita.size() > 1 && r.HiVel - r.LoVel >= 60) {
        velocita.erase(velocita.begin(), velocita.end() - 1);
    }
    TScartiTune scarti;
    for (const size_t v : velocita)
        for (int32_t nota = std::max(r.LoKey, 28); nota <= std::min(r.HiKey, 93); ++nota) {
            const int32_t posizione = run.IndiceNote[static_cast<size_t>(nota)];
            if (posizione < 0) continue;
            for (int32_t rr = 0; rr < run.RoundRobin; ++rr) {
                const double m = run.Misure[v][static_cast<size_t>(posizione * run.RoundRobin + rr)];
                if (!std::isnan(m)) scarti.push_back(m);
            }
        }
    return scarti;
}

enum class TStatoDeviazioni { Misurate, Silenzioso };

// The median deviation of each measurable region; marks those to correct.
TStatoDeviazioni MisuraRegioni(TRunBancoSfz& run, int32_t& misurate) {
    misurate = 0;
    int32_t silenziose = 0;
    for (size_t i = 0; i < run.Regioni.size(); ++i) {
        TRegSfz& r = run.Regioni[i];
        if (!r.Misurabile) continue;
        TScartiTune scarti;
        if (r.Isolata) {
            if (!ScriviSfzIsolato(run, static_cast<int32_t>(i), false, scarti)) continue;
            if (scarti.empty()) {
                if (++silenziose >= 4) {
                    LogIntonazione(Testo("banco %s: %d regioni di fila silenziose nella misura isolata, misura "
                                         "interrotta (campioni mancanti o non caricabili?)",
                                         fs::path(run.Banco).filename().c_str(), silenziose));
                    return TStatoDeviazioni::Silenzioso;
                }
                continue;
            }
            silenziose = 0;
        } else {
            scarti = ScartiDalPiano(run, r);
        }
        if (scarti.empty()) continue;
        ++misurate;
        OrdinaScarti(scarti);
        const double mediana = scarti[scarti.size() / 2];
        if (std::fabs(mediana) >= 3 && std::fabs(mediana) <= 40 && scarti.back() - scarti.front() <= 16) {
            r.DaCorreggere = true;
            r.Scarto = mediana;
            r.NuovoTune = static_cast<int32_t>(platform::Arrotonda(r.Tune - mediana));
            run.Rapporto.push_back(Testo("regione %d tasti %d-%d vel %d-%d: scarto %.1f cent, tune %.0f -> %d",
                                         static_cast<int>(i), r.LoKey, r.HiKey, r.LoVel, r.HiVel, mediana, r.Tune,
                                         r.NuovoTune));
        }
    }
    return TStatoDeviazioni::Misurate;
}

// Every marked region verified alone; the sums of the kept ones.
void VerificaRegioniIsolate(TRunBancoSfz& run, double& prima, double& dopo, int32_t& verificate) {
    for (size_t i = 0; i < run.Regioni.size(); ++i) {
        TRegSfz& r = run.Regioni[i];
        if (!r.DaCorreggere) continue;
        TScartiTune scarti;
        if (!ScriviSfzIsolato(run, static_cast<int32_t>(i), true, scarti) || scarti.empty()) {
            r.DaCorreggere = false;
            run.Rapporto.push_back(Testo("regione %d scartata: verifica non riuscita", static_cast<int>(i)));
            continue;
        }
        OrdinaScarti(scarti);
        const double residuo = scarti[scarti.size() / 2];
        if (std::fabs(residuo) <= std::max(1.5, 0.4 * std::fabs(r.Scarto))) {
            prima += std::fabs(r.Scarto);
            dopo += std::fabs(residuo);
            ++verificate;
            run.Rapporto.push_back(Testo("regione %d verificata: residuo %.1f cent", static_cast<int>(i), residuo));
        } else {
            r.DaCorreggere = false;
            run.Rapporto.push_back(Testo("regione %d scartata: residuo %.1f cent", static_cast<int>(i), residuo));
        }
    }
}

// The bank written from its tokens with the corrected tunes and absolute samples.
std::string TestoSfzCorretto(const TRunBancoSfz& run) {
    const std::string cartella = fs::path(run.Banco).parent_path().string();
    std::string defaultPath;
    std::string intestazione;
    for (int32_t i = 0; i < run.Token.Conta; ++i) {
        const TTokSfz& t = run.Token.Elementi[static_cast<size_t>(i)];
        if (t.Intestazione) intestazione = t.Chiave;
        else if (intestazione == "control" && MinuscoleAscii(t.Chiave) == "default_path") defaultPath = t.Valore;
    }
    std::string testo;
    int32_t inSospeso = -1;
    const auto chiudiSospeso = [&] {
        if (inSospeso >= 0) testo += "tune=" + std::to_string(run.Regioni[static_cast<size_t>(inSospeso)].NuovoTune) + "\n";
        inSospeso = -1;
    };
    for (int32_t i = 0; i < run.Token.Conta; ++i) {
        const TTokSfz& t = run.Token.Elementi[static_cast<size_t>(i)];
        const std::string nome = MinuscoleAscii(t.Chiave);
        if (t.Intestazione) {
            chiudiSospeso();
            testo += "<" + t.Chiave + ">\n";
            if (t.Chiave == "region" && t.Regione >= 0 && run.Regioni[static_cast<size_t>(t.Regione)].DaCorreggere)
                inSospeso = t.Regione;
        } else if (nome == "default_path" || (nome == "tune" && t.Regione >= 0 && t.Regione == inSospeso)) {
            continue;
        } else if (nome == "sample") {
            if (t.Regione >= 0) defaultPath = run.Regioni[static_cast<size_t>(t.Regione)].DefaultPath;
            testo += t.Chiave + "=" + RisolviCampioneSfz(t.Valore, defaultPath, cartella) + "\n";
        } else {
            testo += t.Chiave + "=" + t.Valore + "\n";
        }
    }
    chiudiSospeso();
    return testo;
}

// The plan velocity with the most measures at least 4 cents off: the one the check plays.
size_t VelocitaVerifica(const TRunBancoSfz& run) {
    size_t scelta = 0;
    int64_t massimo = -1;
    for (size_t v = 0; v < run.Misure.size(); ++v) {
        const auto n = std::count_if(run.Misure[v].begin(), run.Misure[v].end(),
                                     [](double m) { return !std::isnan(m) && std::fabs(m) >= 4; });
        if (n > massimo) {
            massimo = n;
            scelta = v;
        }
    }
    return scelta;
}

class TIntonazioneBanco {
public:
    TIntonazioneBanco(TRunBancoSfz& run, TFileCache f, std::string& usare, std::string& messaggio)
        : run_(run), f_(std::move(f)), usare_(usare), messaggio_(messaggio) {}

    bool Misura();

private:
    bool Correggi(int32_t misurate);
    bool VerificaCopia(double& prima, double& dopo, int32_t& conteggio);
    bool Rifiuta(const std::string& motivo, bool eliminaCopia);

    TRunBancoSfz& run_;
    TFileCache f_;
    std::string& usare_;
    std::string& messaggio_;
};

bool TIntonazioneBanco::Rifiuta(const std::string& motivo, bool eliminaCopia) {
    if (eliminaCopia) platform::Elimina(f_.Prova());
    messaggio_ = motivo;
    Verdetto(run_, f_, f_.No(), messaggio_);
    return false;
}

bool TIntonazioneBanco::Misura() {
    TokenizzaSfz(Unite(run_.Lettura.Righe), run_.Token);
    RegioniSfz(run_.Token, run_.Lettura, run_.Regioni);
    NotePianoSfz(run_);
    if (run_.NotePiano.size() < 6) {
        messaggio_ = "meno di 6 note misurabili nel banco";
        return false;
    }
    CompletaPianoSfz(run_);
    run_.Misure.assign(run_.VelocitaPiano.size(), {});
    for (size_t v = 0; v < run_.VelocitaPiano.size(); ++v)
        if (!MisuraBanco(run_, run_.Banco, run_.VelocitaPiano[v], run_.Misure[v])) {
            messaggio_ = "misura del banco non riuscita";
            return false;
        }
    std::error_code ec;
    fs::create_directories(fs::path(f_.Base).parent_path(), ec);
    ScriviRighe(f_.Misure(), run_.TabellaMisure);
    int32_t misurate = 0;
    if (MisuraRegioni(run_, misurate) == TStatoDeviazioni::Silenzioso) {
        run_.Rapporto.push_back("misura isolata silenziosa: nessuna correzione per regione");
        messaggio_ = "misura interrotta: banco silenzioso nella misura isolata (memorizzato senza correzioni)";
        Verdetto(run_, f_, f_.Ok(), messaggio_);
        return false;
    }
    if (std::none_of(run_.Regioni.begin(), run_.Regioni.end(), [](const TRegSfz& r) { return r.DaCorreggere; })) {
        run_.Rapporto.push_back("nessuna regione da correggere");
        messaggio_ = Testo("banco gia' intonato (%d regioni misurate)", misurate);
        Verdetto(run_, f_, f_.Ok(), messaggio_);
        return false;
    }
    return Correggi(misurate);
}

bool TIntonazioneBanco::VerificaCopia(double& prima, double& dopo, int32_t& conteggio) {
    const size_t v = VelocitaVerifica(run_);
    TDevBanco misure;
    if (!MisuraBanco(run_, f_.Prova(), run_.VelocitaPiano[v], misure)) {
        run_.Rapporto.push_back("verifica non riuscita");
        return Rifiuta("verifica del banco corretto non riuscita", true);
    }
    int32_t peggiorate = 0;
    for (size_t i = 0; i < misure.size() && i < run_.Misure[v].size(); ++i) {
        const double a = run_.Misure[v][i], b = misure[i];
        if (std::isnan(a) || std::isnan(b)) continue;
        if (std::fabs(a) >= 4) {
            prima += std::fabs(a);
            dopo += std::fabs(b);
            ++conteggio;
        }
        if (std::fabs(a) < 3 && std::fabs(b) > 7) ++peggiorate;
    }
    if (conteggio == 0 || dopo > 0.7 * prima || peggiorate > 2) {
        const double mediaPrima = conteggio == 0 ? 0 : prima / conteggio;
        const double mediaDopo = conteggio == 0 ? 0 : dopo / conteggio;
        const std::string motivo = Testo("banco corretto scartato: scarto medio %.1f -> %.1f cent, %d note peggiorate",
                                         mediaPrima, mediaDopo, peggiorate);
        run_.Rapporto.push_back(motivo);
        return Rifiuta(motivo, true);
    }
    return true;
}

bool TIntonazioneBanco::Correggi(int32_t misurate) {
    double prima = 0, dopo = 0;
    int32_t conteggio = 0;
    const bool isolate =
        std::any_of(run_.Regioni.begin(), run_.Regioni.end(), [](const TRegSfz& r) { return r.Misurabile && r.Isolata; });
    if (isolate) {
        VerificaRegioniIsolate(run_, prima, dopo, conteggio);
        if (std::none_of(run_.Regioni.begin(), run_.Regioni.end(), [](const TRegSfz& r) { return r.DaCorreggere; })) {
            run_.Rapporto.push_back("nessuna correzione verificata");
            return Rifiuta("nessuna correzione verificata", false);
        }
    }
    const std::string testo = TestoSfzCorretto(run_);
    std::ofstream(f_.Prova(), std::ios::binary | std::ios::trunc) << testo;
    if (!isolate && !VerificaCopia(prima, dopo, conteggio)) return false;
    if (!ContinuaIntonazione()) {
        platform::Elimina(f_.Prova());
        messaggio_ = "misura del banco non riuscita";
        return false;
    }
    std::error_code ec;
    fs::rename(f_.Prova(), f_.Sfz(), ec);
    if (ec) {
        platform::Elimina(f_.Prova());
        messaggio_ = "impossibile salvare il banco corretto";
        return false;
    }
    const double mediaPrima = conteggio == 0 ? 0 : prima / conteggio;
    const double mediaDopo = conteggio == 0 ? 0 : dopo / conteggio;
    run_.Rapporto.push_back(Testo("verifica: scarto medio %.1f -> %.1f cent su %d note", mediaPrima, mediaDopo, conteggio));
    ScriviRighe(f_.Rapporto(), run_.Rapporto);
    const auto marcate =
        std::count_if(run_.Regioni.begin(), run_.Regioni.end(), [](const TRegSfz& r) { return r.DaCorreggere; });
    usare_ = f_.Sfz();
    messaggio_ = Testo("banco corretto: %d regioni su %d, scarto medio %.1f -> %.1f cent (verificato)",
                       static_cast<int>(marcate), misurate, mediaPrima, mediaDopo);
    return true;
}

}  // namespace

void OrdinaScarti(TScartiTune& scarti) { std::sort(scarti.begin(), scarti.end()); }

std::string CartellaBanchiIntonati() { return CartellaDatiZor() + "banchi_intonati/"; }

bool BancoSfzIntonato(const std::string& banco, const std::string& sfizzRender, const std::string& ffmpeg,
                      std::string& usare, std::string& messaggio) {
    usare = banco;
    messaggio.clear();
    if (!platform::FileEsiste(sfizzRender) || !platform::FileEsiste(ffmpeg) || !platform::FileEsiste(banco)) {
        messaggio = "sfizz_render o FFmpeg non disponibili";
        return false;
    }
    TRunBancoSfz run;
    run.Banco = platform::PercorsoCompleto(banco);
    run.SfizzRender = sfizzRender;
    run.FFmpeg = ffmpeg;
    run.Trasposizione = TrasposizioneSfz(banco);
    try {
        CaricaTestoSfz(run.Banco, fs::path(run.Banco).parent_path().string(), run.Lettura, 0);
        const TFileCache f{CartellaBanchiIntonati() +
                           platform::Md5DiTesto(kVersioneChiave + run.Banco + "|" + Unite(run.Lettura.Righe))};
        if (platform::FileEsiste(f.Sfz())) {
            usare = f.Sfz();
            messaggio = "banco intonato dalla cache";
            return true;
        }
        if (platform::FileEsiste(f.Ok())) {
            messaggio = "banco gia' intonato (cache)";
            return false;
        }
        if (platform::FileEsiste(f.No())) {
            messaggio = "correzione automatica non riuscita in precedenza (cache)";
            return false;
        }
        return TIntonazioneBanco(run, f, usare, messaggio).Misura();
    } catch (const std::exception& e) {
        usare = banco;
        messaggio = std::string("banco non analizzabile: ") + e.what();
        return false;
    }
}
