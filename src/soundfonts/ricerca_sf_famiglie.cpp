// The folder search of the family dialog: candidates collected by the bounded bank walk,
// ranked per family by name and measured quality, checked for tuning, samples and the
// family's instrument; measurements come from the quality cache where it knows them.
#include "soundfonts/ricerca_sf_famiglie.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>

#include "platform/core_cpu.h"
#include "platform/formato_numeri.h"
#include "platform/testo_ascii.h"
#include "soundfonts/analisi_sf_parallela.h"
#include "soundfonts/cache_qualita_sf.h"
#include "soundfonts/controllo_campioni_sfz.h"
#include "soundfonts/info_sf2.h"
#include "soundfonts/nomi_famiglie_sf.h"
#include "soundfonts/qualita_sfz.h"
#include "soundfonts/scansione_banchi.h"
#include "soundfonts/sfz_automatici.h"
#include "soundfonts/tabella_intonazione_banchi.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kEscluso = -2147483647;
constexpr int32_t kScelteMassime = 25;
constexpr int32_t kFamigliaBatteria = 16;

struct Candidato {
    std::string Percorso;
    std::string Nome;     // normalised file name without extension
    std::string Cartella;  // normalised folder below the searched one
    bool Sfz = false;
    bool Usato = false;
    bool Scartato = false;
    bool Provato = false;
    int32_t Punteggio = 0;
    std::unique_ptr<TInfoSF2> Info;
    int32_t Stato = 0;  // 0 not tried, 1 loaded, 2 failed
    TQualitaSF Melodica;
    bool MisurataMelodica = false;
    TQualitaSF Batteria;
    bool MisurataBatteria = false;
};

std::string TagFamiglia(int32_t famiglia) { return "F" + std::to_string(famiglia); }

// The stored tuning verdict of a bank for a family: only one measured out of tune beyond 8
// cents of mean or spread (25 for pianos) is passed over; banks never measured pass.
bool BancoIntonato(const std::string& percorso, int32_t famiglia) {
    return BancoIntonatoPerFamiglia(percorso, famiglia, 8.0, 8.0) != 0;
}

class Ricerca {
public:
    Ricerca(const TDatiRicercaSF& dati, TEsitoRicercaSF& esito) : dati_(dati), esito_(esito) {}

    void Esegui();

private:
    bool Sfz() const { return dati_.Estensione == ".sfz"; }
    void Pompa() const;
    void Raccogli();
    bool CaricaInfo(Candidato& c);
    TQualitaSF MisuraFamigliaSf2(Candidato& c, int32_t j);

    // An .sfz through the cache; a measured one is stored when it is valid and complete.
    TQualitaSF MisuraSfz(const Candidato& c, bool batteria);

    // Loads and measures every SF2 candidate before the family loop, in the measurement pool:
    // the complete GM sets are measured for every empty family whose quality the cache does
    // not know.
    void AnalizzaSf2();
    TQualitaSF QualitaCandidato(Candidato& c, int32_t j);
    bool QualitaGMCompleto(Candidato& c, int32_t j, TQualitaSF& q);

    // The next file of the walk: untried, at or above the threshold, the highest score, then
    // the shorter path, then the earlier one; -1 when none is left.
    int32_t Scegli(int32_t soglia) const;
    void AzzeraProvati();

    // The .sfz of the walk measured before it in the measurement pool, so that the walk only
    // reads stored values.
    void MisuraSfzFamiglia(int32_t j, int32_t soglia);
    static void Memorizza(Candidato& c, bool batteria, const TQualitaSF& q);

    struct Migliore {
        int32_t Indice = -1;
        TQualitaSF Qualita;
        int32_t Punteggio = 0;
        bool Gm = false;
        int32_t Validi = 0;
    };

    bool Batte(const Migliore& m, const TQualitaSF& q, int32_t punteggio, const std::string& percorso) const;
    void CercaFamiglia(int32_t j);
    void CamminoNomi(int32_t j, int32_t soglia, Migliore& m);

    // A complete General MIDI set can serve every family: it wins over a single-instrument
    // file that is not more than 2 points better.
    void PassoGm(int32_t j, Migliore& m);
    void Proponi(int32_t j, const Migliore& m);

    const TDatiRicercaSF& dati_;
    TEsitoRicercaSF& esito_;
    std::vector<Candidato> candidati_;
};

void Ricerca::Esegui() {
    Raccogli();
    if (candidati_.empty()) return;
    if (!Sfz()) AnalizzaSf2();
    for (int32_t j = 0; j < kFamiglieRicercaSF; ++j)
        if (dati_.Cercate[j].empty()) CercaFamiglia(j);
}

void Ricerca::Pompa() const {
    if (dati_.Pompa) dati_.Pompa();
}

void Ricerca::Raccogli() {
    TLimitiScansione limiti;
    limiti.Profondita = kProfonditaRicercaSF + 1;  // the chosen folder is depth 0
    limiti.MassimoVoci = SIZE_MAX;
    limiti.MassimoFile = kMassimoFileRicercaSF;
    limiti.SaltaNascosti = true;
    limiti.PassoCedeUI = 200;
    std::vector<std::string> trovati = ElencaFileBanchi(dati_.Cartella, {".sfz", ".sf2"}, limiti);
    std::vector<std::string> lista;
    for (const std::string& p : trovati)
        if (EstensioneMinuscola(p) == dati_.Estensione) lista.push_back(p);
    if (Sfz()) {
        GeneraSfzAutomatici(dati_.Cartella, lista, esito_.SfzCreati, esito_.CreazioniFallite);
        lista.insert(lista.end(), esito_.SfzCreati.begin(), esito_.SfzCreati.end());
    }
    for (const std::string& p : lista) {
        Candidato c;
        c.Percorso = p;
        const fs::path percorso(p);
        c.Nome = NormalizzaNomeSF(percorso.stem().string());
        std::string cartella = percorso.parent_path().string() + "/";
        if (cartella.starts_with(dati_.Cartella)) cartella.erase(0, dati_.Cartella.size());
        c.Cartella = NormalizzaNomeSF(cartella);
        c.Sfz = Sfz();
        for (const std::string& cella : dati_.Cercate) c.Usato = c.Usato || cella == p;
        candidati_.push_back(std::move(c));
    }
    esito_.Candidati = candidati_.size();
}

bool Ricerca::CaricaInfo(Candidato& c) {
    if (c.Stato == 0) {
        c.Stato = 2;
        if (!c.Sfz) {
            c.Info = std::make_unique<TInfoSF2>();
            ++esito_.Misure;
            if (c.Info->Carica(c.Percorso))
                c.Stato = 1;
            else
                c.Info.reset();
        }
        Pompa();
    }
    return c.Stato == 1;
}

TQualitaSF Ricerca::MisuraFamigliaSf2(Candidato& c, int32_t j) {
    TQualitaSF q = c.Info->Misura(ProgrammiFamigliaSF(j), j == kFamigliaBatteria);
    SfCacheScrivi(c.Percorso, TagFamiglia(j), q);
    return q;
}

TQualitaSF Ricerca::MisuraSfz(const Candidato& c, bool batteria) {
    const std::string tag = batteria ? "Z1" : "Z0";
    TQualitaSF q;
    if (SfCacheCerca(c.Percorso, tag, q)) return q;
    ++esito_.Misure;
    q = MisuraQualitaSfzSenzaCache(c.Percorso, batteria);
    if (q.Valida && q.CampioniMancanti == 0) SfCacheScrivi(c.Percorso, tag, q);
    return q;
}

void Ricerca::AnalizzaSf2() {
    TJobsAnalisiSF jobs;
    std::vector<Candidato*> perJob;
    for (Candidato& c : candidati_) {
        bool gm = false;
        const bool gmNoto = SfCacheCercaEgm(c.Percorso, gm);
        if (gmNoto && !gm) continue;
        TJobAnalisiSF job;
        job.Percorso = c.Percorso;
        job.Tipo = asSF2;
        for (int32_t j = 0; j < kFamiglieRicercaSF; ++j) {
            TQualitaSF q;
            if (dati_.Cercate[j].empty() && !SfCacheCerca(c.Percorso, TagFamiglia(j), q)) job.Famiglie.push_back(j);
        }
        if (gmNoto && job.Famiglie.empty()) continue;
        jobs.push_back(std::move(job));
        perJob.push_back(&c);
    }
    AnalizzaSfParallelo(jobs, NumeroCoreFisici(), [this] { Pompa(); });
    for (size_t n = 0; n < jobs.size(); ++n) {
        Candidato& c = *perJob[n];
        ++esito_.Misure;
        c.Stato = jobs[n].Info ? 1 : 2;
        if (!jobs[n].Info) continue;
        c.Info = std::move(jobs[n].Info);
        SfCacheScriviEgm(c.Percorso, c.Info->EGM());
        for (size_t f = 0; f < jobs[n].Risultati.size(); ++f)
            SfCacheScrivi(c.Percorso, TagFamiglia(jobs[n].Famiglie[f]), jobs[n].Risultati[f]);
    }
}

TQualitaSF Ricerca::QualitaCandidato(Candidato& c, int32_t j) {
    if (!c.Sfz) {
        TQualitaSF q;
        if (SfCacheCerca(c.Percorso, TagFamiglia(j), q)) return q;
        return CaricaInfo(c) ? MisuraFamigliaSf2(c, j) : QualitaVuota();
    }
    if (j == kFamigliaBatteria) return c.MisurataBatteria ? c.Batteria : MisuraSfz(c, true);
    if (!c.MisurataMelodica) {
        c.Melodica = MisuraSfz(c, false);
        c.MisurataMelodica = true;
    }
    return c.Melodica;
}

bool Ricerca::QualitaGMCompleto(Candidato& c, int32_t j, TQualitaSF& q) {
    q = QualitaVuota();
    bool gm = false;
    if (SfCacheCercaEgm(c.Percorso, gm)) {
        if (!gm) return false;
        if (SfCacheCerca(c.Percorso, TagFamiglia(j), q)) return true;
    }
    if (!CaricaInfo(c)) return false;
    SfCacheScriviEgm(c.Percorso, c.Info->EGM());
    if (!c.Info->EGM()) return false;
    q = MisuraFamigliaSf2(c, j);
    return true;
}

int32_t Ricerca::Scegli(int32_t soglia) const {
    int32_t scelto = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(candidati_.size()); ++i) {
        const Candidato& c = candidati_[i];
        if (c.Provato || c.Punteggio < soglia) continue;
        if (scelto < 0) {
            scelto = i;
            continue;
        }
        const Candidato& s = candidati_[scelto];
        if (c.Punteggio > s.Punteggio ||
            (c.Punteggio == s.Punteggio && c.Percorso.size() < s.Percorso.size()))
            scelto = i;
    }
    return scelto;
}

void Ricerca::AzzeraProvati() {
    for (Candidato& c : candidati_) c.Provato = false;
}

void Ricerca::MisuraSfzFamiglia(int32_t j, int32_t soglia) {
    const bool batteria = j == kFamigliaBatteria;
    const std::string tag = batteria ? "Z1" : "Z0";
    TJobsAnalisiSF jobs;
    std::vector<Candidato*> perJob;
    for (int32_t n = 0; n < kScelteMassime; ++n) {
        const int32_t i = Scegli(soglia);
        if (i < 0) break;
        Candidato& c = candidati_[i];
        c.Provato = true;
        if (batteria ? c.MisurataBatteria : c.MisurataMelodica) continue;
        TQualitaSF q;
        if (SfCacheCerca(c.Percorso, tag, q)) {
            Memorizza(c, batteria, q);
            continue;
        }
        TJobAnalisiSF job;
        job.Percorso = c.Percorso;
        job.Tipo = asSFZ;
        job.Batteria = batteria;
        jobs.push_back(std::move(job));
        perJob.push_back(&c);
    }
    AnalizzaSfParallelo(jobs, NumeroCoreFisici(), [this] { Pompa(); });
    for (size_t n = 0; n < jobs.size(); ++n) {
        ++esito_.Misure;
        const TQualitaSF& q = jobs[n].Qualita;
        if (q.Valida && q.CampioniMancanti == 0) SfCacheScrivi(jobs[n].Percorso, tag, q);
        Memorizza(*perJob[n], batteria, q);
    }
    AzzeraProvati();
}

void Ricerca::Memorizza(Candidato& c, bool batteria, const TQualitaSF& q) {
    (batteria ? c.Batteria : c.Melodica) = q;
    (batteria ? c.MisurataBatteria : c.MisurataMelodica) = true;
}

bool Ricerca::Batte(const Migliore& m, const TQualitaSF& q, int32_t punteggio, const std::string& percorso) const {
    return MiglioreQualitaSF(q, punteggio, percorso, m.Qualita, m.Punteggio, candidati_[m.Indice].Percorso);
}

void Ricerca::CercaFamiglia(int32_t j) {
    AzzeraProvati();
    int32_t massimo = 0;
    for (Candidato& c : candidati_) {
        c.Punteggio = (c.Usato || c.Scartato) ? kEscluso : PunteggioNomeFamiglia(j, c.Nome, c.Cartella, c.Sfz);
        massimo = std::max(massimo, c.Punteggio);
    }
    Migliore m;
    if (massimo >= 3) CamminoNomi(j, std::max(3, massimo / 2), m);
    if (!Sfz()) PassoGm(j, m);
    Proponi(j, m);
}

void Ricerca::CamminoNomi(int32_t j, int32_t soglia, Migliore& m) {
    if (Sfz()) MisuraSfzFamiglia(j, soglia);
    for (int32_t n = 0; n < kScelteMassime; ++n) {
        const int32_t i = Scegli(soglia);
        if (i < 0) break;
        Candidato& c = candidati_[i];
        c.Provato = true;
        if (!BancoIntonato(c.Percorso, j)) continue;
        Pompa();
        const TQualitaSF q = QualitaCandidato(c, j);
        if (c.Sfz && (q.Valida ? q.CampioniTotali > 0 && 5 * q.CampioniMancanti > q.CampioniTotali
                               : !SfzHaCampioni(c.Percorso))) {
            c.Scartato = true;
            ++esito_.SfzScartati;
            continue;
        }
        if (!c.Sfz && q.StrumentoAssente) {
            ++esito_.Sf2Rifiutati;
            continue;
        }
        ++m.Validi;
        if (m.Indice < 0 || Batte(m, q, c.Punteggio, c.Percorso)) {
            m.Indice = i;
            m.Qualita = q;
            m.Punteggio = c.Punteggio;
        }
    }
}

void Ricerca::PassoGm(int32_t j, Migliore& m) {
    for (int32_t i = 0; i < static_cast<int32_t>(candidati_.size()); ++i) {
        if (i == m.Indice) continue;
        Candidato& c = candidati_[i];
        TQualitaSF q;
        if (!BancoIntonato(c.Percorso, j) || !QualitaGMCompleto(c, j, q) || !q.Valida || q.Punti < 3) continue;
        const bool meglio = m.Indice < 0 || (m.Gm ? Batte(m, q, 0, c.Percorso)
                                                  : (m.Qualita.Valida ? m.Qualita.Punti : 0) <= q.Punti + 2);
        if (!meglio) continue;
        m.Indice = i;
        m.Qualita = q;
        m.Punteggio = 0;
        m.Gm = true;
    }
}

void Ricerca::Proponi(int32_t j, const Migliore& m) {
    if (m.Indice < 0) {
        esito_.FamiglieVuote += "  " + dati_.Nomi[j] + "\n";
        return;
    }
    Candidato& c = candidati_[m.Indice];
    esito_.Proposte[j] = c.Percorso;
    if (!m.Gm) c.Usato = true;
    ++esito_.NumeroProposte;
    std::string riga = dati_.Nomi[j] + " -> " + fs::path(c.Percorso).filename().string() + "   (" +
                       DescriviQualitaSF(m.Qualita) + ")";
    for (const std::string& creato : esito_.SfzCreati)
        if (creato == c.Percorso) riga += " [.sfz creato automaticamente]";
    if (m.Gm)
        riga += std::string(" [SF2 GM completo") +
                (m.Validi > 0 ? ": preferito ai file singolo-strumento" : ": nessun file col nome dello strumento") +
                "]";
    else if (m.Validi > 1)
        riga += " [il migliore di " + std::to_string(m.Validi) + " candidati]";
    esito_.RigheProposte += riga + "\n";
}

}  // namespace

bool MiglioreQualitaSF(const TQualitaSF& q, int32_t punteggio, const std::string& percorso,
                       const TQualitaSF& migliore, int32_t punteggioMigliore, const std::string& percorsoMigliore) {
    const int32_t a = q.Valida ? q.Punti : -1;
    const int32_t b = migliore.Valida ? migliore.Punti : -1;
    if (a != b) return a > b;
    if (punteggio != punteggioMigliore) return punteggio > punteggioMigliore;
    return percorso.size() < percorsoMigliore.size();
}

TEsitoRicercaSF CercaBanchiFamiglie(const TDatiRicercaSF& dati) {
    TEsitoRicercaSF esito;
    Ricerca(dati, esito).Esegui();
    return esito;
}

std::string RiepilogoRicercaSF(const TDatiRicercaSF& dati, const TEsitoRicercaSF& esito, int32_t core,
                               double secondi) {
    std::string t = "CPU disponibili: " + std::to_string(core) +
                    "; tempo ricerca: " + platform::FormatFloat("0.0", secondi) + " s\n";
    t += "File esaminati: " + std::to_string(esito.Candidati) + "\n";
    t += "\nProposte (" + std::to_string(esito.NumeroProposte) + "):\n" + esito.RigheProposte;
    if (!esito.FamiglieVuote.empty()) t += "\nFamiglie vuote senza proposta:\n" + esito.FamiglieVuote;
    if (esito.SfzScartati > 0)
        t += "\n" + std::to_string(esito.SfzScartati) +
             " file .sfz scartati perche' mancano i campioni (file audio) a cui rimandano (oltre il 20%).\n";
    if (esito.Sf2Rifiutati > 0)
        t += "\n" + std::to_string(esito.Sf2Rifiutati) +
             " file .sf2 scartati perche' non contengono lo strumento della famiglia.\n";
    if (!esito.SfzCreati.empty()) {
        t += "\nCreati automaticamente " + std::to_string(esito.SfzCreati.size()) +
             " file .sfz per librerie di campioni che non lo avevano:\n";
        for (const std::string& p : esito.SfzCreati)
            t += "  " + (p.starts_with(dati.Cartella) ? p.substr(dati.Cartella.size()) : p) + "\n";
    }
    if (!esito.CreazioniFallite.empty()) {
        t += "\nNon e' stato possibile scrivere il .sfz in:\n";
        for (const std::string& voce : esito.CreazioniFallite) t += "  " + voce + "\n";
    }
    t += "\nQualita' misurata dentro il file: campioni sulla tastiera, livelli di dinamica,\n"
         "kHz, bit, stereo e dimensione dei dati (0-10).\n";
    t += "\nLe righe gia' compilate non sono state toccate.\n"
         "Controllare le proposte e premere Salva per confermarle (Annulla le scarta).\n";
    if (esito.Candidati >= kMassimoFileRicercaSF)
        t += "Attenzione: raggiunto il limite di " + std::to_string(kMassimoFileRicercaSF) +
             " file, scegliere una cartella piu' specifica.\n";
    return t;
}
