#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "balance/profilo_loudness.h"
#include "services/testi_griglia.h"

// The preview cache of a song: base + "_preview_cache.ini" in the song folder. "Pre-Ascolta"
// replays the WAV it names at once when the signature of everything that shapes the sound
// (program file, engine, song, SoundFont, settings files, the window's input controls, the
// grid's bank files and the impulse response) is the one stored; its [BilanciamentoAudio]
// section carries the balance of the last preview or export, which the corrected-MIDI export
// takes over while the signature still matches. GUI thread only.
//
//   [Cache]
//   Firma=<32 lower-case hexadecimal digits>
//   Wav=<full path of the preview WAV played>
//   Dettagli=<details list>
//
//   [BilanciamentoAudio]
//   Firma=<signature of the balance>
//   Ch1=<static level in dB, shortest form>
//   RuoliCh1=<role curve, CodificaInviluppoRuoli>
//   ... channel by channel up to Ch16 / RuoliCh16

// A combo box as the signature reads it.
struct TComboFirma {
    int32_t Indice = -1;
    std::string Testo;
};

// The window's input controls that enter the signature, digested in the order of the fields.
// The window fills the ones it has; a control left empty gives no piece. Each gives a piece
// by its kind: an edit "name=text|", a combo "name=<index><text>|", a track bar
// "name=<position>|", a check box "name=1|" or "name=0|", the radio group "name=<index>|",
// the grid "[name:" + every cell followed by ";" row by row + "]".
struct TControlliFirma {
    std::optional<std::string> f_midikar;         // MIDI file field
    std::optional<std::string> f_sf2;             // SoundFont file field
    std::optional<TComboFirma> cb_configsf2;      // song version
    std::optional<TComboFirma> cb_riverberoIR;    // reverb and impulse response
    std::optional<int32_t> tb_tonalita;           // key
    std::optional<int32_t> tb_drumintens;         // drum intensity
    std::optional<int32_t> tb_volume;             // overall volume
    std::optional<TComboFirma> cb_drumkit;        // drum kit
    std::optional<bool> cb_riverbatt;             // drum reverb
    std::optional<int32_t> tb_chmute;             // first muted channel
    std::optional<int32_t> tb_chmute2ch;          // second muted channel
    std::optional<int32_t> RadioGroupMotore;      // engine selector
    std::optional<TComboFirma> cb_finestra;       // preview window
    std::optional<TTestiGriglia> sg_canaliConfig; // channel grid
    std::optional<int32_t> tb_volcanale;          // single-channel preview volume
    // The impulse-response file behind the reverb combo's item ("" for none or algorithmic).
    std::string RispostaImpulso;
};

// Everything the signature is computed from.
struct TIngressiFirma {
    std::string ImprontaProgramma;  // ImprontaEseguibile()
    int32_t Motore = 0;
    std::string Midi;
    std::string SoundFont;
    std::string PercorsoIni;        // the global settings file
    TControlliFirma Controlli;
};

struct TFirmaPreascolto {
    std::string Firma;     // MD5 of the raw text
    std::string Dettagli;  // the details list
};

// The digest of the program's own file, computed once per run: on a thread of its own once
// AnticipaImprontaEseguibile has started it (a job that ends with a signature starts it at
// its beginning, since a large program file takes a good part of a second to read), else at
// the first call. GUI thread only.
void AnticipaImprontaEseguibile();
std::string ImprontaEseguibile();

// The digests of the two files ("missing" for a file that does not exist) joined by "|".
std::string ImprontaIni(const std::string& fileImpostazioni, const std::string& fileBrano);

// The file's modification time in nanoseconds, -1 when it does not exist.
int64_t EtaFilePreascolto(const std::string& percorso);

// The signature and its details list: "motore=", "build=", "midi=", "sf2=", "ini=",
// "brano=" entries, one per control that gives a piece, then "banchi=" for the bank files
// of the grid (path, size and time of every bank cell that names an existing file) and
// "ir=" for the impulse-response file, each entry followed by ";".
TFirmaPreascolto CalcolaFirmaPreascolto(const TIngressiFirma& ingressi);

// CalcolaFirmaPreascolto with this program's digest; the details become
// DettagliPreascoltoCorrenti().
std::string FirmaPreascolto(int32_t motore, const std::string& midi, const std::string& soundFont,
                            const std::string& percorsoIni, const TControlliFirma& controlli);

// The details list of the last FirmaPreascolto.
const std::string& DettagliPreascoltoCorrenti();

// Forgets the program digest and the last details (tests).
void AzzeraStatoCachePreascolto();

// Song folder + base + "_preview_cache.ini".
std::string PercorsoCachePreascolto(const std::string& midi);

// The inputs that differ between two details lists: "name, " for a changed value,
// "name (nuovo), " for one only in corrente, "name (assente), " for one only in salvato;
// the last ", " dropped; over 400 characters the first 400 followed by "...".
std::string ElencoCambiamentiPreascolto(const std::string& salvato, const std::string& corrente);

// The player's start of a WAV under a log label; true when playback started.
using TAvviaRiproduzioneCache = std::function<bool(const std::string& wav, const std::string& etichetta)>;

// Plays a cached preview with the label "ffplay riproduce (preascolto gia' pronto)": false
// when ffplay cannot be found, the start fails or throws.
bool RiproduciPreascoltoPronto(const std::string& wav, const TAvviaRiproduzioneCache& avvio);

// The cache lookup of "Pre-Ascolta" (the caller skips it in a measuring run). True when the
// stored preview was started again; otherwise the reason is logged and the cache file is
// deleted. A stored WAV is replayed only when it is this song's preview WAV in its song
// folder (base + "_preview.wav" or "_preview_motore0.wav"). Nothing happens, and false, when
// there is no cache file.
bool RiascoltaDaCachePreascolto(const std::string& midi, const std::string& firma, const std::string& dettagli,
                                const TAvviaRiproduzioneCache& avvio);

// Stores the preview just played: [Cache] with the signature, the WAV and the details, and
// the balance of this song when the last balancing belongs to it. Nothing when cancelled or
// when the WAV does not exist; write errors are ignored.
void SalvaCachePreascolto(const std::string& midi, const std::string& firma, const std::string& filePreascolto,
                          bool annullato);

// After a successful export: the balance of this song under the signature of the engine,
// song, SoundFont and controls given, [Cache] left as it is. Nothing when the last balancing
// belongs to another song; errors ignored.
void SalvaBilanciamentoDaExport(const std::string& midi, const std::string& soundFont, int32_t motore,
                                const std::string& percorsoIni, const TControlliFirma& controlli);

// The balance of the cache for the corrected-MIDI export: true when [BilanciamentoAudio]
// has this signature and, for every channel, a "Ch" value that is a finite number within
// -36..+12 dB and a "RuoliCh" curve that decodes. Channels are filled as they are read, so a
// failure may leave the first ones set.
bool BilanciamentoDaCachePreascolto(const std::string& midi, const std::string& firma,
                                    std::array<double, 16>& mediane, std::array<TProfiloLoudness, 16>& curve);
