#include "platform/qt/file_trascinati.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "platform/qt/chiamate_accodate.h"

namespace platform {
namespace {

std::vector<std::string> FileLocali(const QMimeData* dati) {
    std::vector<std::string> percorsi;
    if (dati == nullptr || !dati->hasUrls()) return percorsi;
    for (const QUrl& indirizzo : dati->urls()) {
        if (indirizzo.isLocalFile()) percorsi.push_back(indirizzo.toLocalFile().toStdString());
    }
    return percorsi;
}

class FiltroTrascinamento final : public QObject {
public:
    FiltroTrascinamento(QWidget* finestra, std::function<void(const std::vector<std::string>&)> gestore)
        : QObject(finestra), gestore_(std::move(gestore)) {
        finestra->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* evento) override {
        if (evento->type() == QEvent::DragEnter || evento->type() == QEvent::DragMove) {
            auto* trascinamento = static_cast<QDropEvent*>(evento);
            if (!FileLocali(trascinamento->mimeData()).empty()) {
                trascinamento->acceptProposedAction();
                return true;
            }
            return false;
        }
        if (evento->type() == QEvent::Drop) {
            auto* rilascio = static_cast<QDropEvent*>(evento);
            const std::vector<std::string> percorsi = FileLocali(rilascio->mimeData());
            if (percorsi.empty()) return false;
            rilascio->acceptProposedAction();
            GestisciErrori([&] { gestore_(percorsi); });
            return true;
        }
        return false;
    }

private:
    std::function<void(const std::vector<std::string>&)> gestore_;
};

}  // namespace

void AccettaFileTrascinati(QWidget* finestra, std::function<void(const std::vector<std::string>&)> gestore) {
    finestra->setAcceptDrops(true);
    new FiltroTrascinamento(finestra, std::move(gestore));
}

}  // namespace platform
