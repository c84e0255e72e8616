/*
 * Doubles a channel of a MIDI file on a free channel, with a detune, level and pan of its own for
 * the copy. RaddoppioScegliCanali picks the channels worth doubling, and RaddoppioCanaleMidi
 * checks one, builds the plan from its first program and pan, and runs RaddoppiaTraccia over each
 * track before writing a new file. ApplicaRaddoppioCanaleSuTemp puts that file in place of the
 * working one. All of them draw on the same program table.
 */
#include "analysis/raddoppio.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "analysis/raddoppio_eventi.h"
#include "midi/evento_midi.h"
#include "platform/cede_ui.h"

namespace {


struct TVoceRaddoppio {
    int32_t Primo, Ultimo, Stonatura, Livello, Gruppo;
};

// Program ranges are inclusive and counted from 0. Gruppo indexes an array of 11 entries in
// RaddoppioScegliCanali, so it must stay within 0..10.
constexpr std::array<TVoceRaddoppio, 7> kTabellaRaddoppio = {{
    {16, 20, 6, 50, 1},  // organs
    {21, 21, 11, 56, 2},  // accordion
    {24, 25, 3, 50, 3},  // acoustic guitars
    {27, 27, 3, 50, 4},  // clean electric guitar
    {29, 29, 3, 50, 4},  // overdriven guitar
    {40, 40, 4, 40, 5},  // violin
    {64, 67, 5, 50, 9},  // saxophones
}};

// The lowest channel, other than the drums and the doubled one, that the file never uses.
int32_t CanaleLibero(const TFattiCanaliRaddoppio& fatti, int32_t canale) {
    for (int32_t c = 0; c < 16; ++c)
        if (c != kCanaleBatteria && c != canale && !fatti.Usato[c]) return c;
    return -1;
}

bool Raddoppiabile(const TFattiCanaliRaddoppio& fatti, int32_t canale) {
    int32_t stonatura = 0, livello = 0, gruppo = 0;
    const int32_t programma = fatti.PrimoProgramma[canale];
    // The three values of RaddoppioSpec are dropped here; only whether the program is in the table
    // counts.
    return fatti.HaNote[canale] && RuoloConsenteRaddoppio(canale) && !ProgrammaEscluso(programma) &&
           RaddoppioSpec(programma, stonatura, livello, gruppo);
}

// The shadow copies of the channel's messages and the two set-ups, appended to the track.
bool RaddoppiaTraccia(TArrayEventi& traccia, uint8_t canale, uint8_t ombra, const TPianoRaddoppio& piano,
                      bool& impostato) {
    RinumeraOrdini(traccia);
    // Copies are appended to the vector being read, so the bound is fixed beforehand. Events are
    // reached by index because push_back may move them.
    const size_t originali = traccia.size();
    bool raddoppiata = false;
    for (size_t i = 0; i < originali; ++i) {
        CedeUI();
        if (!traccia[i].DelCanale(canale)) continue;
        // The copy is taken before the original's controllers are rewritten, so both start from
        // the same values.
        TEventoMidi copia = traccia[i];
        copia.Canale = ombra;
        // Copies follow the sequence of their originals: event 3 yields 13 and event 4 yields 17.
        copia.Ordine = static_cast<int32_t>(4 * i + 1);
        RiscriviControllo(copia, piano.LivelloOmbra, piano.AlCentro, piano.PanOmbra, true);
        RiscriviControllo(traccia[i], kLivelloPrincipale, piano.AlCentro, piano.PanPrincipale, false);
        traccia.push_back(std::move(copia));
        raddoppiata = true;
    }
    // The set-ups are added once per file, in the first track that has messages of the channel;
    // the caller carries impostato from track to track.
    if (raddoppiata && !impostato) {
        AggiungiImpostazione(traccia, ombra, piano.Stonatura, piano.LivelloOmbra, piano.AlCentro, piano.PanOmbra);
        AggiungiImpostazione(traccia, canale, 0, kLivelloPrincipale, piano.AlCentro, piano.PanPrincipale);
        impostato = true;
    }
    return raddoppiata;
}

}  // namespace

bool RaddoppioSpec(int32_t programma, int32_t& stonaturaCents, int32_t& livello, int32_t& gruppo) {
    // A program outside the table leaves all three outputs at 0.
    stonaturaCents = livello = gruppo = 0;
    for (const TVoceRaddoppio& v : kTabellaRaddoppio) {
        if (programma < v.Primo || programma > v.Ultimo) continue;
        stonaturaCents = v.Stonatura;
        livello = v.Livello;
        gruppo = v.Gruppo;
        return true;
    }
    return false;
}

void RaddoppioScegliCanali(std::span<const int32_t> programmi, std::span<const bool> abilitati,
                           std::span<bool> scelti) {
    std::fill(scelti.begin(), scelti.end(), false);
    std::array<bool, 11> gruppoPreso{};
    // The shortest span sets the limit, while entries of scelti beyond it have already been
    // cleared.
    const size_t fine = std::min({programmi.size(), abilitati.size(), scelti.size(), size_t{16}});
    for (size_t c = 0; c < fine; ++c) {
        const int32_t canale = static_cast<int32_t>(c);
        if (canale == kCanaleBatteria || !abilitati[c] || ProgrammaEscluso(programmi[c])) continue;
        int32_t stonatura = 0, livello = 0, gruppo = 0;
        if (!RuoloConsenteRaddoppio(canale) || !RaddoppioSpec(programmi[c], stonatura, livello, gruppo)) continue;
        // The lowest eligible channel takes the group: with program 27 on channel 2 and 29 on
        // channel 5, both group 4, only channel 2 is chosen.
        if (gruppoPreso[static_cast<size_t>(gruppo)]) continue;
        gruppoPreso[static_cast<size_t>(gruppo)] = true;
        scelti[c] = true;
    }
}

bool RaddoppioCanaleMidi(const std::string& nomeFile, int32_t canale, std::string& nuovoNome) {
    nuovoNome.clear();
    std::error_code errore;
    if (canale < 0 || canale > 15 || canale == kCanaleBatteria || !std::filesystem::exists(nomeFile, errore))
        return false;
    TFileMidiTracce file;
    if (!LeggiFileTracceProteggi(nomeFile, file)) return false;
    const TFattiCanaliRaddoppio fatti = FattiCanaliRaddoppio(file.Tracce);
    if (!Raddoppiabile(fatti, canale)) return false;
    // The copy needs a channel the file never uses; when there is none, the doubling is refused.
    const int32_t ombra = CanaleLibero(fatti, canale);
    if (ombra < 0) return false;

    const TPianoRaddoppio piano = PianoRaddoppio(canale, fatti.PrimoProgramma[canale], fatti.PrimoPan[canale]);
    bool raddoppiato = false, impostato = false;
    for (TArrayEventi& traccia : file.Tracce) {
        CedeUI();
        // The call stands left of the ||, so it runs for every track; the other way round, tracks
        // after the first doubled one would be skipped.
        raddoppiato = RaddoppiaTraccia(traccia, static_cast<uint8_t>(canale), static_cast<uint8_t>(ombra), piano,
                                       impostato) || raddoppiato;
    }
    return raddoppiato && ScriviRaddoppio("zor_radd_", file, nuovoNome);
}

bool ApplicaRaddoppioCanaleSuTemp(std::string& nomeLavoro, int32_t canale) {
    std::error_code errore;
    std::string nuovo;
    if (!std::filesystem::exists(nomeLavoro, errore) || !RaddoppioCanaleMidi(nomeLavoro, canale, nuovo)) return false;
    // The old file goes only once the new one exists. A failed removal is ignored and the name
    // still moves on.
    std::filesystem::remove(nomeLavoro, errore);
    nomeLavoro = nuovo;
    return true;
}
