#include "lyrics/sillabe_midi.h"

namespace {

constexpr uint8_t kMetaTesto = 0x01;
constexpr uint8_t kMetaLyric = 0x05;

TSillabeMLive EventiTesto(const TArrayEventi& eventi, uint8_t tipoMeta, bool soloTestiKar) {
    TSillabeMLive sillabe;
    for (const TEventoMidi& e : eventi) {
        if (!e.EMeta(tipoMeta)) continue;
        std::string testo(e.Dati.begin(), e.Dati.end());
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
