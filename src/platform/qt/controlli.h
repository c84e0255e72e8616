#pragma once
#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialoghi.h"

class QLineEdit;
class QToolButton;

namespace platform {

// The mouse events that the windows attach to any control (labels, shapes and panels alike):
// a click, the mouse entering and leaving. Attached once per control, kept by the control.
struct EventiMouse {
    std::function<void(QWidget* mittente)> OnClick;
    std::function<void(QWidget* mittente)> OnMouseEnter;
    std::function<void(QWidget* mittente)> OnMouseLeave;
};

// A text shown as it is in a menu item or a button caption: every '&' doubled, since the
// widget set takes a single one as the mnemonic marker and hides it ("R&B" would read "RB").
QString CaptionLetterale(const QString& testo);
QString CaptionLetterale(const std::string& testo);

// Shows testo in a label or a button as far as its room allows: when it does not fit it ends
// in "…" and the whole text heads the control's tooltip, before suggerimento (the control's
// own hint, the tooltip by itself when the text fits). Kept so through later resizes and
// font changes; a later call replaces the text.
void TestoAdattato(QWidget* controllo, const QString& testo, const QString& suggerimento = QString());

// The control's events, attached on first use.
EventiMouse& Eventi(QWidget* controllo);

// True when a click handler is attached to the control.
bool HaClic(const QWidget* controllo);

// A small number a window gives its controls to tell them apart in shared handlers.
void ImpostaTag(QWidget* controllo, int tag);
int Tag(const QWidget* controllo);

// A panel: a plain rectangle in its own colour with an optional caption centred in it (on more
// lines when it is wider than the panel), used as a card or, with a click handler, as a button.
class Pannello : public QFrame {
    Q_OBJECT
public:
    explicit Pannello(QWidget* genitore);

    QColor Colore() const { return colore_; }
    void ImpostaColore(const QColor& colore);
    QString Caption() const { return caption_; }
    void ImpostaCaption(const QString& caption);
    // Font height as the theme gives it: negative is the character height in pixels, 0 the
    // widget set's own.
    int AltezzaFont() const { return altezzaFont_; }
    void ImpostaAltezzaFont(int altezza);

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    QColor colore_;
    QString caption_;
    int altezzaFont_ = 0;
};

// A rectangle or rounded rectangle filled with one colour and outlined with another.
class Forma : public QWidget {
    Q_OBJECT
public:
    explicit Forma(QWidget* genitore);

    QColor Pennello() const { return pennello_; }
    QColor Penna() const { return penna_; }
    void ImpostaColori(const QColor& pennello, const QColor& penna);
    bool Arrotondata() const { return arrotondata_; }
    void ImpostaArrotondata(bool arrotondata);

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    QColor pennello_ = Qt::white;
    QColor penna_ = Qt::black;
    bool arrotondata_ = false;
};

// A drop-down list whose closed field shows the chosen entry ending in "…" when the field is
// too narrow for it; the whole entry then heads the hint, before the list's own.
class ComboAdattata : public QComboBox {
    Q_OBJECT
public:
    explicit ComboAdattata(QWidget* genitore);

    void ImpostaSuggerimento(const QString& suggerimento);
    // The chosen entry as the closed field shows it.
    QString TestoMostrato() const;

protected:
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void AggiornaSuggerimento();

    QString suggerimento_;
};

// A file-name field: a one-line edit and a button that opens the file dialog. OnChange is
// called when the user picks a file or finishes editing a changed name, never when the
// window sets the name itself.
class CampoFile : public QWidget {
    Q_OBJECT
public:
    explicit CampoFile(QWidget* genitore);

    std::string FileName() const;
    void ImpostaFileName(const std::string& percorso);
    QLineEdit* Edit() const { return edit_; }

    std::string TitoloDialogo;
    std::string CartellaIniziale;
    std::vector<FiltroFile> Filtri;
    std::function<void(QObject* mittente)> OnChange;
    // The name the user accepted in the file dialog, before OnChange sees it.
    std::function<void(const std::string& nome)> OnAccetta;

private:
    void Sfoglia();
    void Modificato();

    QLineEdit* edit_;
    QToolButton* pulsante_;
    std::string ultimoNome_;
};

}  // namespace platform
