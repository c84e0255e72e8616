#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Shortened-attack copies of SFZ banks whose samples fade in: every slow sample starts later
// ("offset", in frames) and gets a 3 ms amplitude attack, so that a note sounds at once. The
// copy is made once per version of the bank (path, size, time) in the data folder's
// "sfz_attacco" cache; a bank that needs none is remembered there by an empty marker file.

// The bank to render: the shortened-attack copy, or the bank path itself (switch off, not an
// existing .sfz, no slow samples, or a bank this rewrite cannot follow). Never throws.
std::string PreparaSfzAttaccoCorto(const std::string& Banco);

// The attack of a WAV sample, in seconds (0 for a fast or unreadable sample): how long its
// first channel takes to reach 70.8% of its loudest 50 ms window within the first 1.2 s,
// 0.3 s at most; Offset gets the same time in frames.
double MisuraAttaccoCampione(const std::string& Wav, int64_t& Offset);

// One sample of the given bit depth and format code (1 integer PCM, 3 float) at the byte
// position, as a value in -1..1.
double CampioneWavNormalizzato(const std::vector<uint8_t>& Byte, size_t Posizione, int32_t Bit, int32_t Formato);

// Attack and offset per sample path, so that no sample of one bank is measured twice.
using TMemoAttacchi = std::map<std::string, std::pair<double, int64_t>>;

// MisuraAttaccoCampione through the memo.
double AttaccoCampioneMemo(const std::string& Wav, int64_t& Offset, TMemoAttacchi& Memo);

// True when the path begins with "/" or its second character is ":" (a drive letter).
bool PercorsoAssolutoSfz(const std::string& Percorso);
