#pragma once
#include <functional>
#include <string>
#include <vector>

// The second naming form of the passes: private temporary folder + prefisso + tick count in
// milliseconds + "_" + a number 0-99999 drawn from the shared generator + ".mid". Exactly one
// draw per name.
std::string NomeFileTempCasuale(const std::string& prefisso);

// Like EseguiPassoMidi, with the name of the second form taken (and drawn) only after
// costruisci has produced the bytes. The file is created new: when a file of that name
// already exists (same millisecond, same draw, as happens with equally seeded channels), a
// suffix "_2", "_3", ... keeps the earlier output intact.
bool EseguiPassoMidiNomeCasuale(const std::string& prefisso, std::string& nomeUscita,
                                const std::function<bool(std::vector<uint8_t>&)>& costruisci);
