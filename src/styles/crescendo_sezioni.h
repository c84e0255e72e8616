#pragma once
#include <string>

// Raises note velocities towards the end of the song, following its dense sections (the
// choruses) when it has any, else in proportion to the time. The budget is M x F. Source
// and destination may be the same file: it is replaced only by a complete new one.
bool CrescendoSezioni(const std::string& sorgente, const std::string& destinazione, std::string& rapporto, double F,
                      double M);
