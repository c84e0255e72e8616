#pragma once
#include <QWidget>
#include <functional>

// The audio-to-MIDI window. The launcher creates it when its card is first used and it is
// freed when closed; it reads the interface language when it is built.
class TFormTrasformaAudioMidi : public QWidget {
    Q_OBJECT
public:
    explicit TFormTrasformaAudioMidi(QWidget* proprietario = nullptr);
    ~TFormTrasformaAudioMidi() override;

    // True while a conversion or the preparation of a preview runs.
    bool OperazioneInCorso() const { return operazioneInCorso_; }
    void ImpostaOperazioneInCorso(bool inCorso) { operazioneInCorso_ = inCorso; }

    // The close query: refuses while busy and then shows the running-operations list.
    bool ChiusuraControllata();

    // Called when the window closes (the launcher frees the window and forgets it).
    std::function<void(QWidget* mittente)> OnClose;

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    bool operazioneInCorso_ = false;
};
