#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace platform {

// A second start of the program with a file hands the file to the instance already running
// over a local socket of the user's own, and ends.

// "tobrisa-istanza" in the user's private runtime folder; a name carrying the user id in
// the temporary folder only when no such folder can be had.
QString NomeCanaleIstanza();

// Sends the absolute path to the running instance; true when it confirmed that it took it.
// False at once when no instance listens.
bool ConsegnaAIstanzaAttiva(const std::string& percorso, const QString& nome = NomeCanaleIstanza());

// The running instance's end: every path received is given to the handler on the GUI
// thread. Only the user may connect; a socket left by an instance that died is replaced, one
// that another running instance holds is left alone.
class ServerIstanza final : public QObject {
public:
    ServerIstanza(std::function<void(const std::string&)> gestore, QObject* genitore = nullptr);

    // False when another instance already listens or the socket cannot be made.
    bool Avvia(const QString& nome = NomeCanaleIstanza());

private:
    void NuovaConnessione();
    void Leggi(QLocalSocket* presa);

    std::function<void(const std::string&)> gestore_;
    QLocalServer* server_;
};

}  // namespace platform
