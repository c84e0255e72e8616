#pragma once
#include <string>

#include "styles/arrangiamento_rock.h"
#include "styles/catalogo_stili.h"

// The styled versions of a song: <base>_<tag>.mid in the source song's folder, each with its
// own per-song settings file that names the source ([Stile] or [Arrangiamento] "Origine").

// What a song's settings file says of its source.
struct TOrigineVersione {
    std::string Origine;     // the source song; "" when the song is no version
    bool DaStile = false;    // found in [Stile] (Scelta then holds that choice)
    TSceltaStile Scelta;
};

// The source of the song when it is a version: [Stile] with a style index of 0 or more, else
// [Arrangiamento]. An "Origine" counts only when it names an existing MIDI or KAR file and
// the song lies in that file's song folder (paths compared once made canonical), so that a
// settings file received with a song cannot point the style commands at other folders.
TOrigineVersione OrigineVersione(const std::string& midi);

// song folder of the source + base + "_" + the style's tag + ".mid"; "" outside 0..15.
std::string NomeVersioneStile(const std::string& sorgente, int32_t stile);

// What the settings file of a new version is made from.
struct TVersioneStile {
    std::string Sorgente;       // the source song
    std::string Destinazione;   // the version just written
    TSceltaStile Scelta;
    TProgrammiCanali Programmi{};  // programs the transformation forced, -1 kept
    bool RockBlues = false;
    TProgrammiRock ProgrammiRock{};  // confirmed in the timbre dialog, -1 kept
    bool BatteriaAsciutta = false;
    bool EquilibraCorpo = false;
    std::string SoundFontRock;  // the SoundFont field when the timbres were confirmed
    bool MotoreSfz = false;     // RadioGroupMotore item 2
    std::string SoundFont;      // the SoundFont field, expanded
    std::string PercorsoIni;    // the global settings file (family banks)
};

// The version's settings file (a copy of the source's, its [StileUltimo] and [Arrangiamento]
// replaced, the banks of the channels whose program was forced) and the choice in both
// files. Returns the list of changed SoundFonts, one "- ..." line per channel. Throws what
// the settings files throw.
std::string ScriviImpostazioniVersione(const TVersioneStile& v);

// The SoundFont has a brush kit (bank 128, program 40) of its own.
bool KitSpazzoleDisponibile(const std::string& soundFont);
