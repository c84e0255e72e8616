#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QObject>

#include <exception>

#include "app/qt/accesso.h"
#include "app/qt/finestre_avvio.h"
#include "platform/cartella_temp.h"
#include "platform/dialoghi.h"
#include "platform/corpo_protetto.h"
#include "platform/memoria.h"
#include "platform/qt/chiamate_accodate.h"
#include "platform/qt/dialoghi_qt.h"
#include "platform/qt/istanza_unica.h"
#include "services/registro_errori.h"
#include "ui/proposte_finestra.h"

int main(int argc, char** argv) {
    platform::ConfiguraMemoriaProcesso();
    // The private temporary folder is made at start, which removes the folders of earlier runs
    // that were killed; a folder that cannot be made is reported by the first job that needs it.
    try {
        platform::CartellaTemporanea();
    } catch (const std::exception&) {
    }
    // 1. Module initialisation has run: the theme's colours are set and the interface speaks
    //    Italian until the launcher applies the chosen language.
    // 2. The widget set: the application object, scaled to the screen by the widget set
    //    itself; the end of the launcher, not of the last window, ends the run.
    QApplication applicazione(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tobrisa"));
    QApplication::setApplicationVersion(QStringLiteral(TOBRISA_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    platform::DialoghiQt dialoghi;
    platform::ImpostaDialoghi(&dialoghi);
    DialoghiProposteQt dialoghiProposte;
    ImpostaDialoghiProposte(&dialoghiProposte);
    platform::InstallaChiamateSincronizzate();
    // What a worker or an event handler throws is logged instead of ending the program.
    platform::ImpostaSegnalaErrore(RegistraErrore);

    const QStringList argomenti = QApplication::arguments().mid(1);
    if (!argomenti.isEmpty()) {
        const QString percorso = QDir::cleanPath(QFileInfo(argomenti.front()).absoluteFilePath());
        if (platform::ConsegnaAIstanzaAttiva(percorso.toStdString())) return 0;
    }

    // 3. The five permanent windows; the launcher's creation may end the process.
    CreaFinestrePermanenti(argomenti);
    platform::ServerIstanza istanza([](const std::string& percorso) {
        if (FAccesso != nullptr) FAccesso->ApplicazioneFileRicevuti({percorso});
    });
    istanza.Avvia();
    QObject::connect(FAccesso, &QObject::destroyed, &applicazione, &QCoreApplication::quit);

    // 4. The event loop, with the launcher shown.
    FAccesso->show();
    const int codice = QApplication::exec();

    // 5. The end: the workers, the Brevinto window's exit routine, the windows.
    ChiudiFinestre();
    ImpostaDialoghiProposte(nullptr);
    platform::ImpostaDialoghi(nullptr);
    return codice;
}
