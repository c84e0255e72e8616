#pragma once
#include <functional>
#include <string>

#include "ai/inventa_worker.h"
#include "ai/separazione_ia.h"

namespace platform {
class Dialoghi;
}

// What a press of "Genera" or "Solo base senza voce" leads to, decided from the window's
// values and the installed engine: the checks and the questions before a run, the model, the
// names of what is written and the worker's inputs. The window only reads its controls into
// a request, shows the decision and starts the worker it describes.

// The window's values at the press.
struct TRichiestaInventa {
    std::string Audio;           // FAudioPath, trimmed
    std::string Uscita;          // FOutputPath, trimmed
    std::string UltimoNomeAuto;  // the last destination the window proposed itself
    std::string TagStile;        // the style's word in file names, "" for none
    std::string TagVariazione;   // the variation's word in file names
    bool Anteprima = false;      // FAnteprima: a 120-second excerpt
    double Variazione = 0;
    std::string Prompt;
    bool Trascrivi = false;
    std::string Lingua;  // "auto" or a language code
    // Total (true) or available memory in GB, -1 unknown; asked only when a question needs it.
    std::function<double(bool totale)> SondaMemoria;
};

// The installed engine as a run needs to know it.
struct TMotoreInventa {
    bool Installato = false;     // RuntimePronto
    bool HaStableAudio = false;  // its generation program exists
    bool SenzaModello = false;   // MotoreSenzaModello: it re-shapes the input, needs no weights
    // The weights of a model as StatoPesi answers; asked once, for the model chosen.
    std::function<std::string(const std::string& modello)> StatoPesi;
    std::string Python, StableAudio, CartellaHelper, CartellaDati;
    std::string IndirizzoPesi;  // the weights server; not a web address: the files go by hand
    // Which way the vocal separation will take; asked once, when a run is about to start.
    // Unset: the model.
    std::function<TSceltaSeparazione()> Separazione;
};

// The engine installed on this computer, read afresh.
TMotoreInventa MotoreInventaInstallato();

enum class TPassoInventa {
    Fermo,           // nothing starts; Stato, when not empty, goes on the status line
    InstallaMotore,  // the engine is not installed: the window offers its installation
    Avvia,           // the worker starts with Ingressi
};

struct TDecisioneInventa {
    TPassoInventa Passo = TPassoInventa::Fermo;
    std::string Stato;          // the status line's text
    std::string ModelloUsato;   // FModelloUsato's text
    std::string NuovaUscita;    // the destination field's new text and last proposed name; "" keeps it
    TIngressiInventa Ingressi;  // the model chosen is Ingressi.Modello
};

// "Genera". The questions go to dialoghi, in this order: the light model when the total
// memory is known and below 20 GB, the download of missing weights, and going on with the
// full model when the available memory is known and below 12 GB (an engine without a model
// is asked none of these three), then, when the separation will take the centre cancel,
// going on with a backing that loses what is mixed in the centre. Missing weights with no
// server to fetch them from stop the run with the folder the files go in.
TDecisioneInventa DecidiGenerazione(const TRichiestaInventa& richiesta, const TMotoreInventa& motore,
                                    platform::Dialoghi& dialoghi);

// "Solo base senza voce": the vocal-free backing beside the destination, with no model; the
// one question is the centre cancel's, as for a generation.
TDecisioneInventa DecidiSoloBase(const TRichiestaInventa& richiesta, const TMotoreInventa& motore,
                                 platform::Dialoghi& dialoghi);

// The model a machine can run: "small-music" below 20 GB of total memory, else "medium".
std::string ModelloPerMemoriaTotale(double totaleGB);

// The status text for a model's missing weights when no weights server is set (the folder
// where its files go by hand); "" when the server is a web address to download them from.
std::string TestoPesiSoloAMano(const TMotoreInventa& motore, const std::string& modello);

// The download size of a model's weights in GB, as the questions write it ("10,4", "3,5").
std::string MisuraPesi(const std::string& modello);

// The status text when the engine's helper folder lacks its scripts.
std::string TestoSenzaHelper();
