#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/file_ini.h"

// The settings of the MIDI-to-audio tool and its options window, one field per key of the
// global settings file (sections "File", "Impostazioni" and "Opzioni"), each field named
// after its key. A value: every loader returns a fresh copy.
struct TImpostazioniGlobali {
    // "File"
    std::string UltimoMidi;
    std::string UltimoSf2;
    // "Impostazioni"
    int32_t Motore = 0;  // render engine 0, 1 or 2
    int32_t Volume = 90;
    int32_t DrumIntens = 90;
    int32_t DrumKit = -1;  // drum-kit program, -1 keeps the song's kit
    bool RiverberoBatteria = false;
    int32_t Tonalita = 0;
    int32_t ChMute = 4;  // 1-based guide channel muted in the mix; 0 none
    int32_t ChMute2 = 0;
    int32_t RiverberoIR = 0;  // 0 none, 1 algorithmic, 2 and up the impulse responses
    // "Opzioni"
    bool UsaUmanizzazione = true;
    bool UsaRiverbero = true;
    bool UsaMastering = true;
    bool UsaAntiMollaPiano = true;
    int32_t SogliaAntiMollaPiano = 15;
    bool UsaChorus = true;
    bool UsaStereoWiden = false;
    double IntensitaStereoWiden = 1.5;
    bool UsaBassBoost = false;
    double IntensitaBassBoost = 5.0;
    bool UsaTrebleBoost = false;
    double IntensitaTrebleBoost = 5.0;
    std::string CorrezioniFamiglia = "FAVMBCPRG";  // "-" none
    int32_t EcoFiati = 0;                          // 0 keep, 1 attenuate, 2 remove
    int32_t EcoSfasato = 0;
    bool RaddoppiSimultanei = true;
    bool LivelloPianoforti = true;
    bool ControlloIntonazione = true;
    bool CorrezioneArmonica = true;
    bool CalibraLivelliSfz = true;
    bool AttaccoSfzAccorcia = true;
    bool RespiroFiati = true;
    bool RaddoppioStrumenti = true;
    bool TrasformaCoriInArchi = true;
    bool LivellaStrumenti = false;
    bool BilanciaVolumi = true;
    std::string RegoleVolume = "*";  // "*" every rule but Q, "-" none
    bool ProteggiCanto = false;      // saved, never loaded: every load gives false
    bool UsaValvola = false;
    bool UsaBassiMulti = false;

    friend bool operator==(const TImpostazioniGlobali&, const TImpostazioniGlobali&) = default;
};

// Drum-kit program of each item of the drum-kit choice list.
inline constexpr std::array<int32_t, 9> DrumKitValori = {-1, 0, 8, 16, 24, 25, 32, 40, 48};

TImpostazioniGlobali ImpostazioniDiDefault();

// The file's values over the defaults. With applica the mixer's style production is reset
// and the settings are published into the module switches (DiffondiImpostazioni), also when
// the file is missing, so that no switch keeps the last song's value. A file that exists but
// cannot be read throws std::runtime_error.
TImpostazioniGlobali CaricaImpostazioniGlobali(const std::string& percorso, bool applica);
// The same from a file already read.
TImpostazioniGlobali CaricaImpostazioniGlobali(const platform::FileIni& ini, bool applica);

// Writes every field; other keys and sections of the file stay, and a file that already
// holds exactly the bytes to write is left as it is. Throws std::runtime_error when the
// file cannot be read or written.
void SalvaImpostazioniGlobali(const std::string& percorso, const TImpostazioniGlobali& impostazioni);
// The same into a file already read (and loaded from), which is written back when it changed.
void SalvaImpostazioniGlobali(platform::FileIni& ini, const TImpostazioniGlobali& impostazioni);

// Genre presets 1-5 of the MIDI-to-audio window; riverbero gets the name of the impulse
// response the caller selects ("" for any other preset, which changes nothing and gives false).
bool ModificaImpostazioniPerPreset(int32_t preset, TImpostazioniGlobali& impostazioni, std::string& riverbero);

// Option presets 1 (everything off), 2 and 3; false and no change for any other.
bool ModificaImpostazioniPerPresetOpzioni(int32_t preset, TImpostazioniGlobali& impostazioni);
