#include "pipeline/preascolto_studio.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "audio/mix_finale.h"
#include "audio/motore_sfizz.h"
#include "audio/stato_mixer.h"
#include "audio/verifica_render.h"
#include "balance/ingressi_bilanciamento.h"
#include "balance/misura_loudness_stem.h"
#include "balance/rapporti_ruoli.h"
#include "balance/registro_piatti.h"
#include "balance/registro_render.h"
#include "balance/regola_q.h"
#include "midi/stato_midi.h"
#include "pipeline/lavoro_crea_file.h"
#include "pipeline/modo_preascolto.h"
#include "pipeline/preparazione_canale.h"
#include "pipeline/render_parallelo.h"
#include "pipeline/stem_rumori_corde.h"
#include "pipeline/intonazione_render.h"
#include "platform/cede_ui.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "platform/tempo.h"
#include "services/apri_cartella.h"
#include "services/cartelle.h"
#include "services/diagnosi_corsa.h"
#include "services/lingua.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "settings/impostazioni_effettive.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kAnnullato = "Preascolto annullato.";

// One run of the preview: the export's working state, read by the channel jobs and the pool,
// and the preview's own additions.
struct TPreascolto {
    TLavoroCreaFile l;
    TFinestraCreaFile finestraCanali;  // the window as the export's channel steps see it
    const TFinestraPreascolto* finestra = nullptr;
    TModoPreascoltoCanali modo;
    int32_t motore = 1;
    std::string cartella;
    uint64_t t0 = 0;

    bool Annullato() const { return l.Stato->RichiestaAnnullo; }
    std::string Ms() const { return std::to_string(platform::TickCountMs() - t0); }
    std::string Suffisso() const {
        return finestra->TestoAvanzamentoPreascolto ? finestra->TestoAvanzamentoPreascolto() : std::string();
    }
    void Stato(const std::string& testo) const {
        if (finestra->Stato) finestra->Stato(testo);
        CedeUI();
    }
};

// Whatever ends the run: the channel MIDIs and stems of the job list, every file of the stem
// list (the string-noise stem among them) and the renders registered for the balancing's
// re-renders go; the preview WAV and the reports stay. The render pool has already stopped
// its processes when it returned.
struct TPuliziaPreascolto {
    TPreascolto& p;
    ~TPuliziaPreascolto() {
        PulisciRenderPiatti();
        PulisciRenderParti();
        for (const TCanalePreparato& c : p.l.Canali) {
            platform::Elimina(c.Midi);
            platform::Elimina(c.Stem);
        }
        for (const std::string& stem : p.l.StemCanali) platform::Elimina(stem);
        for (const std::string& stem : p.l.Stem) platform::Elimina(stem);
    }
};

void Messaggio(const std::string& testo) { platform::MostraMessaggio(testo, platform::TipoMessaggio::tmErrore); }

// The song, the settings and the window's values. Completato when the preview
// can run; Guardia when it ends silently, Errore after its message.
TEsitoCreaFile Prepara(TPreascolto& p, const std::string& midi, const TControlliCreaFile& c) {
    TLavoroCreaFile& l = p.l;
    l.Midi = platform::PercorsoCompleto(midi);
    if (!c.HaCampiFile || !platform::FileEsiste(l.Midi)) return TEsitoCreaFile::Guardia;
    l.Sf2 = platform::PercorsoCompleto(c.TestoSf2);
    l.Stato->RichiestaAnnullo = false;
    p.t0 = platform::TickCountMs();
    p.modo.InizioMs = p.t0;
    l.PercorsoIni = p.finestra->PercorsoIni.empty() ? PercorsoIniPrincipale() : p.finestra->PercorsoIni;
    l.Impostazioni = CaricaImpostazioniEffettive(l.PercorsoIni, l.Midi, true);
    LogDiagnosi("TEMPI preascolto Studio - impostazioni + analisi bilanciamento: " + p.Ms() + " ms");
    l.OpzioneChorus = std::string("synth.chorus.active=") + (l.Impostazioni.UsaChorus ? "yes" : "no");

    p.motore = c.Motore.value_or(0);
    l.Motore = p.motore == 2 ? 2 : 1;
    p.modo.MotoreSfz = p.motore == 2 && IsSfizzAvailable();
    if (p.modo.MotoreSfz) l.SfizzRender = RisolviPercorsoSfizzRender();
    l.Fluidsynth = RisolviPercorsoEseguibile(PathFluidsynth, "fluidsynth");
    if (!p.modo.MotoreSfz) {
        if (!platform::FileEsiste(l.Sf2)) return TEsitoCreaFile::Guardia;
        if (!platform::FileEsiste(l.Fluidsynth)) {
            Messaggio("FluidSynth non trovato.");
            return TEsitoCreaFile::Errore;
        }
    }

    if (!LimitiCreaFile(l)) return TEsitoCreaFile::Errore;

    l.Volume = c.Volume.value_or(90);
    l.Tonalita = c.Tonalita.value_or(0);
    l.Muto1 = c.Muto1.value_or(0);
    l.Muto2 = c.Muto2.value_or(0);
    StatoMidiCorrector.GuidaMutata = l.Muto1 - 1;
    StatoMidiCorrector.GuidaMutata2 = l.Muto2 - 1;
    l.FFmpeg = RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg");
    // The export's muted list, the grid's "Si" rows included: the channels and balance of the
    // preview are those of the MP3 and of the corrected MIDI that reuses the cached balance.
    l.Muti = ElencoCanaliMuti(l.Muto1, l.Muto2, c.Griglia);
    l.MidiLavoro = l.Midi;
    if (c.Griglia) l.Griglia = *c.Griglia;
    // The SFZ engine mixes without reverb; engine 1, and engine 2 without the SFZ engine, take
    // the reverb choice.
    if (!p.modo.MotoreSfz) l.Riverbero = SceltaRiverbero(c.IndiceRiverbero, c.ListaIR, l.Impostazioni.UsaRiverbero);
    return TEsitoCreaFile::Completato;
}

// The read-only reports of the stems as rendered, before any balancing.
void DiagnosiBase(TPreascolto& p) {
    const TLavoroCreaFile& l = p.l;
    const uint64_t inizio = platform::TickCountMs();
    try {
        LogDiagnosi("diagnosi base: stem prima di BilanciaPicchiCanali e delle regole volume; preferenze utente invariate");
        p.Stato((GetLanguage() == langEN ? "Preview: measuring channel levels..."
                                         : "Preascolto: misurazione livelli dei canali...") +
                p.Suffisso());
        std::vector<double> lufs;
        TProfiliLoudness profili;
        MisuraLoudnessParallela(l.Stem, lufs, profili);

        // Each report is written where the run says (PercorsoDiagnosiCorsa) and logged under its
        // name in the song folder.
        const std::string base = fs::path(PercorsoLogDiagnosi()).parent_path().string() + "/" + BaseNomeMidi(l.Midi);
        const std::string motore = std::to_string(p.motore);
        const std::string diagnosiFinale = base + "_diagnosi_base.tsv";
        const std::string diagnosi = PercorsoDiagnosiCorsa(diagnosiFinale);
        platform::Elimina(diagnosi);
        SalvaDiagnosiBaseRuoli(diagnosi, l.Stem, profili, StatoAudioMixer.Interruttori.MixerGuidaRiferimento);
        if (platform::FileEsiste(diagnosi)) {
            LogDiagnosi("diagnosi base sola lettura: " + diagnosiFinale);
            const std::string copiaFinale = base + "_diagnosi_base_motore" + motore + ".tsv";
            std::error_code ec;
            fs::copy_file(diagnosi, PercorsoDiagnosiCorsa(copiaFinale), fs::copy_options::overwrite_existing, ec);
            LogDiagnosi(ec ? "diagnosi base motore non copiata: " + ec.message()
                           : "diagnosi base per motore " + motore + ": " + copiaFinale);
            const std::string picchiFinale = base + "_picchi_sostenuti_motore" + motore + ".tsv";
            const std::string picchi = PercorsoDiagnosiCorsa(picchiFinale);
            try {
                SalvaRapportoPicchiSostenuti(picchi, l.Midi, l.Stem, profili);
                if (platform::FileEsiste(picchi)) LogDiagnosi("misure picchi sostenuti: " + picchiFinale);
            } catch (const std::exception& e) {
                LogDiagnosi(std::string("misure picchi sostenuti non salvate: ") + e.what());
            }
        } else {
            LogDiagnosi("diagnosi base: report non creato (ruoli MIDI non disponibili)");
        }

        const std::string ruoliFinale = base + "_bilanciamento_ruoli.tsv";
        const std::string ruoli = PercorsoDiagnosiCorsa(ruoliFinale);
        platform::Elimina(ruoli);
        if (platform::FileEsiste(diagnosi)) {
            const uint64_t inizioRuoli = platform::TickCountMs();
            SalvaRapportoRuoliDiagnostico(ruoli, diagnosi);
            LogDiagnosi(platform::FileEsiste(ruoli) ? "rapporto ruoli diagnostico sola lettura: " + ruoliFinale
                                                    : std::string("rapporto ruoli diagnostico: report non creato"));
            LogDiagnosi("TEMPI rapporto ruoli diagnostico: " + std::to_string(platform::TickCountMs() - inizioRuoli) + " ms");
        }
    } catch (const std::exception& e) {
        LogDiagnosi(std::string("diagnosi base: report non completato: ") + e.what());
    }
    LogDiagnosi("TEMPI diagnosi base livelli: " + std::to_string(platform::TickCountMs() - inizio) + " ms");
}

// The balancing of the accepted stems (a failure leaves them as they are), then the
// muted drum channel's reference stem taken out.
void Bilancia(TPreascolto& p) {
    TLavoroCreaFile& l = p.l;
    AnalizzaIntonazioneInsiemeBrano(l.Stem, true);
    if (!l.Stem.empty()) BilanciaCanaliProtetto(l.Stem, l.Midi, ControlliBilanciamento(l));
    EscludiBatteriaDalMix(l.Stem, l.Muto1, l.Muto2, &l.Griglia);
    l.CanaliPrevisti = CanaliPrevistiNelMix(l);
    LogDiagnosi("TEMPI preascolto Studio - bilanciamento picchi: " + p.Ms() + " ms dall'inizio");
}

// The mix into the preview WAV and, when it exists, the playback.
TEsitoPreascoltoStudio MixaERiproduci(TPreascolto& p) {
    TLavoroCreaFile& l = p.l;
    TEsitoPreascoltoStudio esito;
    l.Uscita = p.cartella + fs::path(l.Midi).stem().string() + "_preview.wav";
    platform::Elimina(l.Uscita);
    p.Stato("Preascolto: Mixing..." + p.Suffisso());
    bool riuscito = false;
    std::string errore;
    {
        const TMixUnGiro mixer(&l.Stato->RichiestaAnnullo);
        const TFinestraRumoriCorde rumori{.SoundFont = l.Sf2, .Motore = p.motore, .Muto1 = l.Muto1, .Muto2 = l.Muto2,
                                          .Griglia = &l.Griglia, .Annulla = &l.Stato->RichiestaAnnullo};
        AggiungiStemRumoriCorde(l.Stem, l.Midi, l.Impostazioni.UsaUmanizzazione, -1, &rumori);
        TParametriMix mix = ParametriMix(l);
        mix.EcoAlgoritmico = l.Riverbero.Algoritmico;
        mix.UsaIR = !l.Riverbero.PercorsoIR.empty();
        mix.NomeIR = l.Riverbero.PercorsoIR;
        riuscito = EseguiMixingFFmpeg(mix, errore);
    }
    if (riuscito) {
        LogStatoFile("preascolto creato", l.Uscita);
        LogDiagnosi("preascolto: tempi mixer " + StatoAudioMixer.UltimaCorsa.MixerUltimiTempi);
        LogDiagnosi("TEMPI preascolto Studio - TOTALE fino al file pronto: " + p.Ms() + " ms");
        if (!p.Annullato() && p.finestra->SalvaStimaPreascolto)
            p.finestra->SalvaStimaPreascolto(p.motore, platform::TickCountMs() - p.t0);
    } else {
        LogDiagnosi(p.Annullato() ? std::string("preascolto annullato dall'utente")
                                  : "preascolto: MIX FALLITO " + errore);
    }
    if (p.Annullato()) {
        // Stopped once the mix had already written it: a preview nobody asked to hear goes.
        platform::Elimina(l.Uscita);
        p.Stato(kAnnullato);
        esito.Esito = TEsitoCreaFile::Annullato;
        return esito;
    }
    if (!riuscito) {
        Messaggio("Errore nel mixing del preascolto: " + errore);
        esito.Esito = TEsitoCreaFile::Errore;
        return esito;
    }
    if (!platform::FileEsiste(l.Uscita)) {
        Messaggio("Errore: file di anteprima non creato.");
        esito.Esito = TEsitoCreaFile::Errore;
        return esito;
    }
    esito.Esito = TEsitoCreaFile::Completato;
    esito.FilePreascolto = l.Uscita;
    if (p.finestra->ApriCartella) p.finestra->ApriCartella(p.cartella);
    else ApriCartellaFile(p.cartella, false);
    if (!p.finestra->AvviaRiproduzione) return esito;
    try {
        esito.Riproduzione = p.finestra->AvviaRiproduzione(l.Uscita, "ffplay riproduce");
    } catch (const std::exception& e) {
        Messaggio(std::string("Errore avvio ffplay: ") + e.what());
    }
    if (esito.Riproduzione) l.Stato->InRiproduzione = true;
    return esito;
}

TEsitoPreascoltoStudio Esegui(TPreascolto& p) {
    TLavoroCreaFile& l = p.l;
    TEsitoPreascoltoStudio esito;
    esito.Esito = TEsitoCreaFile::Errore;
    p.cartella = CartellaFilesDelMidi(l.Midi);
    std::error_code ec;
    fs::create_directories(p.cartella, ec);
    if (!fs::is_directory(p.cartella, ec)) {
        Messaggio("Errore creazione cartella temporanea preascolto.");
        return esito;
    }
    if (p.finestra->SoundFontMancantiPreascolto) p.finestra->SoundFontMancantiPreascolto->clear();
    if (p.finestra->AvviaStimaPreascolto) p.finestra->AvviaStimaPreascolto(p.motore, l.Midi, p.t0);
    p.Stato("Preascolto Studio: Rendering canali..." + p.Suffisso());

    // The channel jobs end a cancel with the status line themselves.
    const TEsitoCreaFile preparati = PreparaCanaliMotore(l, &p.modo);
    if (preparati == TEsitoCreaFile::Annullato) {
        esito.Esito = preparati;
        return esito;
    }
    if (preparati != TEsitoCreaFile::Completato) return esito;
    RenderCanaliParallelo(l, &p.modo);
    if (p.Annullato()) {
        p.Stato(kAnnullato);
        esito.Esito = TEsitoCreaFile::Annullato;
        return esito;
    }
    LogDiagnosi("TEMPI preascolto Studio - fine rendering canali: " + p.Ms() + " ms dall'inizio");

    if (!PercorsoLogDiagnosi().empty() && !l.Stem.empty()) DiagnosiBase(p);
    if (!p.Annullato()) Bilancia(p);
    if (p.Annullato()) {
        p.Stato(kAnnullato);
        esito.Esito = TEsitoCreaFile::Annullato;
        return esito;
    }
    if (l.Stem.empty()) {
        Messaggio("Nessun canale renderizzato per il preascolto.");
        return esito;
    }
    AvvisaCanaliEsclusi(l.CanaliMancanti, "il preascolto viene creato", static_cast<int32_t>(l.Stem.size()),
                        l.CanaliPrevisti);
    return MixaERiproduci(p);
}

}  // namespace

TEsitoPreascoltoStudio EseguiPreascoltoStudio(const std::string& midi, TStatoJobBrevinto& stato,
                                              const TControlliCreaFile& controlli,
                                              const TFinestraPreascolto& finestra) {
    TPreascolto p;
    p.finestra = &finestra;
    p.finestraCanali.PercorsoIni = finestra.PercorsoIni;
    p.finestraCanali.Stato = finestra.Stato;
    p.modo.TestoAvanzamento = finestra.TestoAvanzamentoPreascolto;
    p.modo.SoundFontMancanti = finestra.SoundFontMancantiPreascolto;
    p.l.Stato = &stato;
    p.l.Controlli = &controlli;
    p.l.Finestra = &p.finestraCanali;
    const TEsitoCreaFile preparato = Prepara(p, midi, controlli);
    if (preparato != TEsitoCreaFile::Completato) {
        TEsitoPreascoltoStudio esito;
        esito.Esito = preparato;
        return esito;
    }
    TPuliziaPreascolto pulizia{p};
    const TContestoIntonazione intonazione{finestra.Stato, finestra.TestoStato, midi,
                                           finestra.PercorsoIni.empty() ? PercorsoIniPrincipale() : finestra.PercorsoIni,
                                           p.motore, &stato.RichiestaAnnullo};
    const TUsaContestoIntonazione usaIntonazione(intonazione);
    // The reports describe the preview in place: they replace the earlier ones only once this
    // preview is made.
    TCorsaDiagnosi corsa;
    TEsitoPreascoltoStudio esito = Esegui(p);
    if (esito.Esito == TEsitoCreaFile::Completato) corsa.Conferma();
    return esito;
}
