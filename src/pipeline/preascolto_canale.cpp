/*
 * Renders one channel of a song alone into a WAV and hands it to the player.
 * PreascoltaSingoloCanale turns away a click that comes at a bad time, builds a TCorsaCanale and
 * passes it to Esegui, which runs the steps in a fixed order: guards, channel facts, bank,
 * transposition, gain, folder, limits, channel MIDI, render, verdict, playback. The steps share
 * that object and some global states, and later ones read fields that earlier ones filled, so they
 * cannot be reordered freely. A step that fails ends the run, and the destructor of TCorsaCanale
 * then removes the temporary MIDIs and frees the window.
 */
#include "pipeline/preascolto_canale.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "analysis/analisi_canali.h"
#include "analysis/bilancia_livelli.h"
#include "analysis/eco_raddoppi.h"
#include "analysis/isola_canale.h"
#include "analysis/mappa_eco.h"
#include "analysis/midi_modificato.h"
#include "analysis/respiro.h"
#include "analysis/stato_eco.h"
#include "analysis/stato_proteggi_canto.h"
#include "analysis/tracce_render.h"
#include "analysis/umanizza.h"
#include "audio/motore_sfizz.h"
#include "audio/stato_mixer.h"
#include "balance/registro_piatti.h"
#include "balance/registro_render.h"
#include "midi/evento_midi.h"
#include "midi/stato_midi.h"
#include "pipeline/griglia_canali.h"
#include "pipeline/intestazione_log.h"
#include "pipeline/intonazione_render.h"
#include "pipeline/limiti_render.h"
#include "pipeline/preparazione_canale.h"
#include "pipeline/preparazione_canali.h"
#include "pipeline/render_parallelo.h"
#include "pipeline/stem_rumori_corde.h"
#include "platform/blocco_avvio.h"
#include "platform/cede_ui.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/processo.h"
#include "platform/tempo.h"
#include "platform/testo_ascii.h"
#include "services/apri_cartella.h"
#include "services/cartelle.h"
#include "services/log_diagnosi.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "settings/impostazioni_effettive.h"
#include "soundfonts/opcode_sfz.h"
#include "soundfonts/registro_sfz.h"
#include "soundfonts/sfz_attacco_corto.h"
#include "services/ambiente_render.h"

namespace {

namespace fs = std::filesystem;

// Given to both renderers, so a channel has the same sample rate whichever engine plays it.
constexpr int32_t kFrequenza = 48000;
// The size of a plain WAV header without samples: Verdetto takes a file of this size or less for
// an empty render.
constexpr uintmax_t kSoloIntestazioneWav = 44;
// The most bytes of sfizz's own error text that go into the failure message.
constexpr size_t kMassimoDettaglioSfizz = 800;

const char* const kMessaggioTimeout =
    "Rendering del canale interrotto per timeout (45 s).\nIl file audio parziale e' stato eliminato.";

using TEsito = TEsitoPreascoltoCanale;

// An empty field stays empty instead of being resolved against the working directory, and a path
// that cannot be made absolute comes back as typed. The normalising works on the text alone:
// "/songs/x/../a.mid" becomes "/songs/a.mid" whether or not the folders exist.
std::string Espandi(const std::string& testo) {
    if (testo.empty()) return testo;
    std::error_code ec;
    const fs::path assoluto = fs::absolute(testo, ec);
    return ec ? testo : assoluto.lexically_normal().string();
}

// Text made only of blanks gives an empty string, and that case has to leave early because there
// is no first character to count from. For "  a.sfz" plus a newline the first kept index is 2 and
// the last is 6, so 5 characters are copied.
std::string SenzaSpazi(const std::string& testo) {
    const auto inizio = testo.find_first_not_of(" \t\r\n");
    if (inizio == std::string::npos) return {};
    return testo.substr(inizio, testo.find_last_not_of(" \t\r\n") - inizio + 1);
}

bool EstensioneSfz(const std::string& percorso) { return EstensioneMinuscola(percorso) == ".sfz"; }

void Messaggio(const std::string& testo) { platform::MostraMessaggio(testo); }

void Errore(const std::string& testo) { platform::MostraMessaggio(testo, platform::TipoMessaggio::tmErrore); }

// One run: what the steps hand on to each other. The destructor is the run's last step,
// whatever ended it.
struct TCorsaCanale {
    // The three references belong to the caller of PreascoltaSingoloCanale and must outlive the
    // run, since the destructor still uses the state and the window.
    TStatoJobBrevinto& stato;
    const TControlliCreaFile& controlli;
    const TFinestraPreascoltoCanale& finestra;
    // A path stays listed even when its file was deleted earlier in the run, so the destructor may
    // ask for the same deletion again.
    std::vector<std::string> midiTemp;  // every MIDI made on the way

    TCorsaCanale(TStatoJobBrevinto& s, const TControlliCreaFile& c, const TFinestraPreascoltoCanale& f)
        : stato(s), controlli(c), finestra(f) {
        // The registers of part renders are global, so they are emptied at both ends: nothing from
        // an earlier run is picked up and nothing of this one is left behind.
        PulisciRenderPiatti();
        PulisciRenderParti();
        // Raised before the window is told, so whatever the callback runs already sees a preview
        // in preparation.
        PreascoltoInPreparazione = true;
        AggiornaStato(true);
    }
    ~TCorsaCanale() {
        for (const std::string& file : midiTemp) platform::Elimina(file);
        PulisciRenderPiatti();
        PulisciRenderParti();
        PreascoltoInPreparazione = false;
        // With a playback on, the inputs stay off. This also covers a run ended by a guard while
        // an earlier preview is still playing, because that player is stopped only late in Esegui.
        if (!stato.InRiproduzione) AggiornaStato(false);
    }
    // A copy would run the destructor twice, deleting the MIDIs and lowering the global flag while
    // the run is still going.
    TCorsaCanale(const TCorsaCanale&) = delete;
    TCorsaCanale& operator=(const TCorsaCanale&) = delete;

    void AggiornaStato(bool occupato) const {
        if (finestra.AggiornaStato) finestra.AggiornaStato(occupato);
    }
    void Stato(const std::string& testo) const {
        if (finestra.Stato) finestra.Stato(testo);
    }
    // A temporary MIDI of the run replaced by the next one: the old file goes at once.
    void Sostituisci(std::string& corrente, const std::string& nuovo) {
        // The same name means that nothing was replaced, and deleting it would remove the file in
        // use.
        if (nuovo == corrente) return;
        platform::Elimina(corrente);
        corrente = nuovo;
        midiTemp.push_back(nuovo);
    }

    // Borrowed from the controls and null until Esegui has checked it. Cella uses it without a
    // test, so no step that reads cells may come before that check.
    const TTestiGriglia* griglia = nullptr;
    // Grid row of the channel, two more than the 0-based channel: row 2 is channel 0 and row 17 is
    // channel 15.
    int32_t riga = 0;
    int32_t canale = 0;
    // 2 is the SFZ engine. motoreSfz is true only when sfizz is available as well, so the two can
    // differ.
    int32_t motore = 0;
    bool motoreSfz = false;
    std::string midi, sf2, fluidsynth, opzioneChorus, cartella;
    TImpostazioniGlobali imp;
    TCanaliInfoArray info{};
    std::array<int32_t, 16> pan{};
    std::array<double, 16> guadagnoEco{};
    std::array<int32_t, 16> eco{};
    std::string banco;     // the bank the channel renders with
    std::string variante;  // its register copy, SFZ engine only
    bool sfz = false;
    // Semitones to write into the MIDI. An octave that the register copy of the bank takes over is
    // no longer counted here.
    int32_t trasposizione = 0;
    // Kept as text because fluidsynth takes it as an argument; RenderSfz turns it back into a
    // number, so both engines start from the same rounded figure.
    std::string testoGuadagno;
    std::string midiCanale;
    TLimitiRender limiti;  // of the song; none (all 0) bounds nothing
};

// A grid with fewer columns reads as if the cell were empty. The row is not checked here, as
// Esegui has done it.
std::string Cella(const TCorsaCanale& r, int32_t colonna) {
    return r.griglia->Colonne > colonna ? r.griglia->Cella(colonna, r.riga) : std::string();
}

// Whether the channel may play: the mute sliders and the grid's mute cell.
bool CanaleSuonabile(TCorsaCanale& r) {
    // The sliders count channels from 1 and use 0 for none, while the global fields count from 0:
    // slider 5 stores 4 and mutes r.canale 4, and slider 0 stores -1, which matches no channel.
    // The globals are written before the tests, so they follow the sliders even when the channel
    // is refused.
    const int32_t muto1 = r.controlli.Muto1.value_or(0);
    const int32_t muto2 = r.controlli.Muto2.value_or(0);
    StatoMidiCorrector.GuidaMutata = muto1 - 1;
    StatoMidiCorrector.GuidaMutata2 = muto2 - 1;
    if ((muto1 >= 1 && muto1 == r.canale + 1) || (muto2 >= 1 && muto2 == r.canale + 1)) {
        Messaggio("Questo canale e' mutato dai controlli globali.");
        return false;
    }
    if (r.griglia->Colonne >= 5 && Cella(r, kColonnaMuto) == "Si") {
        Messaggio("Questo canale e' mutato nella griglia \"Configura canali\".");
        return false;
    }
    return true;
}

// Which channels play, the echo and doubling facts.
void LeggiFattiCanali(TCorsaCanale& r) {
    // These values stand when the song cannot be analysed. That failure does not end the run:
    // Guadagno and MidiCanale then pass them on as they are.
    r.pan.fill(-999);
    r.guadagnoEco.fill(1.0);
    r.eco.fill(-1);
    if (!AnalizzaMidiCanali(r.midi, r.info)) {
        AzzeraEcoSfasato();
        return;
    }
    // Muted channels are marked unused in a copy, so the echo detection does not count a channel
    // that will not sound, while r.info keeps the real facts for the bank and the gain.
    TCanaliInfoArray senzaMuti = r.info;
    for (const int32_t c : ElencoCanaliMuti(r.controlli.Muto1.value_or(0), r.controlli.Muto2.value_or(0), r.griglia))
        senzaMuti[static_cast<size_t>(c)].Usato = false;
    RilevaEcoStrumentiRaddoppiati(r.midi, senzaMuti, r.pan, r.guadagnoEco, r.eco, 480);
    const std::string rapporto = PrendiUltimoEcoSfasato();
    if (!rapporto.empty()) LogDiagnosi(rapporto);
}

// The bank of the channel; false when the run ends (its message shown).
bool ScegliBanco(TCorsaCanale& r) {
    std::string banco = SenzaSpazi(Cella(r, kColonnaBanco));
    // On the SFZ engine the global SoundFont steps in when the cell names no existing file, and
    // either of them may be an .sf2 or an .sfz.
    if (r.motoreSfz) {
        if (!platform::FileEsiste(banco)) banco = r.sf2;
        if (!platform::FileEsiste(banco)) {
            Messaggio("Assegna un file .sf2/.sfz a questo canale nella griglia \"Configura canali\",\noppure "
                      "seleziona un SoundFont globale di default nel campo principale.");
            return false;
        }
        // An .sf2 bank is still played by fluidsynth on this engine. Esegui demands the program
        // only for the other engines, so it has to be checked here.
        if (!EstensioneSfz(banco) && !platform::FileEsiste(r.fluidsynth)) {
            Errore("FluidSynth non trovato (necessario per il canale con file .sf2).");
            return false;
        }
    } else {
        // Engines other than 2 ignore an .sfz in the cell: with engine 1 and "piano.sfz" the text
        // is cleared and the global SoundFont is used further down. On engine 2 without sfizz the
        // text survives and the next test ends the run with a message.
        if (EstensioneSfz(banco) && r.motore != 2) banco.clear();
        if (EstensioneSfz(banco)) {
            Messaggio("Il canale ha un file .sfz assegnato, ma il motore sfizz non e' disponibile\n(manca "
                      "l'eseguibile sfizz_render o la libreria libsfizz).\nSeleziona \"HigherQuality sfz\" come "
                      "motore, o assegna un .sf2 a questo canale.");
            return false;
        }
        // Esegui has already made sure that the global SoundFont exists in this branch, so the
        // fallback needs no second test.
        if (!platform::FileEsiste(banco)) banco = r.sf2;
    }
    // The bank returned may differ from the one passed in, so the renderer is chosen from the
    // extension of r.banco and not from the cell. The program comes from r.info, which
    // LeggiFattiCanali must have filled.
    r.banco = Sf2CanaleSuonabile(banco, r.sf2, r.canale, r.info[static_cast<size_t>(r.canale)].Programma);
    r.sfz = r.motoreSfz && EstensioneSfz(r.banco);
    return true;
}

// The semitones written into the channel MIDI and the register copy of the octave.
void Trasposizione(TCorsaCanale& r) {
    const int32_t ottava = r.griglia->Colonne > kColonnaOttava ? InteroCella(Cella(r, kColonnaOttava), 0) : 0;
    // Octave -1 with key +2 gives -12 + 2 = -10 semitones.
    r.trasposizione = 12 * ottava + r.controlli.Tonalita.value_or(0);
    const std::string cella = SenzaSpazi(Cella(r, kColonnaBanco));
    // The rest concerns .sfz cells on engine 2 outside the drum channel. ScegliBanco has ended the
    // run if sfizz was not available for such a cell, so testing r.motore is enough.
    if (r.motore != 2 || r.canale == kCanaleBatteria || !EstensioneSfz(cella)) return;
    // The bank's own transposition is taken off what the MIDI gets: with key +2, no octave and a
    // bank value of 12, the MIDI is written 10 semitones down.
    r.trasposizione -= TrasposizioneSfz(cella);
    if (ottava == 0) return;
    std::string variante;
    std::string rapporto;
    // The octave must be applied once, either by the bank or by the MIDI. With octave +1, key +2
    // and a bank value of 0 the total is 14: when the copy is made it carries 12 and the MIDI
    // keeps 2; when it fails, all 14 stay in the MIDI and the run goes on with the plain bank.
    if (PreparaRegistroSfz(cella, 12 * ottava, variante, rapporto)) {
        r.trasposizione -= 12 * ottava;
        r.variante = variante;
        LogDiagnosi("SFZ: " + rapporto);
    } else {
        LogDiagnosi("SFZ registro: " + rapporto);
    }
}

// The channel's gain, as "Crea File Audio" computes it but without the volume floor.
void Guadagno(TCorsaCanale& r) {
    const size_t c = static_cast<size_t>(r.canale);
    // The cell is a percentage, so 80 becomes 0.8; a grid without the column counts as 100, which
    // is 1.0.
    const double volume = (r.griglia->Colonne > kColonnaVolume ? InteroCella(Cella(r, kColonnaVolume), 100) : 100) / 100.0;
    TPolifoniaCanaliArray polifonia{};
    // GainDaPolifonia(1.0) is 1: no polyphony factor when the count fails.
    if (!CalcolaPolifoniaMediaCanali(r.midi, polifonia)) polifonia.fill(1.0);
    const auto& intensita = r.controlli.IntensitaBatteria;
    // The compensation for SFZ banks is measured on r.banco, so this step has to follow
    // ScegliBanco; for fluidsynth the factor is 1.0. A missing drum slider is passed as a null
    // pointer rather than as a value.
    const double g = GuadagnoCanale(volume, r.guadagnoEco[c], r.info[c].Programma, polifonia[c], r.canale,
                                    intensita ? &*intensita : nullptr, r.sfz ? GuadagnoCompensazioneSfz(r.banco) : 1.0);
    r.testoGuadagno = TestoGuadagnoRender(g);
}

// The grid inside is the borrowed pointer of the run, not a copy. The dry-drums choice comes from
// the global state instead of the controls.
TFinestraCanali FinestraCanali(const TCorsaCanale& r) {
    TFinestraCanali f;
    f.Motore = r.motore;
    f.Griglia = r.griglia;
    f.KitBatteria = r.controlli.KitBatteria;
    f.BatteriaSenzaRiverbero = StatoProteggiCanto().BatteriaSenzaRiverbero;
    return f;
}

// The song's render limits, the refusal as the job words it: a song that would play
// implausibly long, or a channel the disk cannot hold (its stem and the copy the string
// noises are mixed into, in the widest layout). False when the run ends; an unreadable song
// is left to the steps that read it.
bool LimitiCanale(TCorsaCanale& r) {
    // No limits could be worked out, so the run goes on and the later size checks work with
    // r.limiti as this call left it.
    if (!LimitiRenderBrano(r.midi, r.limiti)) return true;
    // The refusal is worked out for the output folder, so Esegui creates the folder before this
    // step.
    r.limiti.ByteRichiesti = 2 * r.limiti.ByteStem(kByteFrameFloat);
    const std::string rifiuto = RifiutoLimitiSulDisco(r.limiti, r.cartella);
    if (rifiuto.empty()) return true;
    LogDiagnosi("preascolto canale: rendering rifiutato: " + rifiuto);
    Errore(rifiuto);
    return false;
}

// The channel's own MIDI; false when a step failed (the run ends silently).
bool MidiCanale(TCorsaCanale& r) {
    // Kept in a local because its address is handed to two calls further down.
    const TFinestraCanali finestra = FinestraCanali(r);
    const std::string sorgente = PreparaProteggiCantoCanale(r.midi, r.imp.ProteggiCanto, BilanciaGuida(), &finestra);
    std::string isolato;
    if (!IsolaCanaleMidi(sorgente, r.canale, isolato)) return false;
    // Listed as soon as it exists, so the destructor removes it even if the next step fails.
    r.midiTemp.push_back(isolato);
    std::string modificato;
    // The transposition worked out earlier is written here and nowhere else. The list of channels
    // to mute is empty because the isolated MIDI holds only this channel. The result is kept aside
    // so that the isolated file goes in both cases.
    const bool fatto = CreaMidiModificato(isolato, {}, r.trasposizione, modificato, r.imp.UsaUmanizzazione);
    platform::Elimina(isolato);
    if (!fatto) return false;
    r.midiCanale = modificato;
    r.midiTemp.push_back(modificato);
    // The isolated copy keeps every track of the song: more than a renderer reads are merged.
    std::string unito;
    if (UnisciTracceOltreLimite(r.midiCanale, unito)) r.Sostituisci(r.midiCanale, unito);

    double ritardo = 0;
    // Looked up in the whole song, since the isolated MIDI no longer has the other channels to
    // compare with. The channel found, not the previewed one, goes into the random seed and into
    // the key of the breathing step below, and the seed must be set before the humanising call.
    const int32_t eco = CanaleEco(r.midi, r.canale, ritardo);
    ImpostaSemeCanale(r.midi, eco, &finestra);
    const size_t c = static_cast<size_t>(r.canale);
    std::string umanizzato;
    // Called even with humanising switched off, because the same call also takes the anti-flatness
    // settings. A failure here ends the run, unlike one in the breathing step.
    if (!ApplicaUmanizzazioneMidi(r.midiCanale, umanizzato, r.canale, r.canale == kCanaleBatteria, r.info[c].Programma,
                                  r.pan[c], r.eco[c], r.imp.UsaUmanizzazione, r.imp.UsaAntiMollaPiano,
                                  r.imp.SogliaAntiMollaPiano, r.sfz))
        return false;
    r.Sostituisci(r.midiCanale, umanizzato);
    if (r.imp.RespiroFiati) {
        // Worked on through a copy of the name, so a breathing step that fails leaves r.midiCanale
        // on the humanised MIDI and the preview goes on without breaths.
        std::string lavoro = r.midiCanale;
        if (ApplicaRespiroSuTemp(lavoro, r.midi + std::to_string(eco))) {
            r.midiCanale = lavoro;
            r.midiTemp.push_back(lavoro);
        }
    }
    return true;
}

// A running player goes first; a preview WAV it was told to delete goes with it.
void FermaRiproduzionePrecedente(TCorsaCanale& r) {
    if (!r.stato.ProcessoFFplay.Presente() && !r.stato.InRiproduzione) return;
    // Only this copy loses its callbacks; Riproduci later gives the player the complete set from
    // r.finestra.
    TFinestraLettore lettore = r.finestra.Lettore;
    lettore.AggiornaStato = nullptr;  // the inputs stay off while the preview is prepared
    lettore.Stato = nullptr;
    ForzaTerminazioneProcesso(r.stato, lettore);
}

int32_t LimiteSecondi(const TCorsaCanale& r) {
    const uint64_t ms = r.finestra.LimiteRenderMs > 0 ? r.finestra.LimiteRenderMs : kLimitePreascoltoCanaleMs;
    // Rounds up to whole seconds, so the cap is not shortened: 45000 ms gives 45, 1500 ms gives
    // (1500 + 999) / 1000 = 2, and 1 ms still gives 1. A cap of 0 has already been replaced by the
    // default.
    return static_cast<int32_t>(std::max<uint64_t>(1, (ms + 999) / 1000));
}

// The channel through the SFZ renderer, its bank tuned and given short attacks first;
// Riproduzione when the WAV was made, else the message of the timeout or the failure shown.
TEsito RenderSfz(TCorsaCanale& r, const std::string& wav) {
    std::string banco = IntonaBancoSfzPrimaVolta(r.banco);
    // The register copy replaces the tuned bank because Trasposizione has taken its octave out of
    // the MIDI; the plain bank would sound in the wrong octave.
    if (!r.variante.empty()) banco = r.variante;
    // The check comes last, on the bank as it will really be played and together with the finished
    // MIDI.
    banco = VerificaIntonazioneBancoSfz(PreparaSfzAttaccoCorto(banco), r.midiCanale);
    double guadagno = 1.0;
    // Unreadable text falls back to 1.0, so the channel is still heard at plain level.
    if (!platform::LeggiReale(r.testoGuadagno, guadagno)) guadagno = 1.0;
    bool scaduto = false;
    bool riuscito = false;
    // A renderer supplied by the window replaces the built-in one and gets the same bank, MIDI,
    // gain, Stop flag and cap; only the progress label is left out.
    if (r.finestra.RenderSfizz) {
        riuscito = r.finestra.RenderSfizz(banco, r.midiCanale, wav, kFrequenza, guadagno, &r.stato.RichiestaAnnullo,
                                          LimiteSecondi(r), &scaduto);
    } else {
        TEtichettaStato etichetta;
        const std::string testo = "Preascolto canale " + std::to_string(r.canale + 1) + "...";
        etichetta.Testo = [testo] { return testo; };
        etichetta.ImpostaTesto = [&r](const std::string& t) { r.Stato(t); };
        riuscito = SfizzRenderMidiToWavEx(banco, r.midiCanale, wav, kFrequenza, guadagno, &etichetta,
                                          &r.stato.RichiestaAnnullo, LimiteSecondi(r), &scaduto);
    }
    if (riuscito) return TEsito::Riproduzione;
    // Failures clean up here because Esegui returns them without going through Verdetto.
    platform::Elimina(r.midiCanale);
    platform::Elimina(wav);
    // Tested before the cap, so a Stop ends quietly even if the time ran out too.
    if (r.stato.RichiestaAnnullo) return TEsito::Annullato;
    if (scaduto) {
        r.Stato("");
        Errore(kMessaggioTimeout);
        return TEsito::Scaduto;
    }
    // Names the bank chosen for the channel, not the tuned or shortened copy that was rendered.
    std::string testo = "Errore: rendering sfizz canale fallito.\nSFZ: " + r.banco + "\nMIDI: " + r.midi;
    const std::string dettaglio = SenzaSpazi(SfizzUltimoErrore());
    if (!dettaglio.empty()) testo += "\n\nDettaglio:\n" + dettaglio.substr(0, kMassimoDettaglioSfizz);
    Errore(testo);
    return TEsito::Errore;
}

// The channel through fluidsynth; Riproduzione when the renderer ended by itself.
TEsito RenderFluidsynth(TCorsaCanale& r, const std::string& wav) {
    ForzaPresetSf2Canale(r.midiCanale, r.banco, r.canale);
    // The preset step may leave r.midiCanale naming a file not yet listed; adding it lets the
    // destructor delete it, and the search avoids listing it twice.
    if (std::find(r.midiTemp.begin(), r.midiTemp.end(), r.midiCanale) == r.midiTemp.end())
        r.midiTemp.push_back(r.midiCanale);
    // Reverb is switched off only when the dry-drums setting is on and the channel is the drum
    // one.
    const bool asciutta = StatoProteggiCanto().BatteriaSenzaRiverbero && r.canale == kCanaleBatteria;
    std::vector<std::string> argomenti = ArgomentiFluidsynthPreascoltoCanale(
        wav, r.testoGuadagno, !asciutta, r.opzioneChorus, r.banco, r.midiCanale);
    // The tuning check may retune the bank through the MIDI; it throws when the user stopped it.
    ControllaComandoConIntonazione(r.fluidsynth, argomenti);
    platform::OpzioniProcesso opzioni = OpzioniRenderSuFile();
    // Nothing here reads the renderer's output, so it is not captured.
    opzioni.catturaUscita = false;
    platform::Processo processo;
    // A failed start is logged without leaving the function; the wait still follows and the
    // verdict is given on the WAV.
    if (!LanciaProcessoSicuro(processo, r.fluidsynth, argomenti, opzioni))
        LogDiagnosi("preascolto canale: avvio di fluidsynth non riuscito (" + processo.Errore() + ")");
    const uint64_t inizio = platform::TickCountMs();
    int64_t ultimoSecondo = 0;
    platform::OpzioniAttesa attesa;
    attesa.annulla = &r.stato.RichiestaAnnullo;
    attesa.limiteMs = r.finestra.LimiteRenderMs > 0 ? r.finestra.LimiteRenderMs : kLimitePreascoltoCanaleMs;
    attesa.pausaMs = 30;
    // The wait goes round about every 30 ms, so the text is sent only when the whole second
    // changes. The lambda refers to locals of this function and must not outlive the wait.
    attesa.perGiro = [&] {
        const int64_t secondi = static_cast<int64_t>((platform::TickCountMs() - inizio) / 1000);
        if (secondi == ultimoSecondo) return;
        ultimoSecondo = secondi;
        r.Stato("Preascolto canale " + std::to_string(r.canale + 1) + "... (" + std::to_string(secondi) + "s)");
    };
    // A WAV grown past the song holds the channel: the render stops there and counts as ended.
    attesa.abbastanza = [&r, wav] { return StemOltreLimite(wav, r.limiti, kByteFrameFluidsynth); };
    const platform::EsitoAttesa esito = platform::AttendiProcesso(processo, attesa);
    // Whatever did not finish was stopped, and the flag tells the Stop button from the cap.
    if (esito != platform::EsitoAttesa::Finito) return r.stato.RichiestaAnnullo ? TEsito::Annullato : TEsito::Scaduto;
    // Finished covers both a renderer that ended by itself and one halted for size, so the size is
    // tested again. In the second case the WAV is closed at the length worked out for the song.
    if (StemOltreLimite(wav, r.limiti, kByteFrameFluidsynth) &&
        ChiudiWavInterrotto(wav, r.limiti.ByteStem(kByteFrameFluidsynth)))
        LogDiagnosi("preascolto canale: render fermato alla durata del brano (" +
                    platform::FormatFloat("0.0", r.limiti.Secondi) + " s)");
    return TEsito::Riproduzione;
}

// The verdict on the WAV after either render.
TEsito Verdetto(TCorsaCanale& r, const std::string& wav, TEsito render) {
    // Both renderers are done with the MIDI by now, whatever the outcome.
    platform::Elimina(r.midiCanale);
    // The flag is read as well as the outcome, so a Stop that came just after the renderer
    // finished still prevents the playback.
    if (render == TEsito::Annullato || r.stato.RichiestaAnnullo) {
        platform::Elimina(wav);
        return TEsito::Annullato;
    }
    // Reached only by fluidsynth runs: Esegui returns an SFZ timeout before this function, with
    // its message already shown.
    if (render == TEsito::Scaduto) {
        platform::Elimina(wav);
        r.Stato("");
        Errore(kMessaggioTimeout);
        return TEsito::Scaduto;
    }
    std::error_code ec;
    // Esegui deleted the older WAV before rendering, so a file found here was made by this run.
    if (!fs::exists(wav, ec)) {
        Errore("Errore: rendering canale fallito.\nSF2/SFZ usato: " + r.banco + "\nMIDI: " + r.midi);
        return TEsito::Errore;
    }
    // On failure file_size returns the largest value, which would pass for a big file; the error
    // code has to be tested too.
    if (fs::file_size(wav, ec) <= kSoloIntestazioneWav || ec) {
        platform::Elimina(wav);
        Errore("Errore: il rendering ha prodotto un file audio vuoto.\nSF2/SFZ usato: " + r.banco +
               "\n(probabile file non valido o non caricato dal motore)");
        return TEsito::Errore;
    }
    return TEsito::Riproduzione;
}

void ApriCartella(const TCorsaCanale& r) {
    if (r.finestra.ApriCartella) r.finestra.ApriCartella(r.cartella);
    else ApriCartellaFile(r.cartella, false);
}

// The string noises, then the player.
TEsito Riproduci(TCorsaCanale& r, const std::string& wav) {
    // The noises go into the same WAV and only for this channel, so they must be in before the
    // player opens it.
    const TFinestraRumoriCorde rumori{.SoundFont = r.sf2,
                                      .Motore = r.motore,
                                      .Muto1 = r.controlli.Muto1.value_or(0),
                                      .Muto2 = r.controlli.Muto2.value_or(0),
                                      .Griglia = r.griglia,
                                      .Annulla = &r.stato.RichiestaAnnullo};
    MixaCordeNelBrano(wav, r.midi, r.imp.UsaUmanizzazione, r.canale, &rumori);
    ApriCartella(r);

    // The offset is global, so it is zeroed to keep a value left by an earlier preview from
    // carrying over.
    StatoAudioMixer.Anteprima.AnteprimaOffsetSec = 0;
    TOpzioniRiproduzione opzioni;
    opzioni.EliminaFile = true;
    opzioni.TestoStato = "Riproduzione preascolto canale...";
    const TAvvioRiproduzione avvio = AvviaRiproduzione(r.stato, r.finestra.Lettore, wav, "ffplay riproduce", opzioni);
    if (avvio.Avviata()) return TEsito::Riproduzione;
    // Without ffplay the WAV is kept and the folder is shown, hence Pronto rather than Errore.
    if (avvio.Esito == TEsitoRiproduzione::FFplayMancante) {
        ApriCartella(r);
        return TEsito::Pronto;
    }
    Errore("Errore avvio ffplay: " + avvio.Errore);
    return TEsito::Pronto;
}

TEsito Esegui(TCorsaCanale& r) {
    // Runs first because the callback may change the grid that the next lines read and check.
    if (r.finestra.AllineaGriglia) r.finestra.AllineaGriglia();
    if (!r.controlli.HaCampiFile) return TEsito::Guardia;
    r.griglia = r.controlli.Griglia;
    // Rows 2 to 17 are the 16 channels. The test against the real number of rows keeps Cella
    // inside a shorter grid.
    if (r.griglia == nullptr || r.riga < 2 || r.riga >= static_cast<int32_t>(r.griglia->Righe.size()) ||
        r.riga > 17) {
        Messaggio("Seleziona una riga canale (non Globale) per il preascolto.");
        return TEsito::Guardia;
    }
    // A Stop left over from an earlier run would otherwise cancel this one at its first check.
    r.stato.RichiestaAnnullo = false;
    r.canale = r.riga - 2;
    r.midi = Espandi(r.controlli.TestoMidi);
    r.sf2 = Espandi(r.controlli.TestoSf2);
    const std::string ini = r.finestra.PercorsoIni.empty() ? PercorsoIniPrincipale() : r.finestra.PercorsoIni;
    // The settings depend on the song as well as on the ini file, so the MIDI path is expanded
    // first.
    r.imp = CaricaImpostazioniEffettive(ini, r.midi, true);
    r.opzioneChorus = std::string("synth.chorus.active=") + (r.imp.UsaChorus ? "yes" : "no");

    if (!platform::FileEsiste(r.midi)) return TEsito::Guardia;
    r.motore = r.controlli.Motore.value_or(0);
    r.motoreSfz = r.motore == 2 && IsSfizzAvailable();
    r.fluidsynth = RisolviPercorsoEseguibile(PathFluidsynth, "fluidsynth");
    // Without the SFZ engine the channel can only end up in fluidsynth, so both the global
    // SoundFont and the program are required at once. With it, ScegliBanco decides once the bank
    // is known.
    if (!r.motoreSfz) {
        if (!platform::FileEsiste(r.sf2)) return TEsito::Guardia;
        if (!platform::FileEsiste(r.fluidsynth)) {
            Errore("FluidSynth non trovato.");
            return TEsito::Guardia;
        }
    }
    if (!CanaleSuonabile(r)) return TEsito::Guardia;
    LeggiFattiCanali(r);
    if (!ScegliBanco(r)) return TEsito::Guardia;
    Trasposizione(r);
    Guadagno(r);
    r.Stato("Preascolto canale " + std::to_string(r.canale + 1) + "...");
    // Lets the window paint the new text before the steps that keep this thread busy.
    CedeUI();

    r.cartella = CartellaFilesDelMidi(r.midi);
    std::error_code ec;
    fs::create_directories(r.cartella, ec);
    // The error of the creation is not looked at: what counts is whether the folder is there,
    // which also accepts one that existed before.
    if (!fs::is_directory(r.cartella, ec)) {
        Errore("Errore: impossibile creare/accedere alla cartella: " + r.cartella);
        return TEsito::Guardia;
    }
    if (!LimitiCanale(r)) return TEsito::Guardia;
    if (!MidiCanale(r)) return TEsito::Guardia;

    const std::string wav = WavPreascoltoCanale(r.midi, r.canale);
    // The running player may be reading this very WAV, so it is stopped before the file is
    // deleted.
    FermaRiproduzionePrecedente(r);
    platform::Elimina(wav);

    IntestazioneLogDiagnosi(r.midi, "PREASCOLTO CANALE", r.motore);
    LogDiagnosi("preascolto canale ch" + std::to_string(r.canale + 1) + ": SF usato=" + TestoCellaGriglia(r.banco) +
                "  guadagno=" + r.testoGuadagno);
    TEsito render = TEsito::Annullato;
    try {
        render = r.sfz ? RenderSfz(r, wav) : RenderFluidsynth(r, wav);
    } catch (const std::runtime_error& e) {
        // Only the text that marks a Stop is handled here; other errors go on to the caller, and
        // the destructor of the run still cleans up on the way.
        if (std::string(e.what()) != kControlloAnnullato) throw;
        platform::Elimina(r.midiCanale);
        return TEsito::Annullato;
    }
    // RenderSfz has already deleted its files and shown its message, and Verdetto would show a
    // second one. A successful SFZ render still goes on to the empty-file check.
    if (render != TEsito::Riproduzione && r.sfz) return render;
    const TEsito verdetto = Verdetto(r, wav, render);
    if (verdetto != TEsito::Riproduzione) return verdetto;
    return Riproduci(r, wav);
}

}  // namespace

// The base name is appended directly, so the folder text has to end with its separator. Channel 3
// gives a name ending in "_preview_ch4.wav".
std::string WavPreascoltoCanale(const std::string& midi, int32_t canale) {
    return CartellaFilesDelMidi(midi) + BaseNomeMidi(midi) + "_preview_ch" + std::to_string(canale + 1) + ".wav";
}

// The options come first and the bank and the MIDI last, as fluidsynth takes its files after the
// options. "-n" and "-i" leave out MIDI input and the interactive shell, so the program ends by
// itself when the file is written.
std::vector<std::string> ArgomentiFluidsynthPreascoltoCanale(const std::string& wav, const std::string& testoGuadagno,
                                                             bool riverbero, const std::string& opzioneChorus,
                                                             const std::string& banco, const std::string& midi) {
    return {"-F", wav, "-n", "-i", "-r", std::to_string(kFrequenza), "-z", "1024", "-c", "2", "-g", testoGuadagno,
            "-o", "synth.dynamic-sample-loading=no", "-o", "synth.polyphony=512",
            "-o", riverbero ? "synth.reverb.active=yes" : "synth.reverb.active=no", "-o", opzioneChorus,
            banco, midi};
}

TEsitoPreascoltoCanale PreascoltaSingoloCanale(TStatoJobBrevinto& stato, const TControlliCreaFile& controlli,
                                               int32_t riga, const TFinestraPreascoltoCanale& finestra) {
    if (LogPreascoltoInCorso("preascolto canale")) return TEsito::Ignorato;
    // Both refusals come before the run object is built: its constructor and destructor would
    // empty the registers and switch the window's inputs under the job in progress.
    if (stato.InElaborazione) {
        Errore("Attendi il termine dell'operazione in corso.");
        return TEsito::Guardia;
    }
    TCorsaCanale corsa(stato, controlli, finestra);
    corsa.riga = riga;
    const TContestoIntonazione intonazione{finestra.Stato, finestra.TestoStato, Espandi(controlli.TestoMidi),
                                           finestra.PercorsoIni.empty() ? PercorsoIniPrincipale() : finestra.PercorsoIni,
                                           controlli.Motore.value_or(0), &stato.RichiestaAnnullo};
    // The tuning context holds the address of the Stop flag and stays in force until this function
    // returns. Being declared after the run object, it is withdrawn before that object cleans up.
    const TUsaContestoIntonazione usaIntonazione(intonazione);
    return Esegui(corsa);
}
