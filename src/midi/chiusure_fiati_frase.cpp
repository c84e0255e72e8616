// One phrase end of the wind closures: whether it gets a closure, and the closure's CC11 curve.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "midi/chiusure_fiati.h"
#include "platform/arrotonda.h"

namespace {

// The curve adds up to 24 to this, reaching 2147483631, which still fits int32_t.
constexpr int32_t kOrdineCurva = 2147483607;
constexpr size_t kNessuno = static_cast<size_t>(-1);

struct TChiusura {
    int64_t Inizio = 0;  // C
    int64_t Fine = 0;    // E
    int32_t Livello = 127;
    double Profondita = 0;
};

// The curve over x from 0 to 1 is a linear dip, a quarter sine back up, a hold and a linear fall
// to 35% of the level. With Livello 100 and Profondita 0.1 it gives 100 at the start, 90 at x 0.2,
// 100 from 0.65 to 0.9 and 35 at the end. The result stays within 1 to 127, so a closure never
// writes a 0.
int32_t ValoreChiusura(const TChiusura& z, int64_t t) {
    const double x = std::clamp(static_cast<double>(t - z.Inizio) / std::max<int64_t>(1, z.Fine - z.Inizio), 0.0, 1.0);
    const double l = z.Livello, d = z.Profondita;
    double v;
    if (x < 0.2) {
        v = (1 - d * x / 0.2) * l;
    } else if (x < 0.65) {
        const double b = (1 - d) * l;
        v = b + (l - b) * std::sin((x - 0.2) / 0.45 * std::numbers::pi / 2);
    } else if (x < 0.9) {
        v = l;
    } else {
        v = l + (0.35 * l - l) * (x - 0.9) / 0.1;
    }
    const int64_t r = platform::Arrotonda(v);
    return r <= 0 ? 1 : static_cast<int32_t>(std::min<int64_t>(r, 127));
}

// The CC11 value in force at a tick (the last at or before it), 127 when none.
int32_t CC11Al(const TCanaleChiusure& canale, int64_t tick) {
    // Of several values at one tick the last one wins. The list is the snapshot, so values written
    // by earlier closures are not seen.
    const auto dopo = std::upper_bound(canale.CC11.begin(), canale.CC11.end(), tick,
                                       [](int64_t t, const TCanaleChiusure::TCC11& c) { return t < c.Tick; });
    return dopo == canale.CC11.begin() ? 127 : std::prev(dopo)->Valore;
}

struct TFinestraCC11 {
    size_t Da = 0, A = 0;  // positions in the channel's CC11 list, [Da, A)
    int32_t Primo = 0, Ultimo = 0, Minimo = 127, Massimo = 0;
    size_t Numero() const { return A - Da; }
};

TFinestraCC11 FinestraCC11(const TCanaleChiusure& canale, int64_t da, int64_t a) {
    const auto primo = [](const TCanaleChiusure::TCC11& c, int64_t t) { return c.Tick < t; };
    TFinestraCC11 f;
    f.Da = static_cast<size_t>(std::lower_bound(canale.CC11.begin(), canale.CC11.end(), da, primo) - canale.CC11.begin());
    f.A = static_cast<size_t>(std::lower_bound(canale.CC11.begin(), canale.CC11.end(), a, primo) - canale.CC11.begin());
    f.A = std::max(f.A, f.Da);
    for (size_t k = f.Da; k < f.A; ++k) {
        const int32_t v = canale.CC11[k].Valore;
        if (k == f.Da) f.Primo = v;
        f.Ultimo = v;
        f.Minimo = std::min(f.Minimo, v);
        f.Massimo = std::max(f.Massimo, v);
    }
    return f;
}

// The note-on of the channel that follows an event, or none.
size_t ProssimaNotaOn(const TCanaleChiusure& canale, size_t dopo) {
    const auto p = std::upper_bound(canale.NoteOn.begin(), canale.NoteOn.end(), dopo);
    return p == canale.NoteOn.end() ? kNessuno : *p;
}

// Up to six recent velocities before the note's start within four quarter notes of its end:
// false with fewer than two. ultima is the latest, precedente the one before it.
bool VelocitaRecenti(const TArrayEventi& traccia, const TCanaleChiusure& canale, const TFineFrase& f,
                     int32_t divisione, double& media, int32_t& ultima, int32_t& precedente) {
    // Starts at the note's own place in the list, so --p first reaches the strong note-on before
    // it. Walking back, the first one too old ends the search: at 480 ticks per quarter, more than
    // 1920 ticks before the note's end.
    auto p = std::lower_bound(canale.NoteOnForti.begin(), canale.NoteOnForti.end(), f.IndiceOn);
    int32_t prese = 0, somma = 0;
    while (p != canale.NoteOnForti.begin() && prese < 6) {
        const TEventoMidi& e = traccia[*--p];
        if (f.Fine - e.Tick > 4 * int64_t{divisione}) break;
        if (prese == 0) ultima = e.Dato2;
        if (prese == 1) precedente = e.Dato2;
        somma += e.Dato2;
        ++prese;
    }
    if (prese < 2) return false;
    media = static_cast<double>(somma) / prese;
    return true;
}

// True where the track already shapes the ending: a zero, or at least four values that end below
// half the level or rise and fall. Values 80, 84, 90, 78 count, as the peak is 10 above the first
// and 12 above the last.
bool FinestraGiaFormata(const TFinestraCC11& w, int32_t livello) {
    if (w.Numero() == 0) return false;
    if (w.Minimo == 0) return true;
    return w.Numero() >= 4 &&
           (w.Ultimo < 0.5 * livello || (w.Massimo - w.Primo >= 6 && w.Massimo - w.Ultimo >= 10));
}

// Against a mean of 80, a velocity below 60 is already soft, and so is a falling line such as 100,
// 90, 84, as 84 is under 85% of 100. The last test instead catches a short accent, at least 12%
// above the mean.
bool NotaGiaMorbida(double media, int32_t ultima, int32_t precedente, int32_t v, float durataMs) {
    if (0.75 * media > v) return true;
    if (precedente > ultima && v < ultima && v < 0.85 * precedente) return true;
    return durataMs < 250 && v >= 1.12 * media;
}

TEventoMidi CC11Curva(int64_t tick, uint8_t canale, int32_t valore, int32_t ordine) {
    return EventoControllo(tick, canale, 11, static_cast<uint8_t>(std::clamp(valore, 0, 127)), ordine);
}

void ScriviChiusura(TArrayEventi& traccia, const TCanaleChiusure& canale, const TFineFrase& f,
                    const TChiusura& z, const TFinestraCC11& w, int64_t tickChiusura, size_t prossima) {
    // Values already in the window are moved onto the curve, or they would break into it between
    // the new points.
    for (size_t k = w.Da; k < w.A; ++k) {
        TEventoMidi& e = traccia[canale.CC11[k].Indice];
        e.Dato2 = static_cast<uint8_t>(ValoreChiusura(z, e.Tick));
    }
    for (int32_t k = 0; k <= 24; ++k) {
        int64_t t = z.Inizio + platform::Arrotonda(static_cast<double>(tickChiusura) * k / 24);
        // The last point would fall on the note-off tick, so it is drawn back by one: over 240
        // ticks the points lie 10 apart and the last sits at 239.
        if (t >= z.Fine) t = z.Fine - 1;
        traccia.push_back(CC11Curva(t, f.Canale, ValoreChiusura(z, t), kOrdineCurva + k));
    }
    if (prossima == kNessuno) return;
    const TEventoMidi& on = traccia[prossima];
    // Built before push_back, which may invalidate on. It brings back the value the untouched
    // track had in force at the next note.
    const TEventoMidi ripristino = CC11Curva(on.Tick, f.Canale, CC11Al(canale, on.Tick), on.Ordine - 1);
    traccia.push_back(ripristino);
}

}  // namespace

int32_t ChiudiFrase(const TContestoChiusure& ctx, TArrayEventi& traccia, const TCanaleChiusure& canale,
                    const TFineFrase& f) {
    const int32_t divisione = ctx.Corsa.Divisione;
    // Ticks per millisecond: 480 ticks per quarter at 500000 microseconds per quarter give 0.96.
    const float tickMs = static_cast<float>(divisione * 1000) /
                         static_cast<float>(TempoAlTick(ctx.Corsa.MappaTempo, f.Fine));
    const float durataMs = static_cast<float>(f.Fine - f.Inizio) / tickMs;
    const size_t prossima = ProssimaNotaOn(canale, f.IndiceOff);
    if (prossima != kNessuno && static_cast<float>(traccia[prossima].Tick - f.Fine) / tickMs < 180) return 0;
    if (ctx.Intenzione == nullptr) return 1;
    if (!ctx.Intenzione(f.Canale, std::max(0.0, SecondiAlTick(ctx.Secondi, f.Fine) - 0.1))) return 1;
    if (f.Pedale || durataMs < 120 || f.Velocita < 25) return 1;
    // At most 70% of the note, so the curve begins after the note-on: 210 ms for a note of 300 ms,
    // and the full 300 ms from about 429 ms up.
    const float chiusuraMs = std::min(300.0f, 0.7f * durataMs);
    const int64_t tickChiusura = std::max<int64_t>(1, platform::Arrotonda(tickMs * chiusuraMs));
    TChiusura z{f.Fine - tickChiusura, f.Fine, CC11Al(canale, f.Fine - tickChiusura), 0};
    const TFinestraCC11 w = FinestraCC11(canale, z.Inizio, z.Fine);
    if (z.Livello < 25 || FinestraGiaFormata(w, z.Livello)) return 1;
    double media = 0;
    int32_t ultima = 0, precedente = 0;
    if (!VelocitaRecenti(traccia, canale, f, divisione, media, ultima, precedente)) return 1;
    if (NotaGiaMorbida(media, ultima, precedente, f.Velocita, durataMs)) return 1;
    // Softer notes dip deeper: a velocity equal to the mean gives 0.1, while 90 against a mean of
    // 80 gives about 0.021, raised to 0.04.
    z.Profondita = std::clamp((media - f.Velocita) / 127 + 0.1, 0.04, 0.18);
    ScriviChiusura(traccia, canale, f, z, w, tickChiusura, prossima);
    return 2;
}
