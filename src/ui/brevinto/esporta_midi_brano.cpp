/*
 * Runs the export of a corrected MIDI for the window's current song, from the options dialog to
 * the final call of EsportaMidiCorretto. The choices decide whether an audio balance is needed; it
 * is looked up in the preview cache and, on a miss, produced by a measuring preview and looked up
 * again under a fresh signature. The window's controls are read only after that, so the export
 * sees their values at the moment it starts. The dialog's buttons reach the open dialog through
 * DialogoEsportaMidi, and SoloMisuraExport marks the measuring run for the rest of the window.
 */
#include "ui/brevinto/esporta_midi_brano.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QSlider>

#include <array>
#include <exception>

#include "analysis/analisi_canali.h"
#include "pipeline/cache_preascolto.h"
#include "pipeline/esporta_midi.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "platform/qt/apertura_finestra.h"
#include "platform/qt/tema.h"
#include "services/lingua_avvio.h"
#include "services/log_diagnosi.h"
#include "settings/impostazioni_effettive.h"
#include "ui/brevinto.h"
#include "ui/brevinto/pannello_canali.h"

namespace {

// campo is a pointer to member, so one table row ties a check box to its flag and the same loop
// body can read or write whichever flag the row names.
struct TCasellaExport {
    const char* nome;
    const char* italiano;
    const char* inglese;
    bool TSceltaEsportaMidi::*campo;
};

// A row's position sets the box's place in the dialog. The array of boxes in
// ChiediSceltaEsportaMidi has the same fixed size of 4, so a new row means changing both sizes and
// checking the dialog's height.
const std::array<TCasellaExport, 4> kCaselle = {{
    {"cbCorrezioniFamiglia", "Correzioni per famiglia (legato, vibrato, espressione, code)",
     "Family corrections (legato, vibrato, expression, tails)", &TSceltaEsportaMidi::CorrezioniFamiglia},
    {"cbUmanizzazione", "Umanizzazione (comprende anche le correzioni)", "Humanization (also includes corrections)",
     &TSceltaEsportaMidi::Umanizzazione},
    {"cbImpostazioniForm", "Impostazioni del form (tonalita, ottave, volumi, pan)",
     "Form settings (pitch, octaves, volumes, pan)", &TSceltaEsportaMidi::ImpostazioniForm},
    {"cbEscludiMuti", "Escludi i canali in mute (MIDI per karaoke, senza melodia)",
     "Exclude muted channels (MIDI for karaoke, no melody)", &TSceltaEsportaMidi::EscludiMuti},
}};

QString Testo(const char* italiano, const char* inglese) {
    return QString::fromStdString(TestoLingua(italiano, inglese));
}

// Both buttons share this height and width: at 236 and 344 they span 236-336 and 344-444, leaving
// 8 pixels between them and 16 to the right edge of the 460-pixel dialog.
platform::Pannello* PulsanteExport(QDialog* dialogo, const char* nome, const QString& testo, int sinistra,
                                   const QColor& sfondo) {
    auto* pannello = new platform::Pannello(dialogo);
    pannello->setObjectName(QString::fromLatin1(nome));
    pannello->ImpostaCaption(testo);
    TemaStilePulsante(pannello, sfondo, Qt::white, 0);
    pannello->setGeometry(sinistra, 146, 100, 30);
    return pannello;
}

// The wait cursor for as long as the channels are exported.
struct TCursoreAttesa {
    // Qt stacks override cursors, so each one set needs exactly one restore; the destructor gives
    // it on an early exit or an exception too.
    TCursoreAttesa() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursoreAttesa() { QApplication::restoreOverrideCursor(); }
};

// SoloMisuraExport is cleared whatever ends the measuring run.
struct TMisuraExport {
    // A reference to the caller's flag, which must therefore outlive this object.
    bool& flag;
    explicit TMisuraExport(bool& f) : flag(f) { flag = true; }
    ~TMisuraExport() { flag = false; }
};

}  // namespace

TEsportaMidiBrano::TEsportaMidiBrano(TFbrevinto& finestra) : QObject(&finestra), finestra_(finestra) {
    setObjectName(QStringLiteral("EsportaMidi"));
}

// The boxes start from the values already in scelta, and scelta is written only after a
// confirmation, so a cancelled dialog leaves it as it was.
bool TEsportaMidiBrano::ChiediSceltaEsportaMidi(TSceltaEsportaMidi& scelta) {
    QDialog dialogo(&finestra_);
    dialogo.setObjectName(QStringLiteral("DialogoEsportaMidi"));
    dialogo.setWindowTitle(Testo("Esporta MIDI corretto", "Export corrected MIDI"));
    dialogo.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    dialogo.setFixedSize(460, 220);
    std::array<QCheckBox*, 4> caselle{};
    for (size_t i = 0; i < kCaselle.size(); ++i) {
        caselle[i] = new QCheckBox(Testo(kCaselle[i].italiano, kCaselle[i].inglese), &dialogo);
        caselle[i]->setObjectName(QString::fromLatin1(kCaselle[i].nome));
        // The rows start at 14, 44, 74 and 104; the last ends at 128, above the buttons at 146.
        caselle[i]->setGeometry(16, 14 + 30 * static_cast<int>(i), 420, 24);
        caselle[i]->setChecked(scelta.*kCaselle[i].campo);
    }
    auto* annulla =
        PulsanteExport(&dialogo, "bt_exportMidiAnnulla", Testo("Annulla", "Cancel"), 236, QColor(128, 0, 0));
    auto* esporta = PulsanteExport(&dialogo, "bt_exportMidiOk", Testo("Esporta", "Export"), 344, QColor(59, 119, 183));
    platform::Eventi(annulla).OnClick = [this](QWidget*) { bt_exportMidiAnnullaClick(); };
    platform::Eventi(esporta).OnClick = [this](QWidget*) { bt_exportMidiOkClick(); };
    TemaApplicaGenerico(&dialogo);
    platform::ApriNelloSchermo(&dialogo);

    // Set before exec(), because the button handlers run inside its event loop and close the
    // dialog through this pointer. It is cleared right after, since the dialog is a local object
    // that dies on return.
    DialogoEsportaMidi = &dialogo;
    const int risultato = dialogo.exec();
    DialogoEsportaMidi = nullptr;
    // Only the Export button gives 1. Cancel gives 2 and closing the dialog with Esc gives 0, and
    // both count as not confirmed.
    if (risultato != 1) return false;
    for (size_t i = 0; i < kCaselle.size(); ++i) scelta.*kCaselle[i].campo = caselle[i]->isChecked();
    return true;
}

void TEsportaMidiBrano::bt_exportMidiOkClick() {
    if (DialogoEsportaMidi) DialogoEsportaMidi->done(1);
}

void TEsportaMidiBrano::bt_exportMidiAnnullaClick() {
    if (DialogoEsportaMidi) DialogoEsportaMidi->done(2);
}

// The signature is rebuilt from the current controls at each call, so a balance measured under
// other settings is not looked up. No checked engine (-1) counts as engine 0 here.
bool TEsportaMidiBrano::BilanciamentoDaCache(const std::string& midi, TBilanciamentoEsporta& bilancio) {
    const std::string firma = FirmaPreascolto(std::max(finestra_.Suono->IndiceMotore(), 0), midi,
                                              platform::PercorsoCompleto(finestra_.f_sf2->FileName()),
                                              finestra_.PercorsoIni, finestra_.ControlliFirma());
    return BilanciamentoDaCachePreascolto(midi, firma, bilancio.Mediane, bilancio.Curve);
}

// The guards run from the cheapest to the ones that ask the user something; up to the overwrite
// question every exit leaves the song and the output file untouched.
void TEsportaMidiBrano::bt_esportaMidiClick() {
    if (LogPreascoltoInCorso("Esporta MIDI")) return;
    if (finestra_.Job.InElaborazione || finestra_.Job.InRiproduzione) {
        platform::MostraMessaggio("Attendi il termine dell'operazione in corso.");
        return;
    }
    if (finestra_.f_midikar == nullptr) return;
    const std::string midi = platform::PercorsoCompleto(finestra_.f_midikar->FileName());
    if (!platform::FileEsiste(midi)) {
        platform::MostraMessaggio("Errore: selezionare un file MIDI/KAR.");
        return;
    }
    TIngressiEsportaMidi in;
    if (!ChiediSceltaEsportaMidi(in.Scelta)) return;
    in.Midi = midi;
    in.Uscita = NomeMidiCorretto(midi);
    if (platform::FileEsiste(in.Uscita) &&
        !platform::ChiediConferma("Il file esiste gia':\n" + in.Uscita + "\n" + "Vuoi sovrascriverlo?"))
        return;
    try {
        if (!AnalizzaMidiCanali(midi, in.Canali)) {
            platform::MostraMessaggio("Errore analisi MIDI", platform::TipoMessaggio::tmErrore);
            return;
        }
        in.Impostazioni = CaricaImpostazioniEffettive(finestra_.PercorsoIni, midi, true);
        TBilanciamentoEsporta bilancio;
        // When no balance is needed, in.Bilanciamento is not set here and no measuring preview is
        // run.
        if (EsportaConBilanciamento(in.Scelta, in.Impostazioni)) {
            if (!BilanciamentoDaCache(midi, bilancio)) {
                {
                    // The inner block ends the guard right after the click, so the flag is already
                    // false when playback is stopped and the cache is read again.
                    const TMisuraExport misura(SoloMisuraExport);
                    finestra_.bt_preascoltaClick();
                }
                // The measuring run marks playback without an ffplay behind it.
                if (finestra_.Job.InRiproduzione) finestra_.bt_stoppreascoltaClick();
                // Drops whatever the failed first lookup may have left, so the second one starts
                // from empty data.
                bilancio = TBilanciamentoEsporta{};
                if (!BilanciamentoDaCache(midi, bilancio)) {
                    platform::MostraMessaggio("Misura del bilanciamento audio non completata: MIDI non esportato.");
                    return;
                }
            }
            in.Bilanciamento = &bilancio;
        }
        // Must come before TestiGriglia(): the alignment can change octaves in the grid, and the
        // export works on the copy taken below.
        finestra_.Suono->AllineaOttavaBassi();
        in.Muto1 = finestra_.Suono->tb_chmute->value();
        in.Muto2 = finestra_.Suono->tb_chmute2ch->value();
        in.Tonalita = finestra_.Suono->tb_tonalita->value();
        const TTestiGriglia griglia = finestra_.P_sf2->TestiGriglia();
        // in holds only the addresses of griglia and bilancio, so both must stay alive until
        // EsportaMidiCorretto returns.
        in.Griglia = &griglia;
        const int32_t motore = finestra_.Suono->IndiceMotore();
        if (motore >= 0) in.Motore = motore;
        in.KitBatteria = finestra_.KitBatteriaScelto();
        in.BatteriaSenzaRiverbero = finestra_.BatteriaSenzaRiverberoScelta();
        in.Stato = [this](const std::string& testo) { finestra_.Label10->setText(QString::fromStdString(testo)); };
        // Made after the last message of the normal path; if the export throws, it is destroyed
        // before the catch block shows its message, so the user gets the normal cursor back.
        const TCursoreAttesa cursore;
        EsportaMidiCorretto(in);
    } catch (const std::exception& e) {
        // The export has cleaned up; an exception must not leave the event loop.
        platform::MostraMessaggio(e.what(), platform::TipoMessaggio::tmErrore);
    }
}
