#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "balance/controlli_bilanciamento.h"

// Engine 0 with level balancing or instrument levelling: instead of one whole-song fluidsynth
// run, every channel with notes is rendered by its own fluidsynth (several at once), the part
// stems are handed to a callback that balances them, and ffmpeg sums them into the WAV the
// single run would have made, together with an accompaniment reference without the guide.
// Everything runs on the caller's thread; only the child processes run side by side.

// A prepared, not started, child process: "-F" followed by the output WAV among the
// parameters, the SoundFont second to last and the MIDI last.
struct TComandoRender {
    std::string Eseguibile;
    std::vector<std::string> Parametri;
    uint64_t LimiteMs = 0;  // a program of the run still running after this is hung; 0: 600 s
    uint64_t ByteParte = 0;  // a part WAV growing past this is stopped and closed there; 0: no bound
};

// The part stems, in channel order; the callback may rewrite them in place.
using TAudioZeroBilancia = std::function<void(const std::vector<std::string>& wav)>;
// Lets the UI process its pending events.
using TAudioZeroPompa = std::function<void()>;
// True when the user asked to cancel.
using TAudioZeroAnnullato = std::function<bool()>;

// The cancel of the balanced render ("Bilanciamento audio annullato").
class EBilanciamentoAnnullato : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failure the user can act on, told apart from the others: the rendering program failed
// (Percorso is the program, Codice its exit code, 0 when it ended well without writing its
// audio), or the finished audio could not be written where it goes (Percorso is that file).
class ERenderNonRiuscito : public std::runtime_error {
public:
    enum class TCausa { Programma, Uscita };
    ERenderNonRiuscito(TCausa causa, std::string percorso, int codice, const std::string& testo)
        : std::runtime_error(testo), Causa(causa), Percorso(std::move(percorso)), Codice(codice) {}
    TCausa Causa;
    std::string Percorso;
    int Codice;
};

// Renders processo part by part into the WAV after its "-F". Every failure throws
// std::runtime_error with an Italian message (a cancel EBilanciamentoAnnullato); the output
// WAV is then left as it was unless the whole-song fallback had started. wavRiferimento gets
// a new temporary WAV owned by the caller (the sum without canaleRiferimento) or "".
// midiBrano, when given, is the song whose drum part starts its cymbal class renders as soon
// as it is rendered (the caller clears them with PulisciRenderPiatti). controllo, when given,
// runs first (the whole-song check, which may retune the song and its shadows in place)
// while the first parts render beside it from the song as it stood; they stand only when it
// leaves the song and its shadows as they were, else they render again.
void RenderizzaZeroBilanciato(const TComandoRender& processo, const std::string& midiOmbra,
                              const std::string& percorsoFFmpeg, int32_t canaleRiferimento,
                              const TAudioZeroBilancia& suStem, const TAudioZeroPompa& pompa,
                              const TAudioZeroAnnullato& annullato, std::string& wavRiferimento,
                              int32_t maxParalleli, const std::string& rapportoIntonazione,
                              const std::string& midiBrano = "", const std::function<void()>& controllo = {});

// The engine-0 door of the balancing: the render above with the engine-0 diagnoses and the
// channel balancing as its stem step, the UI pump and the window's cancel flag, then the mixer
// inputs for the accompaniment reference. Exceptions pass through.
void RenderMotoreZeroBilanciato(const TComandoRender& processo, const std::string& midiOmbra,
                                const TControlliBilanciamento& controlli);
