#include "lyrics/raggruppa_sillabe.h"

#include <cstdlib>
#include <vector>

#include "lyrics/testo_base.h"

namespace {

constexpr size_t kParoleMinime = 8;
constexpr int64_t kLunghezzaMassima = 46;
constexpr int64_t kLatoMinimo = 12;

struct TParola {
    size_t PrimaSillaba = 0;
    int64_t UltimoTick = 0;
    int64_t Lunghezza = 0;  // bytes of its trimmed syllables
    bool IniziaRiga = false;
};

bool Usabile(const std::string& trimmed) { return !trimmed.empty() && trimmed[0] != '@'; }

bool IniziaConBlank(const std::string& t) { return !t.empty() && EBlank(t.front()); }
bool FinisceConBlank(const std::string& t) { return !t.empty() && EBlank(t.back()); }

std::vector<TParola> Parole(const TSillabeMLive& sillabe) {
    bool conBlank = false;
    for (const TSillabaMLive& s : sillabe) conBlank = conBlank || IniziaConBlank(s.Testo) || FinisceConBlank(s.Testo);
    std::vector<TParola> parole;
    const TSillabaMLive* precedente = nullptr;
    for (size_t i = 0; i < sillabe.size(); ++i) {
        const std::string t = RifilaSpaziRighe(sillabe[i].Testo);
        if (!Usabile(t)) continue;
        if (!precedente || FinisceConBlank(precedente->Testo) || !conBlank || IniziaConBlank(sillabe[i].Testo)) {
            parole.push_back({i, 0, 0, false});
        }
        parole.back().UltimoTick = sillabe[i].Tick;
        parole.back().Lunghezza += static_cast<int64_t>(t.size());
        precedente = &sillabe[i];
    }
    return parole;
}

struct TDivisore {
    const TSillabeMLive& Sillabe;
    std::vector<TParola>& Parole;

    int64_t Pausa(size_t k) const { return Sillabe[Parole[k + 1].PrimaSillaba].Tick - Parole[k].UltimoTick; }

    int64_t Lunghezza(size_t a, size_t b) const {
        int64_t n = static_cast<int64_t>(b - a);
        for (size_t k = a; k <= b; ++k) n += Parole[k].Lunghezza;
        return n;
    }

    void DividiRigaLunga(size_t a, size_t b) {
        if (a >= b) return;
        const int64_t totale = Lunghezza(a, b);
        if (totale <= kLunghezzaMassima) return;
        bool trovato = false;
        size_t taglio = a;
        int64_t migliorePausa = 0, miglioreScarto = 0;
        for (size_t i = a; i < b; ++i) {
            const int64_t sinistra = Lunghezza(a, i);
            if (sinistra < kLatoMinimo || Lunghezza(i + 1, b) < kLatoMinimo) continue;
            const int64_t pausa = Pausa(i);
            const int64_t scarto = std::llabs(2 * sinistra - totale);
            if (!trovato || pausa > migliorePausa || (pausa == migliorePausa && scarto < miglioreScarto)) {
                trovato = true;
                taglio = i;
                migliorePausa = pausa;
                miglioreScarto = scarto;
            }
        }
        if (!trovato) return;
        Parole[taglio + 1].IniziaRiga = true;
        DividiRigaLunga(a, taglio);
        DividiRigaLunga(taglio + 1, b);
    }
};

}  // namespace

void RaggruppaSillabeInRighe(TSillabeMLive& sillabe, uint16_t divisione) {
    if (divisione == 0 || sillabe.size() < 2) return;
    std::vector<TParola> parole = Parole(sillabe);
    if (parole.size() < kParoleMinime) return;
    TDivisore divisore{sillabe, parole};
    const int64_t pausaRiga = 5 * int64_t{divisione} / 2;
    size_t inizio = 0;
    for (size_t k = 0; k + 1 < parole.size(); ++k) {
        if (divisore.Pausa(k) < pausaRiga) continue;
        parole[k + 1].IniziaRiga = true;
        divisore.DividiRigaLunga(inizio, k);
        inizio = k + 1;
    }
    divisore.DividiRigaLunga(inizio, parole.size() - 1);
    for (size_t w = 1; w < parole.size(); ++w) {
        if (parole[w].IniziaRiga) sillabe[parole[w].PrimaSillaba].Testo.insert(std::string::size_type{0}, 1, '/');
    }
}
