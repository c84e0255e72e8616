#include "audio/sfz/sfz_campione.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

struct ChiudiSndfile {
    void operator()(SNDFILE* f) const { sf_close(f); }
};

constexpr sf_count_t kFrameBlocco = 16384;

void LeggiLoop(SNDFILE* f, TCampioneSfz& c) {
    SF_INSTRUMENT strumento{};
    if (sf_command(f, SFC_GET_INSTRUMENT, &strumento, sizeof strumento) != SF_TRUE || strumento.loop_count < 1) return;
    // libsndfile gives the end one past the last frame of the loop.
    const int64_t inizio = strumento.loops[0].start;
    const int64_t fine = static_cast<int64_t>(strumento.loops[0].end) - 1;
    if (inizio >= 0 && fine > inizio && fine < c.Frame) {
        c.LoopInizio = inizio;
        c.LoopFine = fine;
    }
}

}  // namespace

bool CaricaCampioneSfz(const std::string& percorso, TCampioneSfz& c, bool& troncato, std::string& errore) {
    c = {};
    troncato = false;
    SF_INFO info{};
    std::unique_ptr<SNDFILE, ChiudiSndfile> f(sf_open(percorso.c_str(), SFM_READ, &info));
    if (!f) {
        errore = sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        errore = "formato non valido";
        return false;
    }
    c.Canali = std::min(info.channels, 2);
    c.Frequenza = info.samplerate;
    std::vector<float> blocco(static_cast<size_t>(kFrameBlocco) * static_cast<size_t>(info.channels));
    // The header's count may lie (a cut or broken file): it only sizes the first reservation.
    const auto attesi = static_cast<size_t>(std::clamp<sf_count_t>(info.frames, 0, kFrameMassimiCampione)) +
                        TCampioneSfz::kGuardiaPrima + TCampioneSfz::kGuardiaDopo;
    c.Sinistro.reserve(attesi);
    c.Sinistro.assign(TCampioneSfz::kGuardiaPrima, 0.0f);
    if (c.Canali == 2) {
        c.Destro.reserve(attesi);
        c.Destro.assign(TCampioneSfz::kGuardiaPrima, 0.0f);
    }
    while (c.Frame < kFrameMassimiCampione) {
        const sf_count_t voluti = std::min<sf_count_t>(kFrameBlocco, kFrameMassimiCampione - c.Frame);
        const sf_count_t letti = sf_readf_float(f.get(), blocco.data(), voluti);
        if (letti <= 0) break;
        for (sf_count_t i = 0; i < letti; ++i) {
            const float* frame = blocco.data() + i * info.channels;
            // A broken float file can carry NaN or infinities: they would poison every voice.
            c.Sinistro.push_back(std::isfinite(frame[0]) ? frame[0] : 0.0f);
            if (c.Canali == 2) c.Destro.push_back(std::isfinite(frame[1]) ? frame[1] : 0.0f);
        }
        c.Frame += letti;
    }
    if (c.Frame >= kFrameMassimiCampione) troncato = sf_readf_float(f.get(), blocco.data(), 1) > 0;
    if (c.Frame == 0) {
        errore = "nessun campione audio";
        return false;
    }
    c.Sinistro.resize(c.Sinistro.size() + TCampioneSfz::kGuardiaDopo, 0.0f);
    if (c.Canali == 2) c.Destro.resize(c.Destro.size() + TCampioneSfz::kGuardiaDopo, 0.0f);
    LeggiLoop(f.get(), c);
    return true;
}
