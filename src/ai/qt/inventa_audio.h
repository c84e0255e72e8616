#pragma once
#include <QWidget>
#include <functional>

// The "Inventa da audio" window. The launcher creates it when its card is first used and the
// AI models' terms are accepted; it is freed when closed and reads the interface language
// when it is built.
class TFormInventaAudio : public QWidget {
    Q_OBJECT
public:
    explicit TFormInventaAudio(QWidget* proprietario = nullptr);
    ~TFormInventaAudio() override;

    // True while the AI worker, the weights download or the engine installation runs.
    bool OperazioneInCorso() const { return operazioneInCorso_; }
    void ImpostaOperazioneInCorso(bool inCorso) { operazioneInCorso_ = inCorso; }

    // The start-up check of the model weights, queued by the launcher right after the
    // window is made (the argument is not used). The download is offered only when the AI
    // engine is installed, which the engine's own checks tell.
    void ControllaPesiAvvio(int dati);

    // The close query: refuses while busy and then shows the running-operations list.
    bool ChiusuraControllata();

    // Called when the window closes (the launcher frees the window and forgets it).
    std::function<void(QWidget* mittente)> OnClose;

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    bool operazioneInCorso_ = false;
};
