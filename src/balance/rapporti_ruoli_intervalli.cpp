/*
 * Reads a role diagnosis back from disk and condenses its rows into intervals with medians.
 * SalvaRapportoRuoliDiagnostico splits the text into lines and gives the data lines to Riga, which
 * extends the one open interval or has Chiudi write it out before starting another. That optional
 * interval and the list of finished rows are the state passed from line to line, so rows must
 * arrive grouped by channel and in time order.
 */
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>

#include "balance/curve_ruoli.h"
#include "balance/rapporti_ruoli.h"
#include "balance/rapporti_ruoli_comuni.h"
#include "platform/file_binario.h"
#include "platform/formato_numeri.h"

namespace {

// Ultimo is the time of the newest window, not its end. Valori takes only the cells that held a
// number, so its lists can be shorter than Finestre or empty.
struct TIntervallo {
    std::string Chiave;
    double Inizio = 0.0;
    double Ultimo = 0.0;
    std::string Canale;
    std::string Ruolo;
    std::vector<std::string> Flag;
    int32_t Finestre = 0;
    std::array<TProfiloLoudness, 5> Valori;  // confidence, level, the three ratios
    std::set<std::string> Regole;
};

std::string Spoglia(std::string_view testo) {
    while (!testo.empty() && testo.front() == ' ') testo.remove_prefix(1);
    while (!testo.empty() && testo.back() == ' ') testo.remove_suffix(1);
    return std::string(testo);
}

// Empty cells are kept, because callers address columns by position: a tab at the end of the line
// yields a last empty cell, as on a row without rules.
std::vector<std::string> Celle(std::string_view riga) {
    std::vector<std::string> celle;
    while (true) {
        const size_t tab = riga.find('\t');
        celle.emplace_back(riga.substr(0, tab));
        if (tab == std::string_view::npos) return celle;
        riga.remove_prefix(tab + 1);
    }
}

std::optional<double> Finito(const std::string& testo) {
    double v = 0.0;
    if (!platform::LeggiReale(Spoglia(testo), v) || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool Intero(const std::string& testo, int64_t& valore) {
    const std::string t = Spoglia(testo);
    const auto [fine, errore] = std::from_chars(t.data(), t.data() + t.size(), valore);
    // The whole cell has to be consumed, so 3x is refused and not read as 3.
    return errore == std::errc() && fine == t.data() + t.size() && !t.empty();
}

std::string Mediana1(const TProfiloLoudness& valori) {
    return valori.empty() ? "NA" : Decimali(MedianaInviluppo(valori), 1);
}

void Chiudi(std::optional<TIntervallo>& aperto, std::vector<std::string>& righe) {
    if (!aperto) return;
    const TIntervallo& i = *aperto;
    // Windows at 1.0, 1.1 and 1.2 give start 1.0, end 1.2 and duration 0.3, since the end is the
    // last window's time and the duration counts windows.
    if (i.Finestre > 1) {
        std::vector<std::string> celle = {Decimali(i.Inizio, 1), Decimali(i.Ultimo, 1), Decimali(i.Finestre * 0.1, 1),
                                          i.Canale, i.Ruolo};
        // The confidence median goes before the flags and the other four after them, as the column
        // titles require.
        celle.push_back(Mediana1(i.Valori[0]));
        celle.insert(celle.end(), i.Flag.begin(), i.Flag.end());
        for (size_t k = 1; k < i.Valori.size(); ++k) celle.push_back(Mediana1(i.Valori[k]));
        std::string regole;
        for (const std::string& r : i.Regole) {
            if (!regole.empty()) regole += ',';
            regole += r;
        }
        celle.push_back(regole);
        righe.push_back(RigaTab(celle));
    }
    aperto.reset();
}

void Riga(const std::string& riga, std::optional<TIntervallo>& aperto, std::vector<std::string>& righe) {
    std::vector<std::string> c = Celle(riga);
    // Short lines are padded so that the fixed positions up to 13 exist.
    c.resize(std::max<size_t>(c.size(), 14));
    const std::optional<double> tempo = Finito(c[0]);
    int64_t canale = 0;
    // A malformed line is skipped and leaves the open interval as it is, while an inactive window
    // ends it.
    if (!tempo || !Intero(c[1], canale) || c[2].empty()) return;
    if (c[4] != "1") {
        Chiudi(aperto, righe);
        return;
    }
    const std::string chiave = RigaTab({c[1], c[2], c[5], c[6], c[7], c[8]});
    // Windows are 0.1 s apart and the extra 0.01 absorbs rounding, so 5.1 continues 5.0 but 5.2
    // opens a new interval. The channel is part of the key, so the next channel's rows split off
    // as well.
    if (aperto && (chiave != aperto->Chiave || *tempo > aperto->Ultimo + 0.11)) Chiudi(aperto, righe);
    if (!aperto) {
        aperto.emplace();
        aperto->Chiave = chiave;
        aperto->Inizio = *tempo;
        aperto->Canale = std::to_string(canale);
        aperto->Ruolo = c[2];
        aperto->Flag = {c[5], c[6], c[7], c[8]};
    }
    aperto->Ultimo = *tempo;
    ++aperto->Finestre;
    const std::array<size_t, 5> colonne = {3, 9, 10, 11, 12};
    for (size_t k = 0; k < colonne.size(); ++k) {
        if (const std::optional<double> v = Finito(c[colonne[k]])) aperto->Valori[k].push_back(*v);
    }
    const std::string regole = Spoglia(c[13]);
    if (!regole.empty()) aperto->Regole.insert(regole);
}

}  // namespace

void SalvaRapportoRuoliDiagnostico(const std::string& nomeFile, const std::string& fileDiagnosiBase) {
    std::error_code errore;
    if (nomeFile.empty() || fileDiagnosiBase.empty() || !std::filesystem::exists(fileDiagnosiBase, errore)) return;
    std::vector<uint8_t> contenuto;
    if (!platform::LeggiFileBinario(fileDiagnosiBase, contenuto)) return;
    std::vector<std::string> righe = {
        "# Riepilogo diagnostico in sola lettura; non applica correzioni audio o MIDI.",
        "# Intervalli contigui per ruolo, aggregati da finestre di 100 ms; frammenti isolati da 100 ms esclusi.",
        "inizio_sec\tfine_sec\tdurata_sec\tcanale\truolo\tconfidenza_mediana\trisposta_guida\tabbellimento\t"
        "solo_strumentale_certo\tcandidato_lungo_incerto\tlivello_db_mediana\tvs_mediana_batteria_pct_mediana\t"
        "vs_accompagnamenti_attivi_pct_mediana\tvs_gruppo_solisti_pct_mediana\tregole_da_valutare"};
    std::optional<TIntervallo> aperto;
    std::string_view testo(reinterpret_cast<const char*>(contenuto.data()), contenuto.size());
    while (!testo.empty()) {
        const size_t fine = testo.find('\n');
        std::string riga(testo.substr(0, fine));
        testo.remove_prefix(fine == std::string_view::npos ? testo.size() : fine + 1);
        if (!riga.empty() && riga.back() == '\r') riga.pop_back();
        if (riga.empty() || riga[0] == '#' || riga.rfind("secondi\t", 0) == 0) continue;
        Riga(riga, aperto, righe);
    }
    // The last interval has no following line to close it.
    Chiudi(aperto, righe);
    ScriviRigheRapporto(nomeFile, righe);
}
