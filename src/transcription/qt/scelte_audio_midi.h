#pragma once
#include <string>

#include "transcription/variante_midi.h"

class TCanaliAudioMidi;
class TIngressoAudioMidi;
class TOpzioniAudioMidi;

// What the blocks of the audio-to-MIDI window ask for at this moment, read into the records
// that the preview and the saved copy both take, so that what is heard is what is saved.

// The copy chain's options: the channel values and checks, the switches and lists, and the
// recording's name (the MIDI file's when no recording is chosen).
TOpzioniVariante OpzioniVariante(const TIngressoAudioMidi& ingresso, const TCanaliAudioMidi& canali,
                                 const TOpzioniAudioMidi& opzioni);

// True when the options change the MIDI beyond leaving channels out.
bool OpzioniMidiAttive(const TOpzioniVariante& opzioni);

// The signature of the destination MIDI with the SoundFont and every choice that changes the
// rendered preview: a string balance measured under another signature does not hold.
std::string FirmaBilanciamento(const TIngressoAudioMidi& ingresso, const TCanaliAudioMidi& canali,
                               const TOpzioniAudioMidi& opzioni);
