#pragma once
#include <QObject>

#include <string>

class QComboBox;
class TFbrevinto;

// The Brevinto window's settings between runs (the global settings file), its song-version
// combo cb_configsf2 and the last folders of its two file fields.
class TImpostazioniFinestra : public QObject {
    Q_OBJECT
public:
    explicit TImpostazioniFinestra(TFbrevinto& finestra);

    // cb_configsf2, made with the window's captions.
    void CreaComboVersioni();
    void CaricaImpostazioni();
    void SalvaImpostazioni();
    void AggiornaComboBoxConfig();
    void cb_configsf2Change();
    // The song version's SoundFont into f_sf2 (missing banks looked for again).
    void CaricaConfigurazioneSidecar();
    std::string LeggiUltimaDir(const std::string& chiave) const;
    void ScriviUltimaDir(const std::string& chiave, const std::string& cartella) const;
    void MidiKarAcceptFileName(const std::string& nome);
    void Sf2AcceptFileName(const std::string& nome);
    void AvvisaIntonazioneBanco(const std::string& nome);
    // The file fields' first folders and their accept handlers.
    void ImpostaCartelleIniziali();

    // True while saved settings are being put into the controls: nothing is saved meanwhile.
    bool CaricamentoImpostazioni = false;
    // The song's own version (its settings file) is the one in force.
    bool UsaVersioneBrano = false;
    QComboBox* cb_configsf2 = nullptr;

private:
    void CaricaImpostazioniSalvate();

    TFbrevinto& finestra_;
};
