#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "midi/evento_midi.h"
#include "platform/processo.h"

// The outside programs of the tuning checks and the probe note: one note of a channel's bank
// rendered through the very renderer that will play the channel, decoded to 16 kHz mono and
// measured in 13 windows; the result is cached per thread for the run, and shared between the
// threads of the run: the same probe asked on two threads is rendered once.

// Every program of the checks is given this long.
inline constexpr int32_t kLimiteProcessoTuneMs = 15000;

// Runs one program of the checks (started under the launch lock) and drains its output.
// True when it ended with status 0, the analysis may still go on, and its output says none of
// "error:", "failed", "not found" (in any case). A hung program is stopped at the limit, a
// stop request stops it at once; both give false without a log line.
bool EseguiProcessoIntonazione(const std::string& programma, const std::vector<std::string>& argomenti,
                               int32_t limiteMs);

// How many programs of the checks on the calling thread did not start, timed out or failed
// (a stop is not counted): a measure taken while this grew says nothing about the bank.
extern thread_local int32_t ProcessiIntonazioneFalliti;

// The wait and verdict of EseguiProcessoIntonazione for a program already started at inizio
// (TickCountMs); aOgniGiro, when set, runs at every polling turn.
bool AttendiProcessoIntonazione(platform::Processo& processo, uint64_t inizio, int32_t limiteMs,
                                const std::function<void()>& aOgniGiro);

// What one probe plays: the bank through the renderer (fluidsynth for .sf2, sfizz_render for
// .sfz), on the channel's program and 14-bit bank, with its controllers before the note.
struct TSondaTune {
    std::string Renderer;
    std::string Banco;
    std::string FFmpeg;
    bool Sfz = false;
    int32_t Programma = 0;
    int32_t NumeroBanco = 0;  // MSB x 128 + LSB
    TArrayEventi Controlli;
};

// The deviation in cents of one note (sounding at nota + registro) at that velocity, with a
// fine tuning in cents (0 for a plain measurement). False when it could not be measured
// reliably; a probe that was not stopped is cached either way.
bool MisuraSonda(const TSondaTune& sonda, int32_t nota, int32_t velocita, int32_t registro, double& scarto,
                 int32_t fineTuning);

// The renderer's arguments for one probe: the MIDI rendered at 16 kHz into the WAV (for
// fluidsynth with gain 0.4, no reverb or chorus, one synthesis thread, only the samples the
// note plays loaded).
std::vector<std::string> ArgomentiRenderSonda(const TSondaTune& sonda, const std::string& midi, const std::string& wav);

// The length of the probe that is measured: 1.4 s at 16 kHz.
inline constexpr int32_t kCampioniSonda = 22400;

// The first kCampioniSonda frames of a probe's WAV as mono samples -1..1, exactly as ffmpeg's
// decode to 16 kHz mono signed 16-bit gives them (a stereo frame becomes (L + R + 1) >> 1):
// for a 16 kHz 16-bit integer WAV of one or two channels. False for any other or unreadable
// file, which the probe decodes through ffmpeg.
bool LeggiWavSonda(const std::string& wav, std::vector<double>& campioni);

// At the start of a run: forgets the probes shared between the threads of the last run (a
// probe being measured still reaches the threads waiting for it), except those of SF2 banks
// that were measured without a failed program and whose file is unchanged since: they are the
// same measure, lines included, so a later run on the bank takes them instead of rendering.
void AzzeraSondeCondivise();
