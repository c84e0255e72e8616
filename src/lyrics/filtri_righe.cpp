#include "lyrics/filtri_righe.h"

#include "lyrics/maiuscole.h"
#include "lyrics/testo_base.h"
#include "platform/testo_ascii.h"

namespace {

constexpr int64_t kFinePrimeRighe = 1000;

bool Racchiuso(const std::string& t, char apre, char chiude) {
    return t.size() > 2 && t.front() == apre && t.back() == chiude;
}

std::string Interno(const std::string& t) { return Rifilato(t.substr(1, t.size() - 2)); }

size_t RigheIniziali(const TRighe& righe) {
    size_t n = 0;
    while (n < righe.size() && righe[n].Inizio < kFinePrimeRighe) ++n;
    return n;
}

}  // namespace

bool RigaSpazzatura(std::string_view testo) {
    const std::string minuscolo = MinuscoleAscii(testo);
    for (const char* segno : {"www.", "http", "copyright", "all rights reserved", "(c)"}) {
        if (minuscolo.find(segno) != std::string::npos) return true;
    }
    return testo.find("\xC2\xA9") != std::string_view::npos || (!testo.empty() && testo[0] == '@');
}

bool FiltraRigheIniziali(TRighe& righe, std::string& titolo, std::string& artista) {
    const size_t iniziali = RigheIniziali(righe);
    size_t scartate = 0;
    while (scartate < righe.size() && ((iniziali >= 2 && scartate < iniziali) || RigaSpazzatura(righe[scartate].Testo))) {
        ++scartate;
    }
    if (scartate == righe.size()) return false;
    for (size_t i = 0; i < scartate; ++i) {
        const std::string t = Rifilato(righe[i].Testo);
        if (titolo.empty() && Racchiuso(t, '"', '"')) {
            titolo = Interno(t);
        } else if (artista.empty() && Racchiuso(t, '(', ')') && !RigaSpazzatura(t)) {
            artista = Interno(t);
        }
    }
    if (titolo == MaiuscoleUnicode(titolo)) titolo = MaiuscoleIniziali(titolo);
    righe.erase(righe.begin(), righe.begin() + static_cast<std::ptrdiff_t>(scartate));
    return true;
}
