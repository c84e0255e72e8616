#include <algorithm>
#include <chrono>

#include "audio/mix_finale.h"
#include "audio/stato_mixer.h"
#include "pipeline/stem_rumori_corde.h"
#include "audio/verifica_render.h"
#include "pipeline/intonazione_render.h"
#include "pipeline/lavoro_crea_file.h"
#include "pipeline/preparazione_canali.h"
#include "pipeline/render_parallelo.h"
#include "platform/cede_ui.h"
#include "platform/formato_numeri.h"

namespace {

int64_t AdessoMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string Secondi(int64_t ms) { return platform::FormatFloat("0.0", static_cast<double>(ms) / 1000.0); }

// The ensemble diagnosis runs beside the mix: its lines go into the log at the mixer's first
// progress report after it ended, and at the latest once the mix is done.
void LogInsiemeAlProgresso(TLavoroCreaFile& l) {
    if (!l.Insieme) return;
    StatoAudioMixer.Agganci.MixerAvanzamento = [&l, avanzamento =
                                                        StatoAudioMixer.Agganci.MixerAvanzamento](int32_t percento) {
        if (l.Insieme && l.Insieme->Finito()) ConcludiIntonazioneInsiemeBrano(l.Insieme);
        if (avanzamento) avanzamento(percento);
    };
}

// The common end after the channel renders: the mix and the success message.
TEsitoCreaFile MixCanali(TLavoroCreaFile& l, TStemRumoriCorde& rumori, std::string& messaggio) {
    // The renders have all been reaped: nothing is left to settle, the window only catches up.
    CedeUI();
    // Stems that all came out silent (a file the renderers could not read, banks without the
    // song's instruments) would master into a silent MP3: that is no channel rendered either.
    if (std::none_of(l.Stem.begin(), l.Stem.end(), WavHaSegnale)) {
        ConcludiIntonazioneInsiemeBrano(l.Insieme);
        ErroreCreaFile(l.Motore == 2 ? "Nessun canale renderizzato. Verifica sfizz/FluidSynth e i file .sf2/.sfz "
                                       "assegnati per canale."
                                     : "Nessun canale renderizzato. Verifica FluidSynth e SoundFont.");
        return TEsitoCreaFile::Errore;
    }
    AvvisaCanaliEsclusi(l.CanaliMancanti, "il file audio viene creato", static_cast<int32_t>(l.Stem.size()),
                        l.CanaliPrevisti);
    StatoCreaFile(l, "Mixing e Mastering finale... (0s)");
    const int64_t inizioMix = AdessoMs();
    AvanzamentoCreaFile(l, 88);
    InstallaAvanzamentoMixer(l, 88);
    LogInsiemeAlProgresso(l);
    AggiungiStemRumori(l, rumori);
    std::string errore;
    const bool mixato = EseguiMixingFFmpeg(ParametriMix(l), errore);
    ConcludiIntonazioneInsiemeBrano(l.Insieme);
    if (!mixato) {
        if (l.Stato->RichiestaAnnullo) return AnnullaCreaFile();
        ErroreCreaFile("Errore nel mixing finale: " + errore);
        return TEsitoCreaFile::Errore;
    }
    messaggio = std::string(l.Motore == 2 ? "Conversione HigherQuality sfz completata!\nFile MP3: "
                                          : "Conversione completata con successo!\nFile MP3: ") +
                l.Uscita + "\n\nTempo fase finale: " + Secondi(AdessoMs() - l.FineRenderMs) +
                " s (bilanciamento canali " + Secondi(inizioMix - l.FineRenderMs) + " s; " +
                StatoAudioMixer.UltimaCorsa.MixerUltimiTempi + ")";
    return TEsitoCreaFile::Completato;
}

}  // namespace

TEsitoCreaFile EseguiMotoreCanali(TLavoroCreaFile& l, std::string& messaggio) {
    l.OpzioneChorus = std::string("synth.chorus.active=") + (l.Impostazioni.UsaChorus ? "yes" : "no");
    TEsitoCreaFile esito = PreparaCanaliMotore(l);
    if (esito != TEsitoCreaFile::Completato) return esito;
    // The noise stem renders beside the channels; dropped unfinished when they fail.
    const std::unique_ptr<TStemRumoriCorde> rumori = AvviaStemRumori(l);
    esito = RenderCanaliParallelo(l);
    if (esito != TEsitoCreaFile::Completato) return esito;
    return MixCanali(l, *rumori, messaggio);
}
