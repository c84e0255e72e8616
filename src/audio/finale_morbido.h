#pragma once
#include <string>

// Looks at the last 12 seconds of a mix (16-bit or 32-bit float, mono or stereo,
// 8000-192000 Hz, at least 4 seconds long) in 100 ms blocks and decides whether the song
// stops abruptly: still sounding in its last block, or falling by 18 dB or more within the
// 300 ms after its last block above (loudest - 40 dB, at least -65 dB). If so, a fade of a
// quarter of the song, at most 2 s, is planned to end where the sound ends, and the result
// is true. A song that fades by itself, a tail quieter than -55 dB and every unusable file
// give false. Both outputs are 0 unless a fade is planned.
bool PianificaFinaleMorbido(const std::string& FileWav, double& InizioSfumatura, double& DurataSfumatura);
