#pragma once
#include <string>

// A name in the private temporary folder that no other call of this process returns:
// folder + prefisso + process id + "_" + tick count + "_" + counter + estensione.
// The name is only computed; no file is made.
std::string NomeFileTempUnico(const std::string& prefisso, const std::string& estensione);
