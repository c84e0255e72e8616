#pragma once
#include <string_view>

// A path taken apart by its text: at the last "/" and at the last "." of the file name, as the
// programs name what they write beside a file ("<folder>/<song>_corretto.mid"). Only "/"
// separates, and nothing is looked up on disk. Each answer is a view into the given text.

// The last component of a path: what follows its last "/" (the whole text without one), ""
// after a trailing "/". Walks over thousands of entries read names this way rather than
// building a path for each.
std::string_view NomeInPercorso(std::string_view percorso);

// The folder of a path with its trailing "/": the text up to its last "/", "" without one.
std::string_view CartellaInPercorso(std::string_view percorso);

// The path cut at the last "." of its file name, the whole path when the name has no "."
// ("a.b/c" stays whole). A name whose only dot is its first character (".mid") is all
// extension, so what remains is its folder.
std::string_view PercorsoSenzaEstensione(std::string_view percorso);

// What PercorsoSenzaEstensione cuts off: the file name's extension with its dot, "" when none.
std::string_view EstensioneInPercorso(std::string_view percorso);

// The file name without its folder and its extension ("/a/My.Song.mid" gives "My.Song").
std::string_view NomeSenzaEstensione(std::string_view percorso);
