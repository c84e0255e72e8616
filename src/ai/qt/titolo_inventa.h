#pragma once
#include <QWidget>
#include <functional>

class QLabel;

// The head of the "Inventa da audio" window: its title, the engine's badge, the help link and
// the line that says what the window does.
class TTitoloInventa : public QWidget {
public:
    // `apriGuida` runs when the help link is clicked.
    TTitoloInventa(QWidget* genitore, std::function<void()> apriGuida);

    void AggiornaLingua(const QString& titolo);

    QLabel* LblTitolo;
    QLabel* LblBadgeIA;
    QLabel* FLinkGuida;
    QLabel* LblSottotitolo;
};
