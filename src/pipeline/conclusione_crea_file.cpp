#include "analysis/bilancia_livelli.h"
#include "analysis/canale_guida.h"
#include "services/archivio.h"
#include "services/log_diagnosi.h"
#include "lyrics/srt_dopo_mp3.h"
#include "pipeline/cache_preascolto.h"
#include "pipeline/fine_export.h"
#include "pipeline/lavoro_crea_file.h"

namespace {

// The sung melody that the subtitles snap to: the balance's guide, else the finder's.
int32_t GuidaPerSottotitoli(const std::string& midi) {
    const int32_t guida = BilanciaGuida();
    return guida >= 0 ? guida : TrovaCanaleGuida(midi);
}

// A balancing that failed leaves the render's levels in the MP3; the log alone would keep
// that from the user, who may have just let it replace a balanced one.
std::string ConAvvisoBilanciamento(const TLavoroCreaFile& l, const std::string& messaggio) {
    if (!l.BilanciamentoNonCompletato) return messaggio;
    return messaggio + "\n\nAttenzione: bilanciamento dei canali non riuscito (dettagli nel log di diagnosi), "
                       "il file MP3 ha i livelli del rendering" +
           (l.Mp3Precedente ? " e ha sostituito quello precedente." : ".");
}

}  // namespace

void ConcludiCreaFile(TLavoroCreaFile& l, const std::string& messaggioMix) {
    AvanzamentoCreaFile(l, 100);
    StatoCreaFile(l, "Completato!");
    LogStatoFile("file creato", l.Uscita);
    // The balance just measured serves the corrected-MIDI export while nothing changes.
    const TFinestraCreaFile& f = *l.Finestra;
    SalvaBilanciamentoDaExport(l.Midi, l.Sf2, f.MotoreCorrente ? f.MotoreCorrente() : l.Motore, l.PercorsoIni,
                               f.ControlliFirma ? f.ControlliFirma() : TControlliFirma{});
    RegistraBrano(l.Midi);
    const std::string statoTesti = SrtAutomaticoDopoMp3(l.Midi, l.Uscita, GuidaPerSottotitoli(l.Midi));
    RegistraMedia(l.Uscita, arMP3);
    RegistraMedia(l.Uscita, arVideo);
    const std::string mix = ConAvvisoBilanciamento(l, messaggioMix);
    const std::string messaggio = statoTesti.empty() ? mix : mix + "\n\n" + statoTesti;
    if (l.Finestra->FineExport) l.Finestra->FineExport(messaggio, l.Uscita, l.Midi);
    else FineExportConProposta(messaggio, l.Uscita, l.Midi);
}
