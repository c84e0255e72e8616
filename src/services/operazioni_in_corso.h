#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "services/lingua.h"

// One bilingual list of what the tool windows are doing, asked afresh on every call from the
// windows that exist at that moment. The launcher's close query and the tool windows' own
// refusals all show this same list. GUI thread only.

// The tool windows that can be busy, in the order of their lines.
enum TFinestraOperazioni : int32_t {
    foVelisto = 0,
    foBrevinto,
    foDalventolyr,
    foTrasformaAudioMidi,
    foInventaAudio,
};

// A window's busy query: cheap and without side effects.
using TDomandaOccupato = std::function<bool()>;

// A window registers its query while it exists and takes it back when it is freed.
void RegistraFinestraOperazioni(TFinestraOperazioni finestra, TDomandaOccupato occupata);
void TogliFinestraOperazioni(TFinestraOperazioni finestra);

// Appends "- " + the line in the language + LF.
void AggiungiOperazione(std::string& elenco, const std::string& italiano, const std::string& inglese,
                        TLanguage lingua);

// One line per busy window in the fixed order; "" when none is busy.
std::string ElencoOperazioniInCorso();

// The running-operations message for a list already computed; nothing for an empty list.
void MostraOperazioniInCorso(const std::string& elenco);

// MostraOperazioniInCorso of the current list.
void AvvisaOperazioneInCorso();
