// The hand-offs of the "Inventa da audio" window: the lyrics editor of the song, and the new
// backing with its saved timed lyrics to Dalvento or, as an SRT beside it, to Velisto.
#include <sys/stat.h>

#include <QLabel>
#include <QLineEdit>

#include "ai/inventa_testi.h"
#include "ai/motore_ia.h"
#include "ai/qt/controlli_inventa.h"
#include "ai/qt/ingresso_inventa.h"
#include "ai/qt/inventa_audio.h"
#include "ai/qt/inventa_testi.h"
#include "ai/srt_da_lrc.h"
#include "lyrics/qt/dalventolyr.h"
#include "lyrics/qt/velisto.h"
#include "lyrics/testo_base.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "platform/testo_ascii.h"
#include "services/lingua_avvio.h"

namespace {

// True when the first file was changed after the second (both exist).
bool PiuRecente(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    // A failed stat on either file answers false, so ApriVelisto then asks nothing and writes the
    // SRT again from the saved text.
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    // Whole seconds decide first and nanoseconds break a tie: 100 s + 5 ns is newer than 100 s + 3
    // ns. Equal times answer false.
    if (sa.st_mtim.tv_sec != sb.st_mtim.tv_sec) return sa.st_mtim.tv_sec > sb.st_mtim.tv_sec;
    return sa.st_mtim.tv_nsec > sb.st_mtim.tv_nsec;
}

}  // namespace

// Opens the editor on the song now in the input field, which need not be FAudioCorrente, the song
// of the last run. The final false marks this direct opening; ApriTestiDopo passes true.
void TFormInventaAudio::ApriTesti() {
    if (FOccupato) return;
    const std::string ingresso = GruppoIngresso->Audio();
    if (ingresso.empty() || !platform::FileEsiste(ingresso)) {
        Stato("Scegli prima un file audio valido.", "Choose a valid audio file first.");
        return;
    }
    // Without the engine the installation is offered instead, and the editor does not open by
    // itself afterwards: the user has to ask again.
    if (!RuntimePronto()) {
        ProponiInstallazioneMotore();
        return;
    }
    FermaAscolto();
    ApriTrascrizioneTesto(ingresso, PercorsoPythonSa3(), CartellaHelper(), CartellaDatiIA(), false);
    AggiornaPulsanti();
}

// FineWorker queues this call, so the window may have been hidden or a new run begun before it
// executes. Both are checked again here, and in either case nothing opens.
void TFormInventaAudio::ApriTestiDopo() {
    if (FOccupato || !isVisible()) return;
    ApriTrascrizioneTesto(GruppoIngresso->Audio(), PercorsoPythonSa3(), CartellaHelper(), CartellaDatiIA(), true);
    AggiornaPulsanti();
}

void TFormInventaAudio::ApriInDalvento() {
    if (FOccupato || FAudioCorrente.empty() || !platform::FileEsiste(FUltimoRisultato)) return;
    // The lyrics path comes from the source song, while the audio handed over is the result, so
    // the versions made from one song share its saved lyrics.
    const std::string lrc = TestiPercorsoLrc(FAudioCorrente);
    if (!platform::FileEsiste(lrc)) {
        Stato("Prima trascrivi e salva il testo.", "Transcribe and save the lyrics first.");
        return;
    }
    FermaAscolto();
    if (FDalventolyr != nullptr) FDalventolyr->CaricaDaLrc(FUltimoRisultato, lrc);
}

void TFormInventaAudio::ApriVelisto() {
    if (FOccupato || FAudioCorrente.empty() || !platform::FileEsiste(FUltimoRisultato)) return;
    const std::string lrc = TestiPercorsoLrc(FAudioCorrente);
    if (!platform::FileEsiste(lrc)) {
        Stato("Prima trascrivi e salva il testo.", "Transcribe and save the lyrics first.");
        return;
    }
    using platform::RispostaMessaggio;
    const RispostaMessaggio risposta = platform::DialoghiAttivi().Messaggio(
        "Velisto",
        TestoLingua("Vuoi controllare i tempi del testo in Dalvento prima di creare il video? S\xC3\xAC = apri "
                    "Dalvento. No = vai direttamente a Velisto. Annulla = non fare nulla.",
                    "Do you want to check the lyrics timing in Dalvento before creating the video? Yes = open "
                    "Dalvento. No = go straight to Velisto. Cancel = do nothing."),
        platform::TipoMessaggio::tmConferma, platform::PulsantiMessaggio::pmSiNoAnnulla);
    // Yes ends here after the hand-off to Dalvento: no SRT is written, and Velisto has to be asked
    // for again once the timings are checked.
    if (risposta == RispostaMessaggio::rmSi) {
        ApriInDalvento();
        return;
    }
    if (risposta != RispostaMessaggio::rmNo) return;
    const std::string srt = CambiaEstensione(FUltimoRisultato, ".srt");
    // Timings corrected in Dalvento and exported over the SRT would be lost without a word.
    bool riscrivi = true;
    // The question comes up just when an SRT exists and is newer than the saved lyrics. A missing
    // or older SRT is written without asking.
    if (platform::FileEsiste(srt) && PiuRecente(srt, lrc)) {
        const RispostaMessaggio tenere = platform::DialoghiAttivi().Messaggio(
            "Velisto",
            TestoLingua("I sottotitoli " + NomeFileDi(srt) +
                            " sono pi\xC3\xB9 recenti del testo salvato (forse corretti in Dalvento). Sostituirli con "
                            "il testo salvato? S\xC3\xAC = sostituisci. No = usa quelli esistenti. Annulla = non fare "
                            "nulla.",
                        "The subtitles " + NomeFileDi(srt) +
                            " are newer than the saved lyrics (perhaps corrected in Dalvento). Replace them with the "
                            "saved lyrics? Yes = replace. No = use the existing ones. Cancel = do nothing."),
            platform::TipoMessaggio::tmConferma, platform::PulsantiMessaggio::pmSiNoAnnulla);
        // Cancel leaves both files as they are. Past this line Yes sets riscrivi and No clears it,
        // keeping the existing subtitles.
        if (tenere == RispostaMessaggio::rmAnnulla || tenere == RispostaMessaggio::rmOk) return;
        riscrivi = tenere == RispostaMessaggio::rmSi;
    }
    // With riscrivi false the conversion is skipped altogether, so a kept SRT is neither touched
    // nor checked for timed lines.
    if (riscrivi && !SrtDaLrc(lrc, srt)) {
        Stato("Il testo salvato non contiene righe con i tempi.", "The saved lyrics have no timed lines.");
        return;
    }
    const std::string parole = CambiaEstensione(FUltimoRisultato, ".parole");
    // When the word file cannot be written, one left by an earlier hand-off is deleted, so old
    // words do not stay beside the result. The hand-off continues without it.
    if (!ScriviParoleDaTrascrizione(TestiPercorsoJson(FAudioCorrente), parole)) platform::Elimina(parole);
    FermaAscolto();
    // Velisto is given the audio path alone, so the SRT and the word file must be in place before
    // this call.
    if (FVelisto != nullptr) FVelisto->CaricaDaArchivio(FUltimoRisultato);
}
