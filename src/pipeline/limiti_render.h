#pragma once
#include <cstdint>
#include <string>

// What a render of a song may cost, known before anything renders: how long its stems last
// (the song's sounding length and the tail of the channel copies, not what its tracks
// declare), how large a stem may grow, how long a renderer may take before it counts as hung
// and how much disk the run needs. The jobs refuse a song the disk cannot hold or that lasts
// implausibly long, stop a renderer whose output grows past the song, and report a hung one
// within a time in keeping with the song.

// Longer songs than this are refused: no song lasts it, a file that declares it is broken.
inline constexpr double kDurataMassimaRenderSecondi = 3 * 3600.0;
// The hang limit never falls under this, however short the song.
inline constexpr uint64_t kLimiteRenderMinimoMs = 60000;

// Bytes per stereo frame of what the renderers write: fluidsynth 16-bit, sfizz_render float.
inline constexpr uint64_t kByteFrameFluidsynth = 4;
inline constexpr uint64_t kByteFrameFloat = 8;

struct TLimitiRender {
    double Secondi = 0;          // what a stem of the song lasts, tail included
    int32_t Canali = 0;          // channels with notes: the stems a run makes
    uint64_t Frame = 0;          // frames of the longest stem a renderer may write; 0: no bound
    uint64_t ByteRichiesti = 0;  // disk the run needs
    uint64_t LimiteMs = 0;       // a renderer still running after this is hung; 0: no limit

    // The largest stem of that sample layout, header included; 0 without a bound.
    uint64_t ByteStem(uint64_t byteFrame) const { return Frame == 0 ? 0 : 44 + Frame * byteFrame; }
};

// The hang limit for a render of that length: a third of the song's time (renderers work
// many times faster than real time), never under kLimiteRenderMinimoMs.
uint64_t LimiteRenderMs(double secondi);

// What a renderer may still write after the file's end: fluidsynth lets every voice finish its
// release (about 3 s for a piano, 8 s for a pad), and the humanising moves notes by
// milliseconds. Generous on purpose: the bound is there against renders that run for hours.
inline constexpr double kCodaRendererSecondi = 30.0;

// The limits of a run over the song: a stem of Secondi and kCodaRendererSecondi at 48000 Hz;
// the disk for every stem twice in stereo float (the
// widest layout any renderer or rewrite here writes: the stems and their balanced or part
// copies) and twice more for the whole-song WAVs of the mix. False when the song cannot be
// read.
bool LimitiRenderBrano(const std::string& midi, TLimitiRender& limiti);

// The refusal of a run, in the interface language, with its figures; "" when it may go:
// the song lasts more than kDurataMassimaRenderSecondi, or the disk holding the folder
// (the song folder, where the stems are written) has less free than the run needs.
std::string RifiutoLimitiRender(const TLimitiRender& limiti, uint64_t byteLiberi, const std::string& cartella);

// RifiutoLimitiRender with the free space of the folder's disk (none refused on that count
// when it cannot be asked).
std::string RifiutoLimitiSulDisco(const TLimitiRender& limiti, const std::string& cartella);

// LimitiRenderBrano and RifiutoLimitiSulDisco; an unreadable song is left to the job.
std::string ControllaLimitiRender(const std::string& midi, const std::string& cartella, TLimitiRender& limiti);

// The stem at the path, of that sample layout, has grown past what the song can fill.
bool StemOltreLimite(const std::string& wav, const TLimitiRender& limiti, uint64_t byteFrame);

// A WAV whose writer was stopped, cut to at most maxByte and its RIFF and data sizes set to
// what it holds, so that it reads as the render up to the cut. False when it has no data
// chunk or cannot be rewritten.
bool ChiudiWavInterrotto(const std::string& wav, uint64_t maxByte);

// The message of a channel render stopped at its hang limit, in the interface language.
std::string TestoTimeoutRender(uint64_t limiteMs);
