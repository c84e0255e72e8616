// The pitch-wheel vibrato pass of the expression corrector: a hand-made wheel vibrato under a
// held note becomes an even synthetic one that grows in after the attack; a large scoop or
// fall that returns is reduced to 60 %.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "midi/correttore_tipi.h"
#include "platform/arrotonda.h"
#include "platform/cede_ui.h"

namespace {

// The wheel at rest: the middle of the 14-bit range 0 to 16383, and the value assumed until a
// channel's first bend.
constexpr int32_t kCentro = 8192;

// What the walk remembers for one channel. Suonano counts overlapping notes, while the tick, the
// attack bend and Tenuta belong to the latest note-on.
struct TStatoVibrato {
    int32_t Suonano = 0;
    int64_t TickNotaOn = 0;
    int32_t BendCorrente = kCentro;
    int32_t BendAllAttacco = kCentro;
    bool Tenuta = false;
    std::vector<size_t> Bend;  // indices of the bends seen while the note was held
};

// Dato2 carries the high seven bits: 64 and 0 give 64 * 128 + 0 = 8192, the centre.
int32_t ValoreGrezzo(const TEventoMidi& e) { return e.Dato2 * 128 + e.Dato1; }

// New bends wait in corsa.Accodati instead of entering the track, which keeps the indices in
// TStatoVibrato::Bend valid during the walk. The last argument rises with the queue length;
// AccodaLibero counts from a million higher.
void AccodaLimitato(TCorsaCorrettore& corsa, uint8_t canale, int64_t tick, int32_t valore) {
    const int32_t n = static_cast<int32_t>(corsa.Accodati.size()) + 1;
    corsa.Accodati.push_back(EventoBend(tick, canale, std::clamp(valore, 0, 16383), 4000000 + n));
}

// No clamp here: the callers pass a value taken from a bend event or kCentro, not a computed one.
void AccodaLibero(TCorsaCorrettore& corsa, uint8_t canale, int64_t tick, int32_t valore) {
    const int32_t n = static_cast<int32_t>(corsa.Accodati.size()) + 1;
    corsa.Accodati.push_back(EventoBend(tick, canale, valore, 5000000 + n));
}

struct TForma {
    int32_t Minimo = 16383;
    int32_t Massimo = 0;
    int32_t Ultimo = 0;
    int32_t Cambi = 0;  // changes of direction
};

// Repeated values neither count nor reset the direction: 8192, 8400, 8400, 8100, 8300 goes up,
// down, up, which is two changes.
TForma FormaBend(const TArrayEventi& traccia, const std::vector<size_t>& bend) {
    TForma f;
    int32_t verso = 0, precedente = 0;
    for (size_t k = 0; k < bend.size(); ++k) {
        const int32_t v = ValoreGrezzo(traccia[bend[k]]);
        f.Minimo = std::min(f.Minimo, v);
        f.Massimo = std::max(f.Massimo, v);
        f.Ultimo = v;
        if (k > 0 && v != precedente) {
            const int32_t nuovo = v > precedente ? 1 : -1;
            if (verso != 0 && nuovo != verso) ++f.Cambi;
            verso = nuovo;
        }
        precedente = v;
    }
    return f;
}

// The even 5.5 Hz vibrato that replaces a wheel vibrato from a third of the note on.
void VibratoSintetico(TCorsaCorrettore& corsa, TArrayEventi& traccia, uint8_t canale, const TStatoVibrato& s,
                      int64_t fine) {
    // Ticks in one second at the note's start; a later tempo change under the note is not
    // followed. Divisione 480 with a tempo of 500000 gives 960. The floor of 1 covers a quotient
    // that rounds down to zero.
    const int64_t tickSecondo =
        std::max<int64_t>(1, int64_t{corsa.Divisione} * 1000000 / TempoAlTick(corsa.MappaTempo, s.TickNotaOn));
    const int64_t tenuta = fine - s.TickNotaOn;
    // Notes of 0.45 seconds or less (432 ticks at 960 a second) get no vibrato; their bends stay
    // at the flat value the caller has already written.
    if (tenuta <= tickSecondo * 45 / 100) return;
    const int64_t inizio = s.TickNotaOn + std::max(TickDaUnita(120, corsa.Divisione), tenuta / 3);
    // At 960 ticks a second the period is 9600 / 55 = 174 ticks and the step 174 / 12 = 14. The
    // lower bounds keep the divisions valid and the loop moving at very low resolutions.
    const int64_t periodo = std::max<int64_t>(8, tickSecondo * 10 / 55);
    const int64_t passo = std::max<int64_t>(1, periodo / 12);
    // Only bends from the vibrato's start on are marked; earlier ones remain, holding the attack
    // value until then.
    for (size_t i : s.Bend)
        if (traccia[i].Tick >= inizio) corsa.Marche[i] = true;
    constexpr long double kDuePi = 2.0L * std::numbers::pi_v<long double>;
    long double fase = 0;
    for (int64_t t = inizio; t < fine - passo; t += passo) {
        const long double trascorso = static_cast<long double>(t - inizio);
        const long double profondita = 1 + 0.25L * std::sin(kDuePi * trascorso / (periodo * 3.7L));
        // Depth grows linearly over two periods: with a period of 174 it is 245 after 174 ticks
        // and stays at 490 from 348 on. The slow swing in profondita then varies it by a quarter
        // either way.
        const float rampa =
            std::min(1.0f, static_cast<float>(t - inizio) / static_cast<float>(periodo * 2)) * 490.0f;
        const double scarto = static_cast<double>(std::sin(fase) * profondita * rampa);
        AccodaLimitato(corsa, canale, t, s.BendAllAttacco + static_cast<int32_t>(platform::Arrotonda(scarto)));
        // The phase is accumulated step by step because its speed drifts by up to 8 %; recomputing
        // it from t with the current speed would make the curve jump.
        fase += (1 + 0.08L * std::sin(kDuePi * trascorso / (periodo * 2.3L))) * kDuePi * passo / periodo;
    }
}

// Settles the bends gathered under a held note, which ends at fine, and empties the list for the
// next stretch. Fewer than four bends, or a shape matching neither case, are left as they are.
void RegolaVibratoBend(TCorsaCorrettore& corsa, TArrayEventi& traccia, uint8_t canale, TStatoVibrato& s,
                       int64_t fine) {
    if (s.Bend.size() >= 4) {
        const TForma f = FormaBend(traccia, s.Bend);
        const int32_t a = s.BendAllAttacco;
        // Back-and-forth movement over a range above 300 counts as vibrato. Flattening comes
        // first, so that the bends VibratoSintetico leaves unmarked no longer wobble.
        if (f.Cambi >= 4 && f.Massimo - f.Minimo > 300) {
            for (size_t i : s.Bend) ScriviValoreBend(traccia[i], a);
            VibratoSintetico(corsa, traccia, canale, s, fine);
            AccodaLibero(corsa, canale, fine, a);
        } else if (std::max(a - f.Minimo, f.Massimo - a) > 3000 && std::abs(f.Ultimo - a) <= 400) {
            // Scales each distance from the attack value: with a = 8192, a bend of 12192 becomes
            // 8192 + 4000 * 6 / 10 = 10592. The closing bend uses BendCorrente, read before the
            // scaling, so the wheel ends where the player left it.
            for (size_t i : s.Bend)
                ScriviValoreBend(traccia[i], std::clamp(a + (ValoreGrezzo(traccia[i]) - a) * 6 / 10, 0, 16383));
            AccodaLibero(corsa, canale, fine, s.BendCorrente);
        }
    }
    s.Bend.clear();
}

}  // namespace

// Walks the track once with a separate state per channel, gathering bends while a note is held and
// settling them at the next note-on or when the last note ends. Drum channels and profiles without
// VibratoBend are passed over.
void RegolaVibratoTraccia(TCorsaCorrettore& corsa, TArrayEventi& traccia) {
    corsa.Marche.resize(traccia.size(), false);
    std::array<TStatoVibrato, 16> stato;
    const int64_t t120 = TickDaUnita(120, corsa.Divisione);
    for (size_t i = 0; i < traccia.size(); ++i) {
        CedeUI();
        const TEventoMidi& e = traccia[i];
        if (!e.EMessaggioCanale()) continue;
        if (!corsa.NonBatteria[e.Canale] || !corsa.Profili[e.Canale].VibratoBend) continue;
        TStatoVibrato& s = stato[e.Canale];
        // Checked before the event itself is handled, so the first bend past the limit is already
        // gathered. Bends nearer the attack update BendCorrente but are never rewritten.
        if (s.Suonano > 0 && !s.Tenuta && s.TickNotaOn + t120 < e.Tick) s.Tenuta = true;
        if (e.Tipo == 0xE0) {
            if (s.Suonano > 0 && s.Tenuta) s.Bend.push_back(i);
            s.BendCorrente = ValoreGrezzo(e);
        } else if (e.ENotaOn()) {
            // A new note over a sounding one closes the earlier stretch here, before TickNotaOn
            // and BendAllAttacco are overwritten.
            if (s.Suonano > 0) RegolaVibratoBend(corsa, traccia, e.Canale, s, e.Tick);
            s.TickNotaOn = e.Tick;
            s.BendAllAttacco = s.BendCorrente;
            s.Tenuta = false;
            s.Bend.clear();
            ++s.Suonano;
        } else if (e.ENota() && s.Suonano > 0) {
            // While other notes still sound, a release settles nothing and the gathering goes on.
            if (--s.Suonano == 0) RegolaVibratoBend(corsa, traccia, e.Canale, s, e.Tick);
        }
    }
}
