#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/verifica_render.h"
#include "services/testi_griglia.h"
#include "soundfonts/intonazione_insieme.h"

// The tuning check around every render the Brevinto window's jobs start: whether it runs
// (the song's effective "ControlloIntonazione"), synchronously before the caller starts the
// process or on a worker while the job goes on, the register offset of an SFZ bank, the short
// status texts, and the ensemble diagnosis after the channel renders. The jobs see the window
// only through the context below; without one (no window) every call returns its input.

// What the tuning glue reads and sets of the window while a job runs.
struct TContestoIntonazione {
    std::function<void(const std::string&)> Stato;  // Label10, set and repainted
    std::function<std::string()> TestoStato;        // Label10's text now
    std::string Midi;                               // f_midikar, expanded
    std::string PercorsoIni;                        // the global settings file
    int32_t Motore = 0;                             // RadioGroupMotore item index
    const std::atomic<bool>* Annullo = nullptr;     // the window's cancel flag
};

// The context of the running job; null while none runs.
extern const TContestoIntonazione* ContestoIntonazione;

// Makes a job's context current for its lifetime, and restores the previous one.
class TUsaContestoIntonazione {
public:
    explicit TUsaContestoIntonazione(const TContestoIntonazione& contesto);
    ~TUsaContestoIntonazione();
    TUsaContestoIntonazione(const TUsaContestoIntonazione&) = delete;
    TUsaContestoIntonazione& operator=(const TUsaContestoIntonazione&) = delete;

private:
    const TContestoIntonazione* precedente_;
};

// The abort a synchronous check raises when the window's cancel flag was set.
inline constexpr const char* kControlloAnnullato = "Controllo intonazione annullato";

// Attaches the check to one prepared, not started render. With avvia the process ends up
// started here, beside the parallel check when renderAccanto, or by the poll of that check
// (never by the caller), as long as a window exists; without avvia the check runs here and
// the caller starts the process. Throws std::runtime_error(kControlloAnnullato) after a
// synchronous check the user stopped.
void AvviaRenderConIntonazione(TRenderCanale& render, bool avvia, bool renderAccanto = false);

// The same synchronous check on a bare command (engine 0, the recovery render).
void ControllaComandoConIntonazione(const std::string& eseguibile, std::vector<std::string>& argomenti);

// Pumps the window's events; false once its cancel flag is set.
bool ContinuaIntonazioneUI();

// The bank to render the MIDI with after the synchronous check: the bank or a tuned variant.
std::string VerificaIntonazioneBancoSfz(const std::string& banco, const std::string& midi);

// The in-tune copy of an SFZ bank when one can be had, else the bank given.
std::string IntonaBancoSfzPrimaVolta(const std::string& banco);

// The in-tune copies of the SFZ banks of the grid's active channels (not the drums), made at
// most four at a time before an engine-2 job with the tuning check on.
void PreparaBanchiSfzGriglia(const TTestiGriglia& griglia);

// The progress callback of PreparaBanchiSfzGriglia; false once the window's cancel flag is set.
bool AvanzamentoIntonazioneBanchiSfz(int32_t fatti, int32_t totale, const std::string&);

// <song folder>/<base>_intonazione_insieme.tsv; "" while no diagnostic log is open.
std::string PercorsoIntonazioneInsieme();

// Starts the ensemble diagnosis's decode of an accepted stem ahead of the diagnosis, when the
// diagnosis is to run, at the lowest priority when asked; it takes the decode over if the stem
// is unchanged by then.
void AnticipaDecodificaInsiemeBrano(const std::string& stem, bool prioritaMinima = false);

// The ensemble diagnosis over a job's stems; forza deletes an earlier report first and runs
// it whatever the switch says.
void AnalizzaIntonazioneInsiemeBrano(const std::vector<std::string>& stem, bool forza);

// The same diagnosis over a job's stems without forza, on a thread of its own beside the
// mix; null when it does not run. Its lines are logged when it is concluded.
std::unique_ptr<TIntonazioneInsiemeAccanto> AvviaIntonazioneInsiemeBrano(const std::vector<std::string>& stem);

// Waits for that diagnosis, stopped first when the job was cancelled, logs its lines and
// frees it; nothing for null.
void ConcludiIntonazioneInsiemeBrano(std::unique_ptr<TIntonazioneInsiemeAccanto>& insieme);

// When a song is opened in the window: with the song's tuning check on and an SF2 engine on an
// .sf2 bank, the probes its first check will ask for are measured from now on at the lowest
// priority (AnticipaSondeBrano), so the first "Crea File Audio" or preview finds them ready.
void AnticipaSondeBranoAperto(const std::string& midi, const std::string& banco, const std::string& percorsoIni,
                              int32_t motore);
