#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "services/testi_griglia.h"

// The loudness calibration of SFZ banks: a fixed 9-second phrase rendered with sfizz_render
// at 48 kHz and measured by EBU R128 (ffmpeg), kept per bank file version in
// "tobrisa_calibrazione_sfz.ini" in the data folder, and turned into a gain per channel
// against the General MIDI reference loudness of its program. GUI thread only.

// Stop request of the parallel calibration.
extern std::atomic<bool> StopCalibrazioneSfz;

std::string PercorsoCalibrazioneSfz();

// The test phrase (112 bytes) on the given program; false on any error.
bool ScriviMidiCalibrazioneSfz(const std::string& percorso, int32_t programma);

// MD5 of the expanded path, size, modification time (seconds) and "|v2".
std::string ChiaveCalibrazioneSfz(const std::string& banco);

// Renders and measures the banks not yet in the cache, `parallelo` renders at a time; the
// number measured and stored now. The callback (may be empty) gets (finished, to do).
int32_t CalibraBanchiSfz(const std::vector<std::string>& banchi, int32_t parallelo,
                         const std::function<void(int32_t, int32_t)>& avanzamento);

// The bank's level in LUFS, from the cache or measured now on that program.
bool CalibraBancoSfz(const std::string& banco, int32_t programma, double& livello, bool& daCache);

// The 0-based channel of a stem named "..._ch<n>.wav"; -1 for none.
int32_t IndiceCanaleStemWav(const std::string& percorso);

// The gain in dB a bank at `livello` LUFS gets on a program against `riferimento`: the
// difference with the family offsets, limited to +-18 dB.
double GuadagnoCalibrazioneSfz(int32_t programma, double livello, double riferimento);

// The balancing's hook: one gain in dB per stem, 0 where none applies (no grid, the drums,
// no .sfz bank, a stem recovered with a SoundFont, a bank that could not be measured).
std::vector<double> CalibrazioneSfzDeiCanali(const std::vector<std::string>& stem, const TTestiGriglia* griglia);
