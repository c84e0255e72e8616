#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "audio/stato_mixer.h"

// The loudness and mastering chain of the final mix, computed from what ffmpeg measured: a
// gain toward -16 LUFS under a true-peak ceiling, optionally a glue or style compressor and
// the EQ and width that move the mix toward the style's spectral profile, then the fade,
// the output volume and the final limiter.

// What one measuring run read: the ebur128 summary and whether the mix is silent.
struct TMisuraMix {
    bool Ok = false;
    bool Silenzio = false;
    std::string TestoI;
    std::string TestoP;
};
TMisuraMix LeggiMisuraMix(const std::string& TestoUscita);

// Gain in dB toward -16 LUFS: never lifting the true peak above +2 dB, within -20..+20.
double GuadagnoVersoObiettivo(const std::string& TestoI, const std::string& TestoP);

// "volume=<gain>dB", with the 0.891 limiter when the peak would come above -1 dB.
std::string CatenaGuadagno(const std::string& TestoI, const std::string& TestoP);

// The targets of the style profile and the corrections that lead there.
struct TProfiloMix {
    std::array<double, 7> G{};  // EQ gain of each band, dB
    std::array<double, 7> T{};  // target level of each band relative to the whole mix, dB
    double Wp = 1.0;            // width that brings side-minus-mid to its target
    double Q = 1.0;             // compressor ratio that brings the loudness range to its target
    double DL = 0.0;            // target loudness range, LU
    double DS = 0.0;            // target side minus mid, dB
};

// From the measured bands B, side minus mid S and loudness range L.
TProfiloMix ObiettiviProfilo(const std::array<double, 7>& B, double S, double L, const TInterruttoriMixer& Stile);

// The measuring chain C2 after its EQ part: the gain without ceiling and the compressor
// (the profile's when it asks for one, else the style's, else the glue compressor).
std::string CatenaCompressore(const std::string& ParteEq, double GuadagnoDb, const TProfiloMix& Profilo,
                              bool ConProfilo, const TInterruttoriMixer& Stile);

// The chain after a measure through C2: C2, the gain that brings it to -16 LUFS and the
// 0.891 limiter.
std::string CatenaDopoMisura(const std::string& C2, const std::string& TestoI2, const std::string& TestoP2);

// After the first measuring pass with the profile: the largest band deviation in Nota, and
// true, with the gains, width and ratio corrected and ", corretto" added to Nota, when the
// mix is still off target by 1 dB or more (or its range by more than 0.5 LU).
bool CorreggiProfilo(TProfiloMix& Profilo, const std::array<double, 7>& B2, double S2, double L2,
                     std::string& Nota);

// The style's fixed fade over the last Sfumatura seconds of a float stereo 48 kHz
// intermediate of that many bytes; "" when the mix is not longer than three fades.
std::string SfumaturaFissa(int64_t ByteIntermedio, double Sfumatura);

// The fade the soft-ending planner chose.
std::string SfumaturaMorbida(double Inizio, double Durata);

// The output volume of a percentage, in single precision, within 0.1..3.0.
float VolumeUscita(int32_t VolumePercento);

// The end of every encode chain: the output volume and the final limiter.
std::string CodaUscita(float Volume);
