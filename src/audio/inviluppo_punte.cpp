#include <algorithm>
#include <cmath>

#include "audio/punte_brevi.h"
#include "platform/unita.h"

namespace {

constexpr double kSogliaAttivoDb = -55.0;
constexpr double kSogliaRiferimentiDb = -50.0;
constexpr double kMargineDb = 3.0;
constexpr double kTaglioMassimoDb = 15.0;
constexpr size_t kFinestreBrevi = 15;  // 300 ms
constexpr double kSecondiFinestra = 0.02;

double LivelloDb(double potenza) { return platform::DbDaPotenza(std::max(potenza, 1e-20)); }

bool Riferimento(size_t j, size_t k, const std::vector<int32_t>& programmi, const std::vector<bool>& attivi) {
    return j != k && j < attivi.size() && j < programmi.size() && attivi[j] && programmi[j] >= 0 &&
           !ProgrammaFiato(programmi[j]);
}

// The excess of window i of stem k over the sum of the references, less the margin.
double Taglio(size_t i, size_t k, const TPunteProfili& potenze, const std::vector<int32_t>& programmi,
              const std::vector<bool>& attivi) {
    const double pk = potenze[k][i];
    if (!std::isfinite(pk) || LivelloDb(pk) <= kSogliaAttivoDb) return 0.0;
    double somma = 0.0;
    int sonori = 0;
    for (size_t j = 0; j < potenze.size(); ++j) {
        if (!Riferimento(j, k, programmi, attivi) || i >= potenze[j].size()) continue;
        const double p = potenze[j][i];
        if (!std::isfinite(p)) continue;
        if (p > 0.0) somma += p;
        if (LivelloDb(p) > kSogliaAttivoDb) ++sonori;
    }
    if (sonori < 2 || LivelloDb(somma) <= kSogliaRiferimentiDb) return 0.0;
    return std::clamp(LivelloDb(pk) - LivelloDb(somma) - kMargineDb, 0.0, kTaglioMassimoDb);
}

// Zeroes the runs that are too long or touch either end of the song; counts the others.
int32_t TieniSoloBrevi(TPunteSerie& tagli) {
    int32_t brevi = 0;
    const size_t n = tagli.size();
    for (size_t i = 0; i < n;) {
        if (tagli[i] <= 0.0) {
            ++i;
            continue;
        }
        size_t fine = i;
        while (fine < n && tagli[fine] > 0.0) ++fine;
        if (fine - i <= kFinestreBrevi && i != 0 && fine != n) {
            ++brevi;
        } else {
            std::fill(tagli.begin() + static_cast<long>(i), tagli.begin() + static_cast<long>(fine), 0.0);
        }
        i = fine;
    }
    return brevi;
}

}  // namespace

void InviluppoPunte(TPunteSerie& inviluppo, int32_t k, const TPunteProfili& potenze,
                    const std::vector<int32_t>& programmi, const std::vector<bool>& attivi, int32_t& eventi,
                    double& taglioMassimo, double& secondi) {
    inviluppo.clear();
    eventi = 0;
    taglioMassimo = 0.0;
    secondi = 0.0;
    if (k < 0) return;
    const size_t s = static_cast<size_t>(k);
    if (s >= potenze.size() || s >= programmi.size() || s >= attivi.size() || !attivi[s] ||
        !ProgrammaFiato(programmi[s])) {
        return;
    }
    TPunteSerie tagli(potenze[s].size(), 0.0);
    for (size_t i = 0; i < tagli.size(); ++i) tagli[i] = Taglio(i, s, potenze, programmi, attivi);
    eventi = TieniSoloBrevi(tagli);

    const double rilascio = std::exp(-0.25);
    inviluppo.resize(tagli.size());
    double precedente = 0.0;
    for (size_t i = 0; i < tagli.size(); ++i) {
        double v = i + 1 < tagli.size() ? std::max(tagli[i], tagli[i + 1]) : tagli[i];
        v = std::max(v, precedente * rilascio);
        inviluppo[i] = v;
        precedente = v;
        taglioMassimo = std::max(taglioMassimo, v);
        if (v > 0.1) secondi += kSecondiFinestra;
    }
}
