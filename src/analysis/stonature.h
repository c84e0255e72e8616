#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Harmonic wrong-note correction: moves by one semitone the notes that clash with what the
// other instruments play, on a pitch class that is rare in the song, where the neighbouring
// pitch agrees with the others. The song is analysed once per file (path, time and size)
// and each call applies only the moves of its channel to a temporary copy of the file's
// bytes; the song itself is never changed. Safe to call from any thread: one lock covers
// each whole call.

using TStonatureLog = std::function<void(const std::string& S)>;

// True when at least one note of the channel (0-15, or below 0 for all) was moved and the
// corrected copy was written: uscita then names a new "stonature_" file in the temporary
// folder, owned by the caller. False otherwise, with uscita empty.
bool CorreggiStonatureMidi(const std::string& ingresso, int32_t canale, std::string& uscita);

// The module switch (on at start): off makes CorreggiStonatureMidi change nothing.
void ImpostaStonatureMidiAttive(bool attive);
bool StonatureMidiAttive();

// The log hook; every line is passed as "stonature: " + message, while the module's lock is
// held. Empty drops the lines.
void ImpostaStonatureLog(TStonatureLog log);

// A copy of the cached analysis, taken when work is done ahead of its turn: should that work
// be dropped, Ripristina puts the cache back, so that the work done in its place analyses, and
// logs, as it would have.
class TCopiaAnalisiStonature {
public:
    TCopiaAnalisiStonature();
    ~TCopiaAnalisiStonature();
    TCopiaAnalisiStonature(const TCopiaAnalisiStonature&) = delete;
    TCopiaAnalisiStonature& operator=(const TCopiaAnalisiStonature&) = delete;
    void Ripristina() const;

private:
    struct TDati;
    std::unique_ptr<TDati> dati_;
};
