#pragma once
#include <cstdint>
#include <string>

// Level balance factors. When the song option "BilanciaVolumi" is on, the song is analysed
// once before its channels are prepared, in segments of eight beats: loud drum hits against
// the accompaniment give one factor for the drums, pad channels get one factor each and the
// channels that stand out in a segment get per-segment cuts. The per-channel preparation
// scales velocities and channel volumes by the answers below; with balancing off they are
// all neutral. The state is guarded, so preparations on worker threads may ask at any time.

// Switch and guide channel, published by the settings loader before each job.
void ImpostaBilanciaAttiva(bool attiva);
bool BilanciaAttiva();
void ImpostaBilanciaGuida(int32_t canale);  // 0-15, -1 none
int32_t BilanciaGuida();

// The strings-intro end tick and ramp that the strings-intro set-up stores here.
void ImpostaIntroArchiTick(int64_t fine, int64_t rampa);
int64_t IntroArchiFineTick();
int64_t IntroArchiRampaTick();

// Analyses the song unless this file (path, time, guide channels) is the one analysed;
// never raises. An unreadable or oversized song leaves every factor neutral.
void BilanciaPreparaBrano(const std::string& percorso);

// The whole-song factor for the drums' channel volume.
double BilanciaDrumFattore();
// The pad factor of a channel 0-15 for its channel volume.
double BilanciaTappetoFattore(int32_t canale);
// The velocity factor of a channel at a tick: the channel's factor for the segment that
// holds the tick (the drums have none and answer 1.0).
double BilanciaFattore(int32_t canale, int64_t tick);
// Compensation in dB for a program's instrument: 0.0 for every program.
double CompensaStrumentoSoundFontDb(int32_t programma);
// The strings-intro velocity factor at a tick: 1.0 for every tick.
double IntroArchiFattore(int64_t tick);

// Everything back to its start values: balancing off, no guide, nothing analysed.
void AzzeraBilanciaLivelli();
