#pragma once
#include <QWidget>
#include <functional>
#include <string>

#include "platform/lettore_anteprima.h"

namespace platform {
class Pannello;
}

// The player bar of the "Inventa da audio" window: Play, Pause and Stop over one ffplay
// without a window. Pause holds the program where it is; Play resumes it.
class TAscoltoInventa : public QWidget {
public:
    // `stato` writes the window's status line; `cambiato` runs after every change of state,
    // so that the window can set its buttons.
    TAscoltoInventa(QWidget* genitore, std::function<void(const QString&)> stato, std::function<void()> cambiato);

    void AggiornaLingua();
    // Play while nothing plays and `file` exists, Pause while playing, Stop unless stopped.
    void AggiornaPulsanti(const std::string& file);
    // Resumes a paused player, or plays `file` from its start unless something plays.
    void Avvia(const std::string& file);
    void Pausa();
    void Sospendi(bool pausa);
    void Ferma();
    // Stops a player that has ended by itself, so the buttons show it.
    void ControllaFine();

    platform::Pannello* FBtnPlay;
    platform::Pannello* FBtnPausa;
    platform::Pannello* FBtnStop;
    platform::LettoreAnteprima FAscolto;

private:
    std::function<void(const QString&)> stato_;
    std::function<void()> cambiato_;
};
