// An error raised inside any event handler the windows attach stops at the handler's edge:
// the program goes on, the user reads the error and the log keeps it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/qt/chiamate_accodate.h"
#include "platform/qt/controlli.h"
#include "services/cartelle.h"
#include "services/stato_servizi.h"
#include "support/ambiente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"

namespace fs = std::filesystem;

namespace {

// One way an event reaches a handler: attach lancia as the handler, then fire the event.
struct TConfine {
    const char* nome;
    // Attaches lancia to a control placed under finestra and fires the event before returning. The
    // tests read their results straight after this call, and the callables they pass capture
    // locals by reference, so a row must not leave the event pending.
    std::function<void(QWidget& finestra, const std::function<void()>& lancia)> attivaGestore;
};

// Delivers only a release of the left button, with no press before it, straight to the widget.
// sendEvent is synchronous, so the handler has finished when this returns, and the widget need not
// be visible.
void Clic(QWidget* w) {
    const QPointF centro(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent rilascio(QEvent::MouseButtonRelease, centro, w->mapToGlobal(centro), Qt::LeftButton, Qt::NoButton,
                         Qt::NoModifier);
    QCoreApplication::sendEvent(w, &rilascio);
}

// Every row builds its control as a child of the window it is given, so the control goes away with
// that window and no handler carries over to the next case.
const TConfine kConfini[] = {
    {"a signal connected through Protetto",
     [](QWidget& finestra, const std::function<void()>& lancia) {
         auto* pulsante = new QPushButton(&finestra);
         QObject::connect(pulsante, &QPushButton::clicked, &finestra, platform::Protetto([lancia] { lancia(); }));
         pulsante->click();
     }},
    {"a signal whose arguments the handler takes",
     [](QWidget& finestra, const std::function<void()>& lancia) {
         auto* edit = new QLineEdit(&finestra);
         QObject::connect(edit, &QLineEdit::textChanged, &finestra,
                          platform::Protetto([lancia](const QString&) { lancia(); }));
         edit->setText(QStringLiteral("x"));
     }},
    {"a queued call",
     [](QWidget& finestra, const std::function<void()>& lancia) {
         platform::AccodaChiamata(&finestra, lancia);
         // A queued call runs only when the event loop turns; without this line the row would
         // return before lancia had run.
         QCoreApplication::processEvents();
     }},
    {"the change of a file field",
     [](QWidget& finestra, const std::function<void()>& lancia) {
         auto* campo = new platform::CampoFile(&finestra);
         campo->OnChange = [lancia](QObject*) { lancia(); };
         campo->Edit()->setText(QStringLiteral("/x/brano.mid"));
         // QLineEdit sends editingFinished on Return or loss of focus, not on setText, so the
         // signal is emitted by hand.
         Q_EMIT campo->Edit()->editingFinished();
     }},
    {"a click on a control",
     [](QWidget& finestra, const std::function<void()>& lancia) {
         auto* etichetta = new QLabel(&finestra);
         // Gives the label a known size: Clic then aims at (20, 10).
         etichetta->resize(40, 20);
         platform::Eventi(etichetta).OnClick = [lancia](QWidget*) { lancia(); };
         Clic(etichetta);
     }},
};

class GestoriProtetti : public ::testing::Test {
protected:
    // The services state is reset only after HOME and XDG_MUSIC_DIR point into the temporary
    // folder. TearDown resets it again while the fixture's members, and so that environment, still
    // exist.
    void SetUp() override {
        fs::create_directories(dir_.file("home/Music"));
        ambiente_.Imposta("HOME", dir_.file("home"));
        ambiente_.Imposta("XDG_MUSIC_DIR", dir_.file("home/Music"));
        ReimpostaStatoServizi();
    }
    void TearDown() override { ReimpostaStatoServizi(); }

    CartellaTest dir_;
    AmbienteProva ambiente_;
    DialoghiFinti dialoghi_;
};

TEST_F(GestoriProtetti, UnErroreNelGestoreVieneDettoEScrittoNelLog) {
    const struct {
        const char* nome;
        std::function<void()> lancia;
        const char* testo;
    } errori[] = {
        {"a standard exception", [] { throw std::runtime_error("Impossibile creare /x/brano_Files"); },
         "Impossibile creare /x/brano_Files"},
        {"anything else thrown", [] { throw 7; }, "errore sconosciuto"},
    };
    for (const TConfine& confine : kConfini) {
        for (const auto& errore : errori) {
            SCOPED_TRACE(std::string(confine.nome) + ", " + errore.nome);
            // The fixture lives through all ten combinations of boundary and error, so the
            // recorded dialogs are emptied for the count of one below to concern this round alone.
            dialoghi_.Chiamate.clear();
            QWidget finestra;
            bool dopo = false;
            confine.attivaGestore(finestra, [&] {
                errore.lancia();
                // Reached only if errore.lancia() returns; dopo staying false shows that the
                // exception really left the handler's body.
                dopo = true;
            });
            EXPECT_FALSE(dopo);
            // An ASSERT, since the next line indexes the first dialog.
            ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
            EXPECT_EQ(dialoghi_.Chiamate[0].Testo, errore.testo);
            EXPECT_NE(ContenutoFile(CartellaLogZor() + "errori.log").find(errore.testo), std::string::npos);
        }
    }
}

TEST_F(GestoriProtetti, UnGestoreCheNonFallisceNonDiceNulla) {
    for (const TConfine& confine : kConfini) {
        SCOPED_TRACE(confine.nome);
        QWidget finestra;
        bool chiamato = false;
        confine.attivaGestore(finestra, [&] { chiamato = true; });
        // Proves that the event reached the handler; otherwise the missing dialog and log file
        // below would mean nothing.
        EXPECT_TRUE(chiamato);
    }
    EXPECT_TRUE(dialoghi_.Chiamate.empty());
    EXPECT_FALSE(fs::exists(CartellaLogZor() + "errori.log"));
}

}  // namespace
