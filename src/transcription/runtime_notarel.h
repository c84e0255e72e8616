#pragma once
#include <string>

// Where the audio-to-MIDI tool finds Notarel, its private environment, ffprobe and the
// diagnostics script. Plain file-existence checks, safe on any thread. The current folder is
// never searched: a program planted there must not run.

// $XDG_DATA_HOME/Tobrisa/notarel-venv/ (the data folder rule of cartelle_sistema), with '/'.
std::string CartellaRuntimeNotarel();

// ZOR_NOTAREL_EXECUTABLE when it names an existing file, else the environment's bin/notarel
// when it exists, else the bare name "notarel".
std::string PercorsoNotarel();

// PercorsoNotarel names an existing file; the bare name never does.
bool NotarelInstallato();

// The environment's bin/python when it exists, else python3 from an absolute PATH entry,
// else the bare name "python3".
std::string PercorsoPythonNotarel();

// ZOR_FFPROBE_EXECUTABLE when it names an existing file; R + "ffprobe"; E + "ffprobe"; the
// first ffprobe of an absolute PATH entry; else the bare name "ffprobe".
std::string PercorsoFfprobe();

// The runtime-flags file exists and, with every blank taken out, contains `flag`.
bool RuntimeJsonContiene(const std::string& flag);

// The two install scripts of the bundle (R + "tools/notarel/"), expanded; each may be missing.
struct TScriptInstallazioneNotarel {
    std::string Bootstrap;
    std::string Installa;
    bool Presenti() const;
};
TScriptInstallazioneNotarel ScriptInstallazioneNotarel();

// ZOR_NOTAREL_DIAGNOSTICS_SCRIPT when it names an existing file; R + the script; E + the
// script; else "".
std::string PercorsoScriptDiagnostica();

std::string TestoBottoneComponenti();
std::string SuggerimentoBottoneComponenti();
