#pragma once
#include <cstdint>
#include <string>

// Starts a rendering run in the song's diagnostic log: opens the log, hands it to the
// harmonic wrong-note correction together with the song's correction switch, and writes the
// run header (the check switches, a time-only separator line and the "=====" line naming the
// date, the operation, the engine and the MIDI). The jobs pass the operations "PREASCOLTO",
// "PREASCOLTO CANALE" and "CREA FILE AUDIO" and the selected engine 0, 1 or 2. The song's
// settings come from the global settings file; a file that cannot be read counts as the
// defaults, since nothing here reports an error.
void IntestazioneLogDiagnosi(const std::string& Midi, const std::string& Operazione, int32_t Motore);

// Opens the song's diagnostic log (ApriLogDiagnosi). A non-blank path first points the role
// map at the song and installs the role map's answer (ConsentiIntenzioneRuolo) as the
// expression corrector's wind-intention hook, so that from the first job on the wind phrasing
// asks the role map of this song who leads.
void ApriLogDiagnosiBrano(const std::string& Midi);
