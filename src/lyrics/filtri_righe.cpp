#include "lyrics/filtri_righe.h"

#include <algorithm>

#include "lyrics/maiuscole.h"
#include "lyrics/testo_base.h"
#include "platform/testo_ascii.h"

namespace {

constexpr int64_t kFinePrimeRighe = 1000;
// Title and credit lines stand before the song's introduction: the singing starts at least
// this long after the last of them.
constexpr int64_t kPausaDopoTitoli = 2000;

bool Racchiuso(const std::string& t, char apre, char chiude) {
    return t.size() > 2 && t.front() == apre && t.back() == chiude;
}

std::string Interno(const std::string& t) { return Rifilato(t.substr(1, t.size() - 2)); }

size_t RigheIniziali(const TRighe& righe) {
    size_t n = 0;
    while (n < righe.size() && righe[n].Inizio < kFinePrimeRighe) ++n;
    return n;
}

// The early lines read as a title block when a pause parts them from the line after them,
// or when nothing follows them at all.
bool PausaDopoIniziali(const TRighe& righe, size_t iniziali) {
    if (iniziali == righe.size()) return true;
    int64_t fine = 0;
    for (size_t i = 0; i < iniziali; ++i) fine = std::max(fine, righe[i].Fine);
    return righe[iniziali].Inizio - fine >= kPausaDopoTitoli;
}

// A line written as a title ("...") or as an artist or credit ((...)).
bool SegnataComeTitolo(const std::string& testo) {
    const std::string t = Rifilato(testo);
    return Racchiuso(t, '"', '"') || Racchiuso(t, '(', ')');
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
    // Several lines at the very start are a title block only when they read as one: a song
    // whose singing starts at once keeps its first lines.
    const size_t iniziali = RigheIniziali(righe);
    const bool bloccoTitoli = iniziali >= 2 && PausaDopoIniziali(righe, iniziali);
    const auto scartata = [&](size_t i) {
        const bool diTitolo = iniziali >= 2 && i < iniziali && (bloccoTitoli || SegnataComeTitolo(righe[i].Testo));
        return diTitolo || RigaSpazzatura(righe[i].Testo);
    };
    size_t scartate = 0;
    while (scartate < righe.size() && scartata(scartate)) ++scartate;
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
