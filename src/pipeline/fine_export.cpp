#include "pipeline/fine_export.h"

#include "services/archivio_media.h"
#include "services/lingua.h"
#include "services/pulizia_wav.h"
#include "services/sidecar.h"
#include "services/apri_cartella.h"
#include "services/log_diagnosi.h"
#include "platform/dialoghi.h"

void FineExportConProposta(const std::string& messaggio, const std::string& mp3, const std::string& midi,
                           const std::function<void(const std::string&)>& apriVideo) {
    std::string nonEliminati;
    const int32_t eliminati = PulisciWavCanaliEsportati(CartellaFilesDelMidi(midi), BaseNomeMidi(midi), mp3,
                                                        nonEliminati);
    LogDiagnosi("pulizia export: eliminati " + std::to_string(eliminati) + " WAV di canale");
    if (!nonEliminati.empty()) LogDiagnosi("pulizia export: file non eliminati: " + nonEliminati);
    if (!TrovaSrtOmonimo(mp3).empty()) {
        const bool si = platform::ChiediConferma(
            messaggio + "\n\n" +
            (GetLanguage() == langEN
                 ? "Do you want to go straight to Velisto? The MP3 and the SRT will be filled in for you."
                 : "Vuoi passare subito a Velisto? L'MP3 e l'SRT verranno compilati per te."));
        if (si && apriVideo) apriVideo(mp3);
        else ApriCartellaFile(mp3, false);
        return;
    }
    platform::MostraMessaggio(messaggio);
    ApriCartellaFile(mp3, false);
}
