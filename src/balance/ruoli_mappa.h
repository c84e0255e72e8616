#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "balance/profilo_loudness.h"

// The role map: for every MIDI channel and every second of a song, what the channel is doing
// musically (leading, accompanying, laying down bass or drums, or nothing certain), read from
// the MIDI alone. The balancing of the rendered stems, the instrument doubling and the wind
// phrasing of the expression corrector all ask it; the map of the song last asked is kept
// until the song, its file age, the guide channel or the guide flag changes.

enum TRuoloMusicale : int32_t { rmIncerto = 0, rmProtagonista = 1, rmAccompagnamento = 2, rmBase = 3 };

// The verdict for one channel in one second. A second in which the channel does not sound is
// rmIncerto with confidence 0 and every flag false.
struct TRuoloLocale {
    TRuoloMusicale Ruolo = rmIncerto;
    double Confidenza = 0.0;  // 0, 0.5, 0.8, 0.85, 0.9 or 1.0
    bool Attivo = false;      // more than 0.08 s of summed note time in the second
    bool RispostaGuida = false;          // a short melodic phrase answering the end of a guide phrase
    bool Abbellimento = false;           // a short melodic phrase that answers nothing
    bool SoloStrumentaleCerto = false;   // a certain instrumental solo while the guide is silent
    bool CandidatoLungoIncerto = false;  // a long solo candidate of uncertain nature
};

// Element s covers the song time from s to s + 1 seconds.
using TRuoliCanale = std::vector<TRuoloLocale>;
// By 0-based MIDI channel; all 16 as long as the song's seconds, or all empty.
using TMappaRuoli = std::array<TRuoliCanale, 16>;

// One phrase of a channel: notes joined across gaps of up to 0.15 s.
struct TIntervalloFrase {
    double Inizio = 0.0;  // seconds
    double Fine = 0.0;
};
using TFrasiRuoli = std::array<std::vector<TIntervalloFrase>, 16>;

// Per stem a gain curve (dB per 100 ms window), and per stem one flag per window.
using TInviluppiRuoli = std::vector<TProfiloLoudness>;
using TMascheraRuoli = std::vector<std::vector<bool>>;

// The request the current map answers.
struct TChiaveMappaRuoli {
    std::string Percorso;    // expanded; empty: no map held
    int32_t CanaleGuida = -2;  // -2 matches no real request
    bool FlagGuida = false;
    int64_t EtaFile = 0;     // modification time of the file, nanoseconds
};

// The module state of the role balancing that lives for the whole run. The balancing and the
// reports use it on the GUI thread; the wind phrasing asks its questions from the threads
// that prepare channels, so every reader and writer holds Blocco (re-entrant, so that a
// balancing run may hold it while it prepares the map and reads it).
struct TStatoMappaRuoli {
    std::recursive_mutex Blocco;
    // The song the role questions of the doubling and the wind phrasing are about.
    std::string SorgenteRuoli;
    TMappaRuoli MappaRuoli;
    TFrasiRuoli FrasiRuoli;
    TChiaveMappaRuoli Chiave;
    // The programs of the stems of the last gain-curve run (0..127, 128 drums, -1 unknown).
    std::vector<int32_t> ProgrammiStemRuoli;
    // The ceiling of the last sustained-peak computation, one LUFS value per second; empty
    // when it found no drum reference.
    std::vector<double> UltimoTettoPicchi;
};

// The one process-wide state.
extern TStatoMappaRuoli StatoMappaRuoli;

// Back to the values the program starts with (tests): no source, no map, no key.
void ReimpostaStatoMappaRuoli();

// Points the role questions at a song. Another song than the current one empties the map,
// the phrases and the cache key; the same song changes nothing. Installs
// ConsentiRaddoppioRuolo as the doubling's question (before any source there is nothing to
// double against).
void ImpostaSorgenteRuoli(const std::string& nomeFile);

// Builds the map of the song for that guide channel (0-15, -1 none) and guide flag (whether
// the guide takes part in the timing of the roles), or keeps the cached one. False and the
// map untouched for an empty name or a missing file; false with every channel empty for a
// file that cannot be read. The event walk yields to the UI once per event.
bool PreparaRuoli(const std::string& nomeFile, int32_t canaleGuida, bool flagGuida);

// Whether the doubling may double a channel of the current song (map with the muted guide):
// never when it leads in any second it plays; otherwise when it plays more than 2 seconds and
// is confident accompaniment in at least 80 % of them.
bool ConsentiRaddoppioRuolo(int32_t canale);

// Whether the channel confidently leads the current song in that second (the whole part of
// the time); the wind phrasing's question. False outside the song.
bool ConsentiIntenzioneRuolo(int32_t canale, double secondi);
