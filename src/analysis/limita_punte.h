#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "midi/testo_rapporto.h"

// Peak limits of the wind family (programs 56-79): each wind channel's note levels (velocity,
// expression and channel volume, in dB) get a ceiling 1.5 dB above the channel's median, and
// the notes and expression values above it are lowered by at most 6 dB. With at least four
// channels playing, a wind channel that stands out against the others (measured through the
// reference loudness of its General MIDI program) is turned down through its channel volume.

// The reference loudness of every General MIDI program, in LUFS.
extern const std::array<double, 128> LivelloGmLufs;

// Every decision of the pass, one sentence each; the render jobs move it into the song's log.
// Guarded: the pass runs on worker threads too.
struct TStatoLimitaPunte {
    TTestoRapporto LimitaPunteRapporto;
};
extern TStatoLimitaPunte StatoLimitaPunte;

// Writes the destination (which must not exist) as a format-0 file of one track when at least
// one value was lowered; false, writing nothing, when nothing changes or the source is
// missing, unreadable, of format 2 or with a time-code division. Every caller asks for the
// wind family alone (archiPad and rinforzoPiano false, fiati true); other families are not
// limited. The excluded channel and the channels of the excluded set are left alone.
bool LimitaPunteFamiglie(const std::string& sorgente, const std::string& destinazione, bool archiPad, bool fiati,
                         bool rinforzoPiano, int32_t canaleEscluso, uint16_t canaliEsclusi);
