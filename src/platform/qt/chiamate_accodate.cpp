#include "platform/qt/chiamate_accodate.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include "platform/chiamata_gui.h"
#include "platform/corpo_protetto.h"
#include "platform/dialoghi.h"
#include "services/registro_errori.h"

namespace platform {
namespace {

std::atomic<bool> gChiamateChiuse{false};

struct StatoChiamata {
    std::mutex guardia;
    std::condition_variable fatto;
    bool iniziata = false;
    bool finita = false;
    bool rinunciata = false;
};

bool EseguiSulThreadGUIQt(const std::function<void()>& chiamata) {
    QCoreApplication* applicazione = QCoreApplication::instance();
    if (applicazione == nullptr || gChiamateChiuse.load()) return false;
    if (QThread::currentThread() == applicazione->thread()) {
        chiamata();
        return true;
    }
    auto stato = std::make_shared<StatoChiamata>();
    QMetaObject::invokeMethod(
        applicazione,
        [stato, chiamata] {
            {
                std::lock_guard<std::mutex> blocco(stato->guardia);
                if (stato->rinunciata) return;
                stato->iniziata = true;
            }
            // The worker only waits for the end; an error of the call is logged, not shown.
            EseguiProtetto("chiamata sincronizzata", chiamata);
            {
                std::lock_guard<std::mutex> blocco(stato->guardia);
                stato->finita = true;
            }
            stato->fatto.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> blocco(stato->guardia);
    while (!stato->finita) {
        if (!stato->iniziata && gChiamateChiuse.load()) {
            stato->rinunciata = true;
            return false;
        }
        stato->fatto.wait_for(blocco, std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace

void AccodaChiamata(QObject* contesto, std::function<void()> chiamata) {
    QMetaObject::invokeMethod(contesto, [chiamata = std::move(chiamata)] { GestisciErrori(chiamata); },
                              Qt::QueuedConnection);
}

void InstallaChiamateSincronizzate() {
    gChiamateChiuse.store(false);
    ImpostaEsecutoreGUI(EseguiSulThreadGUIQt);
}

void ChiudiChiamateSincronizzate() { gChiamateChiuse.store(true); }

void GestisciErrori(const std::function<void()>& lavoro) {
    std::string errore;
    if (EseguiCatturando(lavoro, errore)) return;
    RegistraErrore("gestore di un evento", errore);
    // A dialog that fails in turn has already been logged; nothing may leave the handler.
    EseguiProtetto("messaggio d'errore", [&errore] { MostraMessaggio(errore, TipoMessaggio::tmErrore); });
}

}  // namespace platform
