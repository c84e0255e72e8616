#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Readers of what ffmpeg's ebur128 and astats filters print, and the loudness measure of a
// file. They rely only on the markers ffmpeg prints ("Summary:", "I:", "True peak:",
// "Peak:", "LRA:", "[astats@<name> @", "RMS level dB:"); numbers are read with ".".

// The integrated loudness and the true peak of the last ebur128 summary, as texts (so
// "-inf" and "nan" come back as they are). False, with both empty, when there is no
// summary; false also when either value is missing.
bool LeggiRiepilogoEbur128(const std::string& TestoUscita, std::string& ValoreI, std::string& ValorePicco);

// The integrated loudness of the last summary line of an ebur128 run's output, the reading
// of the stem measurements: lines end at CR or LF; a summary line holds "LUFS" and nothing
// but blanks before its first "I:" (the per-window lines carry the same label after their
// other fields); its value is the rest of the line without "LUFS", with "," read as ".".
// Unlike the summary reader above it needs no "Summary:" heading and gives a number. False
// when there is no such line or the last one does not read as a finite number.
bool LeggiIntegratoEbur128(const std::string& TestoUscita, double& Lufs);

// Integrated loudness in LUFS of a file, or of DurataSec seconds of it from InizioSec when
// DurataSec > 0: a mono or stereo WAV measured in this process (MisuraEbur128), any other
// file by ffmpeg's ebur128 filter. False when ffmpeg fails, prints no summary or the
// loudness is not a finite value below 0; silence measures -70.
bool MisuraLoudnessSegmento(const std::string& PercorsoFFmpeg, const std::string& FileAudio, int32_t InizioSec,
                            int32_t DurataSec, double& Loudness);

// The RMS level of the astats instance named NomeMisura, from the last line that prints it;
// -120 for "-inf" or an unreadable number. False, with -120, when no line has it.
bool LeggiAstats(const std::vector<std::string>& Righe, const std::string& NomeMisura, double& LivelloDb);

// The style profile of a measured mix: each band's level minus the whole mix's, and side
// minus mid, in dB. False, with zeros, when a measure is missing or the mix is silent.
bool MisuraProfiloStile(const std::string& TestoUscita, std::array<double, 7>& ScartiBande, double& ScartoLati);

// The loudness range in LU of the last "LRA:" ffmpeg printed. False, with 0, when there is
// none or it does not read as a value of at least 0.
bool LeggiLRA(const std::string& TestoUscita, double& ValoreLRA);

// A number read with "." after trimming blanks, else the fallback.
double NumeroOppure(const std::string& Testo, double Altrimenti);
