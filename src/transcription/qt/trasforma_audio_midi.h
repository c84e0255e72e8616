#pragma once
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "transcription/conversione_notarel.h"
#include "transcription/impostazioni_audio_midi.h"
#include "transcription/setup_notarel.h"
#include "transcription/variante_midi.h"

class QLabel;
class QTimer;
class TAscoltoAudioMidi;
class TCanaliAudioMidi;
class TIngressoAudioMidi;
class TOpzioniAudioMidi;

struct TComandoRender;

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

    // The close query: refuses, telling why in the status line, while anything runs; saves
    // the settings otherwise.
    bool FormCloseQuery();

    // Called when the window closes (the launcher frees the window and forgets it).
    std::function<void(QWidget* mittente)> OnClose;

    // Conversion control.
    void ScegliAudio();
    void ImpostaFileAudio(const std::string& percorso);
    void FormDropFiles(const std::vector<std::string>& nomi);
    void ScegliDestinazioneMidi();
    void ApriCartellaMidi();
    void AggiornaStato();
    void ControllaGpuNotarel();
    void AvviaSetupNotarel(bool soloModelli);
    void SetupNotarelProgresso(const std::string& testo) override;
    void SetupNotarelTerminato(TNotarelSetupWorker& worker) override;
    void AvviaConversione();
    void AnnullaConversione();
    void AggiornaTempoResiduo();
    void ConversioneTerminata(TNotarelWorker& worker) override;
    void ChiudiForm();

    // Loading a result and the channel editor.
    void CaricaRisultatoMidi(const std::string& percorso);
    void CanaleSelezionato();
    void AggiornaControlliCanale();
    void ModificaCanale(QObject* mittente);
    void AggiornaCanaliInAnteprima(QObject* mittente);
    void AggiornaControlliVariante();
    void SincronizzaCorrezioniAvanzate();
    void CorrezioneAvanzataCambiata();

    // The preview.
    void ScegliSoundFont();
    void AvviaAnteprima();
    void AggiornaAnteprima();
    void AvviaRiproduzione(int32_t secondo);
    void PausaAnteprima();
    void StopAnteprima();
    void TimelinePaint();
    void TimelineMouseDown(int x);
    void TimelineMouseMove(int x);
    void SeekAnteprima(int x);
    void ApplicaSpostamentoAnteprima();
    void PulisciAnteprima();
    void BilanciaArchiAnteprima(const std::vector<std::string>& stem);
    void PompaBilanciamentoAnteprima();
    bool BilanciamentoAnteprimaContinua() const;

    // Corrected copies.
    void SalvaMidiConMute();
    void AnalizzaMidi();
    TOpzioniVariante OpzioniVariante() const;

    // The settings file.
    void CaricaImpostazioniGenerali();
    void SalvaImpostazioniGenerali();
    void CaricaImpostazioniBrano(const std::string& percorsoMidi);
    void SalvaImpostazioniBrano();
    void ImpostazioniGeneraliCambiate();

    // Layout and look.
    void AggiornaLingua();
    void SelezionaScheda(int pagina);
    void AggiornaStileSchede();
    void RiallineaSchede();
    void RiallineaCanali();
    void AggiornaStileBottoni();

    // Controls, named as their object names.
    QLabel* LblTitolo;
    QLabel* LblSottotitolo;
    platform::Pannello* FBtnComponenti;
    TIngressoAudioMidi* GruppoIngresso;
    TAscoltoAudioMidi* GruppoAscolto;
    TCanaliAudioMidi* GruppoCanali;
    TOpzioniAudioMidi* GruppoOpzioni;

    QTimer* FTimerStileBottoni;

    bool FCaricamento = false;

    std::string FPercorsoIni;

protected:
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void CollegaEventi();
    void RiempiListe();
    void ColoraBottonePrimario(platform::Pannello* bottone);
    void ColoraBottoneSecondario(platform::Pannello* bottone);
    void AbilitaIngressi(bool abilitati);
    void AvviaWorkerConversione(const std::string& audio, const std::string& destinazione);
    void NascondiRisultato();
    TVociVarianti VociVarianti() const;
    TOpzioniVarianti LeggiOpzioniVarianti() const;
    TImpostazioniBrano ImpostazioniBranoAttuali() const;
    void MostraOpzioniVarianti(const TOpzioniVarianti& opzioni);
    std::string SoundFontAnteprima();
    void AnteprimaBilanciata(const TComandoRender& comando);
    void FineAnteprimaBilanciata();
    void AnteprimaPronta(const std::string& inPausaIt, const std::string& inPausaEn);
    std::string FirmaBilanciamento() const;
    bool PreparaMidiAnteprima(const std::string& dest);
    std::vector<int32_t> CanaliEsclusi() const;
    bool OpzioniMidiAttive() const;
};
