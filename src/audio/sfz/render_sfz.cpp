#include "audio/sfz/render_sfz.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>

#include "audio/sfz/sfz_banco.h"
#include "audio/sfz/sfz_midi.h"
#include "audio/sfz/sfz_sintetizzatore.h"
#include "audio/wav_scrittura.h"
#include "platform/unita.h"

namespace {

constexpr int kBlocco = 256;

using Uscita = std::function<void(const float* sinistro, const float* destro, int frame)>;

struct Corsa {
    TSintetizzatoreSfz sint;
    const TSequenzaSfz& sequenza;
    const std::atomic<bool>* annulla;
    std::array<float, kBlocco> sinistro{}, destro{};
};

bool Annullato(const Corsa& c) { return c.annulla != nullptr && c.annulla->load(std::memory_order_relaxed); }

// Plays the events from `evento` on, up to frame `fine` (exclusive), starting at `frame`.
// False on a cancel.
bool Suona(Corsa& c, size_t& evento, int64_t& frame, int64_t fine, const Uscita& uscita) {
    const auto& eventi = c.sequenza.Eventi;
    while (frame < fine) {
        while (evento < eventi.size() && eventi[evento].Frame <= frame) EventoSintetizzatoreSfz(c.sint, eventi[evento++]);
        int64_t fineBlocco = std::min<int64_t>(fine, frame + kBlocco);
        if (evento < eventi.size()) fineBlocco = std::min(fineBlocco, eventi[evento].Frame);
        const auto n = static_cast<int>(fineBlocco - frame);
        std::fill_n(c.sinistro.begin(), n, 0.0f);
        std::fill_n(c.destro.begin(), n, 0.0f);
        RenderSintetizzatoreSfz(c.sint, c.sinistro.data(), c.destro.data(), n);
        if (uscita) uscita(c.sinistro.data(), c.destro.data(), n);
        frame = fineBlocco;
        if (Annullato(c)) return false;
    }
    return true;
}

// The whole song: to `frameTotali`, or (with -1) through the last event and the tails, at
// most to `massimi`. Returns the frames played, or -1 on a cancel.
int64_t Esegui(TBancoSfz& banco, const TSequenzaSfz& sequenza, TAvvisiSfz& avvisi, uint32_t frequenza,
               int64_t frameTotali, int64_t massimi, const std::atomic<bool>* annulla, const Uscita& uscita) {
    Corsa c{{}, sequenza, annulla, {}, {}};
    PreparaSintetizzatoreSfz(c.sint, banco, avvisi, frequenza);
    size_t evento = 0;
    int64_t frame = 0;
    if (frameTotali >= 0) return Suona(c, evento, frame, frameTotali, uscita) ? frame : -1;
    if (!Suona(c, evento, frame, sequenza.FrameFine, uscita)) return -1;
    while (evento < sequenza.Eventi.size()) EventoSintetizzatoreSfz(c.sint, sequenza.Eventi[evento++]);
    RilasciaTuttoSfz(c.sint);
    const int64_t limite = std::min(massimi, frame + static_cast<int64_t>(kCodaMassimaSfz * frequenza));
    while (frame < limite && VociAttiveSfz(c.sint))
        if (!Suona(c, evento, frame, std::min<int64_t>(limite, frame + kBlocco), uscita)) return -1;
    return frame;
}

std::string PiccoOltre(double picco) {
    std::array<char, 96> testo{};
    std::snprintf(testo.data(), testo.size(), "picco oltre il fondo scala: +%.1f dB, campioni float non tagliati",
                  platform::DbDaGuadagno(picco));
    return testo.data();
}

TRisultatoRenderSfz Errore(std::string testo) {
    TRisultatoRenderSfz r;
    r.Errore = std::move(testo);
    return r;
}

// One pass: without the end-of-track length the header is written again once the tails
// have died away.
TRisultatoRenderSfz Scrivi(const TOpzioniRenderSfz& o, TBancoSfz& banco, const TSequenzaSfz& sequenza,
                           TAvvisiSfz& avvisi, int64_t massimi) {
    TRisultatoRenderSfz r;
    const int64_t attesi = o.FinoFineTraccia ? sequenza.FrameFine : 0;
    TScrittoreWavFloat wav(o.Wav, 2, o.Frequenza, attesi);
    std::array<float, 2 * kBlocco> interlacciati{};
    const Uscita uscita = [&](const float* s, const float* d, int n) {
        float picco = 0.0f;
        for (int i = 0; i < n; ++i) {
            interlacciati[static_cast<size_t>(2 * i)] = s[i];
            interlacciati[static_cast<size_t>(2 * i + 1)] = d[i];
            picco = std::max({picco, std::fabs(s[i]), std::fabs(d[i])});
        }
        r.Picco = std::max(r.Picco, static_cast<double>(picco));
        wav.Scrivi(std::span<const float>(interlacciati.data(), static_cast<size_t>(2 * n)));
    };
    const int64_t frame = Esegui(banco, sequenza, avvisi, o.Frequenza, o.FinoFineTraccia ? attesi : -1, massimi,
                                 o.Annulla, uscita);
    if (frame < 0) {
        r.Esito = TEsitoRenderSfz::Annullato;
        return r;  // the writer deletes the partial file
    }
    if (!o.FinoFineTraccia) wav.RiscriviIntestazione(frame);
    wav.Chiudi();
    r.Esito = TEsitoRenderSfz::Riuscito;
    r.Frame = frame;
    return r;
}

}  // namespace

TRisultatoRenderSfz RenderSfz(const TOpzioniRenderSfz& o, TAvvisiSfz& avvisi) {
    if (o.Frequenza < kFrequenzaMinimaSfz || o.Frequenza > kFrequenzaMassimaSfz)
        return Errore("frequenza di campionamento non supportata: " + std::to_string(o.Frequenza));
    TBancoSfz banco;
    std::string errore;
    if (!CaricaBancoSfz(o.Sfz, banco, avvisi, errore)) return Errore(errore);
    TSequenzaSfz sequenza;
    if (!LeggiSequenzaSfz(o.Midi, o.Frequenza, sequenza, errore)) return Errore(errore);
    // A WAV cannot hold more frames; a corrupt far tick must not start an endless render.
    constexpr int64_t kFrameMassimi = kMaxByteDatiWavFloat / 8;
    if (sequenza.FrameFine > kFrameMassimi) return Errore("il brano e' troppo lungo per un file WAV");
    try {
        TRisultatoRenderSfz r = Scrivi(o, banco, sequenza, avvisi, kFrameMassimi);
        if (r.Esito == TEsitoRenderSfz::Riuscito && r.Picco > 1.0) avvisi.Aggiungi(PiccoOltre(r.Picco));
        return r;
    } catch (const std::exception& e) {
        return Errore(e.what());
    }
}
