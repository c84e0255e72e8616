#pragma once
#include <cstdint>
#include <string>

// The video window's preferences, section "CreazioneVideo" of the global settings file.
struct TPreferenzeVideo {
    std::string FontNome;
    int32_t FontMisura = 0;   // points
    int32_t FontStile = 0;    // 1 bold, 2 italic, 4 underline, 8 strike-out
    int32_t FontColore = 0;
    std::string UltimaCartellaSfondi;
};

// Completes the record from the file: a size outside 1-1000 and a background folder that no
// longer exists keep the incoming values, as does everything when the file is missing.
void LeggiPreferenzeVideo(const std::string& percorsoIni, TPreferenzeVideo& preferenze);

// Writes the five keys; nothing for an empty path. Throws when the file cannot be written.
void ScriviPreferenzeVideo(const std::string& percorsoIni, const TPreferenzeVideo& preferenze);
