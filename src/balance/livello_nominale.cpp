/*
 * Estimates how loud each MIDI channel is meant to be from its notes alone, without any audio.
 * Events are read twice: the first pass gathers what identifies a choir written at velocity 1,
 * which is known only once all notes are seen, and the second turns every note into a level with
 * the controllers in force at that moment. The median of those levels is the channel's result. The
 * two median helpers also serve measured profiles.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/cori_minimi.h"
#include "balance/riferimento_sfz.h"
#include "midi/traccia_midi.h"
#include "platform/formato_numeri.h"
#include "platform/unita.h"

namespace {

constexpr double kSilenzio = -65.0;
// A channel with fewer notes keeps level 0.0 and is marked not credible.
constexpr size_t kNoteCredibili = 8;

// Running state of one channel. The controller values hold until the file sets others, and VelMin
// and VelMax start outside the note range so that the first note sets both.
struct TCanaleNominale {
    int32_t Programma = 0;
    int32_t Cc7 = 100;
    int32_t Cc11 = 127;
    int32_t Note = 0;
    int32_t VelMin = 128;
    int32_t VelMax = 0;
    bool NonCoro = false;
    std::vector<double> Livelli;
};


// A value of 0 is read as 1, since a ratio of zero has no finite level in dB.
double Db40(int32_t valore) { return platform::DbDaRapportoMidi(std::max(valore, 1) / 127.0); }

// A choir written at velocity 1 everywhere is a file that relies on the player's restored
// chorus velocity; its level is read at that velocity.
bool CoroVelocitaUno(const TCanaleNominale& c, int32_t canale) {
    return canale != kCanaleBatteria && !c.NonCoro && c.Note >= 4 && c.VelMin == 1 && c.VelMax == 1;
}

void PrimoPassaggio(const TArrayEventi& eventi, std::array<TCanaleNominale, 16>& canali) {
    for (const TEventoMidi& e : eventi) {
        if (e.Canale >= 16) continue;
        TCanaleNominale& c = canali[e.Canale];
        if (e.Tipo == 0xC0) c.Programma = e.Dato1;
        if (!e.ENotaOn()) continue;
        ++c.Note;
        c.VelMin = std::min<int32_t>(c.VelMin, e.Dato2);
        c.VelMax = std::max<int32_t>(c.VelMax, e.Dato2);
        // Judged by the program in force at the note, and never taken back: one note outside
        // 52..54 rules the choir out for the whole song.
        if (c.Programma < 52 || c.Programma > 54) c.NonCoro = true;
    }
}

void SecondoPassaggio(const TArrayEventi& eventi, std::array<TCanaleNominale, 16>& canali,
                      const std::array<bool, 16>& cori) {
    for (const TEventoMidi& e : eventi) {
        if (e.Canale >= 16) continue;
        TCanaleNominale& c = canali[e.Canale];
        if (e.EControllo(7)) c.Cc7 = e.Dato2;
        if (e.EControllo(11)) c.Cc11 = e.Dato2;
        if (!e.ENotaOn()) continue;
        const int32_t v = cori[e.Canale] && e.Dato2 == 1 ? VelocitaCoroRecuperato() : e.Dato2;
        // Velocity, volume and expression multiply as ratios, so their dB values add up. A later
        // controller change does not alter notes already stored.
        c.Livelli.push_back(Db40(v) + Db40(c.Cc7) + Db40(c.Cc11));
    }
}

}  // namespace

// Sorts the caller's vector in place. For an even count it takes the upper of the two middle
// values: -30, -20, -10, 0 gives -10. Empty input gives NaN.
double MedianaValori(std::vector<double>& valori) {
    if (valori.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::sort(valori.begin(), valori.end());
    return valori[valori.size() / 2];
}

double MedianaProfiloValido(const TProfiloLoudness& profilo, int32_t& conteggio) {
    std::vector<double> valide;
    for (double v : profilo) {
        if (!std::isnan(v) && v > kSilenzio) valide.push_back(v);
    }
    // Lets the caller tell a median over many windows from one over a few; at 0 the result is NaN.
    conteggio = static_cast<int32_t>(valide.size());
    return MedianaValori(valide);
}

void LivelloNominaleCanali(const std::string& midi, std::array<double, 16>& livelli, std::array<bool, 16>& credibili) {
    // Filled before anything can fail, so an unreadable file leaves every channel not credible.
    livelli.fill(0.0);
    credibili.fill(false);
    uint16_t divisione = 0;
    TArrayEventi eventi;
    if (midi.empty() || !LeggiTutteTracceMidiOrdinate(midi, divisione, eventi)) return;
    std::array<TCanaleNominale, 16> canali{};
    PrimoPassaggio(eventi, canali);
    std::array<bool, 16> cori{};
    for (int32_t k = 0; k < 16; ++k) cori[k] = CoroVelocitaUno(canali[k], k);
    SecondoPassaggio(eventi, canali, cori);
    for (int32_t k = 0; k < 16; ++k) {
        std::vector<double>& note = canali[k].Livelli;
        if (note.size() < kNoteCredibili) continue;
        livelli[k] = MedianaValori(note);
        credibili[k] = true;
        const std::string ch = std::to_string(k + 1);
        if (cori[k]) {
            LogDiagnosi("nominale ch" + ch + ": coro a velocity 1 letto alla velocity di recupero " +
                        std::to_string(VelocitaCoroRecuperato()) + " (come nel MIDI suonato)");
        }
        // Only the flag is withdrawn; the low level stays in livelli, so readers must check
        // credibili first.
        if (livelli[k] < kSilenzio) {
            credibili[k] = false;
            LogDiagnosi("nominale ch" + ch + ": " + platform::FormatFloat("0.0", livelli[k]) + " dB sotto " +
                        platform::FormatFloat("0.0", kSilenzio) +
                        " dB, dato non credibile: il canale resta fuori dalla calibrazione assoluta");
        }
    }
}
