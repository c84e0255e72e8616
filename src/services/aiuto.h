#pragma once
#include <string>

// The suite's HTML help pages, shipped in the "help" folder of the resources, opened in the
// user's browser with the running version in the address.

// The resources' "help" folder with a trailing "/".
std::string CartellaHelp();

// In English the page's "_EN" variant (name + "_EN" + extension) when it exists in the help
// folder; otherwise the page unchanged.
std::string PaginaHelpLingua(const std::string& pagina);

// Byte by byte: A-Z, a-z, 0-9 and "-._/:~" kept, every other byte as "%" and two upper-case
// hexadecimal digits.
std::string CodificaUrlPercorso(const std::string& percorso);

// "file://" + the encoded path, then "?v=" + the version when there is one, then "#" + the
// anchor when there is one.
std::string IndirizzoPaginaHelp(const std::string& percorso, const std::string& versione,
                                const std::string& ancora);

// Opens the page (with an optional anchor) or shows why it cannot.
void ApriHelp(const std::string& pagina, const std::string& ancora);

// The running version: the program's own version text; "" when it has none.
std::string VersioneAppInEsecuzione();
