#include "support/server_http_prova.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

int PresaInAscolto(int& porta) {
    const int presa = socket(AF_INET, SOCK_STREAM, 0);
    if (presa < 0) throw std::runtime_error("socket");
    sockaddr_in indirizzo{};
    indirizzo.sin_family = AF_INET;
    indirizzo.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    indirizzo.sin_port = 0;
    if (bind(presa, reinterpret_cast<sockaddr*>(&indirizzo), sizeof indirizzo) != 0 || listen(presa, 8) != 0) {
        close(presa);
        throw std::runtime_error("bind");
    }
    socklen_t lunghezza = sizeof indirizzo;
    getsockname(presa, reinterpret_cast<sockaddr*>(&indirizzo), &lunghezza);
    porta = ntohs(indirizzo.sin_port);
    return presa;
}

bool AttendiDati(int presa, int ms) {
    pollfd attesa{presa, POLLIN, 0};
    return poll(&attesa, 1, ms) > 0;
}

}  // namespace

ServerHttpProva::ServerHttpProva(int stato, std::string corpo) : stato_(stato), corpo_(std::move(corpo)) {
    presa_ = PresaInAscolto(porta_);
    filo_ = std::thread([this] { Servi(); });
}

ServerHttpProva::~ServerHttpProva() {
    fine_.store(true);
    filo_.join();
    close(presa_);
}

std::string ServerHttpProva::Indirizzo(const std::string& percorso) const {
    return "http://127.0.0.1:" + std::to_string(porta_) + percorso;
}

std::string ServerHttpProva::IndirizzoSenzaServer() {
    int porta = 0;
    const int presa = PresaInAscolto(porta);
    close(presa);
    return "http://127.0.0.1:" + std::to_string(porta) + "/versione.txt";
}

void ServerHttpProva::Servi() {
    while (!fine_.load()) {
        if (!AttendiDati(presa_, 50)) continue;
        const int cliente = accept(presa_, nullptr, nullptr);
        if (cliente < 0) continue;
        // Read the request head (bounded), then answer and close.
        std::string richiesta;
        char blocco[1024];
        while (richiesta.find("\r\n\r\n") == std::string::npos && richiesta.size() < 16384 &&
               AttendiDati(cliente, 2000)) {
            const ssize_t letti = read(cliente, blocco, sizeof blocco);
            if (letti <= 0) break;
            richiesta.append(blocco, static_cast<size_t>(letti));
        }
        ++richieste_;
        const std::string risposta = "HTTP/1.1 " + std::to_string(stato_) + (stato_ == 200 ? " OK" : " Errore") +
                                     "\r\nContent-Type: text/plain\r\nContent-Length: " +
                                     std::to_string(corpo_.size()) + "\r\nConnection: close\r\n\r\n" + corpo_;
        size_t scritti = 0;
        while (scritti < risposta.size()) {
            const ssize_t n = write(cliente, risposta.data() + scritti, risposta.size() - scritti);
            if (n <= 0) break;
            scritti += static_cast<size_t>(n);
        }
        close(cliente);
    }
}
