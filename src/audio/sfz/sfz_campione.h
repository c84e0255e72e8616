#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One decoded sample of a bank (WAV, FLAC, Ogg and what else libsndfile reads), as float
// channels with silent guard frames around the data so that the interpolation may read a
// frame before the first and a few after the last.
struct TCampioneSfz {
    static constexpr int64_t kGuardiaPrima = 1;
    static constexpr int64_t kGuardiaDopo = 4;

    int Canali = 0;  // 1 or 2: a file of more channels gives its first two
    double Frequenza = 0.0;
    int64_t Frame = 0;
    std::vector<float> Sinistro;  // frame i at [i + kGuardiaPrima]
    std::vector<float> Destro;    // empty for a mono sample
    // The file's first loop, if it has one (the end included).
    std::optional<int64_t> LoopInizio, LoopFine;
};

// Longest sample read (frames); a longer file is cut there with a warning.
constexpr int64_t kFrameMassimiCampione = int64_t{1} << 27;

// Decodes the file. False, with `errore`, when it cannot be opened or decoded or holds no
// frames. `troncato` tells that the file was longer than kFrameMassimiCampione.
bool CaricaCampioneSfz(const std::string& percorso, TCampioneSfz& campione, bool& troncato, std::string& errore);
