#include "lyrics/melodia.h"

#include <string>

#include "lyrics/testo_base.h"
#include "platform/testo_ascii.h"

namespace {

constexpr int64_t kVicino = 80;
constexpr int64_t kRitardoMassimo = 3000;

bool Contiene(const std::string& testo, std::string_view parte) { return testo.find(parte) != std::string::npos; }

}  // namespace

bool TestoCantatoMelodia(std::string_view testo) {
    const std::string t = MaiuscoleAscii(Rifilato(testo));
    if (t.empty() || t[0] == '"' || t[0] == '(' || t[0] == '@') return false;
    if (t.rfind("CH", 0) == 0 && Contiene(t, ":")) return false;
    if (t.rfind("ED.", 0) == 0) return false;
    if (Contiene(t, "WWW.") || Contiene(t, "HTTP") || Contiene(t, "COPYRIGHT")) return false;
    return t != "OUTRO - FINE";
}

int64_t AttaccoFraseMelodia(const TAttacchiMelodia& attacchi, int64_t inizio, int64_t limite) {
    for (const int64_t attacco : attacchi) {
        if (attacco < inizio - kVicino) continue;
        const int64_t d = attacco - inizio;
        if (d <= kVicino || d > kRitardoMassimo || attacco >= limite) return inizio;
        return attacco;
    }
    return inizio;
}
