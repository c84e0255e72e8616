#pragma once
#include <cstdint>
#include <string_view>

// How long a conversion takes on this machine. Before the run the estimate comes from the
// engine's speed measured on an earlier run (kept in the tool's settings file); while it runs,
// from the share of its work the engine says it has done.

// What every run costs before the engine hears the first second: starting it and loading
// its model.
inline constexpr double kAvvioNotarelS = 2.0;
// Seconds of work per second of audio until a run has been measured here.
inline constexpr double kVelocitaNotarelIniziale = 0.5;
// Shorter recordings say little about the speed: their time is mostly the start.
inline constexpr double kDurataMinimaMisuraS = 20.0;
// Below this share of the work the engine's progress is too early to scale.
inline constexpr int32_t kPercentoMinimoStima = 5;

// The seconds a conversion of durataAudio seconds should take at the given speed
// (kVelocitaNotarelIniziale when it is not above 0).
double StimaTempoNotarel(double durataAudio, double velocita);

// The speed a finished run shows, in seconds of work per second of audio; 0 when the
// recording is too short to tell.
double VelocitaMisurataNotarel(double durataAudio, double secondi);

// The seconds still to go when the engine reports percento of its work after trascorsi
// seconds; below 0 when it has not reported kPercentoMinimoStima yet.
double RestanteDaProgresso(double trascorsi, int32_t percento);

// The last percentage written in the output ("Transcribing: 42%"): the digits just before
// the last "%" that they make 0-100; -1 when there is none.
int32_t UltimoPercento(std::string_view uscita);
