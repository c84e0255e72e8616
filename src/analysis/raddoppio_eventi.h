#pragma once
// What the two forms of doubling share: the file's channel facts, the pan plan and the
// events they rewrite and add.
#include <array>
#include <cstdint>

#include "analysis/tracce_proteggi.h"
#include "midi/evento_midi.h"
#include "midi/passo_midi.h"

inline constexpr int32_t kLivelloPrincipale = 84;

struct TFattiCanaliRaddoppio {
    std::array<int32_t, 16> PrimoProgramma{};  // of the earliest program change; 0 none
    std::array<int32_t, 16> PrimoPan{};        // of the earliest controller 10; 64 none
    std::array<bool, 16> HaNote{};
    std::array<bool, 16> Usato{};              // any channel message
};

TFattiCanaliRaddoppio FattiCanaliRaddoppio(const TTracceMidi& tracce);

// How one doubled channel sounds: its shadow's detune (signed) and level, the two pans.
struct TPianoRaddoppio {
    int32_t Stonatura = 0;
    int32_t LivelloOmbra = 0;
    bool AlCentro = false;  // a centred part is spread to fixed pans, else its own pans stay
    int32_t PanPrincipale = 64;
    int32_t PanOmbra = 64;
};

TPianoRaddoppio PianoRaddoppio(int32_t canale, int32_t programma, int32_t primoPan);

// Programs no entry point ever doubles: ensembles, choirs, brass sections and pads.
bool ProgrammaEscluso(int32_t programma);

// The role map's answer for the channel; false while no role map is installed.
bool RuoloConsenteRaddoppio(int32_t canale);

// The level and pan rewrite of a controller event (only 7 and 10 change).
void RiscriviControllo(TEventoMidi& e, int32_t percento, bool alCentro, int32_t pan, bool specchio);

// The set-up of a channel at tick 0, ahead of every song event: fine tuning (when detuned),
// volume and (when centred) pan.
void AggiungiImpostazione(TArrayEventi& traccia, uint8_t canale, int32_t stonatura, int32_t volume, bool alCentro,
                          int32_t pan);

// Every event's order key becomes 4 x its index, leaving room for copies right after it.
void RinumeraOrdini(TArrayEventi& traccia);

// The header and tracks written under a new temporary name; false with no file.
bool ScriviRaddoppio(const std::string& prefisso, TFileMidiTracce& file, std::string& nomeUscita);
