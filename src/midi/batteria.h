#pragma once
#include <string>

// Fixes of the drum channel (9) before it is rendered. Each writes a new temporary file only
// when at least one event changed; otherwise it returns False and writes nothing.

// Removes balance (controller 8), pulls pans beyond 64 +/- 20 back to 64 and merges two hits
// of one drum sound at one tick of one track into the louder one. Prefix "batteria_".
bool CorreggiStereoBatteria(const std::string& nomeIngresso, std::string& nomeUscita);

// Multiplies the velocity of the bass drums (35, 36) by fattore. Prefix "cassa_".
bool RinforzaCassaMidi(const std::string& nomeIngresso, std::string& nomeUscita, double fattore);

// Multiplies the velocity of the castanets (85) and the side stick (37) by fattore.
// Prefix "castanets_".
bool AbbassaCastanetsMidi(const std::string& nomeIngresso, std::string& nomeUscita, double fattore);
