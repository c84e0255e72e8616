#pragma once

// Every module's state back to what it is when the program starts: the switches the settings
// publish, the caches, the memos and the folders' cached answers of services, MIDI, analysis,
// audio, SoundFonts, balancing, styles, lyrics and the previews. A test that runs jobs calls it
// before and after each case, so that no case sees what an earlier one left behind.
void ReimpostaStatiModuli();

// The same reset when a fixture's case starts and again when it ends, however it ends. Held as
// the fixture's last member, it runs after TearDown and before the other members (the case's
// folder among them) go.
class TStatiModuliAzzerati {
public:
    TStatiModuliAzzerati() { ReimpostaStatiModuli(); }
    ~TStatiModuliAzzerati() { ReimpostaStatiModuli(); }
    TStatiModuliAzzerati(const TStatiModuliAzzerati&) = delete;
    TStatiModuliAzzerati& operator=(const TStatiModuliAzzerati&) = delete;
};
