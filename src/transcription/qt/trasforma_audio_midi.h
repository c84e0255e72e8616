#pragma once
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "transcription/conversione_notarel.h"
#include "transcription/setup_notarel.h"

class QLabel;
class QTimer;
class TAscoltoAudioMidi;
class TCanaliAudioMidi;
class TIngressoAudioMidi;
class TOpzioniAudioMidi;

namespace platform {
class Pannello;
}  // namespace platform

// The audio-to-MIDI window: choose a recording, convert it through Notarel, review the
// channels of the result and keep each song's options. The launcher creates it when its card
// is first used and frees it when it closes; its texts follow the language current at
// creation.
class TFormTrasformaAudioMidi : public QWidget, public TRicevitoreSetupNotarel, public TRicevitoreConversioneNotarel {
    Q_OBJECT
public:
    explicit TFormTrasformaAudioMidi(QWidget* proprietario = nullptr);
    ~TFormTrasformaAudioMidi() override;

    // True while a conversion runs or the balanced preview renders.
    bool OperazioneInCorso() const;

    // Called when the window closes (the launcher frees the window and forgets it).
    std::function<void(QWidget* mittente)> OnClose;

    // Conversion control.
    void ImpostaFileAudio(const std::string& percorso);
    void FormDropFiles(const std::vector<std::string>& nomi);
    void ApriCartellaMidi();
    void SetupNotarelProgresso(const std::string& testo) override;
    void SetupNotarelTerminato(TNotarelSetupWorker& worker) override;
    void AvviaConversione();
    void AnnullaConversione();
    void AggiornaTempoResiduo();
    void ConversioneTerminata(TNotarelWorker& worker) override;

    // Loading a result, and the preview.
    void CaricaRisultatoMidi(const std::string& percorso);
    void AvviaAnteprima();
    void StopAnteprima();
    void SeekAnteprima(int x);

    // Controls, named as their object names.
    QLabel* LblTitolo;
    QLabel* LblSottotitolo;
    platform::Pannello* FBtnComponenti;
    TIngressoAudioMidi* GruppoIngresso;
    TAscoltoAudioMidi* GruppoAscolto;
    TCanaliAudioMidi* GruppoCanali;
    TOpzioniAudioMidi* GruppoOpzioni;

    std::string FPercorsoIni;

protected:
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    // The close query: refuses, telling why in the status line, while anything runs; saves
    // the settings otherwise.
    bool FormCloseQuery();

    // Layout, look and wiring.
    void CollegaEventi();
    void AggiornaLingua();
    void AggiornaStileBottoni();
    void AbilitaIngressi(bool abilitati);
    void NascondiRisultato();

    // The recording, the destination, the components and the conversion.
    void ScegliAudio();
    void ScegliDestinazioneMidi();
    void ControllaGpuNotarel();
    void AvviaSetupNotarel(bool soloModelli);
    void AvviaWorkerConversione(const std::string& audio, const std::string& destinazione);

    void ChiudiForm();

    // The channel editor and the options.
    void CanaleSelezionato();
    void AggiornaControlliCanale();
    void ModificaCanale(QObject* mittente);
    void AggiornaCanaliInAnteprima(QObject* mittente);
    void SincronizzaCorrezioniAvanzate();
    void CorrezioneAvanzataCambiata();
    void ScegliSoundFont();

    // Corrected copies.
    void SalvaMidiConMute();
    void AnalizzaMidi();

    // The settings file.
    void CaricaImpostazioniGenerali();
    void SalvaImpostazioniGenerali();
    void CaricaImpostazioniBrano(const std::string& percorsoMidi);
    void SalvaImpostazioniBrano();
    void ImpostazioniGeneraliCambiate();

    QTimer* FTimerStileBottoni;

    // True while the window fills controls itself, so that their change handlers ignore it.
    bool FCaricamento = false;
};
