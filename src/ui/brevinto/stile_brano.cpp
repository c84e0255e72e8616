/*
 * Turns the loaded song into a styled copy and loads that copy in its place. The dialog path finds
 * the original behind the loaded file, proposes a starting choice and either returns to the
 * original or applies the style; the arrangement presets enter directly at the applying step. That
 * step collects the user's answers first, then creates the MIDI, writes the version's settings and
 * finally changes the file field. Messages carry the note left by the menu object, which is
 * cleared afterwards.
 */
#include "ui/brevinto/stile_brano.h"

#include <QApplication>
#include <QLabel>
#include <QSlider>

#include <exception>
#include <filesystem>
#include <system_error>

#include "midi/nome_temp.h"
#include "pipeline/controllo_stile_log.h"
#include "pipeline/versione_stile.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "platform/testo_ascii.h"
#include "services/lingua.h"
#include "services/lingua_avvio.h"
#include "services/sidecar.h"
#include "styles/arrangiamento_rock.h"
#include "styles/crea_midi_stile.h"
#include "styles/qt/dialogo_stile.h"
#include "styles/qt/timbri_rock.h"
#include "styles/stato_stili.h"
#include "ui/brevinto.h"
#include "ui/brevinto/controlli_suono.h"
#include "ui/brevinto/menu_principale.h"
#include "ui/brevinto/pannello_canali.h"

namespace fs = std::filesystem;

namespace {

// The style that makes ApplicaStileSuBrano ask for timbres, and the one proposed for a version
// that did not come from a style choice.
constexpr int32_t kStileRockBlues = 4;

// Equal text is enough; otherwise the file system decides, which catches two spellings of one
// file. With the error code, a path that does not exist yet gives false instead of throwing, so a
// new destination counts as different.
bool StessoFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return a == b || fs::equivalent(a, b, ec);
}

// The wait cursor and the status line while the styled MIDI is made; both restored however
// the transformation ends.
struct TAttesaStile {
    QLabel* stato;
    explicit TAttesaStile(QLabel* s) : stato(s) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        stato->setText(QStringLiteral("Arrangiamento: creazione del MIDI..."));
        // The transformation then runs on this same thread, so without this call the status text
        // might not be painted until the work was over.
        QApplication::processEvents();
    }
    ~TAttesaStile() {
        QApplication::restoreOverrideCursor();
        stato->clear();
    }
};

// The rock-blues timbres written over the styled MIDI through a temporary copy.
bool ApplicaTimbriRock(const std::string& destinazione, const TVersioneStile& v) {
    // The styled MIDI is the input here, so the result goes to another file and is copied back
    // only if it was made successfully.
    const std::string temporaneo = NomeFileTempUnico("zor_rock_blues_", ".mid");
    bool riuscito = CreaArrangiamentoRock(destinazione, temporaneo, v.ProgrammiRock, v.BatteriaAsciutta);
    if (riuscito) {
        std::error_code ec;
        fs::copy_file(temporaneo, destinazione, fs::copy_options::overwrite_existing, ec);
        riuscito = !ec;
    }
    // Reached after a failed creation or copy as well, so those outcomes do not leave the
    // temporary file behind.
    platform::Elimina(temporaneo);
    return riuscito;
}

// The SoundFont list and the preset note are optional: when empty, their sections are left out
// together with their headings.
std::string MessaggioStile(const TSceltaStile& scelta, const std::string& destinazione, const std::string& rapporto,
                           const std::string& elenco, const std::string& nota) {
    const bool en = GetLanguage() == langEN;
    std::string testo = (en ? "Style \"" : "Stile \"") + NomeStileGenere(scelta.Stile) +
                        (en ? "\" applied (intensity " : "\" applicato (intensita' ") +
                        std::to_string(scelta.Intensita) + "%).\n" +
                        (en ? "New MIDI loaded: " : "Nuovo MIDI caricato: ") +
                        fs::path(destinazione).filename().string() + "\n\n" + rapporto;
    if (!elenco.empty())
        testo += (en ? "SoundFonts changed for these channels:\n" : "SoundFont dei canali cambiati:\n") + elenco;
    testo += "\n";
    testo += en ? "Preview it with the preview button. To go back to the original song: Arrangement... -> Back to "
                  "original."
                : "Ascoltalo con il preascolto. Per tornare al brano di partenza: Arrangiamento... -> Torna "
                  "all'originale.";
    if (!nota.empty()) testo += "\n\n" + nota;
    return testo;
}

}  // namespace

TStileBrano::TStileBrano(TFbrevinto& finestra) : QObject(&finestra), finestra_(finestra) {
    setObjectName(QStringLiteral("StileBrano"));
}

// Opens the style dialog on the original song, even when the loaded file is a version, so a new
// style replaces the old one instead of adding to it.
void TStileBrano::bt_sceltaStileClick() {
    if (finestra_.Job.InElaborazione || finestra_.Job.InRiproduzione) {
        platform::MostraMessaggio("Attendi il termine dell'operazione in corso.");
        return;
    }
    const std::string testo = finestra_.f_midikar->FileName();
    const std::string midi = platform::PercorsoCompleto(Rifilato(testo));
    if (TestoVuoto(testo) || !platform::FileEsiste(midi)) {
        platform::MostraMessaggio(TestoLingua("Carica prima un file MIDI/KAR.", "Load a MIDI/KAR file first."));
        return;
    }
    const TOrigineVersione versione = OrigineVersione(midi);
    const bool eVersione = !versione.Origine.empty();
    const std::string base = eVersione ? versione.Origine : midi;
    TSceltaStile scelta = SceltaStileDefault();
    // The starting choice has three sources: a version made by a style reopens with its own
    // choice, any other version starts from Rock blues, and an original takes the last choice
    // saved beside it. That last one is used only if its style index is in range; otherwise the
    // default stays.
    if (versione.DaStile) {
        scelta = versione.Scelta;
    } else if (eVersione) {
        scelta.Stile = kStileRockBlues;
    } else {
        TSceltaStile ultima;
        std::string nessuna;
        LeggiStileIni(PercorsoSidecar(midi), "StileUltimo", ultima, nessuna);
        if (ultima.Stile >= 0 && ultima.Stile < kNumeroStili) scelta = ultima;
    }
    switch (DialogoSceltaStile(scelta, eVersione, fs::path(base).filename().string(), finestra_.AreaDiLavoro())) {
        case asTornaOriginale:
            // Changing the field and calling its change handler go together, here and after a
            // style is applied: the handler is what makes the window take up the new name.
            finestra_.f_midikar->ImpostaFileName(base);
            finestra_.FileNameEditChange(finestra_.f_midikar);
            break;
        case asApplica:
            if (scelta.Stile < 0 || scelta.Stile >= kNumeroStili) break;
            try {
                ApplicaStileSuBrano(base, scelta, true);
            } catch (const std::exception& e) {
                // The command has restored the cursor; an exception must not leave the event loop.
                platform::MostraMessaggio(e.what(), platform::TipoMessaggio::tmErrore);
            }
            break;
        case asAnnulla:
            break;
    }
}

// The source should be the original song, as both callers arrange. Each refusal or cancelled
// question returns before the MIDI is created, and the loaded song changes only in the last steps,
// so an early return leaves it in the field.
void TStileBrano::ApplicaStileSuBrano(const std::string& sorgente, const TSceltaStile& scelta, bool mostraMessaggio) {
    if (!scelta.Arrangiamento && !scelta.Interpretazione && !scelta.Produzione) {
        platform::MostraMessaggio(
            "Nessun livello attivo: spunta almeno uno fra Arrangiamento, Interpretazione e Produzione.");
        return;
    }
    TVersioneStile v;
    v.Sorgente = sorgente;
    v.Scelta = scelta;
    v.SoundFont = platform::PercorsoCompleto(finestra_.f_sf2->FileName());
    v.PercorsoIni = finestra_.PercorsoIni;
    // Engine index 2 is the SFZ engine; it also rules out the brush kit further down.
    v.MotoreSfz = finestra_.Suono->IndiceMotore() == 2;
    v.RockBlues = scelta.Arrangiamento && scelta.Stile == kStileRockBlues;
    if (v.RockBlues) {
        // Asked only for Rock blues with the arrangement level on; with that level off the style
        // goes ahead without the question.
        if (!ScegliTimbriRock(sorgente, v.SoundFont, v.ProgrammiRock, v.BatteriaAsciutta, v.EquilibraCorpo)) return;
        v.SoundFontRock = v.SoundFont;
    }
    v.Destinazione = NomeVersioneStile(sorgente, scelta.Stile);
    // Writing the version over its own source would destroy the original song, so this is checked
    // before the overwrite question.
    if (StessoFile(v.Destinazione, sorgente)) {
        platform::MostraMessaggio("Il brano ha gia' il nome della versione con stile: rinominalo e riprova.");
        return;
    }
    // A version made before may carry settings edited by hand since: it is replaced only when
    // the user says so.
    if (platform::FileEsiste(v.Destinazione) &&
        !platform::ChiediConferma("Il file esiste gia':\n" + v.Destinazione + "\n" + "Vuoi sovrascriverlo?"))
        return;
    // This is shared state, set again on each run before the MIDI is created. It is true only when
    // the engine is not SFZ, the arrangement level is on and the SoundFont offers the kit;
    // otherwise it resets an earlier true.
    StatoStili.StileKitSpazzole = !v.MotoreSfz && scelta.Arrangiamento && KitSpazzoleDisponibile(v.SoundFont);

    std::string rapporto;
    bool riuscito = false;
    {
        // The inner block ends the wait object's life before any result message, so the normal
        // cursor is back when the boxes below open.
        const TAttesaStile attesa(finestra_.Label10);
        riuscito = CreaMidiStile(sorgente, v.Destinazione, scelta, v.Programmi, rapporto);
        if (riuscito && v.RockBlues) {
            riuscito = ApplicaTimbriRock(v.Destinazione, v);
            if (riuscito) {
                // A negative entry keeps the program chosen by the style. If ProgrammiRock holds
                // 29 for channel index 3 and -1 for index 4, only index 3 changes.
                for (size_t i = 0; i < 16; ++i)
                    if (v.ProgrammiRock[i] >= 0) v.Programmi[i] = v.ProgrammiRock[i];
                rapporto = TestoLingua(
                               "Arrangiamento: applicati i timbri Rock blues confermati; sax e altre famiglie "
                               "conservati.",
                               "Arrangement: confirmed Rock blues timbres applied; sax and other families "
                               "preserved.") +
                           "\n" + rapporto;
            } else {
                rapporto = "Impossibile applicare i timbri Rock blues.";
            }
        }
    }
    if (!riuscito) {
        platform::MostraMessaggio("Impossibile applicare lo stile:\n" + rapporto, platform::TipoMessaggio::tmErrore);
        return;
    }
    std::string elenco;
    try {
        // Runs before the version is loaded. If it throws, the MIDI already exists on disk, but
        // the field still names the previous song.
        elenco = ScriviImpostazioniVersione(v);
    } catch (const std::exception& e) {
        platform::MostraMessaggio(e.what(), platform::TipoMessaggio::tmErrore);
        return;
    }
    finestra_.f_midikar->ImpostaFileName(v.Destinazione);
    finestra_.FileNameEditChange(finestra_.f_midikar);
    if (mostraMessaggio)
        platform::MostraMessaggio(MessaggioStile(scelta, v.Destinazione, rapporto, elenco, finestra_.Menu->NotaPreset));
    // Cleared even when no message was requested, so the note is not repeated by a later style
    // chosen from the dialog.
    finestra_.Menu->NotaPreset.clear();
}

// The leading :: selects the free function; without it the name would resolve to this method. A
// missing key slider counts as 0, and the signature member lives in the object, so it lasts from
// one call to the next.
void TStileBrano::ControllaStileNelLog() {
    ::ControllaStileNelLog(finestra_.f_midikar->FileName(), finestra_.P_sf2->TestiGriglia(),
                           finestra_.Suono->tb_tonalita ? finestra_.Suono->tb_tonalita->value() : 0,
                           firmaControlloStile_);
}
