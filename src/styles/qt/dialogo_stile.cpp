#include "styles/qt/dialogo_stile.h"

#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>

#include "platform/qt/apertura_finestra.h"
#include "platform/qt/controlli.h"
#include "platform/qt/tema.h"
#include "services/lingua.h"
#include "services/lingua_avvio.h"
#include "platform/qt/chiamate_accodate.h"

namespace {

constexpr int kMargine = 22;
constexpr int kLarghezzaCliente = 640;
constexpr int kStrisciaPulsanti = 68;

QString Testo(const char* italiano, const char* inglese) {
    return QString::fromStdString(TestoLingua(italiano, inglese));
}

struct TRigaLivello {
    const char* nome;
    const char* casella[2];
    const char* etichetta[2];
    const char* suggerimento[2];
    bool TSceltaStile::*campo;
};

const std::array<TRigaLivello, 3> kLivelli = {{
    {"cbArrangiamento", {"Arrangiamento", "Arrangement"}, {"Quali strumenti suonano", "Which instruments play"},
     {"Cambia gli strumenti: es. il pianoforte diventa chitarra acustica pennellata.",
      "Changes the instruments: e.g. the piano becomes a strummed acoustic guitar."},
     &TSceltaStile::Arrangiamento},
    {"cbInterpretazione", {"Interpretazione", "Interpretation"}, {"Come vengono suonati", "How they are played"},
     {"Dinamica piu' raccolta e morbida, rallentando sulle ultime battute.",
      "More intimate, softer dynamics, ritardando on the last bars."},
     &TSceltaStile::Interpretazione},
    {"cbProduzione", {"Produzione", "Production"},
     {"Suono finale: equalizzazione, compressione, riverbero, sfumata", "Final sound: EQ, compression, reverb, fade"},
     {"Applicata dal mixer nel preascolto e nell'MP3.", "Applied by the mixer during preview and in the MP3."},
     &TSceltaStile::Produzione},
}};

QLabel* Etichetta(QWidget* genitore, const QString& testo, int x, int y, int l, int a, const QColor& colore,
                  bool grassetto, int font) {
    auto* etichetta = new QLabel(testo, genitore);
    TemaEtichetta(etichetta, x, y, l, a, colore, grassetto, -Sc(font), false);
    return etichetta;
}

// The dialog's parts and sizes while it is built.
class TCostruzione {
public:
    TCostruzione(QDialog& form, TDlgStile& h, const TSceltaStile& scelta, const std::string& nomeFile)
        : form_(form), h_(h), scelta_(scelta), nome_(QString::fromStdString(nomeFile)) {}

    void Costruisci(bool versioneStile, const QRect& areaLavoro);
    std::array<QCheckBox*, 3> Livelli{};

private:
    int Card(const QString& titolo, int y, int altezza);
    void SezioneStile(int y);
    void SezioneLivelli(int y);
    void SezioneIntensita(int y);
    int Nota(int y);
    platform::Pannello* Pulsante(const char* nome, const QString& testo, void (TDlgStile::*clic)());

    QDialog& form_;
    TDlgStile& h_;
    const TSceltaStile& scelta_;
    QString nome_;
    QWidget* contenuto_ = nullptr;
    int m_ = Sc(kMargine);
    int w_ = 0, x_ = 0, v_ = 0;
};

int TCostruzione::Card(const QString& titolo, int y, int altezza) {
    TemaShape(contenuto_, m_, y, w_, altezza, Qt::white, TemaBordo);
    Etichetta(contenuto_, titolo, x_, y + Sc(14), v_, Sc(26), TemaTxt, true, 16);
    return y + altezza + Sc(14);
}

void TCostruzione::SezioneStile(int y) {
    h_.Lista = new QListWidget(contenuto_);
    h_.Lista->setObjectName(QStringLiteral("Lista"));
    h_.Lista->setGeometry(x_, y + Sc(52), v_, Sc(104));
    for (int32_t i = 0; i < kNumeroStili; ++i) h_.Lista->addItem(QString::fromStdString(NomeStileGenere(i)));
    QObject::connect(h_.Lista, &QListWidget::itemClicked, &form_, platform::Protetto([this] { h_.ListaClick(); }));
    h_.Descrizione = new QPlainTextEdit(contenuto_);
    h_.Descrizione->setObjectName(QStringLiteral("Descrizione"));
    h_.Descrizione->setGeometry(x_, y + Sc(52 + 116), v_, Sc(104));
    h_.Descrizione->setReadOnly(true);
    h_.Descrizione->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    h_.Descrizione->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TCostruzione::SezioneLivelli(int y) {
    const size_t en = GetLanguage() == langEN ? 1 : 0;
    for (size_t i = 0; i < kLivelli.size(); ++i) {
        const TRigaLivello& r = kLivelli[i];
        const int alto = y + Sc(52) + static_cast<int>(i) * Sc(44);
        auto* casella = new QCheckBox(QString::fromUtf8(r.casella[en]), contenuto_);
        casella->setObjectName(QString::fromLatin1(r.nome));
        casella->setGeometry(x_, alto, v_, Sc(22));
        QFont font = casella->font();
        font.setPixelSize(Sc(15));
        casella->setFont(font);
        casella->setChecked(scelta_.*r.campo);
        casella->setToolTip(QString::fromUtf8(r.suggerimento[en]));
        Livelli[i] = casella;
        Etichetta(contenuto_, QString::fromUtf8(r.etichetta[en]), x_ + Sc(26), alto + Sc(22), v_ - Sc(26), Sc(18),
                  TemaMut, false, 12);
    }
}

void TCostruzione::SezioneIntensita(int y) {
    h_.EtichettaIntensita = new QLabel(contenuto_);
    h_.EtichettaIntensita->setObjectName(QStringLiteral("EtichettaIntensita"));
    TemaEtichetta(h_.EtichettaIntensita, x_, y + Sc(14), v_, Sc(26), TemaAcc, true, -Sc(14), true);
    h_.Barra = new QSlider(Qt::Horizontal, contenuto_);
    h_.Barra->setObjectName(QStringLiteral("Barra"));
    h_.Barra->setGeometry(x_, y + Sc(52), v_, Sc(26));
    h_.Barra->setRange(0, 100);
    h_.Barra->setTickInterval(10);
    h_.Barra->setTickPosition(QSlider::TicksBelow);
    h_.Barra->setValue(std::clamp(scelta_.Intensita, 0, 100));
    QObject::connect(h_.Barra, &QSlider::valueChanged, &form_, platform::Protetto([this] { h_.BarraChange(); }));
    h_.BarraChange();
}

// The note under the sections; returns the content height.
int TCostruzione::Nota(int y) {
    const QString base = QString::fromStdString(std::filesystem::path(nome_.toStdString()).stem().string());
    const QString file = QLatin1Char('"') + base + QStringLiteral("_<") + Testo("stile", "style") +
                         QStringLiteral(">.mid") + QLatin1Char('"');
    const QString testo =
        Testo("Applica crea un nuovo MIDI ", "Apply creates a new MIDI ") + file +
        Testo(" nella cartella _Files e lo carica: l'originale non viene toccato ",
              " in the _Files folder and loads it: the original is not touched ") +
        Testo("e l'MP3 avrà un nome distinto. Poi usa il preascolto come sempre.",
              "and the MP3 will have a distinct name. Then use the preview as usual.");
    QLabel* nota = Etichetta(contenuto_, testo, m_, y, w_, Sc(54), TemaMut, false, 12);
    nota->setObjectName(QStringLiteral("NotaStile"));
    nota->setTextFormat(Qt::PlainText);  // the "_<style>" of the name is no markup
    nota->setWordWrap(true);
    nota->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A long song name takes more lines: the note grows and the content scrolls.
    const int altezza = std::max(Sc(54), nota->heightForWidth(w_));
    nota->resize(w_, altezza);
    return y + altezza + Sc(8);
}

platform::Pannello* TCostruzione::Pulsante(const char* nome, const QString& testo, void (TDlgStile::*clic)()) {
    auto* pannello = new platform::Pannello(&form_);
    pannello->setObjectName(QString::fromLatin1(nome));
    pannello->ImpostaCaption(testo);
    TDlgStile* h = &h_;
    platform::Eventi(pannello).OnClick = [h, clic](QWidget*) { (h->*clic)(); };
    return pannello;
}

void TCostruzione::Costruisci(bool versioneStile, const QRect& areaLavoro) {
    form_.setObjectName(QStringLiteral("DialogoSceltaStile"));
    form_.setWindowTitle(Testo("Arrangiamento", "Arrangement"));
    QPalette tavolozza = form_.palette();
    tavolozza.setColor(QPalette::Window, TemaBg);
    form_.setPalette(tavolozza);
    const int cliente = Sc(kLarghezzaCliente);
    form_.resize(cliente, Sc(400));
    w_ = cliente - 2 * m_ - Sc(12);
    x_ = m_ + Sc(16);
    v_ = w_ - Sc(32);

    auto* box = new QScrollArea(&form_);
    box->setObjectName(QStringLiteral("ScrollBoxStile"));
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->verticalScrollBar()->setTracking(true);
    box->setPalette(tavolozza);
    contenuto_ = new QWidget;
    contenuto_->setPalette(tavolozza);
    contenuto_->setAutoFillBackground(true);

    Etichetta(contenuto_, Testo("Scegli un arrangiamento", "Choose an arrangement"), m_, Sc(16), w_, Sc(32), TemaTxt,
              true, 26);
    Etichetta(contenuto_, Testo("Trasforma il brano ", "Transform the song ") + QLatin1Char('"') + nome_ +
                              QStringLiteral("\"."),
              m_, Sc(50), w_, Sc(20), TemaMut, false, 13);
    int y = Sc(88);
    SezioneStile(y);
    y = Card(Testo("Stile", "Style"), y, Sc(284));
    SezioneLivelli(y);
    y = Card(Testo("Cosa applicare", "What to apply"), y, Sc(196));
    SezioneIntensita(y);
    y = Card(Testo("Intensità", "Intensity"), y, Sc(100));
    const int altezza = Nota(y);

    auto* applica = Pulsante("bt_applica", Testo("Applica", "Apply"), &TDlgStile::ClickOk);
    auto* annulla = Pulsante("bt_annulla", Testo("Annulla", "Cancel"), &TDlgStile::ClickAnnulla);
    platform::Pannello* originale = nullptr;
    if (versioneStile)
        originale = Pulsante("bt_originale", Testo("Torna all'originale", "Back to original"), &TDlgStile::ClickOrig);

    h_.Lista->setCurrentRow(scelta_.Stile >= 0 && scelta_.Stile < kNumeroStili ? scelta_.Stile : 0);
    h_.ListaClick();
    TemaApplicaGenerico(&form_);

    int alto = altezza + Sc(kStrisciaPulsanti);
    const QRect area = areaLavoro.isEmpty() && QGuiApplication::primaryScreen()
                           ? QGuiApplication::primaryScreen()->availableGeometry()
                           : areaLavoro;
    if (!area.isEmpty()) alto = std::min(alto, area.height() - 60);
    form_.setFixedSize(cliente, alto);
    contenuto_->resize(cliente, altezza);
    box->setWidget(contenuto_);
    box->setGeometry(0, 0, cliente, alto - Sc(kStrisciaPulsanti));
    const int pulsanti = box->height() + Sc(16);
    TemaPulsante(applica, cliente - m_ - Sc(110), pulsanti, Sc(110), Sc(36), TemaAcc, Qt::white, -Sc(13));
    TemaPulsante(annulla, cliente - m_ - Sc(230), pulsanti, Sc(110), Sc(36), TemaSec, TemaTxt, -Sc(13));
    if (originale) TemaPulsante(originale, m_, pulsanti, Sc(170), Sc(36), TemaChip, TemaAcc, -Sc(13));
    platform::ApriNelloSchermo(&form_);
}

}  // namespace

void TDlgStile::ListaClick() {
    const int indice = Lista->currentRow();
    Descrizione->setPlainText(indice < 0 || indice >= kNumeroStili ? QString()
                                                                    : QString::fromStdString(DescrizioneStileGenere(indice)));
}

void TDlgStile::BarraChange() { EtichettaIntensita->setText(QString::number(Barra->value()) + QLatin1Char('%')); }

void TDlgStile::ClickOk() { Finestra->done(QDialog::Accepted); }

void TDlgStile::ClickAnnulla() { Finestra->done(QDialog::Rejected); }

void TDlgStile::ClickOrig() { Finestra->done(kRisultatoTornaOriginale); }

TAzioneStile DialogoSceltaStile(TSceltaStile& scelta, bool versioneStile, const std::string& nomeFile,
                                const QRect& areaLavoro) {
    QDialog form;
    TDlgStile h;
    h.Finestra = &form;
    TCostruzione costruzione(form, h, scelta, nomeFile);
    costruzione.Costruisci(versioneStile, areaLavoro);
    const int risultato = form.exec();
    if (risultato == kRisultatoTornaOriginale) return asTornaOriginale;
    if (risultato != QDialog::Accepted) return asAnnulla;
    const int indice = h.Lista->currentRow();
    if (indice < 0 || indice >= kNumeroStili || h.Lista->selectedItems().isEmpty()) return asAnnulla;
    scelta.Stile = indice;
    for (size_t i = 0; i < kLivelli.size(); ++i) scelta.*kLivelli[i].campo = costruzione.Livelli[i]->isChecked();
    scelta.Intensita = h.Barra->value();
    return asApplica;
}
