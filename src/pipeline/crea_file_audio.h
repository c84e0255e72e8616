#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/cache_preascolto.h"
#include "platform/lettore_anteprima.h"
#include "platform/processo.h"
#include "services/log_diagnosi.h"

// "Crea File Audio": the chosen MIDI/KAR song and SoundFont become a mastered MP3
// "<base>_<transposition>.mp3" in the song folder. The job runs on the GUI thread and keeps
// the window responsive by pumping the event loop (CedeUI) while its outside programs run.
// It knows the window only through the values below, which the window fills, and through
// its callbacks; every message goes through platform/dialoghi.h.

// The job state that the window shares with its jobs.
struct TStatoJobBrevinto {
    bool InElaborazione = false;  // set only by "Crea File Audio"
    bool InRiproduzione = false;  // a preview plays; cleared only by ForzaTerminazioneProcesso
    std::atomic<bool> RichiestaAnnullo{false};

    // The preview player (pipeline/lettore_preascolto.h): the running ffplay, never more
    // than one, and the WAV it plays (deleted when playback stops if EliminaFilePreascolto).
    // The clock below is the window's own: it goes on counting when a seek's ffplay does not
    // start, and in the measuring run, which plays nothing.
    platform::LettoreAnteprima ProcessoFFplay;
    std::string FilePreascolto;
    bool EliminaFilePreascolto = false;
    uint64_t TickAvvioRiproduzione = 0;     // ms tick at which the current ffplay run started
    int32_t SecondoInizioRiproduzione = 0;  // its "-ss" second
    int32_t DurataRiproduzioneSec = 0;      // whole seconds of FilePreascolto, 0 unknown
    int32_t SecondoCorrente = 0;            // the clock's position in the WAV
    // The working MIDI of a running engine-0 preview; the Stop button deletes it.
    std::string MidiTempPreascolto;
};

// The window's controls as the job reads them at its start. A control the window does not
// have is left empty (std::nullopt / false), which gives the job's default.
struct TControlliCreaFile {
    bool HaCampiFile = true;             // both f_midikar and f_sf2 exist
    std::string TestoMidi;               // f_midikar
    std::string TestoSf2;                // f_sf2
    std::optional<int32_t> Motore;       // RadioGroupMotore item index
    std::optional<int32_t> Volume;       // tb_volume
    std::optional<int32_t> Tonalita;     // tb_tonalita, semitones
    std::optional<int32_t> Muto1;        // tb_chmute, 1-based channel, 0 = none
    std::optional<int32_t> Muto2;        // tb_chmute2ch
    std::optional<int32_t> IntensitaBatteria;  // tb_drumintens
    std::optional<int32_t> IndiceRiverbero;    // cb_riverberoIR item index
    const std::vector<std::string>* ListaIR = nullptr;  // behind cb_riverberoIR
    const TTestiGriglia* Griglia = nullptr;             // sg_canaliConfig
    int32_t KitBatteria = -1;            // KitBatteriaScelto
};

// What the job calls on the window. Every callback may be empty.
struct TFinestraCreaFile {
    std::string PercorsoIni;                          // the global settings file
    std::function<void()> AllineaGriglia;             // AllineaGrigliaAlMotore
    std::function<void(const std::string&)> Stato;    // Label10
    std::function<std::string()> TestoStato;          // Label10's text, put back after a tuning step
    std::function<void(int32_t)> Avanzamento;         // ProgressBar1 position 0..100
    std::function<void(bool)> AggiornaStato;          // inputs off while busy
    std::function<int32_t()> MotoreCorrente;          // RadioGroupMotore now, read at dispatch
    // The controls of the preview signature, read when the balance is stored at the end.
    std::function<TControlliFirma()> ControlliFirma;
    // The end of a successful run (message, MP3, MIDI); FineExportConProposta when empty.
    std::function<void(const std::string&, const std::string&, const std::string&)> FineExport;
};

// How a run ended, for the window and the tests.
enum class TEsitoCreaFile { Ignorato, Guardia, NonSovrascritto, Errore, Annullato, Completato };

// The job (the window's bt_creafileaudioClick). controlli is read once at the start.
TEsitoCreaFile CreaFileAudio(TStatoJobBrevinto& stato, const TControlliCreaFile& controlli,
                             const TFinestraCreaFile& finestra);

// song folder + MIDI name without extension + "_" + transposition + ".mp3".
std::string NomeUscitaCreaFile(const std::string& midi, int32_t tonalita);

// The 0-based muted channels: the two sliders (1-based, 0 = none), then the grid rows whose
// column 4 reads "Si", each channel once.
std::vector<int32_t> ElencoCanaliMuti(int32_t muto1, int32_t muto2, const TTestiGriglia* griglia);

// The reverb of the mix: an impulse-response path ("" none) and the algorithmic flag.
struct TSceltaRiverbero {
    std::string PercorsoIR;
    bool Algoritmico = false;
};
TSceltaRiverbero SceltaRiverbero(std::optional<int32_t> indice, const std::vector<std::string>* listaIR,
                                 bool usaRiverbero);
