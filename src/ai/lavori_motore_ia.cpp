#include "ai/lavori_motore_ia.h"

#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "ai/corsa_programma.h"
#include "lyrics/testo_base.h"
#include "platform/chiamata_gui.h"
#include "platform/testo_ascii.h"
#include "platform/corpo_protetto.h"

namespace {

constexpr int32_t kPassiInstallazione = 8;


// Runs the program, handing every output line to perRiga (a line ends at every LF or CR),
// until it ends or a stop is asked. True when it was stopped; codice gets the exit code.
bool EseguiARighe(const std::string& programma, const std::vector<std::string>& argomenti,
                  const std::atomic<bool>& fermati, const std::function<void(std::string_view)>& perRiga, int& codice) {
    std::string riga;
    TOpzioniCorsa opzioni;
    opzioni.PerBlocco = [&](std::string_view blocco) {
        for (const char c : blocco) {
            if (c == '\n' || c == '\r') {
                perRiga(riga);
                riga.clear();
            } else {
                riga += c;
            }
        }
    };
    const TEsitoCorsa esito = EseguiABlocchi(programma, argomenti, fermati, opzioni);
    perRiga(riga);
    codice = esito.Codice;
    return esito.Annullato;
}

}  // namespace

TScaricaPesiWorker::TScaricaPesiWorker(TRicevitorePesi ricevitore, std::string python, std::string cartellaHelper,
                                       std::string cartellaDati, std::string modello, std::string indirizzo)
    : ricevitore_(std::move(ricevitore)),
      python_(std::move(python)),
      helper_(std::move(cartellaHelper)),
      dati_(std::move(cartellaDati)),
      modello_(std::move(modello)),
      indirizzo_(std::move(indirizzo)) {}

TScaricaPesiWorker::~TScaricaPesiWorker() {
    Termina();
    Attendi();
}

void TScaricaPesiWorker::Avvia() {
    filo_ = std::thread(platform::CorpoProtetto("scaricamento dei pesi", [this] { Execute(); }));
}

void TScaricaPesiWorker::Attendi() {
    if (filo_.joinable()) filo_.join();
}

void TScaricaPesiWorker::ElaboraRiga(std::string_view grezza) {
    const std::string t = Rifilato(grezza);
    if (t.empty()) return;
    const size_t segno = t.find("%|");
    if (segno != std::string_view::npos && segno > 0) {
        const int32_t n = InteroOppure(t.substr(0, segno), -1);
        if (n >= 0 && n != Percento) {
            Percento = n;
            platform::EseguiSulThreadGUI([this, n] {
                if (ricevitore_.ProgressoPesi) ricevitore_.ProgressoPesi(n);
            });
        }
    } else if (t.substr(0, 6) == "ERRORE") {
        RigaErrore = t;
    }
    UltimaRiga = t;
}

void TScaricaPesiWorker::Execute() {
    try {
        int codice = -1;
        Annullato = EseguiARighe(python_, {helper_ + "zor_pesi.py", "ripara", modello_, "--home", dati_, "--url", indirizzo_},
                                 fermati_, [this](std::string_view r) { ElaboraRiga(r); }, codice);
        if (!Annullato) {
            Ok = codice == 0;
            if (!Ok && RigaErrore.empty()) RigaErrore = UltimaRiga;
        }
    } catch (const std::exception& e) {
        RigaErrore = e.what();
    }
    platform::EseguiSulThreadGUI([this] {
        if (ricevitore_.FinePesi) ricevitore_.FinePesi(Ok && !Annullato, Annullato, RigaErrore);
    });
}

TInstallaMotoreWorker::TInstallaMotoreWorker(TRicevitoreMotore ricevitore, std::string script, std::string python)
    : ricevitore_(std::move(ricevitore)), script_(std::move(script)), python_(std::move(python)) {}

TInstallaMotoreWorker::~TInstallaMotoreWorker() {
    Termina();
    Attendi();
}

void TInstallaMotoreWorker::Avvia() {
    filo_ = std::thread(platform::CorpoProtetto("installazione del motore", [this] { Execute(); }));
}

void TInstallaMotoreWorker::Attendi() {
    if (filo_.joinable()) filo_.join();
}

void TInstallaMotoreWorker::ElaboraRiga(std::string_view grezza) {
    const std::string t = Rifilato(grezza);
    if (t.empty()) return;
    if (t.substr(0, 9) == "MOTORE_OK") {
        MotoreOk = true;
    } else if (t.substr(0, 6) == "ERRORE") {
        RigaErrore = t;
    } else if (t.substr(0, 4) == "=== ") {
        std::string s(t);
        for (size_t p; (p = s.find("===")) != std::string::npos;) s.erase(p, 3);
        s = std::string(Rifilato(s));
        const size_t barra = s.find('/');
        if (barra != std::string::npos) {
            const int32_t n = InteroOppure(Rifilato(s.substr(0, barra)), 0);
            if (n > 0) Percento = (n - 1) * 100 / kPassiInstallazione;
        }
        TestoPasso = s;
        platform::EseguiSulThreadGUI([this, percento = Percento, passo = TestoPasso] {
            if (ricevitore_.ProgressoInstallazione) ricevitore_.ProgressoInstallazione(percento, passo);
        });
    }
    UltimaRiga = t;
}

void TInstallaMotoreWorker::Execute() {
    try {
        Annullato = EseguiARighe("/bin/bash", {script_}, fermati_, [this](std::string_view r) { ElaboraRiga(r); },
                                 CodiceUscita);
        // An installer that said it was done but then failed is not done.
        const bool completato = MotoreOk && CodiceUscita == 0;
        if (!completato && !Annullato && RigaErrore.empty()) RigaErrore = UltimaRiga;
    } catch (const std::exception& e) {
        RigaErrore = e.what();
    }
    std::error_code ec;
    const bool ok = MotoreOk && CodiceUscita == 0 && !Annullato && std::filesystem::is_regular_file(python_, ec);
    platform::EseguiSulThreadGUI([this, ok] {
        if (ricevitore_.FineInstallazione) ricevitore_.FineInstallazione(ok, Annullato, RigaErrore);
    });
}
