#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Runs ffmpeg for the mixer, on the GUI thread or on a worker that has disabled CedeUI: the
// output is drained while it runs, the UI is pumped (CedeUI) and the mixer's cancel flag is
// looked at on every turn of the wait.

// Runs the program with the arguments to its end and returns its exit status, with
// everything it printed (standard error merged) in TestoUscita. A cancel stops the program,
// waits (bounded) until it has gone, so that the caller may delete its files, and gives -2
// with "Interrotto dall'utente."; a program that cannot be started, or any other failure,
// gives -1 with "Eccezione: " and the reason. Never throws.
int32_t EseguiFFmpeg(const std::string& Eseguibile, const std::vector<std::string>& Parametri,
                     std::string& TestoUscita);

// Runs ffmpeg side by side: the first writing the streams that the others read (each through
// a FIFO that it and its reader name), with the same cancel and output rules as EseguiFFmpeg.
// The writer's failure is the answer, with its output; else the first reader's to fail; else
// 0. TestiUscita gets every reader's output, in order, when all succeeded, and the answer's
// text alone otherwise. When one of them fails the others are stopped, since they would wait
// on their FIFOs forever.
int32_t EseguiFFmpegInCatena(const std::string& Eseguibile, const std::vector<std::string>& Scrive,
                             const std::vector<std::vector<std::string>>& Leggono,
                             std::vector<std::string>& TestiUscita);

// A run at loglevel "error" that did its work: exit status 0 and nothing printed. Some errors
// that ffmpeg prints still end with 0: an MP3 whose writing the disk refuses half-way is
// reported ("Error writing trailer of ...: File too large") and left cut.
bool FFmpegRiuscito(int32_t Codice, const std::string& TestoUscita);

// A file path as ffmpeg must get it: absolute and behind the "file:" protocol, so that no
// name is ever read as another protocol or as an option.
std::string FileFFmpeg(const std::string& Percorso);

// Appends the input arguments of one file: "-i" and its FileFFmpeg path, for a regular RIFF
// or RF64 WAVE file behind "-max_size" and the bytes of 8192 sample frames. With the WAV reader's default
// 4096-byte packets a mix of sixteen stems spends most of its time passing packets around,
// and much bigger ones fall out of the processor's caches; any size carries the very same
// samples, so every output byte stays the same. Any other file (or none) gets no such
// option, which its reader would refuse.
void AggiungiIngressoFFmpeg(std::vector<std::string>& Argomenti, const std::string& Percorso);

// The ffmpeg program the mixer runs, looked for at the moment of use (the executable's
// folder, the usual system folders, PATH); "" when none is installed.
std::string TrovaFFmpeg();

// The full path of an impulse response: the file of that name in the resources' "ir"
// folder, else the name itself when it names an existing file, else "".
std::string TrovaIR(const std::string& NomeIR);
