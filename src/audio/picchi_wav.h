#pragma once
#include <string>

// The largest absolute sample of a WAV's data as a fraction of full scale (1.0 = full
// scale), all channels together, streamed in constant memory. A lenient reader for telling
// silent renders from sounding ones: only the letters R and W at bytes 0 and 8 are checked,
// a missing "fmt " means 16-bit integers, and a "data" chunk declared past the end of the
// file is read up to the end. Float samples that are NaN or of magnitude 1e6 or more are
// ignored. 0 for a missing file, a file under 44 bytes, one that is not RIFF/WAVE, has no
// "data" chunk or samples of other than 16, 24 or 32 bits. A file that exists but cannot be
// opened or read throws std::system_error. An RF64 file's data size comes from its "ds64".
double MisuraPiccoWav(const std::string& percorso);

// Whether MisuraPiccoWav would give more than soglia, read only up to the first sample over it.
bool PiccoWavOltre(const std::string& percorso, double soglia);
