#include "app/archivio.h"
#include "audio/log_diagnosi.h"
#include "pipeline/fine_export.h"
#include "pipeline/lavoro_crea_file.h"

void ConcludiCreaFile(TLavoroCreaFile& l, const std::string& messaggio) {
    AvanzamentoCreaFile(l, 100);
    StatoCreaFile(l, "Completato!");
    LogStatoFile("file creato", l.Uscita);
    RegistraBrano(l.Midi);
    // The lyrics subtitles are not part of this build: no SRT is written, no status added.
    RegistraMedia(l.Uscita, arMP3);
    RegistraMedia(l.Uscita, arVideo);
    if (l.Finestra->FineExport) l.Finestra->FineExport(messaggio, l.Uscita, l.Midi);
    else FineExportConProposta(messaggio, l.Uscita, l.Midi);
}
