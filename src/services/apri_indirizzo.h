#pragma once
#include <string>

// Hands an address to the desktop's default handler (xdg-open): a web page ("http://",
// "https://"), a mail link ("mailto:") or a local page ("file:///"). False when the address
// is none of these or no opener could be started. The opener is never waited for.
bool ApriIndirizzo(const std::string& indirizzo);
