#pragma once
#include <functional>
#include <string>

// Asked between analysis windows; false stops the analysis.
using TStereoContinua = std::function<bool()>;

// Builds the ffmpeg filter that scales the side signal of a 32-bit float stereo WAV by
// Larghezza ("extrastereo") and gives every third-octave band the power it had before
// ("firequalizer" with gains of -12..+12 dB measured from the file itself), trimmed to the
// file's length. Width 1 without a reference gives "anull" without opening the file. With a
// Riferimento (a chain built earlier) only its ":end=" value is replaced by this file's
// length. True with the filter in Filtro; false with the reason in Errore:
// "larghezza stereo fuori intervallo 0.1..10", "WAV RIFF richiesto", "WAV richiesto",
// "chunk WAV incompleto", "serve WAV float32 stereo", "WAV vuoto", "curva stereo non valida",
// "Interrotto dall'utente.", "campioni WAV non finiti" or the read error. At most about 2048
// windows of 8192 frames are read, whatever the length of the file.
bool FiltroStereoCompensato(const std::string& FileWav, std::string& Filtro, std::string& Errore,
                            const TStereoContinua& Continua, const std::string& Riferimento, double Larghezza);

// "entry(" + frequency ("0.00") + "," + gain in dB ("0.0000") + ")".
std::string VoceGuadagno(double frequenza, double guadagno);
