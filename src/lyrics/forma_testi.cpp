#include "lyrics/forma_testi.h"

#include <algorithm>
#include <string>
#include <vector>

#include "lyrics/raggruppa_sillabe.h"
#include "lyrics/testo_base.h"

namespace {

bool Usabile(const std::string& trimmed) { return !trimmed.empty() && trimmed[0] != '@'; }

std::vector<std::string> ParoleDi(const std::string& testo) {
    std::vector<std::string> parole;
    std::string parola;
    for (char c : testo) {
        if (!EBlank(c)) {
            parola += c;
        } else if (!parola.empty()) {
            parole.push_back(std::move(parola));
            parola.clear();
        }
    }
    if (!parola.empty()) parole.push_back(std::move(parola));
    return parole;
}

// Ticks given to a phrase: 85 % of the gap to the next syllable (4 beats for the last one),
// at most 6 beats.
int64_t DurataFrase(const TSillabeMLive& sillabe, size_t i, uint16_t divisione) {
    const int64_t distanza = i + 1 < sillabe.size() ? sillabe[i + 1].Tick - sillabe[i].Tick : 4 * int64_t{divisione};
    return std::clamp<int64_t>(distanza * 85 / 100, 0, 6 * int64_t{divisione});
}

void DistribuisciFrasi(TSillabeMLive& sillabe, uint16_t divisione) {
    TSillabeMLive nuove;
    for (size_t i = 0; i < sillabe.size(); ++i) {
        const std::string t = RifilaSpaziRighe(sillabe[i].Testo);
        const std::vector<std::string> parole = ParoleDi(t);
        if (!Usabile(t) || parole.empty()) {
            nuove.push_back(sillabe[i]);
            continue;
        }
        const int64_t durata = DurataFrase(sillabe, i, divisione);
        int64_t totale = 0;
        for (const std::string& p : parole) totale += static_cast<int64_t>(p.size()) + 1;
        totale = std::max<int64_t>(totale, 1);
        int64_t prima = 0;
        for (size_t k = 0; k < parole.size(); ++k) {
            nuove.push_back({sillabe[i].Tick + durata * prima / totale, (k == 0 ? "/" : "") + parole[k] + " "});
            prima += static_cast<int64_t>(parole[k].size()) + 1;
        }
    }
    sillabe = std::move(nuove);
}

void FrasiIntere(TSillabeMLive& sillabe) {
    for (TSillabaMLive& s : sillabe) {
        const std::string t = RifilaSpaziRighe(s.Testo);
        if (Usabile(t)) s.Testo = "/" + t;
    }
}

}  // namespace

void AdattaFormaTesti(TSillabeMLive& sillabe, uint16_t divisione, bool guidaValida) {
    size_t testi = 0, conSpazio = 0;
    for (const TSillabaMLive& s : sillabe) {
        const std::string t = RifilaSpaziRighe(s.Testo);
        if (!Usabile(t)) continue;
        if (t.find_first_of("/\\\r\n") != std::string::npos) return;
        ++testi;
        if (t.find(' ') != std::string::npos) ++conSpazio;
    }
    if (testi >= 4 && 2 * conSpazio >= testi) {
        if (guidaValida) {
            FrasiIntere(sillabe);
        } else {
            DistribuisciFrasi(sillabe, divisione);
        }
    } else if (testi >= 20 && 4 * conSpazio < testi) {
        RaggruppaSillabeInRighe(sillabe, divisione);
    }
}
