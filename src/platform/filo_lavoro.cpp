#include "platform/filo_lavoro.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>

#include "platform/corpo_protetto.h"

namespace platform {

void* FiloLavoro::Esegui(void* questo) {
    // An exception may not cross the thread's start routine: it would end the program.
    EseguiProtetto("filo di lavoro", static_cast<FiloLavoro*>(questo)->corpo_);
    return nullptr;
}

void FiloLavoro::Avvia(std::function<void()> corpo) {
    if (avviato_) throw std::logic_error("thread gia avviato");
    corpo_ = std::move(corpo);
    pthread_attr_t attributi;
    int errore = pthread_attr_init(&attributi);
    if (errore == 0) {
        errore = pthread_attr_setstacksize(&attributi, stack_);
        if (errore == 0) errore = pthread_create(&filo_, &attributi, &FiloLavoro::Esegui, this);
        pthread_attr_destroy(&attributi);
    }
    if (errore != 0) throw std::system_error(errore, std::generic_category(), "avvio thread");
    avviato_ = true;
}

void FiloLavoro::Attendi() {
    if (!avviato_) return;
    pthread_join(filo_, nullptr);
    avviato_ = false;
}

void PrioritaMinimaFiloCorrente() {
    // Linux applies both to the calling thread alone; a refusal leaves it as it was.
    sched_param parametri{};
    sched_setscheduler(0, SCHED_IDLE, &parametri);
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
}

}  // namespace platform
