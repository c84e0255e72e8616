#include "lyrics/cue_midi.h"

#include <algorithm>

namespace {

constexpr int64_t kAnticipo = 1000;
constexpr int64_t kDopoUltimoPezzo = 6000;
constexpr int64_t kCodaUltimaRiga = 4000;

}  // namespace

std::vector<TCueMs> CueDaRighe(const TRighe& righe) {
    std::vector<TCueMs> cue;
    if (righe.empty()) return cue;
    int64_t mostrata = std::max<int64_t>(righe[0].Inizio - kAnticipo, 0);
    for (size_t i = 0; i < righe.size(); ++i) {
        const TRiga& riga = righe[i];
        int64_t fine = 0;
        if (i + 1 < righe.size()) {
            fine = std::min(righe[i + 1].Inizio, riga.Fine + kDopoUltimoPezzo);
            if (fine <= mostrata) fine = mostrata + 500;
        } else {
            fine = riga.Fine + kCodaUltimaRiga;
        }
        if (fine <= mostrata) fine = mostrata + 1000;
        cue.push_back({mostrata, fine, riga.Testo});
        if (i + 1 < righe.size()) mostrata = std::max({righe[i + 1].Inizio - kAnticipo, riga.Inizio, int64_t{0}});
    }
    return cue;
}
