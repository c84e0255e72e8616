#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The audio-to-MIDI tool's own settings file, tobrisa_audio_midi.ini in the home folder: the
// window's last options ([Generale]), the options and channel values of every song
// ([Brano_<digest of its MIDI path>]), the last destination of every recording
// ([DestinazioniAudio]) and the engine's speed measured on this machine ([StimaNotarel]).
// The window maps its controls to these records.

inline constexpr size_t kNumCorrezioniMidi = 9;

// Home + "/tobrisa_audio_midi.ini".
std::string PercorsoIniAudioMidi();

// "Audio_" / "Brano_" + the MD5 of the expanded path, 32 lower-case hex digits.
std::string ChiaveBrano(const std::string& percorso);
std::string SezioneBrano(const std::string& percorso);

// The remembered destination of a recording, made absolute; "" when none, or when it does
// not end in ".mid" (any case).
std::string LeggiDestinazioneMidi(const std::string& percorsoIni, const std::string& percorsoAudio);
// Remembers the destination; failures are ignored.
void ScriviDestinazioneMidi(const std::string& percorsoIni, const std::string& percorsoAudio,
                            const std::string& percorsoMidi);

// The engine's speed of the last measured run, in seconds of work per second of audio; 0 when
// none was stored. Writing ignores failures (the estimate then keeps the earlier speed).
double LeggiVelocitaNotarel(const std::string& percorsoIni);
void ScriviVelocitaNotarel(const std::string& percorsoIni, double velocita);

// The item counts of the window's three variant lists; stored indexes are clamped to them.
struct TVociVarianti {
    int32_t Stili = 1;
    int32_t Mandate = 1;
    int32_t Kit = 1;
};

// The variant options and the nine corrections, held alike by [Generale] and a song.
struct TOpzioniVarianti {
    bool UsaStileVarianteMidi = false;
    bool UsaMandataRiverberoMidi = false;
    bool UsaKitBatteriaMidi = false;
    int32_t StileVarianteMidi = 0;
    int32_t MandataRiverberoMidi = 0;
    int32_t KitBatteriaMidi = 0;
    std::array<bool, kNumCorrezioniMidi> Correzioni{};
};

struct TImpostazioniGenerali {
    std::string SoundFontPath;
    bool UsaSoundFont = true;
    TOpzioniVarianti Varianti;
};

struct TCanaleBrano {
    int32_t Canale = 0;  // 0-15
    bool Incluso = true;
    int32_t Volume = 100;
    int32_t Trasposizione = 0;
    int32_t Programma = 0;
};

struct TImpostazioniBrano {
    bool EscludiCanali = false;
    bool VolumeMidi = false;
    bool TonalitaMidi = false;
    bool ProgrammaGM = false;
    TOpzioniVarianti Varianti;
    std::vector<TCanaleBrano> Canali;  // the rows of the channel list, in row order
};

// Loads [Generale] over the record's current values when the file exists; false otherwise.
bool CaricaImpostazioniGenerali(const std::string& percorsoIni, TImpostazioniGenerali& impostazioni,
                                const TVociVarianti& voci);
// Writes every key of [Generale]; on failure false and the status text for the window.
bool SalvaImpostazioniGenerali(const std::string& percorsoIni, const TImpostazioniGenerali& impostazioni,
                               std::string& stato);

// Loads the song's section over the record's current values (the defaults of every missing
// key) when the MIDI path is not empty and the file exists; false otherwise.
bool CaricaImpostazioniBrano(const std::string& percorsoIni, const std::string& percorsoMidi,
                             TImpostazioniBrano& impostazioni, const TVociVarianti& voci);
// Writes the song's section; nothing (true) for an empty trimmed MIDI path or file path.
bool SalvaImpostazioniBrano(const std::string& percorsoIni, const std::string& percorsoMidi,
                            const TImpostazioniBrano& impostazioni, std::string& stato);
