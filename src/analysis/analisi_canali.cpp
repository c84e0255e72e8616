#include "analysis/analisi_canali.h"

#include <algorithm>

#include "analysis/scansione_midi.h"
#include "midi/evento_midi.h"

namespace {


TScansioneMidi SoloEventi(std::function<void(const TEventoScansione&)> suEvento) {
    TScansioneMidi s;
    s.SuEvento = std::move(suEvento);
    return s;
}

}  // namespace

bool AnalizzaMidiCanali(const std::string& nomeFile, TCanaliInfoArray& info) {
    info = {};
    TCanaliInfoArray trovati{};
    const bool ok = ScansionaMidi(nomeFile, SoloEventi([&](const TEventoScansione& e) {
        TCanaleInfo& canale = trovati[static_cast<size_t>(e.Canale())];
        if (e.Tipo() == 0xC0 && canale.Programma == -1) canale.Programma = e.Dato1;
        if (e.ENotaOn()) canale.Usato = true;
    }));
    if (ok) info = trovati;
    return ok;
}

bool CalcolaPolifoniaMediaCanali(const std::string& nomeFile, TPolifoniaCanaliArray& polifonia) {
    polifonia.fill(1.0);
    std::array<int32_t, 16> suonanti{};
    std::array<int64_t, 16> somma{};
    std::array<int64_t, 16> conteggio{};
    const bool ok = ScansionaMidi(nomeFile, SoloEventi([&](const TEventoScansione& e) {
        const auto c = static_cast<size_t>(e.Canale());
        if (e.ENotaOn()) {
            ++suonanti[c];
            somma[c] += suonanti[c];
            ++conteggio[c];
        } else if (e.ENotaOff() && suonanti[c] > 0) {
            --suonanti[c];
        }
    }));
    if (!ok) return false;
    for (size_t c = 0; c < 16; ++c)
        if (conteggio[c] > 0) polifonia[c] = static_cast<double>(somma[c]) / static_cast<double>(conteggio[c]);
    return true;
}

TGainCanaliArray CalcolaGainNormalizzazioneCanali(const std::string& nomeFile, const TCanaliInfoArray& info) {
    TGainCanaliArray gain;
    gain.fill(1.0);
    std::array<int64_t, 16> conteggio{};
    std::array<int64_t, 16> somma{};
    const bool ok = ScansionaMidi(nomeFile, SoloEventi([&](const TEventoScansione& e) {
        if (!e.ENotaOn()) return;
        ++conteggio[static_cast<size_t>(e.Canale())];
        somma[static_cast<size_t>(e.Canale())] += e.Dato2;
    }));
    if (!ok) return gain;
    std::array<double, 16> media{};
    double totale = 0;
    int validi = 0;
    for (size_t c = 0; c < 16; ++c) {
        if (conteggio[c] == 0) continue;
        media[c] = static_cast<double>(somma[c]) / static_cast<double>(conteggio[c]);
        if (info[c].Usato) {
            totale += media[c];
            ++validi;
        }
    }
    if (validi == 0) return gain;
    const double riferimento = totale / validi;
    for (size_t c = 0; c < 16; ++c) {
        if (!info[c].Usato || conteggio[c] == 0 || media[c] <= 0) continue;
        const bool batteria = c == kCanaleBatteria;
        gain[c] = std::clamp(riferimento / media[c], batteria ? 0.8 : 0.7, batteria ? 1.3 : 1.5);
    }
    return gain;
}
