#pragma once
#include <cstdint>
#include <string>

// Once an export's MP3 is in place, its per-channel stems "<base>_ch1.wav" ... "_ch16.wav" and
// "<base>_export_canali.ini" in the song folder are no longer needed. Nothing is deleted
// unless the MP3 is a non-empty ".mp3" lying in that same folder. Returns the stems deleted;
// `nonEliminati` names those that could not be ("; " between names).
int32_t PulisciWavCanaliEsportati(const std::string& cartellaBrano, const std::string& baseBrano,
                                  const std::string& mp3, std::string& nonEliminati);
