#include "settings/valutazione_banchi.h"

#include <cstdio>

#include "platform/file_semplici.h"
#include "platform/testo_ascii.h"
#include "settings/famiglie_banchi.h"
#include "soundfonts/tabella_intonazione_banchi.h"

namespace {

constexpr double kLimiteCent = 8;

}  // namespace

int32_t ValutaBancoGlobale(const std::string& banco, int32_t& misurate, int32_t& stonate, std::string& testo) {
    misurate = stonate = 0;
    testo.clear();
    if (!platform::FileEsiste(banco)) return -1;
    if (EstensioneMinuscola(banco) == ".sfz") {
        const int32_t r = BancoIntonatoPerFamiglia(banco, -1, kLimiteCent, kLimiteCent);
        if (r < 0) return -1;
        misurate = 1;
        if (r == 1) return 1;
        stonate = 1;
        testo = "(SFZ)";
        return 0;
    }
    for (int32_t f = 0; f < kNumeroFamiglieSf; ++f) {
        if (f == 16) continue;
        const int32_t r = BancoIntonatoPerFamiglia(banco, f, kLimiteCent, kLimiteCent);
        if (r < 0) continue;
        ++misurate;
        if (r != 0) continue;
        ++stonate;
        if (!testo.empty()) testo += ", ";
        testo += NomeFamigliaSf(f);
        double media = 0, dispersione = 0;
        int32_t conteggio = 0;
        if (IntonazioneBancoFamiglia(banco, f, media, dispersione, conteggio)) {
            char cent[48];
            std::snprintf(cent, sizeof cent, " (%s%.0f cent)", media > 0 ? "+" : "", media);
            testo += cent;
        }
    }
    if (misurate == 0) return -1;
    return stonate < 3 ? 1 : 0;
}
