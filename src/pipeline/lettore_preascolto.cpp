/*
 * Runs one ffplay process and keeps a clock beside it, with all state in the caller's
 * TStatoJobBrevinto. AvviaRiproduzione records the file and starts the process and the timer; each
 * TimerTempoTimer tick then works out the position from elapsed time, as ffplay itself is never
 * asked for it. SeekPreview replaces the process with one started at another second and moves the
 * clock's origin with it. Playback ends through ForzaTerminazioneProcesso, whether the length was
 * reached, ffplay exited or the user pressed Stop, and that call also resets the clock.
 */
#include "pipeline/lettore_preascolto.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "audio/stato_mixer.h"
#include "platform/arrotonda.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "platform/tempo.h"
#include "services/durata_mp3.h"
#include "services/log_diagnosi.h"
#include "services/percorsi_programmi.h"

namespace {

uint64_t Adesso(const TFinestraLettore& f) { return f.Adesso ? f.Adesso() : platform::TickCountMs(); }

void Timer(const TFinestraLettore& f, bool attivo) {
    if (f.Timer) f.Timer(attivo);
}

void Stato(const TFinestraLettore& f, const std::string& testo) {
    if (f.Stato) f.Stato(testo);
}

void AggiornaStato(const TFinestraLettore& f, bool occupato) {
    if (f.AggiornaStato) f.AggiornaStato(occupato);
}

constexpr const char* kEtichettaSoloMisura = "preascolto pronto per la misura dell'export MIDI, ffplay non avviato";

// The previous ffplay goes at once, without waiting for it to end by itself.
void LiberaFFplay(TStatoJobBrevinto& stato) { stato.ProcessoFFplay.Ferma(0); }

// Starts ffplay on the WAV from a second; false with the reason when it does not start.
bool LanciaFFplay(platform::LettoreAnteprima& lettore, const std::string& ffplay, const std::string& wav,
                  int32_t secondoInizio, std::string& errore) {
    const auto argomenti = ArgomentiFFplay(platform::PercorsoCompleto(wav), secondoInizio);
    // Widened to 64 bits before multiplying, since a 32-bit product would overflow above 2147483
    // seconds.
    if (lettore.Avvia(ffplay, argomenti, int64_t{secondoInizio} * 1000)) return true;
    errore = lettore.Errore();
    return false;
}

}  // namespace

std::string PercorsoFFplay() { return RisolviPercorsoEseguibile(PathFFplay, "ffplay"); }

std::vector<std::string> ArgomentiFFplay(const std::string& wav, int32_t secondoInizio) {
    std::vector<std::string> argomenti{"-nodisp", "-autoexit", "-loglevel", "quiet"};
    if (secondoInizio > 0) {
        argomenti.push_back("-ss");
        argomenti.push_back(std::to_string(secondoInizio));
    }
    argomenti.push_back(wav);
    return argomenti;
}

// The file, its delete mark and its length are stored before ffplay is looked for. When ffplay is
// missing or its launch returns false they stay in the state, while this call has neither set
// InRiproduzione nor enabled the timer.
TAvvioRiproduzione AvviaRiproduzione(TStatoJobBrevinto& stato, const TFinestraLettore& finestra,
                                     const std::string& wav, const std::string& etichetta,
                                     const TOpzioniRiproduzione& opzioni) {
    stato.FilePreascolto = wav;
    stato.EliminaFilePreascolto = opzioni.EliminaFile;
    stato.DurataRiproduzioneSec = LeggiDurataMp3(wav);
    stato.SecondoInizioRiproduzione = 0;
    stato.SecondoCorrente = 0;

    TAvvioRiproduzione esito;
    const std::string ffplay = PercorsoFFplay();
    if (!opzioni.SoloPreparazione && !platform::FileEsiste(ffplay)) {
        esito.Esito = TEsitoRiproduzione::FFplayMancante;
        return esito;
    }
    LiberaFFplay(stato);
    try {
        // The measuring run plays nothing, and its log line must not say that ffplay plays.
        LogStatoFile(opzioni.SoloPreparazione ? kEtichettaSoloMisura : etichetta, wav);
        if (opzioni.SoloPreparazione) {
            // Only the process start is skipped in this mode: the playing flag, the clock and the
            // timer below are set as for real playback.
            stato.ProcessoFFplay.Prepara();
        } else if (!LanciaFFplay(stato.ProcessoFFplay, ffplay, wav, 0, esito.Errore)) {
            esito.Esito = TEsitoRiproduzione::ErroreAvvio;
            return esito;
        }
        // The flag is set before the timer is enabled because a tick that finds it false switches
        // the timer off again. The tick count is taken after the launch, so the time spent
        // launching is not counted as played.
        stato.InRiproduzione = true;
        stato.TickAvvioRiproduzione = Adesso(finestra);
        Timer(finestra, true);
        AggiornaStato(finestra, true);
        AggiornaLabelTempo(stato, finestra);
        Stato(finestra, opzioni.TestoStato);
    } catch (const std::exception& e) {
        // An exception from the log or from a window callback also counts as a failed start, so an
        // ffplay already launched is stopped here.
        LiberaFFplay(stato);
        esito.Esito = TEsitoRiproduzione::ErroreAvvio;
        esito.Errore = e.what();
    }
    return esito;
}

// The offset is rounded once and added to both times, which keeps them consistent. With offset
// 12.4, position 75 and length 200 the sums are 87 and 212, shown as "01:27 / 03:32".
std::string TestoTempo(double offsetSec, int32_t secondoCorrente, int32_t durataSec) {
    const int64_t offset = platform::Arrotonda(offsetSec);
    const int64_t a = offset + secondoCorrente;
    const int64_t b = offset + durataSec;
    char testo[96];
    std::snprintf(testo, sizeof testo, "%.2lld:%.2lld / %.2lld:%.2lld", static_cast<long long>(a / 60),
                  static_cast<long long>(a % 60), static_cast<long long>(b / 60), static_cast<long long>(b % 60));
    return testo;
}

// The offset comes from the mixer's global state and not from the job state, and is read again at
// each refresh.
void AggiornaLabelTempo(const TStatoJobBrevinto& stato, const TFinestraLettore& finestra) {
    if (!finestra.Tempo) return;
    finestra.Tempo(
        TestoTempo(StatoAudioMixer.Anteprima.AnteprimaOffsetSec, stato.SecondoCorrente, stato.DurataRiproduzioneSec));
}

void TimerTempoTimer(TStatoJobBrevinto& stato, const TFinestraLettore& finestra) {
    if (!stato.InRiproduzione) {
        Timer(finestra, false);
        return;
    }
    const double trascorsi = static_cast<double>(Adesso(finestra) - stato.TickAvvioRiproduzione) / 1000.0;
    // Whole seconds go to the label, while the lyrics below get the fraction too: started at
    // second 30, after 4700 ms the position is 34 and the lyrics receive 34.7.
    stato.SecondoCorrente = stato.SecondoInizioRiproduzione + static_cast<int32_t>(std::trunc(trascorsi));
    // A length of 0 means it is not known; playback then ends only when ffplay exits or the user
    // stops it.
    if (stato.DurataRiproduzioneSec > 0 && stato.SecondoCorrente >= stato.DurataRiproduzioneSec) {
        stato.SecondoCorrente = stato.DurataRiproduzioneSec;
        Timer(finestra, false);
        ForzaTerminazioneProcesso(stato, finestra);
    }
    // ffplay ended by itself: the end of the file (-autoexit) or an error.
    if (stato.InRiproduzione && stato.ProcessoFFplay.Presente() && !stato.ProcessoFFplay.InEsecuzione()) {
        Timer(finestra, false);
        ForzaTerminazioneProcesso(stato, finestra);
        return;
    }
    // The length branch above has already cleared the flag and reset the label, so a finished
    // playback must not refresh the lyrics or the clock again.
    if (!stato.InRiproduzione) return;
    if (finestra.AggiornaTestiSync) finestra.AggiornaTestiSync(stato.SecondoInizioRiproduzione + trascorsi);
    AggiornaLabelTempo(stato, finestra);
}

void SeekPreview(TStatoJobBrevinto& stato, const TFinestraLettore& finestra, int32_t secondi) {
    const std::string ffplay = PercorsoFFplay();
    // Both files are checked before the running ffplay is stopped, so a seek that cannot work
    // leaves the current playback as it is.
    if (!platform::FileEsiste(stato.FilePreascolto) || !platform::FileEsiste(ffplay)) return;
    LiberaFFplay(stato);
    int32_t inizio = secondi < 0 ? 0 : secondi;
    // With a length of 200, a request for 250 starts at 199, leaving ffplay something to play;
    // with an unknown length there is no upper bound.
    if (stato.DurataRiproduzioneSec > 0 && inizio >= stato.DurataRiproduzioneSec)
        inizio = stato.DurataRiproduzioneSec - 1;
    stato.SecondoInizioRiproduzione = inizio;
    std::string errore;
    try {
        if (LanciaFFplay(stato.ProcessoFFplay, ffplay, stato.FilePreascolto, inizio, errore)) {
            // The start second and this tick form the clock's origin and must change together, or
            // the next timer tick would add the time played before the seek.
            stato.TickAvvioRiproduzione = Adesso(finestra);
            Timer(finestra, true);
            AggiornaLabelTempo(stato, finestra);
            return;
        }
    } catch (const std::exception& e) {
        errore = e.what();
    }
    // The clock keeps counting while InRiproduzione stays set; Stop or the length ends it.
    LiberaFFplay(stato);
    platform::MostraMessaggio("Errore seek: " + errore, platform::TipoMessaggio::tmErrore);
}

// A negative step goes back; SeekPreview brings the result into range.
void SpostaRiproduzione(TStatoJobBrevinto& stato, const TFinestraLettore& finestra, int32_t passo) {
    if (stato.InRiproduzione) SeekPreview(stato, finestra, stato.SecondoCorrente + passo);
}

// Can be called again at no cost: the path and the delete mark are cleared, so a second call has
// no file to delete.
void ForzaTerminazioneProcesso(TStatoJobBrevinto& stato, const TFinestraLettore& finestra) {
    // ffplay must end before the WAV is deleted, since a file still held open may refuse deletion.
    stato.ProcessoFFplay.Ferma(platform::Processo::kAttesaFermaMs);
    if (stato.EliminaFilePreascolto && platform::FileEsiste(stato.FilePreascolto))
        platform::Elimina(stato.FilePreascolto);
    stato.FilePreascolto.clear();
    stato.EliminaFilePreascolto = false;
    stato.InRiproduzione = false;
    Stato(finestra, "");
    AggiornaStato(finestra, false);
    Timer(finestra, false);
    stato.SecondoCorrente = 0;
    stato.SecondoInizioRiproduzione = 0;
    stato.DurataRiproduzioneSec = 0;
    // Comes last because the label is built from the seconds just zeroed; both times then show the
    // offset alone.
    AggiornaLabelTempo(stato, finestra);
}

void FermaPreascolto(TStatoJobBrevinto& stato, const TFinestraLettore& finestra) {
    // Raised before playback is torn down and not lowered here, so a running job still finds it
    // set after this call returns.
    stato.RichiestaAnnullo = true;
    ForzaTerminazioneProcesso(stato, finestra);
    if (platform::FileEsiste(stato.MidiTempPreascolto)) platform::Elimina(stato.MidiTempPreascolto);
    stato.MidiTempPreascolto.clear();
    Stato(finestra, "");
    AggiornaStato(finestra, false);
}
