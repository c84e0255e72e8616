#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TRiferimentoMix;

// The final mix and mastering: the rendered stems become the song's MP3 (320 kbit/s) or
// 16-bit WAV through a few ffmpeg runs on the GUI thread (mix, effects and loudness
// measure into a float intermediate; the optional compensated stereo widening; the optional
// measuring passes of a glue or style compressor and of the style profile; the fade, the
// output volume, the final limiter and the encode); only the accompaniment reference's
// measure runs on a worker thread beside them. The switches and results shared with
// the rest of the program are in StatoAudioMixer (audio/stato_mixer.h). The temporaries
// are named from the output without its extension and are deleted on every path; the
// output itself is replaced only once the encode has succeeded.

struct TParametriMix {
    std::vector<std::string> ElencoStem;  // stem WAVs in channel order
    std::string FileUscita;               // ".wav" in any case: 16-bit PCM; anything else: MP3
    bool EcoAlgoritmico = false;          // the algorithmic echo (never with an impulse response)
    bool UsaIR = false;                   // an impulse-response reverb
    int32_t VolumePercento = 100;         // output volume in percent
    std::string NomeIR;                   // impulse-response file name
    double Larghezza = 1.0;               // stereo width factor, used when Allarga
    double GuadagnoBassi = 0.0;           // bass shelf in dB, used when Bassi
    double GuadagnoAlti = 0.0;            // treble shelf in dB, used when Alti
    bool Mastering = false;               // mastering limiter after the effects
    bool Allarga = false;
    bool Bassi = false;
    bool Alti = false;
    // Set: the run only settles the loudness chain and stereo curve for a later mix and
    // leaves them here. Nothing is encoded, FileUscita is not written, no progress is
    // reported and the mixer's shared state is only read, so the run may go on a worker
    // thread (one that has set CedeUIDisabilitata).
    TRiferimentoMix* SoloCatena = nullptr;
    // Set while the accompaniment's run settles the chain: the first pass only writes the
    // mix, and measures it afterwards only if the accompaniment brings no chain after all.
    bool CatenaDalRiferimento = false;
};

// Mixes and masters the stems into FileUscita. When the song has a guide melody (or the
// balancing left a guide-less whole-song render) the accompaniment alone is mixed too, only
// to fix the loudness chain and stereo curve that the real mix then reuses; it runs on a
// worker thread while the real mix makes its first pass, which does not need them. True
// when FileUscita was written; else false with the reason in Messaggio (the accompaniment's
// failure when both failed).
bool EseguiMixingFFmpeg(const TParametriMix& Parametri, std::string& Messaggio);

// One full mix-and-master run; MandataSenzaBatteria is a prepared reverb send without the
// drums ("" none).
bool CostruisciEseguiMix(const TParametriMix& Parametri, std::string& Messaggio,
                         const std::string& MandataSenzaBatteria);

// The output path without the extension of its file name: the stem of every temporary.
std::string BaseUscitaMix(const std::string& FileUscita);

// The index of the drum stem (the last whose lower-case file name contains "_ch10.wav"),
// -1 when none.
int32_t IndiceStemBatteria(const std::vector<std::string>& ElencoStem);

// The stems of the accompaniment reference: the guide's stem (the one whose lower-case file
// name ends with "_ch" + guide + 1 + ".wav") left out and the whole-song render replaced by
// its guide-less twin. Empty when that changes nothing.
std::vector<std::string> StemAccompagnamento(const std::vector<std::string>& ElencoStem);
