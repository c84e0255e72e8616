#pragma once
#include <array>
#include <cstdint>
#include <string>

// The 16 built-in styles and a user's choice of one of them.

inline constexpr int32_t kNumeroStili = 16;

struct TSceltaStile {
    int32_t Stile = 0;  // 0..15, -1 = no style
    bool Arrangiamento = true;
    bool Interpretazione = true;
    bool Produzione = true;
    int32_t Intensita = 70;  // 0..100, 70 nominal
};

enum TAzioneStile : int32_t { asAnnulla, asApplica, asTornaOriginale };

// Per channel the program a styled MIDI gave it, -1 when it kept its own.
using TProgrammiCanali = std::array<int32_t, 16>;

struct TVoceCatalogoStile {
    const char* NomeIt;
    const char* NomeEn;
    const char* Tag;  // names the styled file: base + "_" + tag + ".mid"
};

extern const std::array<TVoceCatalogoStile, kNumeroStili> CatalogoStili;

// In the interface language of the moment; empty outside 0..15.
std::string NomeStileGenere(int32_t indice);
std::string DescrizioneStileGenere(int32_t indice);

TSceltaStile SceltaStileDefault();

// A missing file or section reads as no style (-1) with the other defaults.
void LeggiStileIni(const std::string& file, const std::string& sezione, TSceltaStile& scelta, std::string& origine);
// Throws what the settings file throws when it cannot be written.
void ScriviStileIni(const std::string& file, const std::string& sezione, const TSceltaStile& scelta,
                    const std::string& origine);
