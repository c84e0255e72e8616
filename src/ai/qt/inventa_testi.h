#pragma once
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "ai/inventa_testi.h"
#include "platform/lettore_anteprima.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class TTestiWorker;
namespace platform {
class Pannello;
}  // namespace platform

// The lyrics editor of one song, shown modally by the "Inventa da audio" window: it
// transcribes the sung words in a worker, shows them as timed lines to correct, merge, split,
// delete and listen to, takes pasted lyrics onto the transcribed times, and saves the lines
// as <name>.lrc and <name>.txt in the song's files folder.
class TFormInventaTesti : public QDialog {
    Q_OBJECT
public:
    // The song, the engine's python, its helper folder (ending with "/"), the AI data folder,
    // and whether to show the song's transcription at once.
    TFormInventaTesti(QWidget* proprietario, const std::string& audio, const std::string& python,
                      const std::string& cartellaHelper, const std::string& cartellaDati, bool caricaEsistente);
    ~TFormInventaTesti() override;

    QLabel* LblTitolo;
    QLabel* LblAudio;
    QLabel* LblLingua;
    QComboBox* FLingua;
    platform::Pannello* FBtnTrascrivi;
    platform::Pannello* FBtnAnnullaT;
    QProgressBar* FAvanzamento;
    QLabel* FStatus;
    QListWidget* FLista;
    QLineEdit* FModifica;
    platform::Pannello* FBtnAscolta;
    platform::Pannello* FBtnUnisci;
    platform::Pannello* FBtnDividi;
    platform::Pannello* FBtnElimina;
    platform::Pannello* FBtnIncolla;
    platform::Pannello* FBtnSalva;
    platform::Pannello* FBtnChiudi;

    TRigheTesto FRighe;
    bool FOccupato = false;
    bool FNonSalvato = false;
    platform::LettoreAnteprima FAscolto;

    int RigaSelezionata() const;
    std::string TestoRiga(int indice) const;
    void RiempiLista(int indice);
    void SelezioneCambiata();
    void ModificaCambiata();
    void AggiornaPulsanti();
    void CaricaJson(const std::string& percorso);
    void Trascrivi();
    void AnnullaLavoro();
    void ProgressoWorker(int32_t percento, const std::string& fase);
    void FineWorker(bool ok, bool annullato, const std::string& errore);
    void AscoltaRiga();
    void FermaAscolto();
    void UnisciRiga();
    void DividiRiga();
    void EliminaRiga();
    void SalvaTesto();
    void IncollaTesto();
    bool ChiusuraControllata();
    std::string PercorsoLrc() const;
    static std::string TrovaFfplay();

protected:
    // Esc, the close box and "Chiudi" all come here; the close query decides.
    void reject() override;

private:
    void ApplicaStile();
    void AggiornaLingua();
    void Stato(const QString& testo);
    void RigheTrovate();

    std::string FPercorsoPython, FCartellaHelper, FCartellaDati, FPercorsoAudio, FPercorsoVoce, FPercorsoJson;
    bool FAggiornando = false;
    std::unique_ptr<TTestiWorker> FWorker;
    std::unique_ptr<TTestiWorker> finito_;
};

// The language codes of the editor's language box, by index: auto, it, en, es, fr.
extern const char* const CodiciLinguaTesti[5];

// A start in seconds as the editor lists it: minutes, ":", seconds on two digits, "." and
// tenths ("0:07.5", "12:03.0"), rounded to tenths with halves to even; negative as 0.
std::string TempoRiga(double secondi);

// ffplay's arguments for one line of the song: from its start for its length plus 0.5 s (at
// least 1 s), both with two decimals.
std::vector<std::string> ArgomentiAscoltaRiga(const TRigaTesto& riga, const std::string& audio);

// Creates the editor for the song, shows it modally and frees it when it closes.
void ApriTrascrizioneTesto(const std::string& audio, const std::string& python, const std::string& cartellaHelper,
                           const std::string& cartellaDati, bool caricaEsistente);
