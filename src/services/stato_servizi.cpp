#include "services/stato_servizi.h"

#include "services/apri_cartella.h"
#include "services/archivio.h"
#include "services/cartelle.h"
#include "services/log_diagnosi.h"
#include "services/percorsi_programmi.h"

void ReimpostaStatoServizi() {
    AzzeraCartelleZor();
    AzzeraPercorsiDipendenze();
    ReimpostaStatoArchivio();
    AzzeraUltimaCartellaAperta();
    ApriLogDiagnosi("");
    PreascoltoInPreparazione = false;
}
