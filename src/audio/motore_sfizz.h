#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// The SFZ engine: the outside program sfizz_render, which renders a MIDI file with an SFZ bank
// into a WAV, and the gain and EQ post-process every SFZ stem gets with ffmpeg. The module
// keeps its own debug log, "sfizz_debug.log" in the log folder, apart from the song's log.
// Every routine may be called from any thread: the few values kept for the run are guarded.

// A status text the render extends with the seconds elapsed (the window's status label).
struct TEtichettaStato {
    std::function<std::string()> Testo;
    std::function<void(const std::string&)> ImpostaTesto;
};

// Appends "yyyy-mm-dd hh:nn:ss - " + message to the debug log; a log that cannot be opened
// drops the line. Never throws.
void LogSfizz(const std::string& Messaggio);

// True when the sfizz_render program is found and answers "--help" with exit code 0. Asked
// once per process; later calls return the first answer.
bool IsSfizzAvailable();

// Full path of sfizz_render (the executable's folder first, then the usual system folders and
// PATH, never the current folder), or "" when it is nowhere. Once found, kept for the run.
std::string RisolviPercorsoSfizzRender();

// The path to hand to sfizz_render: the bank itself, or, when a line holds "#include" followed
// by "=", a rewritten copy with a unique name in the private temporary folder whose sample
// folder and included files still resolve from the bank's own folder. The caller deletes a
// copy (a result other than the given path) once the render is over.
std::string PreparaSfzCompatibile(const std::string& Sfz);

// Renders the MIDI with the bank into the WAV (sfizz_render, --use-eot) under a time limit in
// seconds (0 or less: 120). Stato (may be null) shows the seconds elapsed, Annulla (may be
// null) stops the render, Scaduto (may be null) tells that the time limit stopped it. True
// when the WAV was written; then the gain is applied (ApplicaGuadagnoWav, no EQ), whose result
// does not change the answer. A stopped render leaves its partial WAV for the caller to
// delete. The detail of the run is in SfizzUltimoErrore.
bool SfizzRenderMidiToWavEx(const std::string& Sfz, const std::string& Midi, const std::string& Wav,
                            int32_t Frequenza, double Guadagno, const TEtichettaStato* Stato,
                            const std::atomic<bool>* Annulla, int32_t LimiteSecondi, bool* Scaduto);

// The same render blocking, without time limit, cancel or capture, on the bank itself.
bool SfizzRenderMidiToWav(const std::string& Sfz, const std::string& Midi, const std::string& Wav,
                          int32_t Frequenza, double Guadagno);

// The output of the last SfizzRenderMidiToWavEx (at most about 3000 characters captured) and,
// on failure, what went wrong.
std::string SfizzUltimoErrore();

// Post-processes a rendered stem with ffmpeg into 32-bit float, so that a gain above 1 never
// clips: the gain (0 or less: 1), a treble boost in dB with its presence and low EQ (drums),
// a low cut (basses). True when nothing was needed (missing WAV, gain within 0.01 of 1 and no
// EQ) or the processed file replaced the WAV; false when ffmpeg is missing or fails or the
// replacement fails, with the WAV left as it was.
bool ApplicaGuadagnoWav(const std::string& Wav, double Guadagno, const std::string& FFmpeg,
                        double AcutiDb, bool TaglioBassi);

// The ffmpeg filter of ApplicaGuadagnoWav ("volume=1.35,highshelf=...").
std::string FiltroGuadagnoWav(double Guadagno, double AcutiDb, bool TaglioBassi);
