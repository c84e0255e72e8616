#pragma once
#include <string>

#include "styles/catalogo_stili.h"

// Writes the styled version of a song under a choice: styles 0-4 (and -1) through their own
// transformation, 5-15 through the conservative path. The report lines begin
// "Arrangiamento:", "Interpretazione:" or "Produzione:".
bool CreaMidiStile(const std::string& sorgente, const std::string& destinazione, const TSceltaStile& scelta,
                   TProgrammiCanali& programmi, std::string& rapporto);

// Styles 5-15: the song's instruments stay, a synth bass becomes a finger bass and the
// clean-up repairs what the genre's production would expose.
bool CreaMidiStileGenerico(const std::string& sorgente, const std::string& destinazione, const TSceltaStile& scelta,
                           TProgrammiCanali& programmi, std::string& rapporto);
