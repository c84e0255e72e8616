#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "soundfonts/sonda_intonazione.h"

// The probes of a check measured ahead on threads of their own, while the check itself still
// asks for them one by one: the check finds each probe among the ones shared between threads
// (waiting for it when it is still being measured), with the log lines it wrote, so its
// results and its log are those of the probes run in turn. The probes are taken in the order
// given, as many at once as there are processors.

struct TRichiestaSonda {
    TSondaTune Sonda;
    int32_t Nota = 0;
    int32_t Velocita = 0;
};

class TSondeAnticipate {
public:
    // With prioritaMinima the threads (and their renders) run at the lowest priority.
    TSondeAnticipate(std::vector<TRichiestaSonda> richieste, int32_t registro, bool prioritaMinima = false);
    TSondeAnticipate(const TSondeAnticipate&) = delete;
    TSondeAnticipate& operator=(const TSondeAnticipate&) = delete;
    // Stops the probes not yet measured and waits for the threads.
    ~TSondeAnticipate();

private:
    struct TStato;
    std::unique_ptr<TStato> stato_;
};


// The probes of a song's coming check measured as soon as the song is opened, on threads of
// their lowest priority, so that the check finds them among the probes kept between runs (an
// SF2 bank's probes outlive their run while the bank file is unchanged). Replaces the probes
// asked before; the start of a run (NuovaAnalisiIntonazione) stops those not measured yet.
// GUI thread only.
void AnticipaSondeBrano(std::vector<TRichiestaSonda> richieste);
void FermaSondeBrano();
