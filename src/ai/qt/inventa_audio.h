#pragma once
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/macchina_ia.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTimer;
class TAscoltoInventa;
class TComandiInventa;
class TIngressoInventa;
class TInstallaMotoreWorker;
class TInventaWorker;
class TLicenzeInventa;
class TScaricaPesiWorker;
class TStatoInventa;
class TStileInventa;
class TTitoloInventa;
class TVariazioneInventa;
struct TDecisioneInventa;
struct TIngressiInventa;
struct TRichiestaInventa;
namespace platform {
class Pannello;
}  // namespace platform

// The status of a run's progress: "<step>... <p>%", then, when there is one, a line with the
// time elapsed (from one minute) and the estimate of the step's time left.
std::string TestoProgressoInventa(int32_t percento, const std::string& passo, int32_t restanti, int64_t trascorsi);

// The "Inventa da audio" window: a song and a destination, how far the new arrangement may
// move from the song and a style hint; it generates a new AI backing or a vocal-free one in a
// worker, lists the versions made, plays the current one with ffplay, shows the machine's
// load, and hands the result to the lyrics editor, Dalvento and Velisto. The launcher creates
// it when its card is first used and the models' terms are accepted, and frees it when it is
// closed. Its captions follow the interface language of the moment it is built.
class TFormInventaAudio : public QWidget {
    Q_OBJECT
public:
    explicit TFormInventaAudio(QWidget* proprietario = nullptr);
    ~TFormInventaAudio() override;

    bool OperazioneInCorso() const { return FOccupato; }

    // Called when the window closes (the launcher frees the window and forgets it).
    std::function<void(QWidget* mittente)> OnClose;
    // The memory probe (total or available GB, -1 unknown); tests set their own figures.
    std::function<double(bool totale)> SondaMemoria = MemoriaGB;

    // Controls, named as the layout names them.
    QWidget* Pannello;
    TTitoloInventa* BloccoTitolo;
    TIngressoInventa* GruppoIngresso;
    TVariazioneInventa* GruppoVariazione;
    TStileInventa* GruppoStile;
    TStatoInventa* GruppoStato;
    TLicenzeInventa* BloccoLicenze;
    TAscoltoInventa* BarraAscolto;
    QCheckBox* FAnteprima;
    QLabel* FModelloUsato;
    QComboBox* FVarianti;
    TComandiInventa* BarraComandi;
    QTimer* FTimerRisorse;

    // State.
    bool FOccupato = false;
    std::unique_ptr<TScaricaPesiWorker> FWorkerPesi;
    std::unique_ptr<TInventaWorker> FWorker;
    std::unique_ptr<TInstallaMotoreWorker> FWorkerMotore;
    bool FModoGenera = false;
    std::string FUltimoRisultato;
    std::string FAudioCorrente;
    bool FRisultatoAnteprima = false;
    std::vector<std::string> FPercorsiVarianti;
    std::string FUltimoNomeAuto;

    // The window (inventa_audio.cpp).
    void AggiornaPulsanti();
    void AggiornaVariazione();
    std::string PromptStile() const;
    // The style's and the variation's words in a generation's file name ("" for no style).
    std::string TagStile() const;
    std::string TagVariazione() const;
    double ValoreVariazione() const;
    void ScegliAudio();
    void TrascinaFile(const std::vector<std::string>& file);
    void ImpostaAudio(const std::string& percorso);
    void ProponiUscita();
    void ScegliUscita();
    void ApriCartella();
    void RilevaRisultati();
    void AggiornaVarianti(const std::string& selezionato);
    void CambiaVariante();
    void NomeUscitaConStile();
    void AvviaAscolto();
    void PausaAscolto();
    void SospendiAscolto(bool pausa);
    void FermaAscolto();
    static std::string PercorsoFFplay();
    void AggiornaRisorse();
    void ApriGuida();
    // F1 opens the help and goes no further; other keys pass on. True when it was F1.
    bool TastoGuida(int tasto);
    void ApriLinkLicenza(QWidget* link);
    bool ChiusuraControllata();
    void ChiudiForm();

    // The runs (inventa_audio_corsa.cpp).
    bool ControllaAudio();
    void Genera();
    void SoloBase();
    void ProgressoWorker(int32_t percento, const std::string& passo, int32_t restanti, int64_t trascorsi);
    void FineWorker(bool ok, bool annullato, const std::string& uscita, const std::string& errore, bool testiOk,
                    const std::string& erroreTesti);
    void Annulla();
    std::string CodiceLingua() const;

    // The engine and its weights (inventa_audio_motore.cpp).
    void ControllaPesiAvvio(int dati);
    void ScaricaRiparaPesi();
    void ProponiInstallazioneMotore();
    void AvviaInstallazioneMotore(const std::string& script);
    void ProgressoPesi(int32_t percento);
    void FinePesi(bool ok, bool annullato, const std::string& messaggio);
    void ProgressoInstallazione(int32_t percento, const std::string& passo);
    void FineInstallazione(bool ok, bool annullato, const std::string& messaggio);

    // The hand-offs (inventa_audio_consegne.cpp).
    void ApriTesti();
    void ApriTestiDopo();
    void ApriInDalvento();
    void ApriVelisto();

protected:
    void closeEvent(QCloseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void Costruisci();
    void ApplicaStile();
    void AggiornaLingua();
    void Stato(const char* italiano, const char* inglese);
    // The window's values for the AI layer's decision of a run.
    TRichiestaInventa RichiestaInventa() const;
    // Offers the engine, shows why nothing starts, or shows the run and starts its worker.
    void EseguiDecisione(TDecisioneInventa decisione);
    void AvviaWorker(TIngressiInventa ingressi);
    // A finished worker is destroyed once its end notification has returned (its thread
    // waits for the notification), or with the window.
    void LiberaDopo(std::shared_ptr<void> lavoro);

    std::vector<std::shared_ptr<void>> finiti_;
};
