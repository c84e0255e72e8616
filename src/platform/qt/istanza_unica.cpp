#include "platform/qt/istanza_unica.h"
#include "platform/qt/chiamate_accodate.h"

#include <unistd.h>

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace platform {
namespace {

constexpr int kAttesaMs = 2000;
// A path longer than this is no path the program could have sent.
constexpr qint64 kMassimoByte = 64 * 1024;
const QByteArray kConferma = QByteArrayLiteral("ok\n");

}  // namespace

QString NomeCanaleIstanza() {
    // The user's private runtime folder ($XDG_RUNTIME_DIR, else one the widget set makes with
    // mode 0700 and checks is the user's own), so that nobody else can take the name first.
    const QString privata = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!privata.isEmpty()) return privata + QStringLiteral("/tobrisa-istanza");
    return QStringLiteral("tobrisa-istanza-%1").arg(static_cast<qulonglong>(getuid()));
}

bool ConsegnaAIstanzaAttiva(const std::string& percorso, const QString& nome) {
    QLocalSocket presa;
    presa.connectToServer(nome);
    if (!presa.waitForConnected(kAttesaMs)) return false;
    presa.write(QByteArray::fromStdString(percorso) + '\n');
    if (!presa.waitForBytesWritten(kAttesaMs)) return false;
    QByteArray risposta;
    while (risposta.size() < kConferma.size() && presa.waitForReadyRead(kAttesaMs)) risposta += presa.readAll();
    return risposta.startsWith(kConferma);
}

ServerIstanza::ServerIstanza(std::function<void(const std::string&)> gestore, QObject* genitore)
    : QObject(genitore), gestore_(std::move(gestore)), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, platform::Protetto([this] { NuovaConnessione(); }));
}

bool ServerIstanza::Avvia(const QString& nome) {
    if (server_->listen(nome)) return true;
    if (server_->serverError() != QAbstractSocket::AddressInUseError) return false;
    QLocalSocket prova;
    prova.connectToServer(nome);
    if (prova.waitForConnected(kAttesaMs)) return false;  // another instance is running
    QLocalServer::removeServer(nome);
    return server_->listen(nome);
}

void ServerIstanza::NuovaConnessione() {
    while (QLocalSocket* presa = server_->nextPendingConnection()) {
        connect(presa, &QLocalSocket::disconnected, presa, &QObject::deleteLater);
        connect(presa, &QLocalSocket::readyRead, this, platform::Protetto([this, presa] { Leggi(presa); }));
        Leggi(presa);
    }
}

void ServerIstanza::Leggi(QLocalSocket* presa) {
    if (!presa->canReadLine()) {
        if (presa->bytesAvailable() > kMassimoByte) presa->abort();
        return;
    }
    QByteArray riga = presa->readLine(kMassimoByte);
    if (riga.endsWith('\n')) riga.chop(1);
    presa->write(kConferma);
    presa->flush();
    presa->disconnectFromServer();
    if (!riga.isEmpty()) gestore_(riga.toStdString());
}

}  // namespace platform
