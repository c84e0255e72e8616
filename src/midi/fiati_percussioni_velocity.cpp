// Brass and reeds that play louder than the rest of the song come down to its level, and
// the notes that start right after a sung syllable are softened further so the voice stays
// on top.
#include <algorithm>

#include "midi/fiati_percussioni.h"
#include "midi/figure_chitarra_note.h"
#include "midi/stato_midi.h"
#include "platform/arrotonda.h"

namespace {

constexpr uint8_t kMetaTesto = 5;

std::vector<const TArrayEventi*> Puntatori(const std::vector<TArrayEventi>& tracce) {
    std::vector<const TArrayEventi*> p;
    for (const TArrayEventi& t : tracce) p.push_back(&t);
    return p;
}

bool GuidaValida(int32_t canale) { return canale >= 0 && canale <= 15 && canale != kCanaleBatteria; }

// Ticks of the lyric syllables after the first window (the opening count-in has none worth
// following), ascending.
std::vector<int64_t> TickSillabe(const std::vector<TArrayEventi>& tracce, int64_t finestra) {
    std::vector<int64_t> tick;
    for (const TArrayEventi& t : tracce)
        for (const TEventoMidi& e : t)
            if (e.EMeta(kMetaTesto) && e.Tick > finestra) tick.push_back(e.Tick);
    std::sort(tick.begin(), tick.end());
    return tick;
}

bool VicinoASillaba(const std::vector<int64_t>& sillabe, int64_t tick, int64_t finestra) {
    const auto dopo = std::upper_bound(sillabe.begin(), sillabe.end(), tick);
    return dopo != sillabe.begin() && tick - *(dopo - 1) < finestra;
}

uint8_t Limitata(double velocita) { return static_cast<uint8_t>(std::clamp<int64_t>(platform::Arrotonda(velocita), 1, 127)); }

}  // namespace

TVelocitaCanali VelocitaCanali(const std::vector<const TArrayEventi*>& tracce) {
    TVelocitaCanali v{};
    for (const TArrayEventi* t : tracce)
        for (const TEventoMidi& e : *t) {
            if (!e.ENotaOn()) continue;
            TVelocitaCanale& c = v[e.Canale & 0x0F];
            ++c.Numero;
            c.Somma += e.Dato2;
            c.Minima = std::min<int32_t>(c.Minima, e.Dato2);
            c.Massima = std::max<int32_t>(c.Massima, e.Dato2);
        }
    return v;
}

TCanaliPasso CanaliVelocityPiatta(const TVelocitaCanali& velocita) {
    TCanaliPasso piatti{};
    for (int c = 0; c < 16; ++c) {
        const TVelocitaCanale& v = velocita[c];
        piatti[c] = c != kCanaleBatteria && v.Numero >= 20 && v.Massima - v.Minima <= 3 && v.Media() >= 95.0;
    }
    return piatti;
}

void CanaliEsclusiRiferimento(const std::vector<TArrayEventi>& tracce, TCanaliPasso& esclusi) {
    esclusi = CanaliVelocityPiatta(VelocitaCanali(Puntatori(tracce)));
    for (const int32_t guida : {StatoMidiCorrector.GuidaMutata, StatoMidiCorrector.GuidaMutata2})
        if (GuidaValida(guida)) esclusi[guida] = true;
}

double VelocityRiferimento(const std::vector<TArrayEventi>& tracce, const TCanaliPasso& ance,
                           const TCanaliPasso& percussioni) {
    TCanaliPasso esclusi{};
    CanaliEsclusiRiferimento(tracce, esclusi);
    const TVelocitaCanali velocita = VelocitaCanali(Puntatori(tracce));
    double somma = 0.0;
    int canali = 0;
    for (int c = 0; c < 16; ++c) {
        if (c == kCanaleBatteria || velocita[c].Numero < 8 || esclusi[c] || ance[c] || percussioni[c]) continue;
        somma += velocita[c].Media();
        ++canali;
    }
    return canali > 0 ? somma / canali : 0.0;
}

void BilanciaVelocityFiati(std::vector<TArrayEventi>& tracce, const TCanaliPasso& ance,
                           const TCanaliPasso& percussioni, int32_t divisione) {
    double riferimento = VelocityRiferimento(tracce, ance, percussioni);
    if (riferimento <= 0.0) riferimento = 85.0;
    riferimento = std::clamp(riferimento, 60.0, 100.0);
    const int64_t finestra = 2 * static_cast<int64_t>(divisione);
    const std::vector<int64_t> sillabe = TickSillabe(tracce, finestra);
    const TVelocitaCanali velocita = VelocitaCanali(Puntatori(tracce));

    std::array<double, 16> fattore;
    fattore.fill(1.0);
    for (int c = 0; c < 16; ++c)
        if (ance[c] && velocita[c].Numero >= 8 && velocita[c].Media() > riferimento)
            fattore[c] = std::max(0.7, riferimento / velocita[c].Media());

    for (TArrayEventi& t : tracce)
        for (TEventoMidi& e : t) {
            if (!e.ENotaOn() || !ance[e.Canale & 0x0F]) continue;
            const double f = fattore[e.Canale & 0x0F];
            if (VicinoASillaba(sillabe, e.Tick, finestra))
                e.Dato2 = Limitata(e.Dato2 * f * 0.75);
            else if (f < 1.0)
                e.Dato2 = Limitata(e.Dato2 * f);
        }
}
