#pragma once
#include <string>

// The names of what "Inventa da audio" writes: a generation beside the destination the user
// gave or the window proposed, its excerpt, and the vocal-free backing.

// The folder of a path with its trailing "/"; "" when the path names no folder.
std::string CartellaConBarra(const std::string& percorso);

// The destination of a generation with the style in its name, for a destination the window
// proposed itself (the last name it proposed, ultimoNomeAuto, or <folder>/<song>_inventato.wav):
// <folder>/<song>[_<tagStile>]_inventato.wav, and when that exists
// <folder>/<song>[_<tagStile>]_<tagVariazione>[_<n>]_inventato.wav with the first n from 2 whose
// file does not exist. "" for an empty destination or one the user chose: it is kept.
std::string NomeConStile(const std::string& destinazione, const std::string& audio, const std::string& ultimoNomeAuto,
                         const std::string& tagStile, const std::string& tagVariazione);

// The excerpt's destination: "_anteprima" before the file name's extension, or at the end of
// a name without one.
std::string NomeAnteprima(const std::string& destinazione);

// The vocal-free backing of a song, in the destination's folder: <song>_senza_voce.wav.
std::string NomeSenzaVoce(const std::string& audio, const std::string& destinazione);
