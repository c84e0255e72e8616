#pragma once
#include <string>

// The four outside programs that the whole suite starts, located once while the launcher is
// created. They are written on the GUI thread before any worker thread exists and only read
// afterwards; an empty value means the program was not found (RisolviPercorsoEseguibile
// looks again at the moment of use).
extern std::string PathFFmpeg;
extern std::string PathFFprobe;
extern std::string PathFFplay;
extern std::string PathFluidsynth;

// The folders of the start-up search, each ending with "/": the executable's folder E, the
// resources folder R (E/../share/tobrisa) and the installation folder B that holds both
// (E/..), all expanded.
struct TCartelleDipendenze {
    std::string Eseguibile;
    std::string Risorse;
    std::string Bundle;
};
TCartelleDipendenze CartelleDipendenze();

// The expanded folder + "/" + nome when that file exists (links followed, the execute
// permission not checked); "" for an empty or relative folder or a missing file.
std::string EseguibileInCartella(const std::string& cartella, const std::string& nome);

// The program on PATH (entries split at ":", empty and relative entries skipped). For
// "ffmpeg" the first copy that draws text wins, else the first copy; "" when there is none.
std::string CercaInPath(const std::string& nome);

// True when the ffmpeg at the path lists the filter, its name standing between blanks in the
// filter list, within the probe's time limit. Never reports a failure.
bool SupportaDrawtext(const std::string& ffmpeg, const std::string& filtro = "drawtext");

// E, then R, then B, then the folder that holds B, then PATH. The current working folder is
// never searched: a file planted there must not run.
std::string CercaEseguibileDipendenza(const std::string& nome,
                                      const TCartelleDipendenze& cartelle = CartelleDipendenze());

// Fills the four paths. When ffmpeg, fluidsynth, ffprobe or ffplay is missing it shows one
// message per missing program in that order and one listing the folders searched, and
// returns false.
bool ConfiguraPercorsiDipendenze(const TCartelleDipendenze& cartelle = CartelleDipendenze());

// The exit code of a start stopped by a missing program.
inline constexpr int kCodiceUscitaErrorePacchetto = 1;

// Shows "L'applicazione contiene errori di pacchettizzazione e verrà chiusa." and ends the
// process with kCodiceUscitaErrorePacchetto.
[[noreturn]] void TerminaPerErrorePacchetto();

// A program at the moment of use: the configured path when it is absolute and exists, E,
// "/usr/bin/", "/usr/local/bin/", "/opt/homebrew/bin/", "/snap/bin/", then the absolute
// PATH entries; else the configured value unchanged. Safe on any thread.
std::string RisolviPercorsoEseguibile(const std::string& configurato, const std::string& nome);

// True when the file exists. A program shipped with the suite (inside E or R) is made
// runnable (mode 0755); a program of the system is left as it is. Safe on any thread.
bool AssicuraEseguibile(const std::string& percorso);

// Empties the four paths (tests).
void AzzeraPercorsiDipendenze();
