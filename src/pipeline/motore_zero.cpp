#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/analisi_canali.h"
#include "analysis/bilancia_livelli.h"
#include "analysis/midi_modificato.h"
#include "analysis/midi_protetto.h"
#include "analysis/proteggi_canto.h"
#include "analysis/raddoppio.h"
#include "analysis/respiro.h"
#include "analysis/stato_proteggi_canto.h"
#include "services/percorsi_programmi.h"
#include "services/log_diagnosi.h"
#include "analysis/tracce_render.h"
#include "audio/mix_finale.h"
#include "pipeline/motore_zero_bilanciato.h"
#include "audio/stato_mixer.h"
#include "pipeline/stem_rumori_corde.h"
#include "audio/verifica_render.h"
#include "balance/regole_volume.h"
#include "balance/riferimento_senza_guida.h"
#include "midi/batteria.h"
#include "midi/correttore.h"
#include "midi/groove.h"
#include "midi/stato_midi.h"
#include "pipeline/griglia_midi.h"
#include "pipeline/lavoro_crea_file.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/processo.h"

namespace {

namespace fs = std::filesystem;

// A pass that writes a new file into `nuovo`: on success the previous working file goes.
template <typename Passo>
void PassoSuLavoro(std::string& lavoro, Passo passo) {
    std::string nuovo;
    if (!passo(lavoro, nuovo)) return;
    platform::Elimina(lavoro);
    lavoro = nuovo;
}

// The options half of the render command; synthesizer chorus and reverb always on here.
std::vector<std::string> ArgomentiOpzioni(const std::string& wav) {
    return {"-F", wav, "-n", "-i", "-r", "48000", "-z", "1024", "-c", "2", "-g",
            platform::FormatFloat("0.0###", 0.25), "-o", "synth.dynamic-sample-loading=no", "-o",
            "synth.lock-memory=no", "-o", "synth.cpu-cores=2", "-o", "synth.polyphony=512", "-o",
            "synth.chorus.active=yes", "-o", "synth.reverb.active=yes"};
}

void PassiBrano(TLavoroCreaFile& l) {
    const auto& imp = l.Impostazioni;
    PassoSuLavoro(l.MidiLavoro, [](const std::string& i, std::string& u) { return CorreggiStereoBatteria(i, u); });
    SemeRespiro(l.Midi, 99);
    if (imp.UsaUmanizzazione && StatoMidiCorrector.GruppiCorrezione.find('G') != std::string::npos)
        PassoSuLavoro(l.MidiLavoro, [](const std::string& i, std::string& u) { return ApplicaGroove(i, u); });
    if (imp.UsaUmanizzazione)
        PassoSuLavoro(l.MidiLavoro,
                      [](const std::string& i, std::string& u) { return CorreggiEspressioneFiati(i, u, false); });
    if (imp.RespiroFiati) ApplicaRespiroSuTemp(l.MidiLavoro, l.Midi);
    if (imp.ProteggiCanto) {
        std::string rapporto;
        ApplicaProteggiCantoSuTemp(l.MidiLavoro, l.Midi, BilanciaGuida(), true, rapporto);
        if (!rapporto.empty()) LogDiagnosi("proteggi il canto: " + rapporto);
    }
    const int32_t kit = l.Controlli->KitBatteria;
    const bool secca = StatoProteggiCanto().BatteriaSenzaRiverbero;
    if ((kit >= 0 || secca) && ApplicaKitBatteriaSuTemp(l.MidiLavoro, kit))
        LogDiagnosi("batteria: kit " + std::to_string(kit) + ", senza riverbero: " + (secca ? "si" : "no"));
    if (l.Controlli->Griglia)
        ApplicaGrigliaCanaliMidi(l.MidiLavoro, *l.Controlli->Griglia, l.Controlli->IntensitaBatteria);
    if (imp.RaddoppioStrumenti) ApplicaRaddoppioMidiIntero(l.MidiLavoro, l.OmbreMidi);
    // Last, so that the passes above still see the song's own tracks.
    PassoSuLavoro(l.MidiLavoro, UnisciTracceOltreLimite);
    if (platform::Esiste(l.OmbreMidi)) PassoSuLavoro(l.OmbreMidi, UnisciTracceOltreLimite);
}

bool HaNoteSuonanti(const std::string& midi) {
    TCanaliInfoArray info;
    AnalizzaMidiCanali(midi, info);
    return std::any_of(info.begin(), info.end(), [](const TCanaleInfo& c) { return c.Usato; });
}

// A render that ends with exit code 0 may still hold no sound (a file the synthesizer could
// not read, a SoundFont without the song's instruments): it fails here, as the channel
// engines fail when none of their stems sounds, rather than be mastered into a silent MP3.
// A WAV that is not there at all is left to the mixer, which says so.
bool TempWavConSegnale(const TLavoroCreaFile& l) {
    std::string descrizione;
    bool valido = false;
    VerificaWavCreato(l.TempWav, descrizione, valido);
    if (!platform::Esiste(l.TempWav) || (valido && WavHaSegnale(l.TempWav)) || !HaNoteSuonanti(l.MidiLavoro))
        return true;
    LogDiagnosi("crea file motore 0: WAV senza audio (" + descrizione + ")");
    ErroreCreaFile("Errore durante la creazione del WAV: il rendering non ha prodotto audio (" + descrizione + ").");
    return false;
}

// One fluidsynth run waited for while the event loop is pumped; the cancel flag stops it.
platform::EsitoAttesa Renderizza(const TLavoroCreaFile& l, const std::string& fluidsynth,
                                 const std::vector<std::string>& argomenti, int& codice) {
    platform::Processo processo;
    platform::OpzioniProcesso opzioni;
    opzioni.catturaUscita = false;
    if (!processo.Avvia(fluidsynth, argomenti, opzioni)) throw std::runtime_error(processo.Errore());
    platform::OpzioniAttesa attesa;
    attesa.annulla = &l.Stato->RichiestaAnnullo;
    const auto esito = platform::AttendiProcesso(processo, attesa);
    codice = processo.CodiceUscita();
    return esito;
}

// The doubling shadows as a second render; any failure leaves the mix without them.
void RenderOmbre(TLavoroCreaFile& l, const std::string& fluidsynth, std::vector<std::string> argomenti) {
    platform::Elimina(l.OmbreWav);
    StatoCreaFile(l, "Rendering raddoppio strumenti...");
    argomenti[1] = l.OmbreWav;
    argomenti.back() = l.OmbreMidi;
    try {
        int codice = -1;
        Renderizza(l, fluidsynth, argomenti, codice);
        if (codice != 0) platform::Elimina(l.OmbreWav);
    } catch (const std::exception&) {
        platform::Elimina(l.OmbreWav);
    }
}

// The accompaniment reference is a refinement of the mix: without it the mix goes on.
void RiferimentoSenzaGuida(const TLavoroCreaFile& l, const std::string& fluidsynth,
                           const std::vector<std::string>& argomenti) {
    try {
        RenderRiferimentoSenzaGuida(fluidsynth, argomenti, &l.Stato->RichiestaAnnullo);
    } catch (const std::exception& e) {
        LogDiagnosi(std::string("riferimento senza guida: ") + e.what());
    }
}

TEsitoCreaFile Annullato() {
    ErroreCreaFile("Conversione annullata.");
    return TEsitoCreaFile::Annullato;
}

}  // namespace

TEsitoCreaFile EseguiMotoreZero(TLavoroCreaFile& l, std::string& messaggio) {
    const std::string fluidsynth = RisolviPercorsoEseguibile(PathFluidsynth, "fluidsynth");
    if (!platform::Esiste(fluidsynth)) {
        ErroreCreaFile("Errore critico: motore FluidSynth non trovato!");
        return TEsitoCreaFile::Errore;
    }
    std::vector<std::string> argomenti = ArgomentiOpzioni(l.TempWav);
    StatoCreaFile(l, "Modifica e trasposizione MIDI...");
    std::string modificato;
    if (!CreaMidiModificato(l.Midi, l.Muti, l.Tonalita, modificato, false)) {
        ErroreCreaFile("Errore durante la modifica del MIDI.");
        return TEsitoCreaFile::Errore;
    }
    l.MidiLavoro = modificato;
    PassiBrano(l);
    l.OmbreWav = l.TempWav.substr(0, l.TempWav.size() - 4) + "_ombre.wav";

    StatoCreaFile(l, "Caricamento SoundFont e rendering audio...");
    argomenti.push_back(l.Sf2);
    argomenti.push_back(l.MidiLavoro);
    LogDiagnosi("crea file motore 0: SF globale=" + TestoCellaGriglia(l.Sf2) +
                "  MIDI suonato=" + TestoCellaGriglia(l.MidiLavoro));
    // Balancing renders the song part by part and sums the parts into the temp WAV itself,
    // shadows included.
    const bool bilanciato = BilanciaAttiva() || StatoRegoleVolume.LivellaStrumentiAttivo;
    int codice = -1;
    try {
        if (bilanciato)
            RenderMotoreZeroBilanciato({fluidsynth, argomenti}, platform::Esiste(l.OmbreMidi) ? l.OmbreMidi : "",
                                       ControlliBilanciamento(l));
        else
            Renderizza(l, fluidsynth, argomenti, codice);
    } catch (const std::exception& e) {
        // The balanced render ends a cancel with an exception: the user stopped, nothing failed.
        if (l.Stato->RichiestaAnnullo) return Annullato();
        ErroreCreaFile(std::string("Errore durante l'avvio del motore MIDI:\n") + e.what());
        return TEsitoCreaFile::Errore;
    }
    if (l.Stato->RichiestaAnnullo) return Annullato();
    if (!bilanciato && codice != 0) {
        ErroreCreaFile("Errore durante la creazione del WAV. Codice uscita: " + std::to_string(codice));
        return TEsitoCreaFile::Errore;
    }
    if (!TempWavConSegnale(l)) return TEsitoCreaFile::Errore;
    if (!bilanciato) {
        RiferimentoSenzaGuida(l, fluidsynth, argomenti);
        if (platform::Esiste(l.OmbreMidi)) RenderOmbre(l, fluidsynth, argomenti);
        if (l.Stato->RichiestaAnnullo) return Annullato();
    }

    l.Stem = {l.TempWav};
    if (!bilanciato && platform::Esiste(l.OmbreWav)) l.Stem.push_back(l.OmbreWav);
    StatoCreaFile(l, "Mixing e Mastering finale...");
    AggiungiStemRumori(l, *AvviaStemRumori(l));

    std::string errore;
    if (!EseguiMixingFFmpeg(ParametriMix(l), errore) || !platform::Esiste(l.Uscita)) {
        ErroreCreaFile("Errore nel mixing: " + errore);
        return TEsitoCreaFile::Errore;
    }
    messaggio = "Conversione completata con successo!\nFile MP3: " + l.Uscita + "\n\nTempi mixer: " +
                StatoAudioMixer.MixerUltimiTempi;
    return TEsitoCreaFile::Completato;
}
