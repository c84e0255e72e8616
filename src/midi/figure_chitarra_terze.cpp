// Transcribers often hear a suspended fourth where the band plays a plain triad: a guitar
// chord of root, fourth and fifth takes the third that the other instruments play around it.
#include <algorithm>
#include <array>
#include <set>

#include "midi/correttore_tipi.h"
#include "midi/fiati_percussioni.h"
#include "midi/figure_chitarra_note.h"

namespace {

using TTickPerClasse = std::array<std::vector<int64_t>, 12>;

// The note-ons of the other channels that can prove a third: per channel and pitch class,
// their ticks ascending. Built the first time a chord needs it; a channel is gathered again
// after its own chords changed.
struct TProveTerza {
    bool Pronte = false;
    TCanaliPasso Piatti{};
    std::array<TTickPerClasse, 16> Tick;
};

void RaccogliCanale(TProveTerza& prove, const std::vector<const TArrayEventi*>& tracce, uint8_t canale) {
    TTickPerClasse& tick = prove.Tick[canale];
    for (auto& v : tick) v.clear();
    for (const TArrayEventi* t : tracce)
        for (const TEventoMidi& e : *t)
            if (e.ENotaOn() && e.Canale == canale) tick[e.Dato1 % 12].push_back(e.Tick);
    for (auto& v : tick) std::sort(v.begin(), v.end());
}

void PreparaProve(TProveTerza& prove, const std::vector<const TArrayEventi*>& tracce) {
    if (prove.Pronte) return;
    prove.Piatti = CanaliVelocityPiatta(VelocitaCanali(tracce));
    for (uint8_t c = 0; c < 16; ++c)
        if (c != kCanaleBatteria) RaccogliCanale(prove, tracce, c);
    prove.Pronte = true;
}

bool TickEntro(const std::vector<int64_t>& tick, int64_t centro, int64_t raggio) {
    const auto primo = std::lower_bound(tick.begin(), tick.end(), centro - raggio);
    return primo != tick.end() && *primo <= centro + raggio;
}

bool TerzaInAltriCanali(const TProveTerza& prove, uint8_t canale, int64_t tick, int32_t divisione, int minore,
                        int maggiore) {
    for (uint8_t c = 0; c < 16; ++c) {
        if (c == kCanaleBatteria || c == canale || prove.Piatti[c]) continue;
        if (TickEntro(prove.Tick[c][minore], tick, divisione) || TickEntro(prove.Tick[c][maggiore], tick, divisione))
            return true;
    }
    return false;
}

// The current track's note-ons of every channel but 9 by pitch class, kept up to date while
// chords change.
struct TClassiTraccia {
    bool Pronte = false;
    std::array<std::multiset<int64_t>, 12> Tick;
};

bool SoloTerzaMaggioreVicina(TClassiTraccia& classi, const TArrayEventi& traccia, int64_t tick, int32_t divisione,
                             int minore, int maggiore) {
    if (!classi.Pronte) {
        for (const TEventoMidi& e : traccia)
            if (e.ENotaOn() && e.Canale != kCanaleBatteria) classi.Tick[e.Dato1 % 12].insert(e.Tick);
        classi.Pronte = true;
    }
    const auto presente = [&](int classe) {
        const auto primo = classi.Tick[classe].lower_bound(tick - divisione);
        return primo != classi.Tick[classe].end() && *primo <= tick + divisione;
    };
    return presente(maggiore) && !presente(minore);
}

// Root p with fourth p + 5 and fifth p + 7 in a three-class chord without any third; -1 when
// the chord is not of that shape.
int RadiceSospesa(const std::vector<size_t>& accordo, const TArrayEventi& traccia) {
    uint32_t classi = 0;
    for (const size_t i : accordo) classi |= 1u << (traccia[i].Dato1 % 12);
    if (__builtin_popcount(classi) != 3) return -1;
    const auto ha = [&](int c) { return (classi >> (c % 12)) & 1u; };
    for (int a = 0; a < 12; ++a)
        if (ha(a) && (ha(a + 3) || ha(a + 4))) return -1;
    for (int p = 0; p < 12; ++p)
        if (ha(p) && ha(p + 5) && ha(p + 7)) return p;
    return -1;
}

struct TStatoTerze {
    const std::vector<const TArrayEventi*>& Tracce;
    int32_t Divisione;
    TProveTerza Prove;
    TClassiTraccia Classi;
};

// Note-offs of one channel per note number, by index, for "the first later note-off".
using TSpenteCanale = std::array<std::set<size_t>, 128>;

TSpenteCanale SpenteCanale(const TArrayEventi& traccia, uint8_t canale) {
    TSpenteCanale spente;
    for (size_t i = 0; i < traccia.size(); ++i)
        if (traccia[i].DelCanale(canale) && traccia[i].ENotaOff()) spente[traccia[i].Dato1 & 0x7F].insert(i);
    return spente;
}

void SpostaNota(TArrayEventi& traccia, TSpenteCanale& spente, TClassiTraccia& classi, size_t on, int spostamento) {
    TEventoMidi& e = traccia[on];
    const uint8_t vecchia = e.Dato1;
    const uint8_t nuova = static_cast<uint8_t>(vecchia + spostamento);
    classi.Tick[vecchia % 12].erase(classi.Tick[vecchia % 12].find(e.Tick));
    classi.Tick[nuova % 12].insert(e.Tick);
    e.Dato1 = nuova;
    std::set<size_t>& daVecchia = spente[vecchia & 0x7F];
    const auto off = daVecchia.upper_bound(on);
    if (off == daVecchia.end()) return;
    traccia[*off].Dato1 = nuova;
    spente[nuova & 0x7F].insert(*off);
    daVecchia.erase(off);
}

// True when the chord changed.
bool CorreggiQuartaAccordo(TStatoTerze& s, TArrayEventi& traccia, uint8_t canale, const std::vector<size_t>& accordo,
                           TSpenteCanale& spente) {
    const int p = RadiceSospesa(accordo, traccia);
    if (p < 0) return false;
    const int quarta = (p + 5) % 12;
    const int minore = (p + 3) % 12;
    const int maggiore = (p + 4) % 12;
    const int64_t tick = traccia[accordo.front()].Tick;
    PreparaProve(s.Prove, s.Tracce);
    if (!TerzaInAltriCanali(s.Prove, canale, tick, s.Divisione, minore, maggiore)) return false;
    const int spostamento = SoloTerzaMaggioreVicina(s.Classi, traccia, tick, s.Divisione, minore, maggiore) ? -1 : -2;
    // A fourth at the very bottom of the note range has no third below it: the chord stays.
    for (const size_t i : accordo)
        if (traccia[i].Dato1 % 12 == quarta && traccia[i].Dato1 + spostamento < 0) return false;
    for (const size_t i : accordo)
        if (traccia[i].Dato1 % 12 == quarta) SpostaNota(traccia, spente, s.Classi, i, spostamento);
    return true;
}

bool CorreggiCanale(TStatoTerze& s, TArrayEventi& traccia, uint8_t canale, int64_t finestra) {
    bool cambiato = false;
    TSpenteCanale spente;
    bool spentePronte = false;
    std::vector<size_t> accordo;
    const auto giudica = [&] {
        if (accordo.empty() || RadiceSospesa(accordo, traccia) < 0) return;
        if (!spentePronte) {
            spente = SpenteCanale(traccia, canale);
            spentePronte = true;
        }
        cambiato |= CorreggiQuartaAccordo(s, traccia, canale, accordo, spente);
    };
    for (size_t i = 0; i < traccia.size(); ++i) {
        const TEventoMidi& e = traccia[i];
        if (!e.DelCanale(canale) || !e.ENotaOn()) continue;
        if (!accordo.empty() && e.Tick > traccia[accordo.front()].Tick + finestra) {
            giudica();
            accordo.clear();
        }
        accordo.push_back(i);
    }
    giudica();
    return cambiato;
}

}  // namespace

void CorreggiTerzeAccordiChitarra(TArrayEventi& traccia, const TCanaliPasso& canali, int64_t finestraAccordo,
                                  int32_t divisione, const std::vector<TArrayEventi>& tracceCorrezione) {
    // The run's tracks hold this very track: a chord changed here is seen by the channels
    // corrected after it.
    std::vector<const TArrayEventi*> tracce;
    for (const TArrayEventi& t : tracceCorrezione) tracce.push_back(&t);
    if (tracce.empty()) tracce.push_back(&traccia);
    TStatoTerze s{tracce, divisione, {}, {}};
    for (uint8_t c = 0; c < 16; ++c) {
        if (!canali[c] || c == kCanaleBatteria) continue;
        if (CorreggiCanale(s, traccia, c, finestraAccordo) && s.Prove.Pronte) RaccogliCanale(s.Prove, tracce, c);
    }
}
