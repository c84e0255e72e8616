#pragma once
#include <array>
#include <cstdint>
#include <string_view>

// Every numeric opcode the renderer plays, with its default, its range and its unit, as the
// SFZ format documents them. The parser clamps and converts through this table; the region
// takes its defaults from it, so a default lives in one place. A name with "N" stands for
// the opcodes that carry a number there (a controller, an LFO): "ampeg_attackccN" is
// "ampeg_attackcc1", "ampeg_attackcc74" ...

enum class TUnitaSfz : uint8_t {
    Numero,     // a plain count or index
    Nota,       // a MIDI key, as a number or a note name
    Secondi,
    Centesimi,
    Decibel,
    Percento,   // read as percent, kept as a 0-1 fraction
    Hertz,
    Frame,      // sample frames
};

struct TDescrittoreSfz {
    std::string_view Nome;
    double Predefinito;
    double Minimo, Massimo;
    TUnitaSfz Unita;
};

namespace sfz_opcode {

using U = TUnitaSfz;
constexpr double kTempo = 100.0;      // seconds, every envelope and LFO time
constexpr double kFrame = 1099511627776.0;  // 2^40 frames
constexpr double kGruppo = 4.0e18;

inline constexpr auto kTabella = std::to_array<TDescrittoreSfz>({
    // Where a region plays.
    {"lokey", 0, -1, 127, U::Nota},
    {"hikey", 127, -1, 127, U::Nota},
    {"key", 60, -1, 127, U::Nota},
    {"lovel", 0, 0, 127, U::Numero},
    {"hivel", 127, 0, 127, U::Numero},
    {"lochan", 1, 1, 16, U::Numero},
    {"hichan", 16, 1, 16, U::Numero},
    {"lorand", 0, 0, 1, U::Numero},
    {"hirand", 1, 0, 1, U::Numero},
    {"seq_length", 1, 1, 1000, U::Numero},
    {"seq_position", 1, 1, 1000, U::Numero},
    {"sw_lokey", -1, -1, 127, U::Nota},
    {"sw_hikey", -1, -1, 127, U::Nota},
    {"sw_last", -1, -1, 127, U::Nota},
    {"sw_lolast", -1, -1, 127, U::Nota},
    {"sw_hilast", -1, -1, 127, U::Nota},
    {"sw_down", -1, -1, 127, U::Nota},
    {"sw_up", -1, -1, 127, U::Nota},
    {"sw_previous", -1, -1, 127, U::Nota},
    {"sw_default", -1, -1, 127, U::Nota},
    {"group", 0, -kGruppo, kGruppo, U::Numero},
    {"off_by", 0, -kGruppo, kGruppo, U::Numero},
    // The sample.
    {"offset", 0, 0, kFrame, U::Frame},
    {"end", -2, -1, kFrame, U::Frame},  // -1: the region is silent; default: the sample's end
    {"count", 0, 0, 4294967296.0, U::Numero},
    {"loop_start", 0, 0, kFrame, U::Frame},
    {"loop_end", 0, 0, kFrame, U::Frame},
    {"loop_count", 0, 0, 4294967296.0, U::Numero},  // 0: the loop never ends
    // Pitch.
    {"pitch_keycenter", 60, -1, 127, U::Nota},
    {"pitch_keytrack", 100, -1200, 1200, U::Centesimi},
    {"pitch_veltrack", 0, -9600, 9600, U::Centesimi},
    {"pitch_random", 0, 0, 9600, U::Centesimi},
    {"tune", 0, -9600, 9600, U::Centesimi},
    {"transpose", 0, -127, 127, U::Numero},
    {"pitch_onccN", 0, -9600, 9600, U::Centesimi},
    {"tune_onccN", 0, -9600, 9600, U::Centesimi},
    // Amplitude.
    {"volume", 0, -144, 48, U::Decibel},
    {"volume_onccN", 0, -144, 48, U::Decibel},
    {"gain_ccN", 0, -144, 48, U::Decibel},
    {"pan", 0, -100, 100, U::Percento},
    {"pan_onccN", 0, -200, 200, U::Percento},
    {"amp_veltrack", 100, -100, 100, U::Percento},
    // Filter.
    {"cutoff", 0, 1, 1.0e6, U::Hertz},  // no filter without it
    {"cutoff_onccN", 0, -9600, 9600, U::Centesimi},
    {"cutoff_ccN", 0, -9600, 9600, U::Centesimi},
    {"resonance", 0, 0, 40, U::Decibel},
    // Envelopes.
    {"ampeg_delay", 0, 0, kTempo, U::Secondi},
    {"ampeg_attack", 0, 0, kTempo, U::Secondi},
    {"ampeg_hold", 0, 0, kTempo, U::Secondi},
    {"ampeg_decay", 0, 0, kTempo, U::Secondi},
    {"ampeg_sustain", 100, 0, 100, U::Percento},
    {"ampeg_release", 0, 0, kTempo, U::Secondi},
    {"ampeg_delayccN", 0, -kTempo, kTempo, U::Secondi},
    {"ampeg_attackccN", 0, -kTempo, kTempo, U::Secondi},
    {"ampeg_holdccN", 0, -kTempo, kTempo, U::Secondi},
    {"ampeg_decayccN", 0, -kTempo, kTempo, U::Secondi},
    {"ampeg_sustainccN", 0, -100, 100, U::Percento},
    {"ampeg_releaseccN", 0, -kTempo, kTempo, U::Secondi},
    {"fileg_delay", 0, 0, kTempo, U::Secondi},
    {"fileg_attack", 0, 0, kTempo, U::Secondi},
    {"fileg_hold", 0, 0, kTempo, U::Secondi},
    {"fileg_decay", 0, 0, kTempo, U::Secondi},
    {"fileg_sustain", 0, 0, 100, U::Percento},
    {"fileg_release", 0, 0, kTempo, U::Secondi},
    {"fileg_depth", 0, -12000, 12000, U::Centesimi},
    {"pitcheg_delay", 0, 0, kTempo, U::Secondi},
    {"pitcheg_attack", 0, 0, kTempo, U::Secondi},
    {"pitcheg_hold", 0, 0, kTempo, U::Secondi},
    {"pitcheg_decay", 0, 0, kTempo, U::Secondi},
    {"pitcheg_sustain", 0, 0, 100, U::Percento},
    {"pitcheg_release", 0, 0, kTempo, U::Secondi},
    {"pitcheg_depth", 0, -12000, 12000, U::Centesimi},
    // The LFOs of SFZ v1, one per target.
    {"pitchlfo_freq", 0, 0, 20, U::Hertz},
    {"pitchlfo_delay", 0, 0, kTempo, U::Secondi},
    {"pitchlfo_fade", 0, 0, kTempo, U::Secondi},
    {"pitchlfo_depth", 0, -1200, 1200, U::Centesimi},
    {"pitchlfo_depthccN", 0, -1200, 1200, U::Centesimi},
    {"amplfo_freq", 0, 0, 20, U::Hertz},
    {"amplfo_delay", 0, 0, kTempo, U::Secondi},
    {"amplfo_fade", 0, 0, kTempo, U::Secondi},
    {"amplfo_depth", 0, -10, 10, U::Decibel},
    {"amplfo_depthccN", 0, -10, 10, U::Decibel},
    {"fillfo_freq", 0, 0, 20, U::Hertz},
    {"fillfo_delay", 0, 0, kTempo, U::Secondi},
    {"fillfo_fade", 0, 0, kTempo, U::Secondi},
    {"fillfo_depth", 0, -1200, 1200, U::Centesimi},
    {"fillfo_depthccN", 0, -1200, 1200, U::Centesimi},
    // The numbered LFOs of SFZ v2.
    {"lfoN_freq", 0, 0, 100, U::Hertz},
    {"lfoN_delay", 0, 0, kTempo, U::Secondi},
    {"lfoN_fade", 0, 0, kTempo, U::Secondi},
    {"lfoN_wave", 1, 0, 7, U::Numero},
    {"lfoN_pitch", 0, -9600, 9600, U::Centesimi},
    {"lfoN_volume", 0, -144, 48, U::Decibel},
    {"lfoN_cutoff", 0, -9600, 9600, U::Centesimi},
    {"lfoN_pitch_onccN", 0, -9600, 9600, U::Centesimi},
    {"lfoN_volume_onccN", 0, -144, 48, U::Decibel},
    {"lfoN_cutoff_onccN", 0, -9600, 9600, U::Centesimi},
});

}  // namespace sfz_opcode

// The place of a name as the table writes it; -1 for a name it does not hold.
constexpr int IndiceDescrittoreSfz(std::string_view nome) {
    for (size_t i = 0; i < sfz_opcode::kTabella.size(); ++i)
        if (sfz_opcode::kTabella[i].Nome == nome) return static_cast<int>(i);
    return -1;
}

inline const TDescrittoreSfz* CercaDescrittoreSfz(std::string_view nome) {
    const int i = IndiceDescrittoreSfz(nome);
    return i < 0 ? nullptr : &sfz_opcode::kTabella[static_cast<size_t>(i)];
}

// The default of an opcode in the unit the region keeps (a percent as a fraction). Evaluated
// while compiling: a name the table lacks does not build.
consteval double PredefinitoSfz(std::string_view nome) {
    const int i = IndiceDescrittoreSfz(nome);
    if (i < 0) throw "opcode assente dalla tabella";
    const TDescrittoreSfz& d = sfz_opcode::kTabella[static_cast<size_t>(i)];
    return d.Unita == TUnitaSfz::Percento ? d.Predefinito / 100.0 : d.Predefinito;
}

// Controllers past 127 that banks use for what a note brings (the SFZ extended set).
constexpr int kCcVelocitaSfz = 131;
constexpr int kCcTastoSfz = 133;
