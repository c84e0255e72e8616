#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/processo.h"

namespace platform {

// Where a preview player is: nothing plays, the player plays, or it is held where it was.
enum class StatoLettore { Fermo, InRiproduzione, InPausa };

// The player of a window's preview: one player program (ffplay without a window, started by
// its caller's arguments) at a time, its state, and where it is in the file. The player's
// output is not read. Stopping the object, or destroying it, stops the program. One thread
// at a time.
class LettoreAnteprima {
public:
    // `adesso` is the millisecond clock the position follows; TickCountMs when empty.
    explicit LettoreAnteprima(std::function<uint64_t()> adesso = {});
    LettoreAnteprima(const LettoreAnteprima&) = delete;
    LettoreAnteprima& operator=(const LettoreAnteprima&) = delete;
    ~LettoreAnteprima();

    // Starts `programma` with `argomenti`, which make it play from `inizioMs` of the file; a
    // player still held is stopped first without waiting for it. On success the state is
    // InRiproduzione and the position starts from `inizioMs`. False, with Errore() set, when
    // it does not start: no player is then held and the state is Fermo.
    bool Avvia(const std::string& programma, const std::vector<std::string>& argomenti, int64_t inizioMs = 0);

    // Starts the same program again from another place of the file (a seek): as Avvia.
    bool Sposta(const std::vector<std::string>& argomenti, int64_t inizioMs);

    // Holds a player that is not started, for a run that plays nothing: Presente() is true,
    // InEsecuzione() false and the state Fermo. A player still held is stopped first.
    void Prepara();

    // Holds the playing program where it is (true) or lets it go on (false); the position
    // stands still meanwhile. Nothing unless the state is InRiproduzione, or InPausa to resume.
    void Pausa(bool pausa);

    // Stops the player: up to `attesaMs` for it to end, then by force. A paused player is let
    // go first, since a held program takes the request to end only once it runs again. The
    // player is freed, the state is Fermo and the position stays where it stopped.
    void Ferma(uint64_t attesaMs = Processo::kAttesaFermaMs);

    // Polls the player: true while its program runs (false when none is held, when it was
    // only prepared, or when it has ended by itself).
    bool InEsecuzione();

    // The state of the last start, pause or stop; a player that has ended by itself keeps it
    // until its owner stops it (FinitoDaSolo tells).
    StatoLettore Stato() const { return stato_; }

    // The player plays or is paused, but its program has ended by itself (the end of the file
    // with "-autoexit", or an error).
    bool FinitoDaSolo();

    // Waits up to `limiteMs` for the program to end by itself; true when it has ended or none
    // runs.
    bool AttendiFine(uint64_t limiteMs);

    // The time played counts from now: for an owner that waits until the program is up.
    // Nothing unless the state is InRiproduzione.
    void ContaDaOra();

    // The place in the file: the start's `inizioMs` plus the time played since.
    int64_t PosizioneMs() const;
    // Milliseconds played since the last start, without the time spent paused.
    uint64_t TrascorsiMs() const;

    bool Presente() const { return processo_ != nullptr; }
    bool Avviato() const { return processo_ && processo_->Avviato(); }
    pid_t Pid() const { return processo_ ? processo_->Pid() : -1; }
    // The program's exit status once it has ended (-1 before, or when none is held).
    int CodiceUscita() const { return processo_ ? processo_->CodiceUscita() : -1; }
    const std::string& Errore() const { return errore_; }

private:
    uint64_t Adesso() const;

    std::function<uint64_t()> adesso_;
    std::unique_ptr<Processo> processo_;
    std::string programma_;
    std::string errore_;
    StatoLettore stato_ = StatoLettore::Fermo;
    int64_t inizioMs_ = 0;
    uint64_t tickAvvio_ = 0;
    // Whether the position stands still (paused or stopped), and since which tick.
    bool fermo_ = true;
    uint64_t tickFermo_ = 0;
};

}  // namespace platform
