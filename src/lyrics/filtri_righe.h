#pragma once
#include <string>
#include <string_view>

#include "lyrics/righe_testo.h"

// True for a line that is not lyrics: a web address, a copyright notice or a KAR header.
bool RigaSpazzatura(std::string_view testo);

// Drops the title and credit lines at the start of the song: all of the lines that start
// before 1000 ms when there are at least two of them, and junk lines, up to the first line
// kept. The dropped lines give the title ("...") and the artist ((...)) unless they are
// already known (titolo and artista come in with the M-Live values); a title all in capitals
// gets initial capitals. False, changing nothing, when every line would be dropped.
bool FiltraRigheIniziali(TRighe& righe, std::string& titolo, std::string& artista);
