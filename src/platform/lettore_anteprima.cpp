#include "platform/lettore_anteprima.h"

#include <utility>

#include "platform/tempo.h"

namespace platform {

LettoreAnteprima::LettoreAnteprima(std::function<uint64_t()> adesso) : adesso_(std::move(adesso)) {}

LettoreAnteprima::~LettoreAnteprima() { Ferma(); }

uint64_t LettoreAnteprima::Adesso() const { return adesso_ ? adesso_() : TickCountMs(); }

bool LettoreAnteprima::Avvia(const std::string& programma, const std::vector<std::string>& argomenti,
                             int64_t inizioMs) {
    // The previous player goes at once: the new one replaces it.
    Ferma(0);
    programma_ = programma;
    OpzioniProcesso opzioni;
    opzioni.catturaUscita = false;  // nothing is read from the player
    processo_ = std::make_unique<Processo>();
    if (!processo_->Avvia(programma, argomenti, opzioni)) {
        errore_ = processo_->Errore();
        processo_.reset();
        return false;
    }
    errore_.clear();
    inizioMs_ = inizioMs;
    tickAvvio_ = Adesso();
    fermo_ = false;
    stato_ = StatoLettore::InRiproduzione;
    return true;
}

bool LettoreAnteprima::Sposta(const std::vector<std::string>& argomenti, int64_t inizioMs) {
    const std::string programma = programma_;
    return Avvia(programma, argomenti, inizioMs);
}

void LettoreAnteprima::Prepara() {
    Ferma(0);
    processo_ = std::make_unique<Processo>();
}

void LettoreAnteprima::Pausa(bool pausa) {
    const StatoLettore da = pausa ? StatoLettore::InRiproduzione : StatoLettore::InPausa;
    if (stato_ != da) return;
    if (InEsecuzione()) processo_->Sospendi(pausa);
    const uint64_t adesso = Adesso();
    if (pausa) {
        tickFermo_ = adesso;
    } else {
        tickAvvio_ += adesso - tickFermo_;
    }
    fermo_ = pausa;
    stato_ = pausa ? StatoLettore::InPausa : StatoLettore::InRiproduzione;
}

void LettoreAnteprima::Ferma(uint64_t attesaMs) {
    if (processo_) {
        if (stato_ == StatoLettore::InPausa && processo_->InEsecuzione()) processo_->Sospendi(false);
        processo_->Ferma(attesaMs);
        processo_.reset();
    }
    if (!fermo_) {
        tickFermo_ = Adesso();
        fermo_ = true;
    }
    stato_ = StatoLettore::Fermo;
}

bool LettoreAnteprima::InEsecuzione() { return processo_ && processo_->InEsecuzione(); }

bool LettoreAnteprima::FinitoDaSolo() { return stato_ != StatoLettore::Fermo && !InEsecuzione(); }

bool LettoreAnteprima::AttendiFine(uint64_t limiteMs) { return !processo_ || processo_->AttendiFine(limiteMs); }

void LettoreAnteprima::ContaDaOra() {
    if (stato_ == StatoLettore::InRiproduzione) tickAvvio_ = Adesso();
}

uint64_t LettoreAnteprima::TrascorsiMs() const { return (fermo_ ? tickFermo_ : Adesso()) - tickAvvio_; }

int64_t LettoreAnteprima::PosizioneMs() const { return inizioMs_ + static_cast<int64_t>(TrascorsiMs()); }

}  // namespace platform
