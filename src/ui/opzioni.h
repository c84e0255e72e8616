#pragma once
#include <QWidget>

class QAction;
class QMenu;

// The options window of the Brevinto tool. One instance lives from the start of the program
// to its end; the Brevinto window shows it.
class Tf_opzioni : public QWidget {
    Q_OBJECT
public:
    explicit Tf_opzioni(QWidget* genitore = nullptr);
    ~Tf_opzioni() override;

    // The window's captions in the current language.
    void AggiornaTestiForm();

    QMenu* PopupMenu1;
    QAction* AiutoMenu;

protected:
    void contextMenuEvent(QContextMenuEvent* evento) override;

private:
    void FormCreate();
    void AiutoClick();
};

// The single instance, while it exists.
extern Tf_opzioni* F_opzioni;
