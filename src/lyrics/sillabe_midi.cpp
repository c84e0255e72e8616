#include "lyrics/sillabe_midi.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr uint8_t kMetaTesto = 0x01;
constexpr uint8_t kMetaLyric = 0x05;

// The start of a text of at most kMassimoSillaba bytes, cut before a UTF-8 continuation byte.
std::string TestoLimitato(const std::vector<uint8_t>& dati) {
    size_t n = std::min(dati.size(), kMassimoSillaba);
    if (n < dati.size())
        while (n > 0 && (dati[n] & 0xC0) == 0x80) --n;
    return std::string(dati.begin(), dati.begin() + static_cast<std::ptrdiff_t>(n));
}

TSillabeMLive EventiTesto(const TArrayEventi& eventi, uint8_t tipoMeta, bool soloTestiKar) {
    TSillabeMLive sillabe;
    for (const TEventoMidi& e : eventi) {
        if (!e.EMeta(tipoMeta)) continue;
        std::string testo = TestoLimitato(e.Dati);
        if (soloTestiKar && (testo.empty() || testo[0] == '@')) continue;
        if (!sillabe.empty() && sillabe.back().Tick == e.Tick && sillabe.back().Testo == testo) continue;
        sillabe.push_back({e.Tick, std::move(testo)});
    }
    return sillabe;
}

}  // namespace

TTestiMidi RaccogliSillabeMidi(const TArrayEventi& eventi) {
    TTestiMidi testi;
    testi.Sillabe = EventiTesto(eventi, kMetaLyric, false);
    if (!testi.Sillabe.empty()) return testi;
    if (EstraiTestiMLive(eventi, testi.Sillabe, testi.Titolo, testi.Artista)) {
        testi.MLive = true;
        return testi;
    }
    testi.Sillabe = EventiTesto(eventi, kMetaTesto, true);
    return testi;
}
