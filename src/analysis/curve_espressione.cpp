#include "analysis/curve_espressione.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cmath>
#include <numbers>
#include <span>

#include "midi/traccia_midi.h"
#include "platform/arrotonda.h"
#include "platform/casuale.h"

namespace {


bool Leggi(const std::vector<uint8_t>& traccia, TArrayEventi& eventi) {
    LeggiTraccia(std::span<const uint8_t>(traccia), eventi);
    return !eventi.empty();
}

void Riscrivi(std::vector<uint8_t>& traccia, TArrayEventi& eventi) {
    std::vector<uint8_t> nuova;
    ScriviTraccia(nuova, eventi);
    traccia.swap(nuova);
}

// The controller events a sub-pass adds sort after the body's own events of their tick, in
// the order they were added.
struct TAggiunte {
    int32_t Letti = 0;
    TArrayEventi Eventi;

    void Aggiungi(int64_t tick, uint8_t canale, uint8_t numero, int64_t valore) {
        Eventi.push_back(EventoControllo(tick, canale, numero,
                                         static_cast<uint8_t>(std::clamp<int64_t>(valore, 0, 127)),
                                         Letti + static_cast<int32_t>(Eventi.size())));
    }

    bool Unisci(std::vector<uint8_t>& traccia, TArrayEventi& eventi) {
        if (Eventi.empty()) return false;
        eventi.insert(eventi.end(), Eventi.begin(), Eventi.end());
        Riscrivi(traccia, eventi);
        return true;
    }
};

// For every event, the tick of the first note-on of its channel that comes after it; -1 none.
std::vector<int64_t> ProssimaAccesa(const TArrayEventi& eventi) {
    std::vector<int64_t> prossima(eventi.size(), -1);
    std::array<int64_t, 16> dopo;
    dopo.fill(-1);
    for (size_t i = eventi.size(); i-- > 0;) {
        const TEventoMidi& e = eventi[i];
        if (!e.EMessaggioCanale()) continue;
        prossima[i] = dopo[e.Canale & 0x0F];
        if (e.ENotaOn()) dopo[e.Canale & 0x0F] = e.Tick;
    }
    return prossima;
}

struct TRegioneSfumata {
    int64_t Inizio = 0, Fine = 0;
};

// The written fades of each channel: a falling run of at least 8 expression events that
// loses at least 40 and more than 60 % of its level over at least two beats.
std::array<std::vector<TRegioneSfumata>, 16> Sfumature(const TArrayEventi& eventi, uint16_t divisione) {
    std::array<std::vector<TRegioneSfumata>, 16> regioni;
    std::array<std::vector<const TEventoMidi*>, 16> corsa;
    const auto chiudi = [&](size_t c) {
        const std::vector<const TEventoMidi*>& r = corsa[c];
        if (r.size() >= 8) {
            const int32_t primo = r.front()->Dato2, ultimo = r.back()->Dato2;
            if (primo - ultimo >= 40 && 100 * ultimo < 40 * primo && r.back()->Tick - r.front()->Tick >= 2 * int64_t{divisione})
                regioni[c].push_back({r.front()->Tick, r.back()->Tick});
        }
        corsa[c].clear();
    };
    for (const TEventoMidi& e : eventi) {
        if (!e.EControllo(11)) continue;
        const size_t c = e.Canale & 0x0F;
        if (!corsa[c].empty() && e.Dato2 > corsa[c].back()->Dato2) chiudi(c);
        corsa[c].push_back(&e);
    }
    for (size_t c = 0; c < 16; ++c) chiudi(c);
    return regioni;
}

bool InSfumatura(const std::vector<TRegioneSfumata>& regioni, int64_t tick) {
    return std::any_of(regioni.begin(), regioni.end(), [tick](const TRegioneSfumata& r) { return r.Inizio <= tick && tick <= r.Fine; });
}

}  // namespace

bool EstendiFineNote(std::vector<uint8_t>& traccia, uint16_t divisione, int32_t passiPerBattito, int32_t programma,
                     const TConfiniPedale& confini) {
    TArrayEventi eventi;
    if (!Leggi(traccia, eventi)) return false;
    const int64_t passo = std::max<int64_t>(1, divisione / (passiPerBattito < 1 ? 6 : passiPerBattito));
    const std::vector<int64_t> prossima = ProssimaAccesa(eventi);
    std::array<int32_t, 16> programmi;
    programmi.fill(programma);
    std::array<std::array<int32_t, 128>, 16> aperta;
    for (auto& a : aperta) a.fill(-1);
    std::array<std::array<bool, 128>, 16> rumore{};
    for (size_t i = 0; i < eventi.size(); ++i) {
        TEventoMidi& e = eventi[i];
        if (!e.EMessaggioCanale()) continue;
        const size_t c = e.Canale, nota = e.Dato1 & 0x7F;
        if (e.Tipo == 0xC0) programmi[c] = e.Dato1;
        if (e.ENotaOn()) {
            aperta[c][nota] = static_cast<int32_t>(i);
            rumore[c][nota] = programmi[c] == 120;
        } else if (e.ENotaOff()) {
            if (aperta[c][nota] >= 0 && !rumore[c][nota]) {
                const int64_t bersaglio = prossima[i] >= 0 ? prossima[i] : e.Tick + 4 * passo;
                const int64_t estensione = std::min(passo, std::max<int64_t>(0, bersaglio - e.Tick) / 2);
                if (estensione > 0) e.Tick = FineNotaConPedale(confini, e.Canale, e.Tick, e.Tick + estensione);
            }
            aperta[c][nota] = -1;
        }
    }
    Riscrivi(traccia, eventi);
    return true;
}

bool PortamentoArchi(std::vector<uint8_t>& traccia, uint16_t /*divisione*/, int32_t scartoMassimo, int32_t intervalloMassimo,
                     int32_t tempoPortamento) {
    TArrayEventi eventi;
    if (!Leggi(traccia, eventi)) return false;
    TAggiunte aggiunte{static_cast<int32_t>(eventi.size()), {}};
    std::array<int64_t, 16> fineTick;
    fineTick.fill(-1);
    std::array<int32_t, 16> fineNota{};
    for (const TEventoMidi& e : eventi) {
        if (!e.EMessaggioCanale()) continue;
        const size_t c = e.Canale;
        if (e.ENotaOff()) {
            fineTick[c] = e.Tick;
            fineNota[c] = e.Dato1;
        } else if (e.ENotaOn() && fineTick[c] >= 0) {
            const int32_t intervallo = std::abs(e.Dato1 - fineNota[c]);
            if (e.Tick - fineTick[c] > scartoMassimo || intervallo < 1 || intervallo > intervalloMassimo) continue;
            const int64_t t = std::max<int64_t>(0, e.Tick - 1);
            aggiunte.Aggiungi(t, e.Canale, 5, tempoPortamento);
            aggiunte.Aggiungi(t, e.Canale, 65, 127);
            aggiunte.Aggiungi(e.Tick + 2, e.Canale, 65, 0);
        }
    }
    return aggiunte.Unisci(traccia, eventi);
}

bool GonfiaVibratoArchi(std::vector<uint8_t>& traccia, uint16_t divisione, int64_t durataMinima, int32_t profondita,
                        int32_t centro, int32_t numeratore, int32_t denominatore, int32_t inizio, int32_t picco) {
    TArrayEventi eventi;
    if (!Leggi(traccia, eventi) || denominatore == 0) return false;
    TAggiunte aggiunte{static_cast<int32_t>(eventi.size()), {}};
    const auto sfumature = Sfumature(eventi, divisione);
    std::array<std::vector<int64_t>, 16> espressione;
    for (const TEventoMidi& e : eventi)
        if (e.EControllo(11)) espressione[e.Canale & 0x0F].push_back(e.Tick);
    const int64_t passoFremito = std::max<int64_t>(10, divisione / 16);
    std::array<int32_t, 128> aperta;
    aperta.fill(-1);
    for (size_t i = 0; i < eventi.size(); ++i) {
        const TEventoMidi& e = eventi[i];
        if (!e.EMessaggioCanale()) continue;
        const size_t nota = e.Dato1 & 0x7F;
        if (e.ENotaOn()) {
            aperta[nota] = static_cast<int32_t>(i);
            continue;
        }
        if (!e.ENotaOff() || aperta[nota] < 0) continue;
        const TEventoMidi& on = eventi[static_cast<size_t>(aperta[nota])];
        aperta[nota] = -1;
        const int64_t d = e.Tick - on.Tick;
        const uint8_t c = on.Canale & 0x0F;
        const std::vector<int64_t>& cc11 = espressione[c];
        const auto dentro = std::upper_bound(cc11.begin(), cc11.end(), on.Tick);
        if (d < durataMinima || (dentro != cc11.end() && *dentro < e.Tick)) continue;
        const std::vector<TRegioneSfumata>& fade = sfumature[c];
        const auto espr = [&](int64_t t, int64_t v) {
            if (!InSfumatura(fade, t)) aggiunte.Aggiungi(t, c, 11, v);
        };

        const int64_t t0 = on.Tick + 1;
        int64_t t1 = on.Tick + std::min<int64_t>(d / 3, divisione / 2);
        if (t1 <= t0) t1 = t0 + 1;
        const int64_t n = std::clamp<int64_t>(t1 - t0, 2, 24);
        for (int64_t k = 0; k <= n; ++k) espr(t0 + (t1 - t0) * k / n, inizio + (picco - inizio) * k / n);

        for (int64_t t = on.Tick + passoFremito; t < e.Tick; t += passoFremito) {
            const int64_t valore = (inizio + picco) / 2 + platform::Casuale(11) - 5;
            espr(t, valore);
        }

        if (profondita > 0) {
            const int64_t periodo = std::max<int64_t>(8, (96 + 4 * (c % 5)) * (divisione / 2) / 100);
            const int64_t partenza = on.Tick + numeratore * d / denominatore;
            const int64_t termine = on.Tick + d - periodo / 4;
            int64_t t = partenza;
            for (int punti = 0; t < termine && punti < 401; ++punti, t += periodo / 16) {
                const double fase = 2.0 * std::numbers::pi * static_cast<double>(t - partenza) / static_cast<double>(periodo) + 0.9 * c;
                aggiunte.Aggiungi(t, c, 1, centro + platform::Arrotonda(profondita * std::sin(fase)));
            }
            aggiunte.Aggiungi(e.Tick, c, 1, centro);
        }
        espr(e.Tick, inizio);
    }
    return aggiunte.Unisci(traccia, eventi);
}
