#pragma once
#include <atomic>
#include <string>
#include <thread>

// A tiny HTTP server on 127.0.0.1 for the tests that fetch a file: every request gets the
// same status and body. It listens on a free port until it is destroyed; each wait for a
// client is bounded so that it always stops promptly.
class ServerHttpProva {
public:
    ServerHttpProva(int stato, std::string corpo);
    ~ServerHttpProva();
    ServerHttpProva(const ServerHttpProva&) = delete;
    ServerHttpProva& operator=(const ServerHttpProva&) = delete;

    // "http://127.0.0.1:<port>" + percorso.
    std::string Indirizzo(const std::string& percorso = "/versione.txt") const;
    int Richieste() const { return richieste_.load(); }

    // A loopback address where nothing listens.
    static std::string IndirizzoSenzaServer();

private:
    void Servi();

    int stato_;
    std::string corpo_;
    int presa_ = -1;
    int porta_ = 0;
    std::atomic<bool> fine_{false};
    std::atomic<int> richieste_{0};
    std::thread filo_;
};
