/*
 * Replaces the modulation of one wind channel with a vibrato that swells only at the end of long
 * notes followed by a pause. Profondita marks the old modulation messages and records how deep
 * each note's was; VibratoFinaliMidi then builds new messages for the notes that qualify and keeps
 * all other events. tolto, profondita and spenta share the indices of brano.Eventi, so the events
 * have to be sorted before these are built and must stay in place until the output is put
 * together.
 */
#include <algorithm>
#include <array>
#include <vector>

#include "analysis/brano_fraseggio.h"
#include "analysis/passi_frase.h"
#include "analysis/stato_ruoli_musicali.h"
#include "midi/evento_midi.h"
#include "platform/arrotonda.h"

namespace {

// Cap on the modulation written: a note that had 90 gets 20, one that had 12 keeps 12.
constexpr int32_t kProfonditaMassima = 20;

// Brass, reeds and pipes of General MIDI, with programs counted from 0.
bool EFiato(int32_t programma) { return programma >= 56 && programma <= 79; }

// The modulation each note-on had while it sounded (the deepest value in force); the
// channel's own modulation messages are marked for removal.
std::vector<int32_t> Profondita(const TArrayEventi& eventi, int32_t canale, std::vector<bool>& tolto) {
    std::vector<int32_t> profondita(eventi.size(), 0);
    // For each key the index of the note-on now sounding, -1 for none; a key struck again passes
    // to the newer note.
    std::array<int32_t, 128> suona;
    suona.fill(-1);
    int32_t corrente = 0;
    for (size_t i = 0; i < eventi.size(); ++i) {
        const TEventoMidi& e = eventi[i];
        if (!e.DelCanale(canale)) continue;
        if (e.EControllo(1)) {
            corrente = e.Dato2;
            tolto[i] = true;
            // A change also reaches the notes already sounding: one that began at 0 and meets 40,
            // then 10, ends up with 40.
            for (const int32_t nota : suona)
                if (nota >= 0) profondita[static_cast<size_t>(nota)] = std::max(profondita[static_cast<size_t>(nota)], corrente);
        } else if (e.ENotaOn()) {
            suona[e.Dato1 & 0x7F] = static_cast<int32_t>(i);
            // A controller value stays in force until it is changed, so the one set before the
            // note counts too.
            profondita[i] = corrente;
        } else if (e.ENotaOff()) {
            suona[e.Dato1 & 0x7F] = -1;
        }
    }
    return profondita;
}

}  // namespace

bool VibratoFinaliMidi(const std::string& origine, const std::string& destinazione, int32_t canale) {
    try {
        if (!StatoRuoliMusicali.VibratoFinaliAttivo) return false;
        if (canale < 0 || canale > 15 || canale == kCanaleBatteria) return false;
        if (!PercorsiPassoUsabili(origine, destinazione)) return false;
        TBranoFraseggio brano;
        if (!LeggiBranoFraseggio(origine, brano)) return false;
        const TCanaleFrase info = EsaminaCanaleFrase(brano.Eventi, canale);
        if (!info.HaModulazione || !EFiato(info.PrimoProgramma)) return false;
        OrdinaBranoFraseggio(brano);

        // Seconds are converted at a given tick because the tempo may change within the song.
        const auto T = [&](int64_t tick, double secondi) { return SecondiInTick(brano, tick, secondi); };
        std::vector<bool> tolto(brano.Eventi.size(), false);
        const std::vector<int32_t> profondita = Profondita(brano.Eventi, canale, tolto);
        const std::vector<int32_t> spenta = AccoppiaNote(brano.Eventi, canale);
        const std::vector<int64_t> inizi = InizioNote(brano.Eventi, canale);
        TArrayEventi nuovi;
        for (size_t i = 0; i < brano.Eventi.size(); ++i) {
            if (spenta[i] < 0) continue;
            const int32_t p = std::min(profondita[i], kProfonditaMassima);
            const int64_t S = brano.Eventi[i].Tick, E = brano.Eventi[static_cast<size_t>(spenta[i])].Tick, L = E - S;
            const int64_t prossima = ProssimoInizio(inizi, S);
            // Skips notes without modulation, notes under 0.4 s and notes whose successor starts
            // less than 0.3 s after their end. A negative prossima means that no note follows,
            // which counts as a pause.
            if (p <= 0 || L < T(S, 0.4) || (prossima >= 0 && prossima - E < T(E, 0.3))) continue;
            // The vibrato takes the last 40% of the note but at least 0.25 s. At 960 ticks per
            // second, a note of 960 ticks starts it 384 before the end; one of 480 would get 192
            // and is raised to 240. As notes last at least 0.4 s, V stays after S.
            const int64_t V = E - std::max(platform::Arrotonda(0.4 * static_cast<double>(L)), T(S, 0.25));
            // Three rising steps 0.06 s apart: p = 20 gives 6, 13 and 20. The lower bound of 1
            // keeps the first steps from being 0 when p is 1 or 2.
            nuovi.push_back(NuovoControllo(V, canale, 1, std::max(1, p / 3)));
            nuovi.push_back(NuovoControllo(V + T(V, 0.06), canale, 1, std::max(1, 2 * p / 3)));
            nuovi.push_back(NuovoControllo(V + T(V, 0.12), canale, 1, p));
            // Back to 0 at the note's end, so that the next note starts without vibrato.
            nuovi.push_back(NuovoControllo(E, canale, 1, 0));
        }

        TArrayEventi uscita;
        int64_t fine = brano.UltimoTick;
        // Moves the events out of brano, so the loop above must have finished reading their ticks.
        for (size_t i = 0; i < brano.Eventi.size(); ++i)
            if (!tolto[i]) uscita.push_back(std::move(brano.Eventi[i]));
        for (TEventoMidi& e : nuovi) {
            fine = std::max(fine, e.Tick);
            uscita.push_back(std::move(e));
        }
        return ScriviBranoFraseggio(destinazione, brano, std::move(uscita), fine);
    } catch (...) {
        return false;
    }
}
