/*
 * Gives the notes of a track's non-drum channels new lengths. CorreggiLunghezzeNote picks the
 * channels, and CorreggiCanale pairs the notes of each one once and passes the same pairs through
 * the profile lengths and then the guitar or wind steps, so a later step reads the ends an earlier
 * one moved. Pairs are indices into the track: events may be changed in place or appended
 * meanwhile, but sorting has to wait until the last channel is done.
 */
#include "midi/note_legato.h"

#include <algorithm>
#include <array>

#include "midi/traccia_midi.h"
#include "platform/cede_ui.h"

namespace {

// Just under 2^61: larger than real gaps, yet a duration can be added to it without overflowing
// int64_t.
constexpr int64_t kNessunaNotaDopo = 0x1FFFFFFFFFFFFFFF;


bool Tra(int32_t valore, int32_t da, int32_t a) { return valore >= da && valore <= a; }

// A note end moved `quanto` later than `base`, but no nearer than T(10) to the next note
// (which lies `finoAlProssimo` after `base` less that T(10)).
int64_t FineAllungata(int64_t base, int64_t finoAlProssimo, int64_t quanto) {
    return base + std::min(finoAlProssimo, quanto);
}

// The new tick of one note-off from the profile's lengths.
int64_t FineDaProfilo(const TProfiloCorrezione& p, int32_t div, int64_t on, int64_t off, int64_t prossimoOn,
                      int64_t gap) {
    const int64_t dur = off - on;
    const int64_t t3 = TickDaUnita(3, div), t10 = TickDaUnita(10, div);
    if (p.Legato) {
        const int64_t soglia = TickDaUnita(p.SogliaLegato, div);
        // Gaps of T(3) or less and overlaps are left alone; a gap below the threshold shrinks to
        // exactly T(3).
        if (gap > t3 && gap < soglia) return prossimoOn - t3;
        const int64_t minima = TickDaUnita(p.DurataMinimaLegato, div);
        if (p.DurataMinimaLegato > 0 && gap >= soglia && dur < minima)
            return FineAllungata(on, dur + gap - t10, minima);
        return off;
    }
    const int64_t minima = TickDaUnita(p.DurataMinima, div);
    // With T(10) = 10 ticks, a note from 0 to 100 and the next at 400, the room is 100 + 300 - 10
    // = 390. A minimum of 240 ends the note at 240, and one of 500 at 390.
    if (p.DurataMinima > 0 && dur < minima && gap > t10) return FineAllungata(on, dur + gap - t10, minima);
    if (p.CodaRilascio > 0 && gap > t10) return FineAllungata(off, gap - t10, TickDaUnita(p.CodaRilascio, div));
    return off;
}

void LunghezzeDaProfilo(const TCorsaCorrettore& corsa, const TProfiloCorrezione& p, TArrayEventi& traccia,
                        const TCoppieNote& coppie) {
    for (size_t k = 0; k < coppie.size(); ++k) {
        const int64_t on = traccia[coppie[k].On].Tick;
        TEventoMidi& off = traccia[coppie[k].Off];
        const int64_t prossimoOn = k + 1 < coppie.size() ? traccia[coppie[k + 1].On].Tick : 0;
        // Among notes struck at the same tick, only the last pair can see a positive gap; the
        // others measure to a start at or before their own end. The last pair of the channel gets
        // the huge gap, which keeps its prossimoOn of 0 out of the legato branch.
        const int64_t gap = k + 1 < coppie.size() ? prossimoOn - off.Tick : kNessunaNotaDopo;
        off.Tick = FineDaProfilo(p, corsa.Divisione, on, off.Tick, prossimoOn, gap);
    }
}

// Clean guitars let a long note ring on when nothing new starts soon after it (chord notes
// struck with it do not count), but never into a later note of the same pitch.
void LasciaSuonareChitarra(int32_t div, TArrayEventi& traccia, const TCoppieNote& coppie) {
    std::vector<int64_t> inizi(coppie.size());
    std::array<std::vector<int64_t>, 128> iniziAltezza;
    for (size_t k = 0; k < coppie.size(); ++k) {
        inizi[k] = traccia[coppie[k].On].Tick;
        iniziAltezza[traccia[coppie[k].On].Dato1 & 0x7F].push_back(inizi[k]);
    }
    const int64_t t30 = TickDaUnita(30, div), t10 = TickDaUnita(10, div);
    for (size_t k = 0; k < coppie.size(); ++k) {
        const int64_t on = inizi[k];
        TEventoMidi& off = traccia[coppie[k].Off];
        if (off.Tick - on < TickDaUnita(120, div)) continue;
        const auto dopo = std::upper_bound(inizi.begin(), inizi.end(), on + t30);
        const int64_t prossimo = dopo == inizi.end() ? kNessunaNotaDopo : *dopo;
        if (prossimo - off.Tick < TickDaUnita(240, div)) continue;
        int64_t fine = off.Tick + TickDaUnita(360, div);
        const std::vector<int64_t>& stessa = iniziAltezza[traccia[coppie[k].On].Dato1 & 0x7F];
        const auto piuTardi = std::upper_bound(stessa.begin(), stessa.end(), on);
        // With T(n) = n ticks, a note from 0 to 200 whose next start is at 500 rings until 560,
        // over the new note; if that one has the same pitch, it stops at 490. The cap can fall
        // before the present end, hence the check below that the note only grows.
        if (piuTardi != stessa.end()) fine = std::min(fine, *piuTardi - t10);
        if (fine > off.Tick) off.Tick = fine;
    }
}

// Overdriven guitars play one line: a melody note overlapping the next is cut where the next
// starts; chords (notes struck within T(30)) keep their overlaps.
void TagliaMonofonicoChitarra(int32_t div, TArrayEventi& traccia, const TCoppieNote& coppie) {
    const int64_t t30 = TickDaUnita(30, div);
    for (size_t n = 0; n + 1 < coppie.size(); ++n) {
        const TEventoMidi& prossimo = traccia[coppie[n + 1].On];
        const int64_t on = traccia[coppie[n].On].Tick;
        TEventoMidi& off = traccia[coppie[n].Off];
        if (prossimo.Tick >= off.Tick) continue;
        if (prossimo.Tick - on < t30) continue;
        // When the note before also sounds past the next start, the overlap is part of a chord and
        // stays.
        if (n > 0 && prossimo.Tick < traccia[coppie[n - 1].Off].Tick) continue;
        off.Tick = prossimo.Tick;
        // The cut end shares its tick with the next note-on and must sort just ahead of it.
        off.Ordine = prossimo.Ordine - 1;
    }
}

// Gates the whole channel: with none of these settings the guitar and wind steps do not run
// either.
bool ProfiloAccorcia(const TProfiloCorrezione& p) { return p.Legato || p.DurataMinima > 0 || p.CodaRilascio > 0; }

void CorreggiCanale(const TCorsaCorrettore& corsa, TArrayEventi& traccia, uint8_t canale) {
    const TCoppieNote coppie = CoppieNoteCanale(traccia, canale);
    LunghezzeDaProfilo(corsa, corsa.Profili[canale], traccia, coppie);
    const int32_t programma = corsa.PrimoProgramma[canale];
    if (LetteraAttiva(corsa, 'C') && Tra(programma, 24, 27)) LasciaSuonareChitarra(corsa.Divisione, traccia, coppie);
    if (LetteraAttiva(corsa, 'C') && Tra(programma, 29, 30))
        TagliaMonofonicoChitarra(corsa.Divisione, traccia, coppie);
    if (!LetteraAttiva(corsa, 'F')) return;
    std::vector<uint8_t> velocita;
    // Must run before the glides, which index velocita by pair; its program range covers theirs,
    // so the vector is filled whenever they run.
    if (Tra(programma, 56, 87)) LegatoVelocitaFiati(corsa, traccia, coppie, velocita);
    if (Tra(programma, 56, 79)) GlissatiCromaticiFiati(corsa, traccia, canale, coppie, velocita);
}

}  // namespace

TCoppieNote CoppieNoteCanale(const TArrayEventi& traccia, uint8_t canale) {
    constexpr size_t kChiusa = static_cast<size_t>(-1);
    std::array<size_t, 128> aperta;
    aperta.fill(kChiusa);
    TCoppieNote coppie;
    for (size_t i = 0; i < traccia.size(); ++i) {
        CedeUI();
        const TEventoMidi& e = traccia[i];
        if (!e.DelCanale(canale)) continue;
        size_t& apertaAltezza = aperta[e.Dato1 & 0x7F];
        if (e.ENotaOn()) {
            apertaAltezza = i;
        } else if (e.ENotaOff() && apertaAltezza != kChiusa) {
            // Pairs arrive in note-off order, hence the sort below. For one pitch struck at 0 and
            // 10 and released at 20 and 30, the only pair is 10 to 20: the release at 30 finds the
            // pitch closed.
            coppie.push_back({apertaAltezza, i});
            apertaAltezza = kChiusa;
        }
    }
    std::stable_sort(coppie.begin(), coppie.end(), [&traccia](const TCoppiaNota& a, const TCoppiaNota& b) {
        return traccia[a.On].Tick < traccia[b.On].Tick;
    });
    return coppie;
}

// The append may reallocate the track, so no reference to an event may be held across this call;
// indices stay valid.
void AggiungiBendGlissato(TArrayEventi& traccia, uint8_t canale, int64_t tick, int32_t valore) {
    traccia.push_back(EventoBend(tick, canale, std::clamp(valore, 0, 16383), 2147483627));
}

void CorreggiLunghezzeNote(TCorsaCorrettore& corsa, TArrayEventi& traccia) {
    // Tracks usually hold one channel: the others need no walk of their own.
    std::array<bool, 16> conNote{};
    for (const TEventoMidi& e : traccia)
        if (e.Tipo == 0x90 && e.Canale < 16) conNote[e.Canale] = true;
    for (uint8_t c = 0; c < 16; ++c)
        if (conNote[c] && corsa.NonBatteria[c] && ProfiloAccorcia(corsa.Profili[c])) CorreggiCanale(corsa, traccia, c);
    OrdinaEventi(traccia);
}
