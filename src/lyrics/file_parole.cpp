#include "lyrics/file_parole.h"

#include <algorithm>
#include <cstdint>

#include "lyrics/testo_base.h"
#include "platform/arrotonda.h"
#include "platform/file_binario.h"
#include "platform/testo_ascii.h"

namespace {

std::string SenzaSeparatori(std::string testo, bool ancheFineRiga) {
    for (char& c : testo) {
        if (c == '\t' || (ancheFineRiga && (c == '\r' || c == '\n'))) c = ' ';
    }
    return testo;
}

bool IniziaConApostrofo(const std::string& parola) {
    return parola.rfind('\'', 0) == 0 || parola.rfind("\xE2\x80\x99", 0) == 0;
}

std::vector<std::string_view> Campi(std::string_view riga) {
    std::vector<std::string_view> campi;
    size_t inizio = 0;
    while (true) {
        const size_t tab = riga.find('\t', inizio);
        campi.push_back(riga.substr(inizio, tab == std::string_view::npos ? tab : tab - inizio));
        if (tab == std::string_view::npos) return campi;
        inizio = tab + 1;
    }
}

}  // namespace

std::string RigaParole(const std::vector<TSillabaRiga>& pezzi) {
    std::string riga = "R";
    for (const TSillabaRiga& p : pezzi) riga += "\t" + std::to_string(p.Ms) + "\t" + SenzaSeparatori(p.Testo, true);
    return riga + "\n";
}

std::string TestoParolePerParola(const std::vector<TSegmentoTrascritto>& segmenti) {
    std::string testo;
    for (const TSegmentoTrascritto& parole : segmenti) {
        for (size_t i = 0; i < parole.size(); ++i) {
            const std::string parola = Rifilato(SenzaSeparatori(parole[i].Parola, false));
            if (parola.empty()) continue;
            const bool unita = i + 1 < parole.size() && IniziaConApostrofo(Rifilato(SenzaSeparatori(parole[i + 1].Parola, false)));
            const int64_t ms = std::max<int64_t>(platform::Arrotonda(parole[i].Inizio * 1000.0), 0);
            testo += "R\t" + std::to_string(ms) + "\t" + parola + (unita ? "" : " ") + "\n";
        }
    }
    return testo;
}

std::vector<TGruppoParole> LeggiParole(std::string_view testo) {
    std::vector<TGruppoParole> gruppi;
    for (const std::string& riga : DividiRighe(testo)) {
        if (riga.empty() || riga[0] != 'R') continue;
        const std::vector<std::string_view> campi = Campi(riga);
        if (campi.size() < 3) continue;
        TGruppoParole g;
        for (size_t k = 1; k + 1 < campi.size(); k += 2) {
            long long ms = 0;
            if (!LeggiIntero(campi[k], ms)) ms = 0;
            g.Pezzi.push_back({static_cast<double>(ms) / 1000.0, std::string(campi[k + 1])});
            g.Testo += campi[k + 1];
        }
        gruppi.push_back(std::move(g));
    }
    return gruppi;
}

bool LeggiFileParole(const std::string& percorso, std::vector<TGruppoParole>& gruppi) {
    gruppi.clear();
    std::vector<uint8_t> byte;
    if (!platform::LeggiFileBinario(percorso, byte)) return false;
    gruppi = LeggiParole(std::string_view(reinterpret_cast<const char*>(byte.data()), byte.size()));
    return !gruppi.empty();
}
