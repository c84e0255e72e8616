#pragma once
#include <atomic>
#include <cstdint>
#include <string>

// The mixer's encode run in this process by the libraries the ffmpeg program is built on: a
// float WAV (mono or stereo) through a chain of filters as -af takes it, into an MP3 at
// 320 kb/s by libmp3lame or, with Wav, into a 16-bit WAV, written as the program writes it
// for "-af Catena -codec:a libmp3lame -b:a 320k -f mp3" ("-codec:a pcm_s16le -f wav"), byte
// for byte. The chain runs on a thread of its own beside the encoder, which then does nothing
// but encode; this thread pumps the UI meanwhile.
//
// 0 when written; -2 when Ferma turned true; -1 when it cannot run here (an input that is not
// such a WAV or cannot be read, a chain the library refuses, a file that cannot be written):
// ffmpeg then encodes, and tells any fault. A file left unfinished is the caller's to delete.
int32_t CodificaInterna(const std::string& Ingresso, const std::string& Catena, bool Wav, const std::string& File,
                        const std::atomic<bool>* Ferma);
