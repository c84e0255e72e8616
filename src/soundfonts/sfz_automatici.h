#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Simple .sfz files for folders of samples that no .sfz covers: the note of each sample comes
// from its name (C4, F#3, or a three-digit note number), the velocity layer from dynamics
// words or layer numbers, the round robin from "rr" numbers. Each file is named after its
// folder with "_auto.sfz", created exclusively and never overwritten; deleting it makes the
// next search create it again. GUI thread only: the scans yield to the UI.

// Folders holding samples (without trailing separator) with the names of their samples.
using TCartelleCampioni = std::vector<std::pair<std::string, std::vector<std::string>>>;

// A file's size, modification and status-change times in nanoseconds (the latter shows a
// file replaced by one with an older date, or made readable); size -1 when it is missing.
struct TFirmaFileSfz {
    int64_t Dimensione = -1;
    int64_t DataNs = 0;
    int64_t CambioNs = 0;
    bool operator==(const TFirmaFileSfz&) const = default;
};

// What one bank tells about coverage: its folder and the distinct folders of the samples it
// uses. Kept while the bank and the files it includes keep their size and times, so that a
// second search of a tree does not read every bank again; a bank changed just before its
// reading is read again next time.
struct TCoperturaSfz {
    std::string Completo;  // the bank's full, normalised path
    TFirmaFileSfz Firma;
    std::vector<std::pair<std::string, TFirmaFileSfz>> Inclusi;
    std::string Cartella;
    std::vector<std::string> CartelleCampioni;
};

struct TStatoSfzAutomatici {
    std::unordered_map<std::string, TCoperturaSfz> Coperture;  // by the bank's absolute path
    int64_t BanchiLetti = 0;  // banks read to learn their samples
    // A bank whose files changed less than this before its reading could change again within
    // the same timestamp tick (two seconds on FAT drives) unseen: it is not remembered.
    int64_t AssestamentoNs = 2000000000;
};

extern TStatoSfzAutomatici StatoSfzAutomatici;

// Forgets every remembered coverage.
void ReimpostaStatoSfzAutomatici();

// Writes the files below radice that the banks of fileSfz do not cover; the paths written go
// to creati, one "folder: error" line per failed write to errori. The number written.
int32_t GeneraSfzAutomatici(const std::string& radice, const std::vector<std::string>& fileSfz,
                            std::vector<std::string>& creati, std::vector<std::string>& errori);

// The .wav, .flac and .ogg files below the folder, 24 levels and 20000 folders at most; links
// and names beginning with "." are passed over.
void CercaCampioniCartella(const std::string& cartella, int32_t profondita, TCartelleCampioni& elenco);

// "pp" 2, "mf" 5, "vel12" 12 ...; 0 when the token names no layer.
int32_t StratoDinamicaDaNome(const std::string& token);
// "rr2" 2; 0 otherwise.
int32_t RoundRobinDaNome(const std::string& token);
// The note of a note-name token ("c4" 60, "f#3", "eb2", "c4pp" with its layer); -1 when none.
int32_t NotaDaToken(const std::string& token, int32_t& strato, int32_t& roundRobin);
