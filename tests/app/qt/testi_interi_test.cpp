// Every caption of every window fits its control, in both languages and after a switch from
// one to the other: labels, buttons, check boxes, group titles, panel captions, the shown
// entry of drop-down lists, header sections and the channel grid's header row. What does not fit is named with its window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTableWidget>
#include <QTextDocument>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "ai/qt/inventa_audio.h"
#include "ai/qt/inventa_licenze.h"
#include "app/qt/archivio_finestra.h"
#include "app/qt/finestre_prova.h"
#include "app/qt/informazioni_app.h"
#include "lyrics/qt/dalventolyr.h"
#include "lyrics/qt/revisione_testi.h"
#include "lyrics/qt/velisto.h"
#include "pipeline/dialoghi_proposte.h"
#include "styles/catalogo_stili.h"
#include "styles/qt/dialogo_stile.h"
#include "styles/qt/timbri_rock.h"
#include "transcription/qt/report_diagnostica.h"
#include "transcription/qt/trasforma_audio_midi.h"
#include "ui/brevinto.h"
#include "ui/brevinto_disegno_griglia.h"
#include "ui/dialogo_sf_famiglie.h"
#include "ui/intonazione_banchi_ui.h"
#include "ui/opzioni.h"
#include "ui/proposte_finestra.h"
#include "ui/regole_audio_dialogo.h"

namespace {

const char* const kCanzone = TOBRISA_TESTDATA "/midifile/sounds/MIDIOkFormat1-lyrics.mid";

// The caption as drawn: a lone '&' marks the mnemonic and is not shown, "&&" shows one.
QString SenzaMnemonici(const QString& testo) {
    // Skips each '&' that has a character after it and copies that character unread, so the second
    // of a pair survives: "Salva && &Esci" gives "Salva & Esci". A '&' at the very end has nothing
    // to mark and is kept.
    QString mostrato;
    for (qsizetype i = 0; i < testo.size(); ++i) {
        if (testo[i] == QLatin1Char('&') && i + 1 < testo.size()) ++i;
        mostrato += testo[i];
    }
    return mostrato;
}

std::string Misura(const QSize& s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

// The part of the control not hidden by the edges of the controls around it, in its own
// coordinates; the content of a scrolled area counts whole, since it can be scrolled to.
QRect ParteVisibile(const QWidget* w) {
    // Works in window coordinates, the one system that the control and its ancestors share. The
    // rectangle starts as the whole control and each ancestor can only shrink it; with no overlap
    // left it ends up empty, and any text then counts as cut.
    const QWidget* finestra = w->window();
    QRect r(w->mapTo(finestra, QPoint(0, 0)), w->size());
    for (const QWidget* a = w->parentWidget(); a != nullptr; a = a->parentWidget()) {
        QRect bordo(a->mapTo(finestra, QPoint(0, 0)), a->size());
        if (const auto* scorre = qobject_cast<const QAbstractScrollArea*>(a->parentWidget());
            scorre != nullptr && scorre->viewport() == a) {
            // Only a direction without a scroll bar cuts the content.
            const bool orizzontale = scorre->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            const bool verticale = scorre->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            // Stretching the border to the rectangle itself makes the intersection below harmless
            // in that direction, so only the direction that cannot scroll still cuts.
            if (orizzontale) bordo.setLeft(r.left()), bordo.setRight(r.right());
            if (verticale) bordo.setTop(r.top()), bordo.setBottom(r.bottom());
            r &= bordo;
            // Once the content can scroll, the ancestors further out are not consulted, since its
            // present position says nothing about what the user can reach. A viewport that scrolls
            // in neither direction is treated as an ordinary border and the climb goes on.
            if (orizzontale || verticale) break;
            continue;
        }
        r &= bordo;
        // The climb has to end at the window: its parent may be another window, which is not
        // inside it, and mapTo needs an ancestor as its target.
        if (a == finestra) break;
    }
    // Back to the control's own coordinates, so that the result can be intersected with its
    // contents rectangle or with a rectangle given by the style.
    return r.translated(-w->mapTo(finestra, QPoint(0, 0)));
}

// Collects, for one window, the texts that do not fit the room their control gives them.
class Tagli {
public:
    explicit Tagli(std::vector<std::string>& elenco) : elenco_(elenco) {}

    void Finestra(QWidget* finestra, const std::string& nome);

private:
    // A text cut short on purpose ends in "…" and the control's hint opens with the whole of it.
    void Eliso(const QWidget* w, const QString& testo);
    // Adds one line to the list and lets the check go on. Callers with a fault that is not a
    // matter of pixels pass empty QSize values, which show up as "-1x-1" in the message.
    void Taglio(const QWidget* w, const QString& testo, const QSize& serve, const QSize& ha);
    // Room of the control's own rectangle r, cut by what hides it.
    static QRect Spazio(const QWidget* w, const QRect& r) { return r & ParteVisibile(w); }

    void Etichetta(QLabel* e);
    void Pulsante(QAbstractButton* b);
    void Gruppo(QGroupBox* g);

    // The shown entry of a closed drop-down list; one that cuts its entry short must tell it whole.
    void Combo(QComboBox* c);
    void Pannello(platform::Pannello* p);
    void Intestazione(QHeaderView* h);

    // The channel grid draws its first row as the header of the columns.
    void RigaIntestazione(QTableWidget* t);

    // Held by reference: the list belongs to the caller, must outlive this object and collects the
    // findings of many windows.
    std::vector<std::string>& elenco_;
    // Set by Finestra before any check runs, since every message starts with it.
    std::string nome_;
};

void Tagli::Finestra(QWidget* finestra, const std::string& nome) {
    nome_ = nome;
    // The search is recursive, so nested controls are reached at any depth, but the window itself
    // is not measured.
    for (QWidget* w : finestra->findChildren<QWidget*>()) {
        // Visibility is asked relative to the window, so pages and controls hidden inside it are
        // left out. Names starting with "qt_" mark Qt's own inner parts, such as a scroll area's
        // viewport; the children of such a part are still listed and checked.
        if (!w->isVisibleTo(finestra) || w->objectName().startsWith(QLatin1String("qt_"))) continue;
        if (auto* e = qobject_cast<QLabel*>(w)) Etichetta(e);
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) Pulsante(b);
        else if (auto* g = qobject_cast<QGroupBox*>(w)) Gruppo(g);
        else if (auto* p = qobject_cast<platform::Pannello*>(w)) Pannello(p);
        else if (auto* c = qobject_cast<QComboBox*>(w)) Combo(c);
        // Headers and tables stand outside the chain above because they are measured section by
        // section or cell by cell, not as one caption.
        if (auto* h = qobject_cast<QHeaderView*>(w)) Intestazione(h);
        if (auto* t = qobject_cast<QTableWidget*>(w)) RigaIntestazione(t);
    }
}

void Tagli::Eliso(const QWidget* w, const QString& testo) {
    const QChar puntini(0x2026);
    // A lone "…" is a caption in itself, not a shortened one.
    if (!testo.endsWith(puntini) || testo == puntini) return;
    // Only the ellipsis is dropped for the comparison: "Una canz…" passes when the hint begins
    // with "Una canz". This runs even if the shortened text fits its control, because a fitting
    // text can still have lost its end.
    if (!w->toolTip().startsWith(testo.chopped(1)))
        elenco_.push_back(nome_ + " " + w->metaObject()->className() + " " + w->objectName().toStdString() + ": \"" +
                          testo.toStdString() + "\" is cut short without the whole text in its hint");
}

void Tagli::Taglio(const QWidget* w, const QString& testo, const QSize& serve, const QSize& ha) {
    elenco_.push_back(nome_ + " " + w->metaObject()->className() + " " + w->objectName().toStdString() + ": \"" +
                      testo.toStdString() + "\" needs " + Misura(serve) + ", has " + Misura(ha));
}

void Tagli::Etichetta(QLabel* e) {
    const QString testo = e->text();
    if (testo.trimmed().isEmpty() || !e->pixmap().isNull()) return;
    // QLabel keeps its margin inside the contents rectangle, so it is taken off on all four sides
    // before measuring.
    const int m = e->margin();
    const QRect area = e->contentsRect().adjusted(m, m, -m, -m);
    const QRect spazio = Spazio(e, area);
    QSize serve;
    // Follows QLabel's own choice: with AutoText the label draws as markup whatever looks like it,
    // so the measure must switch in the same way.
    const bool ricco = e->textFormat() == Qt::RichText ||
                       (e->textFormat() == Qt::AutoText && Qt::mightBeRichText(testo));
    if (ricco) {
        QTextDocument documento;
        // A text document has a margin of its own by default, which would make every rich label
        // look larger than it is drawn.
        documento.setDocumentMargin(0);
        documento.setDefaultFont(e->font());
        documento.setHtml(testo);
        // A plain text with a "<word>" in it is read as markup and loses that part.
        QString atteso = testo;
        atteso.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        atteso.replace(QStringLiteral("&nbsp;"), QStringLiteral(" ")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        // White space is left out of the comparison, because a tag such as <br> becomes a line
        // break in the document but leaves nothing behind when it is stripped.
        const auto compatto = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s"))); };
        if (compatto(documento.toPlainText()) != compatto(atteso))
            Taglio(e, testo + " (read as markup: \"" + documento.toPlainText() + "\")", QSize(), QSize());
        // The wrap uses the label's full area, not the visible part, because the label breaks its
        // lines at its own width even when something covers it. The height that results is then
        // compared with the visible room.
        if (e->wordWrap()) documento.setTextWidth(area.width());
        serve = QSize(static_cast<int>(std::ceil(documento.idealWidth())),
                      static_cast<int>(std::ceil(documento.size().height())));
    } else {
        const int flag = static_cast<int>(e->alignment()) | (e->wordWrap() ? Qt::TextWordWrap : 0);
        serve = e->fontMetrics().boundingRect(area, flag, testo).size();
    }
    // One pixel over in either direction is let pass: a text 101 wide fits a room of 100, one of
    // 102 is reported.
    if (serve.width() > spazio.width() + 1 || serve.height() > spazio.height() + 1)
        Taglio(e, testo, serve, spazio.size());
    Eliso(e, testo);
}

void Tagli::Pulsante(QAbstractButton* b) {
    const QString testo = SenzaMnemonici(b->text());
    if (testo.trimmed().isEmpty()) return;
    QStyleOptionButton opzione;
    // The style needs the real state, font and size of the button to say where its contents go;
    // the text is passed with its mnemonics, as the button holds it, while the measure below uses
    // the shown form.
    opzione.initFrom(b);
    opzione.text = b->text();
    opzione.icon = b->icon();
    opzione.iconSize = b->iconSize();
    // The fallback for other kinds of button. For the three kinds below the style gives the room
    // left once the check mark, the radio circle or the button's frame is taken away.
    QRect area = b->contentsRect();
    if (qobject_cast<QCheckBox*>(b)) area = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opzione, b);
    else if (qobject_cast<QRadioButton*>(b))
        area = b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opzione, b);
    else if (qobject_cast<QPushButton*>(b))
        area = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opzione, b);
    const QRect spazio = Spazio(b, area);
    int larghezza = 0;
    // A caption may hold several lines: the widest one sets the width and their number the height.
    // Two lines in a font 15 pixels high need 30, which passes in a room of 28 thanks to the 2
    // pixels of tolerance and fails in 27.
    for (const QString& riga : testo.split(QLatin1Char('\n')))
        larghezza = std::max(larghezza, b->fontMetrics().horizontalAdvance(riga));
    // The icon stands beside the text, with 4 pixels counted for the gap between them.
    if (!b->icon().isNull()) larghezza += b->iconSize().width() + 4;
    const QSize serve(larghezza, b->fontMetrics().height() * static_cast<int>(testo.count(QLatin1Char('\n')) + 1));
    if (serve.width() > spazio.width() || serve.height() > spazio.height() + 2) Taglio(b, testo, serve, spazio.size());
    Eliso(b, testo);
}

void Tagli::Gruppo(QGroupBox* g) {
    const QString testo = SenzaMnemonici(g->title());
    if (testo.trimmed().isEmpty()) return;
    QStyleOptionGroupBox opzione;
    opzione.initFrom(g);
    opzione.text = g->title();
    opzione.lineWidth = 1;
    opzione.textAlignment = g->alignment();
    opzione.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    opzione.features = g->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    // The style decides where the title goes from the font, alignment and frame set above, so the
    // options must be filled in first. The title has to lie wholly inside the visible part of the
    // box.
    const QRect titolo = g->style()->subControlRect(QStyle::CC_GroupBox, &opzione, QStyle::SC_GroupBoxLabel, g);
    const QRect spazio = Spazio(g, g->rect());
    if (!spazio.contains(titolo)) Taglio(g, testo, titolo.size(), spazio.size());
    // A control laid over a quarter of the title's height or more hides its letters (the
    // strip's last pixels are the descenders' room).
    for (const QWidget* figlio : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // With a title 16 pixels high, a control that covers 4 rows is reported (4 * 4 >= 16) and
        // one that covers 3 is not. Controls that do not meet the title give an empty rectangle of
        // height 0. The first one found is enough, so a title is named once.
        if (figlio->isVisibleTo(g) && (figlio->geometry() & titolo).height() * 4 >= titolo.height()) {
            Taglio(g, testo + " (under " + figlio->objectName() + ")", titolo.size(), spazio.size());
            break;
        }
    }
}

void Tagli::Combo(QComboBox* c) {
    const QString testo = c->currentText();
    if (testo.trimmed().isEmpty() || c->isEditable()) return;
    // This kind of list shortens its entry itself, so nothing is measured in pixels: what it shows
    // is compared with the entry, and a difference is accepted only if the hint opens with the
    // whole entry.
    if (const auto* adattata = qobject_cast<platform::ComboAdattata*>(c)) {
        const QString mostrato = adattata->TestoMostrato();
        if (mostrato != testo && !c->toolTip().startsWith(testo))
            Taglio(c, testo + " (shown as \"" + mostrato + "\" without the whole entry in its hint)", QSize(), QSize());
        return;
    }
    QStyleOptionComboBox opzione;
    opzione.initFrom(c);
    opzione.currentText = testo;
    opzione.editable = false;
    opzione.frame = c->hasFrame();
    // The edit field is the room without the frame and the drop-down arrow; the whole control
    // would let a text pass that runs under the arrow.
    const QRect campo = c->style()->subControlRect(QStyle::CC_ComboBox, &opzione, QStyle::SC_ComboBoxEditField, c);
    const QRect spazio = Spazio(c, campo);
    const QSize serve(c->fontMetrics().horizontalAdvance(testo), c->fontMetrics().height());
    if (serve.width() > spazio.width() || serve.height() > spazio.height() + 2) Taglio(c, testo, serve, spazio.size());
}

void Tagli::Pannello(platform::Pannello* p) {
    const QString testo = p->Caption();
    if (testo.trimmed().isEmpty()) return;
    const QRect spazio = Spazio(p, p->rect());
    // The caption wraps inside the visible room, so too much text usually shows as extra height,
    // while a single word wider than the panel shows as extra width. There is no tolerance here.
    const QSize serve =
        QFontMetrics(p->font()).boundingRect(spazio, Qt::AlignCenter | Qt::TextWordWrap, testo).size();
    if (serve.width() > spazio.width() || serve.height() > spazio.height()) Taglio(p, testo, serve, spazio.size());
}

void Tagli::Intestazione(QHeaderView* h) {
    if (h->model() == nullptr) return;
    // The style's header margin lies on both sides of the text, hence twice.
    const int margine = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    for (int i = 0; i < h->count(); ++i) {
        // Sections that are hidden or shrunk to nothing show no caption, so they cannot cut one.
        if (h->isSectionHidden(i) || h->sectionSize(i) == 0) continue;
        const QString testo = h->model()->headerData(i, h->orientation(), Qt::DisplayRole).toString();
        if (testo.trimmed().isEmpty()) continue;
        const QSize serve(h->fontMetrics().horizontalAdvance(testo) + margine, h->fontMetrics().height());
        // The section size runs along the header: it is the width of a column title but the height
        // of a row title, and the other side comes from the header itself.
        const QSize ha = h->orientation() == Qt::Horizontal ? QSize(h->sectionSize(i), h->height())
                                                            : QSize(h->width(), h->sectionSize(i));
        if (serve.width() > ha.width() || serve.height() > ha.height()) Taglio(h, testo, serve, ha);
    }
}

void Tagli::RigaIntestazione(QTableWidget* t) {
    // The grid is recognised by the delegate that draws it; in other tables the first row is
    // ordinary data. An empty grid has no header row to measure.
    if (dynamic_cast<TDisegnoGrigliaCanali*>(t->itemDelegate()) == nullptr || t->rowCount() == 0) return;
    for (int c = 0; c < t->columnCount(); ++c) {
        const QTableWidgetItem* cella = t->item(0, c);
        if (cella == nullptr || t->isColumnHidden(c)) continue;
        // The first column is measured without a margin, the others with 4 pixels: a text 30 wide
        // needs 34 there and is too long for a column of 32.
        const int margine = c == 0 ? 0 : 4;
        const QSize serve(t->fontMetrics().horizontalAdvance(cella->text()) + margine, t->fontMetrics().height());
        const QSize ha(t->columnWidth(c), t->rowHeight(0));
        // The grid cuts a long text short itself; its hint must then hold the whole.
        if ((serve.width() > ha.width() || serve.height() > ha.height()) && cella->toolTip() != cella->text())
            Taglio(t, cella->text(), serve, ha);
    }
}

// Each entry starts with a line break, so the list opens below the message it is appended to; an
// empty list gives an empty string.
std::string Elenco(const std::vector<std::string>& righe) {
    std::string testo;
    for (const std::string& r : righe) testo += "\n  " + r;
    return testo;
}

class TestiInteri : public FinestreProva {
protected:
    // The window as the user sees it, then what does not fit in it; under an X server it is
    // also kept as a picture in the build folder.
    void Guarda(QWidget* finestra, const std::string& nome);
    // The same for a modal dialog that apri opens and waits on; it is closed once looked at.
    void GuardaModale(const std::string& nome, const std::function<void()>& apri);
    // Prefix for messages and picture names; any language other than English counts as Italian.
    static std::string Lingua() { return GetLanguage() == langEN ? "EN" : "IT"; }
    void CambiaLingua(int indice);

    // Every window of the program in the language now in force.
    void GuardaTutte();

    // Grows over all windows and language rounds and is judged once at the end, so a single run
    // names every text that does not fit.
    std::vector<std::string> tagli_;
};

void TestiInteri::Guarda(QWidget* finestra, const std::string& nome) {
    finestra->show();
    // Showing only queues much of the layout work; the events must run before the controls have
    // their final sizes and can be measured.
    Elabora();
    Tagli(tagli_).Finestra(finestra, Lingua() + " " + nome);
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        const QString cartella = QStringLiteral(TOBRISA_BUILD_DIR "/schermate");
        QDir().mkpath(cartella);
        // The name holds language and window, as in "EN_brevinto.png", so the second Italian round
        // overwrites the pictures of the first.
        finestra->grab().save(cartella + QString::fromStdString("/" + Lingua() + "_" + nome + ".png"));
    }
}

void TestiInteri::GuardaModale(const std::string& nome, const std::function<void()>& apri) {
    bool visto = false;
    QTimer timer;
    // apri does not return while its dialog is open, so the look happens from a timer that keeps
    // firing inside the dialog's own event loop. Ticks before the dialog is up find no modal
    // window and simply wait for the next one.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialogo = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialogo == nullptr || visto) return;
        // Set before Guarda, which runs the event loop itself: the timer can fire again in there,
        // and without the flag it would enter a second look at the same dialog.
        visto = true;
        Guarda(dialogo, nome);
        // Closes the dialog as a cancel, which lets apri return.
        dialogo->reject();
    });
    timer.start(20);
    apri();
    timer.stop();
    // Catches an apri that returned without showing a dialog, which would otherwise pass as a
    // window with nothing cut.
    EXPECT_TRUE(visto) << nome << " never opened";
}

void TestiInteri::CambiaLingua(int indice) {
    // Goes through the launcher's box so that the switch takes the same path as the user's. Qt
    // signals no change when the index is already the current one.
    FAccesso->cb_lingua->setCurrentIndex(indice);
    Elabora();
}

void TestiInteri::GuardaTutte() {
    // The windows made at start live through all the rounds, so they show whether a switch updates
    // them; the others are built anew each time and show the language in force when they are made.
    Guarda(FAccesso, "launcher");
    Guarda(FBrevinto, "brevinto");
    Guarda(F_opzioni, "opzioni");
    F_opzioni->hide();
    GuardaModale("regole_audio", [] {
        // The dialog takes its values by reference, so they need variables to live in; the results
        // are not looked at.
        std::string famiglie = "FAVMBCPR", regole;
        int32_t ecoFiati = 0, ecoSfasato = 0;
        bool raddoppi = false, pianoforti = false, bilancia = true, livella = false, umanizza = false;
        DialogoCorrezioniFamiglia(famiglie, ecoFiati, ecoSfasato, raddoppi, pianoforti, bilancia, livella, umanizza,
                                  regole, "brano.mid");
    });
    {
        // The braces end the life of this window before the next one is opened.
        TDlgSFFamiglie famiglie(FBrevinto->PercorsoIni);
        Guarda(famiglie.Finestra, "sf_famiglie");
    }
    GuardaModale("esporta_midi", [] { FBrevinto->bt_esportaMidiClick(); });
    GuardaModale("arrangiamento", [] {
        TSceltaStile scelta = SceltaStileDefault();
        // A long title on purpose, to put the dialog's room to the test.
        DialogoSceltaStile(scelta, true, "Una canzone dal titolo davvero molto lungo (versione estesa).mid");
    });
    GuardaModale("timbri_rock", [] {
        TProgrammiRock programmi{};
        bool asciutta = false, equilibra = false;
        ScegliTimbriRock(kCanzone, "/usr/share/sounds/sf2/TimGM6mb.sf2", programmi, asciutta, equilibra);
    });
    {
        TIntBanchiUI intonazione("/home/utente/Musica/Banchi SFZ", 12, true);
        Guarda(intonazione.Form, "intonazione_banchi");
    }
    {
        TFormRegoleBrano proposte({"G0: frasi", "V1: volume dei fiati"});
        Guarda(&proposte, "regole_brano");
        TFormRegolePreascolto preascolto({{'A', "Archi troppo forti rispetto al canto"}});
        Guarda(&preascolto, "regole_preascolto");
    }
    GuardaModale("informazioni", [] { MostraInformazioniApp(); });
    {
        TFrmArchivio archivio(nullptr);
        Guarda(&archivio, "archivio");
    }
    Guarda(FDalventolyr, "dalventolyr");
    Guarda(FVelisto, "velisto");
    {
        TFRevisioneTesti revisione(FVelisto);
        Guarda(&revisione, "revisione_testi");
    }
    {
        TFormTrasformaAudioMidi audioMidi;
        Guarda(&audioMidi, "audio_midi");
        // Opened inside the block because the report gets audioMidi as its parent, which must
        // still exist.
        GuardaModale("report_diagnostica", [&] {
            MostraReportDiagnostica(&audioMidi, "Diagnostica", "00:01.5  nota troppo corta", nullptr);
        });
    }
    {
        TFormInventaAudio inventa;
        Guarda(&inventa, "inventa_audio");
        TFormInventaLicenze licenze;
        Guarda(&licenze, "inventa_licenze");
    }
    // Brings the long-lived windows back to hidden, so that the next round shows them afresh after
    // the switch; the launcher stays open. The casts give the list one common type.
    for (QWidget* w : {static_cast<QWidget*>(FBrevinto), static_cast<QWidget*>(FDalventolyr),
                       static_cast<QWidget*>(FVelisto)})
        w->hide();
}

// Italian, then English, then Italian again through the launcher's language box, as a user
// switches: nothing is cut anywhere.
TEST_F(TestiInteri, OgniTestoEntraNelSuoControllo) {
    Avvia();
    CambiaLingua(0);
    // Setting the name is followed by a direct call of the field's change handler, with the field
    // as sender. It happens once, before the rounds, so the switches meet a window with a song
    // already chosen.
    FBrevinto->f_midikar->ImpostaFileName(kCanzone);
    FBrevinto->FileNameEditChange(FBrevinto->f_midikar);
    for (int lingua : {0, 1, 0}) {
        CambiaLingua(lingua);
        GuardaTutte();
    }
    EXPECT_TRUE(tagli_.empty()) << "texts that do not fit:" << Elenco(tagli_);
}

}  // namespace
