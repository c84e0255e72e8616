#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The ffmpeg filter texts of the final mix, built from numbers only. Numbers are written
// with "." whatever the locale, in the fixed patterns "0.00", "0.000" and so on.

// Lower and upper edge in Hz of the seven bands of the style profile.
struct TBandaProfilo {
    int32_t Basso;
    int32_t Alto;
};
extern const std::array<TBandaProfilo, 7> BandeProfilo;

// The measuring branch of a filter graph for the style profile, fed by the labelled pad
// Etichetta: the whole mix, the seven bands, mid and side, each into its own astats
// instance ("tot", "b0".."b6", "mid", "side") and out through the pads [pr0]..[pr9].
std::string FiltroProfiloStile(const std::string& Etichetta);

// Sends the ten pads of the profile branch to null outputs.
void AggiungiMappeProfilo(std::vector<std::string>& Parametri);

// The EQ that moves each profile band by its gain in dB.
std::string CatenaEqCorrettiva(const std::array<double, 7>& GuadagniBande);

// The shape of one mix graph. Stems are inputs 0..N-1; D is the input of a prepared
// drum-free reverb send and R that of the impulse response (-1 none); K is the drum stem
// (-1 none).
struct TSchemaMix {
    int32_t N = 0;
    int32_t K = -1;
    int32_t D = -1;
    int32_t R = -1;
    bool Eco = false;               // the algorithmic echo is chosen
    bool BatteriaSenzaRiverbero = false;
    bool Bassi = false;
    double GuadagnoBassi = 0.0;
    bool Alti = false;
    double GuadagnoAlti = 0.0;
    std::string StileEq;            // the style's EQ; "" for none (and whenever the profile corrects)
    bool Presenza = false;
    bool Mastering = false;
    double Larghezza = 1.0;         // W: not exactly 1 leaves a place for the stereo step
    double StileRiverbero = 1.0;    // multiplier of the impulse response's wet level
};

// The impulse response takes part: it was found, and the drum stem is not the only stem
// while the drums must stay dry.
bool UsaRispostaImpulso(const TSchemaMix& Schema);

// The drums must stay dry and there is something else to send to the reverb.
bool ModoBatteriaAsciutta(const TSchemaMix& Schema);

// The mix chain: the stems' sum, the tone controls, the style EQ, the presence, the echo or
// the impulse-response reverb and the mastering limiter. With the impulse response it ends
// in the pad "[out]".
std::string CatenaMix(const TSchemaMix& Schema);

// The graph of the mix-and-measure run: the chain teed into [wav] and into an ebur128
// meter [misout], and with the profile into the profile branch as well.
std::string GrafoMixMisura(const std::string& Catena, bool ConIR, bool Profilo);

// The graph of a mix run that does not measure: the chain alone, into [wav].
std::string GrafoSoloMix(const std::string& Catena, bool ConIR);

// The graph of the stereo run: the intermediate through the stereo filter, teed as above.
std::string GrafoStereoMisura(const std::string& FiltroStereo, bool Profilo);

// The graph of a stereo run that does not measure: the intermediate through the stereo
// filter alone, into [wav].
std::string GrafoSoloStereo(const std::string& FiltroStereo);
