#include <algorithm>
#include <cmath>

#include "audio/verifica_render.h"
#include "balance/limitatore_eq.h"
#include "balance/regole_ruoli.h"
#include "balance/riferimento_sfz.h"
#include "balance/riferimento_sfz_interno.h"
#include "midi/evento_midi.h"
#include "platform/formato_numeri.h"
#include "platform/testo_ascii.h"

namespace {

bool Melodico(int32_t canale) { return canale >= 0 && canale != kCanaleBatteria; }

bool RigaPresente(const TTestiGriglia& griglia, int32_t canale) {
    return static_cast<size_t>(canale + 2) < griglia.Righe.size();
}

bool BancoSfz(const TTestiGriglia& griglia, int32_t canale) {
    std::string banco = griglia.Cella(1, canale + 2);
    const size_t inizio = banco.find_first_not_of(" \t");
    if (inizio == std::string::npos) return false;
    banco = banco.substr(inizio, banco.find_last_not_of(" \t") - inizio + 1);
    if (banco.size() < 4) return false;
    return MinuscoleAscii(banco.substr(banco.size() - 4)) == ".sfz";
}

// The levels of the SFZ instruments of the group, each at its calibrated level.
std::vector<double> LivelliGruppo(const std::vector<std::string>& stem, const TProfiliLoudness& profili,
                                  const TTestiGriglia& griglia, const std::vector<double>& guadagni, size_t escluso,
                                  int32_t gruppo) {
    std::vector<double> livelli;
    for (size_t j = 0; j < stem.size(); ++j) {
        const int32_t d = CanaleDaStem(stem[j]);
        if (j == escluso || !Melodico(d) || !RigaPresente(griglia, d) || j >= profili.size() || profili[j].empty() ||
            CanaleRecuperatoSf2[static_cast<size_t>(d)] || !BancoSfz(griglia, d)) {
            continue;
        }
        const int32_t q = ProgrammaGriglia(&griglia, d);
        if (q < 0 || q > 127 || GruppoStrumentoGm(q) != gruppo) continue;
        int32_t n = 0;
        const double m = MedianaProfiloValido(profili[j], n);
        if (n < 20 || std::isnan(m)) continue;
        livelli.push_back(m + (j < guadagni.size() ? guadagni[j] : 0.0));
    }
    return livelli;
}

}  // namespace

int32_t GruppoStrumentoGm(int32_t programma) {
    if (programma >= 56 && programma <= 79) return 1;
    if (programma >= 40 && programma <= 55) return 2;
    if (programma <= 7) return 3;
    if (programma >= 24 && programma <= 31) return 4;
    if (programma >= 32 && programma <= 39) return 5;
    return 0;
}

void AllineaRecuperoSfz(const std::vector<std::string>& stem, const TProfiliLoudness& profili,
                        const TTestiGriglia* griglia, std::vector<double>& guadagni) {
    if (griglia == nullptr || griglia->Colonne <= 2 || guadagni.size() < stem.size()) return;
    for (size_t i = 0; i < stem.size(); ++i) {
        const int32_t c = CanaleDaStem(stem[i]);
        if (!Melodico(c) || !RigaPresente(*griglia, c) || i >= profili.size() || profili[i].empty() ||
            !CanaleRecuperatoSf2[static_cast<size_t>(c)]) {
            continue;
        }
        const int32_t p = ProgrammaGriglia(griglia, c);
        if (p < 0 || p > 127) continue;
        const std::string ch = std::to_string(c + 1);
        int32_t n = 0;
        const double livello = MedianaProfiloValido(profili[i], n);
        if (n < 20 || std::isnan(livello)) {
            LogDiagnosi("allineamento recupero ch" + ch + ": livello non misurabile, nessuna correzione");
            continue;
        }
        std::vector<double> gruppo = LivelliGruppo(stem, profili, *griglia, guadagni, i, GruppoStrumentoGm(p));
        const std::string testa = "allineamento recupero ch" + ch + " prog " + std::to_string(p);
        if (gruppo.size() < 2) {
            LogDiagnosi(testa + ": meno di 2 strumenti SFZ dello stesso gruppo, nessuna correzione");
            continue;
        }
        const size_t quanti = gruppo.size();
        const double gm = MedianaValori(gruppo);
        const double d = std::clamp(gm - livello, -12.0, 12.0);
        const std::string misura = ": livello " + platform::FormatFloat("0.0", livello) + " dB, mediana di " +
                                   std::to_string(quanti) + " strumenti SFZ " + platform::FormatFloat("0.0", gm) +
                                   " dB, ";
        if (std::fabs(d) < 1.5) {
            LogDiagnosi(testa + misura + "gia' allineato");
            continue;
        }
        guadagni[i] += d;
        LogDiagnosi(testa + misura + "guadagno " + (d >= 0.0 ? "+" : "") + platform::FormatFloat("0.0", d) + " dB");
    }
}
