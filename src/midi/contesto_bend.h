#pragma once
#include <memory>
#include <string>

#include "midi/evento_midi.h"

// The events of the whole current song, against which the guitar pitch-wheel correction
// judges a bent pitch even when it works on a file holding one channel. The settings loader
// sets it on the GUI thread while passes on worker threads may be reading it, so it is
// handed out as a shared, unchangeable copy.

// Loads the events of every track of the file, track after track in file order (not
// sorted). An empty name or a missing file empties the context; the same file unchanged
// since the last load is not read again; an unreadable file leaves the context empty.
void ImpostaContestoBend(const std::string& nomeFile);

// The context as it is now (never null; empty when there is none).
std::shared_ptr<const TArrayEventi> ContestoBend();
