#include "lyrics/costruisci_righe.h"

#include "lyrics/codifica_testo.h"
#include "lyrics/testo_base.h"
#include "platform/testo_ascii.h"

namespace {

bool HaCarattereVisibile(const std::string& pezzo) {
    for (char c : pezzo) {
        if (static_cast<unsigned char>(c) > 32) return true;
    }
    return false;
}

std::string SpaziSingoli(std::string testo) {
    for (size_t p = testo.find("  "); p != std::string::npos; p = testo.find("  ")) testo.erase(p, 1);
    return testo;
}

struct TCostruttore {
    TRighe Righe;
    TRiga Corrente;
    bool HaInizio = false;

    void AggiungiPezzo(const std::string& grezzo, int64_t ms) {
        const std::string pezzo = TestoUtf8(grezzo);
        Corrente.Testo += pezzo;
        if (!HaCarattereVisibile(pezzo)) {
            if (!Corrente.Pezzi.empty()) Corrente.Pezzi.back().Testo += pezzo;
            return;
        }
        Corrente.Pezzi.push_back({ms, pezzo});
        if (!HaInizio) Corrente.Inizio = ms;
        HaInizio = true;
        Corrente.Fine = ms;
    }

    void ChiudiRiga() {
        Corrente.Testo = SpaziSingoli(Rifilato(Corrente.Testo));
        if (!Corrente.Testo.empty() && HaInizio) Righe.push_back(std::move(Corrente));
        Corrente = TRiga();
        HaInizio = false;
    }

    void Sillaba(const TSillabaMLive& s, int64_t ms) {
        std::string_view testo(s.Testo);
        if (!testo.empty() && (testo[0] == '/' || testo[0] == '\\')) {
            ChiudiRiga();
            testo.remove_prefix(1);
        }
        std::string inAttesa;
        for (char c : testo) {
            if (c != '\r' && c != '\n') {
                inAttesa += c;
                continue;
            }
            if (!inAttesa.empty()) AggiungiPezzo(inAttesa, ms);
            inAttesa.clear();
            ChiudiRiga();
        }
        if (!inAttesa.empty()) AggiungiPezzo(inAttesa, ms);
    }
};

}  // namespace

TRighe CostruisciRighe(const TSillabeMLive& sillabe, const TMappaTempiTesti& tempi) {
    TCostruttore costruttore;
    for (const TSillabaMLive& s : sillabe) costruttore.Sillaba(s, TickInMs(tempi, s.Tick));
    costruttore.ChiudiRiga();
    return std::move(costruttore.Righe);
}
