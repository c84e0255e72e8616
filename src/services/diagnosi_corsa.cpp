/*
 * Redirects tables to temporary names while a run is open and moves them into place on success.
 * One process-wide state, guarded by a mutex, holds the nesting depth and the final names:
 * PercorsoDiagnosiCorsa fills the set, Conferma takes it, and the destructor deletes the parts of
 * whatever is left in it.
 */
#include "services/diagnosi_corsa.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/file_semplici.h"
#include "platform/sostituzione_sicura.h"
#include "services/log_diagnosi.h"

namespace {

struct TStatoCorsa {
    std::mutex Mutex;
    int Profondita = 0;
    std::vector<std::string> Finali;  // the run's set, each once
};

TStatoCorsa& Stato() {
    static TStatoCorsa stato;
    return stato;
}

std::string Parte(const std::string& finale) { return finale + ".zor-part"; }

}  // namespace

std::string PercorsoDiagnosiCorsa(const std::string& finale) {
    TStatoCorsa& s = Stato();
    const std::lock_guard blocco(s.Mutex);
    if (s.Profondita == 0) return finale;
    if (std::find(s.Finali.begin(), s.Finali.end(), finale) == s.Finali.end()) s.Finali.push_back(finale);
    return Parte(finale);
}

TCorsaDiagnosi::TCorsaDiagnosi() {
    TStatoCorsa& s = Stato();
    const std::lock_guard blocco(s.Mutex);
    // Only the object that finds depth 0 gets apre_; in a nested one it stays false, so its
    // Conferma and destructor leave the set alone.
    apre_ = s.Profondita++ == 0;
    if (apre_) s.Finali.clear();
}

TCorsaDiagnosi::~TCorsaDiagnosi() {
    TStatoCorsa& s = Stato();
    const std::lock_guard blocco(s.Mutex);
    --s.Profondita;
    if (!apre_) return;
    for (const std::string& finale : s.Finali) platform::Elimina(Parte(finale));
    s.Finali.clear();
}

void TCorsaDiagnosi::Conferma() {
    if (!apre_) return;
    std::vector<std::string> finali;
    {
        TStatoCorsa& s = Stato();
        const std::lock_guard blocco(s.Mutex);
        // The swap empties the shared set, so the destructor deletes nothing after Conferma, and
        // the lock is not held during the file work.
        finali.swap(s.Finali);
    }
    for (const std::string& finale : finali) {
        if (!platform::Esiste(Parte(finale))) {
            platform::Elimina(finale);
            continue;
        }
        std::string messaggio;
        platform::PassoSostituzione passo;
        if (!platform::MettiParteAlPosto(finale, messaggio, passo)) {
            LogDiagnosi("rapporto diagnostico non aggiornato: " + messaggio);
            // The name has already left the set, so the destructor would no longer remove this
            // part.
            platform::Elimina(Parte(finale));
        }
    }
}
