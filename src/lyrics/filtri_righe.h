#pragma once
#include <string>
#include <string_view>

#include "lyrics/righe_testo.h"

// True for a line that is not lyrics: a web address, a copyright notice or a KAR header.
bool RigaSpazzatura(std::string_view testo);

// Drops the title and credit lines at the start of the song, up to the first line kept: junk
// lines, and, when at least two lines start before 1000 ms, those early lines that read as
// titles: all of them when the next line starts 2000 ms or more after the last of them (or
// none follows), else only those written as a title ("...") or an artist ((...)), so that a
// song sung from its first millisecond keeps its lines. The dropped lines give the title
// ("...") and the artist ((...)) unless they are already known (titolo and artista come in
// with the M-Live values); a title all in capitals gets initial capitals. False, changing
// nothing, when every line would be dropped.
bool FiltraRigheIniziali(TRighe& righe, std::string& titolo, std::string& artista);
