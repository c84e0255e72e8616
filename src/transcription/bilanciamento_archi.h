#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The string balance of the audio-to-MIDI preview: when a preview has drums and a string or
// pad part, the per-channel stems of the balanced render get their sustained string peaks
// capped at 110 % of the drums (never more than a 6 dB cut), and the cuts are kept as curves
// that a saved copy may carry as channel volume on an extra track.

// One encoded gain curve per channel 0-15; "" for none.
using TCurveArchi = std::array<std::string, 16>;

// 40-55 (strings, ensembles, choirs) and 88-95 (synth pads).
bool ProgrammaArchiOPad(int32_t programma);

// Channel 10 sounds and another sounding channel has a string or pad program.
bool HaBatteriaEArchi(const std::string& midi);

// Balances the stems in place against the drums, with the preview MIDI's programs; the
// curves of the corrected channels go to `curve`. Returns the status text; throws
// std::runtime_error with the status of a failure. `misurati` is called once the stems are
// measured and may throw to stop the balance there.
std::string BilanciaStemArchi(const std::vector<std::string>& stem, const std::string& midiAnteprima,
                              TCurveArchi& curve, const std::function<void()>& misurati);

// MD5 of (MD5 of the file + opzioni): "" when the file does not exist.
std::string FirmaBilanciamentoMidi(const std::string& midi, const std::string& opzioni);

// Writes the curves into the MIDI file as controller-7 events on an extra track named
// "ZOR string balance 100/110", swapping the file through ".zor-volume.tmp" / ".zor-volume.bak".
// False, with the file untouched, when no curve decodes or the file is not a plain SMF.
bool ApplicaBilanciamentoArchiMidi(const std::string& midi, const TCurveArchi& curve);
