// The channel panel's commands: the bank chooser, the row commands, the mute double click,
// the channel volume and octave, saving and resetting the grid.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>

#include <cmath>
#include <filesystem>

#include "pipeline/controlli_render.h"
#include "pipeline/griglia_canali.h"
#include "platform/dialoghi.h"
#include "platform/file_ini.h"
#include "platform/formato_numeri.h"
#include "platform/qt/controlli.h"
#include "platform/qt/tema.h"
#include "platform/testo_ascii.h"
#include "services/aiuto.h"
#include "services/lingua.h"
#include "services/lingua_avvio.h"
#include "services/log_diagnosi.h"
#include "services/sidecar.h"
#include "soundfonts/controllo_campioni_sfz.h"
#include "ui/brevinto.h"
#include "ui/brevinto/pannello_canali.h"

namespace fs = std::filesystem;

// Turns a volume percentage into the label text, with the gain as 20 * log10(percent / 100): 200
// gives "200% (+6.0 dB)" and 50 gives "50% (-6.0 dB)". Values below 1 return early, since the
// logarithm of zero is minus infinity.
std::string TestoVolumeCanale(int32_t percento) {
    std::string testo = std::to_string(percento) + "%";
    if (percento < 1) return testo + " (-∞ dB)";
    const double db = 20.0 * std::log10(percento / 100.0);
    const std::string decibel = platform::FormatFloat("0.0", db);
    // A gain that rounds to zero, with either sign, is shown as a plain 0 dB without a plus: that
    // is the case of 100%.
    if (decibel == "0.0" || decibel == "-0.0") return testo + " (0 dB)";
    return testo + " (" + (db > 0 ? "+" : "") + decibel + " dB)";
}

// Guard for the commands that assign banks per channel: true when the first engine button is
// checked. It also shows the explanation itself, so callers just return, and each call in that
// state opens the message. With no buttons found it lets the command go on.
bool TPannelloCanali::SfCanaleBloccatoMotoreZero() {
    const auto voci = finestra_.Suono->RadioGroupMotore->findChildren<QRadioButton*>();
    if (voci.empty() || !voci[0]->isChecked()) return false;
    const std::string motore = voci[0]->text().toStdString();
    platform::MostraMessaggio(
        GetLanguage() == langEN
            ? "With the \"" + motore +
                  "\" engine the whole song plays with the general SoundFont: SoundFonts per channel are not used.\n\n"
                  "To assign a SoundFont to a channel, choose one of the other engines. Volume, mute and octave per "
                  "channel work with every engine."
            : "Con il motore \"" + motore +
                  "\" tutto il brano suona con il SoundFont generale: i SoundFont per canale non vengono usati.\n\n"
                  "Per assegnare un SoundFont a un canale scegli uno degli altri motori. Volume, muto e ottava per "
                  "canale funzionano con tutti i motori.");
    return true;
}

// Lets the user pick a bank file for the selected row and writes its path in column 1. Cancelling
// leaves the grid alone.
void TPannelloCanali::ApriSelezioneSF2() {
    const int r = RigaSelezionata;
    if (r <= 0 || r >= sg_canaliConfig->rowCount()) return;
    // Only channel rows are blocked: row 1 holds the general SoundFont, which the first engine
    // does play.
    if (r >= 2 && SfCanaleBloccatoMotoreZero()) return;
    TTestiGriglia griglia = TestiGriglia();
    const bool sfz = finestra_.Suono->IndiceMotore() == 2;
    const std::string riga = griglia.Cella(0, r);
    std::string cartella;
    std::error_code ec;
    // The dialog starts in the folder of the row's present bank, but the remembered folder below
    // wins if it still exists. The error code overloads make an unreadable path count as absent
    // instead of throwing.
    if (fs::is_regular_file(griglia.Cella(1, r), ec)) cartella = fs::path(griglia.Cella(1, r)).parent_path().string();
    const std::string ricordata =
        platform::FileIni(finestra_.PercorsoIni).ReadString("Opzioni", "UltimaDirSF2Griglia", "");
    if (!ricordata.empty() && fs::is_directory(ricordata, ec)) cartella = ricordata;
    const auto scelto = platform::DialoghiAttivi().ApriFile(
        (sfz ? "Seleziona SFZ per " : "Seleziona SoundFont (SF2) per ") + riga, cartella,
        {sfz ? platform::FiltroFile{"Sfz", {"sfz"}} : platform::FiltroFile{"SoundFont2", {"sf2"}}});
    if (scelto) {
        // An .sfz only refers to its audio files, so one without samples is refused here, before
        // the grid is touched.
        if (EstensioneMinuscola(*scelto) == ".sfz" && !SfzHaCampioni(*scelto)) {
            platform::MostraMessaggio("Il file\n" + *scelto +
                                          "\nnon trova i suoi campioni audio (.wav/.flac/.ogg) su disco: suonerebbe "
                                          "muto.\n\nDi solito la cartella dei campioni manca o e' stata spostata. "
                                          "Scegli un altro .sfz oppure un .sf2.",
                                      platform::TipoMessaggio::tmAvviso, "SFZ senza campioni audio");
            return;
        }
        griglia.Righe[r][1] = *scelto;
        // The track information is refreshed in the snapshot, then everything is shown at once.
        // The result is ignored on purpose of the flow: the chosen bank is shown even if the song
        // can't be read.
        AggiornaInfoTracceGriglia(griglia);
        MostraGriglia(griglia);
        try {
            platform::FileIni ini(finestra_.PercorsoIni);
            ini.WriteString("Opzioni", "UltimaDirSF2Griglia", fs::path(*scelto).parent_path().string());
            ini.UpdateFile();
        } catch (const std::exception&) {
            // The remembered folder is a convenience only.
        }
    }
    finestra_.AllineaComboBatteria();
}

// Makes a row current for the per-row commands and loads its bank line and volume. The header row
// keeps the earlier selection and only disables the preview.
void TPannelloCanali::sg_canaliConfigSelectCell(int riga) {
    if (riga > 0) {
        RigaSelezionata = riga;
        MostraPercorsoSF(riga);
        if (bt_preascoltacanale) bt_preascoltacanale->setEnabled(riga > 1);
        if (riga < sg_canaliConfig->rowCount() && sg_canaliConfig->columnCount() > 3) {
            const int32_t volume = InteroCella(TestiGriglia().Cella(3, riga), 100);
            // Loading the slider is not a user change: unblocked, it would run tb_volcanaleChange
            // and write the grid again. As that handler stays silent, the label is set by hand.
            const QSignalBlocker blocco(tb_volcanale);
            tb_volcanale->setValue(volume);
            l_volcanale->setText(QString::fromStdString(TestoVolumeCanale(volume)));
        }
    } else if (bt_preascoltacanale) {
        bt_preascoltacanale->setEnabled(false);
    }
    sg_canaliConfig->viewport()->update();
}

// Shows the bank of channel rows 2 to 17, for a click or just the pointer passing over, so it must
// not change the selection. An empty cell means the channel uses the global SoundFont, whose file
// name is shown instead.
void TPannelloCanali::MostraPercorsoSF(int riga) {
    if (riga < 2 || riga > 17 || !LabelInfoGriglia) return;
    const TTestiGriglia griglia = TestiGriglia();
    const std::string prefisso = griglia.Cella(0, riga) + ": ";
    const std::string cella = griglia.Cella(1, riga);
    if (cella.empty()) {
        const std::string globale = finestra_.f_sf2->FileName();
        LabelInfoGriglia->setText(
            QString::fromStdString(prefisso + "SoundFont globale" +
                                   (globale.empty() ? "" : " (" + fs::path(globale).filename().string() + ")")));
        LabelInfoGriglia->setToolTip(QString());
        return;
    }
    const QString percorso = QString::fromStdString(cella);
    // The path is cut on the left, because the file name at its end matters most. A 300 pixel
    // label with a 60 pixel prefix leaves 236 for the path; the full path goes in the tooltip.
    LabelInfoGriglia->setText(
        QString::fromStdString(prefisso) +
        LabelInfoGriglia->fontMetrics().elidedText(
            percorso, Qt::ElideLeft,
            std::max(0, LabelInfoGriglia->width() - 4 -
                            LabelInfoGriglia->fontMetrics().horizontalAdvance(QString::fromStdString(prefisso)))));
    LabelInfoGriglia->setToolTip(percorso);
}

// Column 1 opens the bank chooser; a double click on any other column of a channel row toggles its
// mute.
void TPannelloCanali::sg_canaliConfigDblClick(int riga, int colonna) {
    if (riga <= 0) return;
    RigaSelezionata = riga;
    if (colonna == 1) {
        ApriSelezioneSF2();
        return;
    }
    if (riga < 2 || sg_canaliConfig->columnCount() <= 4) return;
    // The mute sliders count channels from 1 and use 0 for none: row 2 is channel 1.
    const int32_t n = riga - 1;
    TTestiGriglia griglia = TestiGriglia();
    std::string& cella = griglia.Righe[riga][4];
    if (cella == "Si") {
        cella = "No";
        for (QSlider* barra : {finestra_.Suono->tb_chmute, finestra_.Suono->tb_chmute2ch})
            if (barra->value() == n) {
                // With signals blocked, the slider's change handlers don't run, so the lines below
                // do the rest by hand: they store the positions for the next mirroring, refresh
                // the values shown and save the settings.
                const QSignalBlocker blocco(barra);
                barra->setValue(0);
            }
        MutoPrecedente = finestra_.Suono->tb_chmute->value();
        Muto2Precedente = finestra_.Suono->tb_chmute2ch->value();
        finestra_.Suono->AggiornaValoriTrackbar();
        finestra_.Impostazioni->SalvaImpostazioni();
    } else {
        cella = "Si";
        // The grid is shown before a slider moves, so anything that reads it in answer to the
        // slider's signal already finds "Si".
        MostraGriglia(griglia);
        // The channel takes the first slider that is at 0. With sliders at 3 and 0, a double click
        // on row 6 puts 5 in the second; if both are taken, only the grid cell carries the mute.
        if (finestra_.Suono->tb_chmute->value() != n && finestra_.Suono->tb_chmute2ch->value() != n) {
            if (finestra_.Suono->tb_chmute->value() == 0)
                finestra_.Suono->tb_chmute->setValue(n);
            else if (finestra_.Suono->tb_chmute2ch->value() == 0)
                finestra_.Suono->tb_chmute2ch->setValue(n);
        }
        // The sliders' handlers may have rewritten the grid, so it is read again before the final
        // MostraGriglia. This assignment replaces the rows, so the reference cella must not be
        // used after it.
        griglia = TestiGriglia();
    }
    LogDiagnosi("mute griglia ch" + std::to_string(n) + " -> " + griglia.Cella(4, riga) + " (doppio clic; selettori " +
                std::to_string(finestra_.Suono->tb_chmute->value()) + " e " +
                std::to_string(finestra_.Suono->tb_chmute2ch->value()) + ")");
    MostraGriglia(griglia);
}

// Returns one row to no bank, volume 100, no mute and octave 0. The track information in column 2
// stays, and "Globale" has an empty mute cell rather than "No".
void TPannelloCanali::PulisciRigaCanaleClick() {
    const int r = RigaSelezionata;
    TTestiGriglia griglia = TestiGriglia();
    if (r <= 0 || r >= static_cast<int>(griglia.Righe.size()) || griglia.Colonne < 6) return;
    griglia.Righe[r][1].clear();
    griglia.Righe[r][3] = "100";
    griglia.Righe[r][4] = r == 1 ? "" : "No";
    griglia.Righe[r][5] = "0";
    MostraGriglia(griglia);
    // If the slider moves, tb_volcanaleChange writes the same 100 to the row. If it was at 100
    // already no signal comes, so the label is set explicitly.
    tb_volcanale->setValue(100);
    l_volcanale->setText(QString::fromStdString(TestoVolumeCanale(100)));
    finestra_.AllineaComboBatteria();
}

void TPannelloCanali::RipristinaSFCanaliClick() {
    TTestiGriglia griglia = TestiGriglia();
    std::error_code ec;
    if (griglia.Righe.size() != 18 || SfCanaleBloccatoMotoreZero() ||
        !fs::is_regular_file(finestra_.f_midikar->FileName(), ec))
        return;
    // Only the banks of the channels are cleared; volume, mute, octave and the global row are
    // kept. The refresh that follows works on the emptied bank cells.
    for (int r = 2; r < 18; ++r) griglia.Righe[r][1].clear();
    AggiornaInfoTracceGriglia(griglia);
    MostraGriglia(griglia);
    finestra_.AllineaComboBatteria();
}

void TPannelloCanali::AiutoSezioneCanaliClick() { ApriHelp("brevinto.html", "config-canali"); }

// Moves the channel's octave by one step; "Globale" is excluded.
void TPannelloCanali::SpostaOttava(int32_t passo) {
    const int r = RigaSelezionata;
    TTestiGriglia griglia = TestiGriglia();
    if (r <= 1 || r >= static_cast<int>(griglia.Righe.size()) || griglia.Colonne <= 5) return;
    const int32_t v = InteroCella(griglia.Cella(5, r), 0);
    // A step is refused once the value lies on that side of zero, so steps from 0 stay within -1
    // and 1. At 1 another plus does nothing, while from -1 a plus goes back to 0. The button
    // flashes only for a step that was made.
    if (passo > 0 ? v > 0 : v < 0) return;
    griglia.Righe[r][5] = std::to_string(v + passo);
    MostraGriglia(griglia);
    LampeggiaConferma(passo > 0 ? bt_tonpiu : bt_tonmeno);
}

void TPannelloCanali::bt_tonpiuClick() { SpostaOttava(1); }

void TPannelloCanali::bt_tonmenoClick() { SpostaOttava(-1); }

// Runs on each slider move and stores the volume in the selected row, "Globale" included. The
// label is updated first, even when no row can take the value.
void TPannelloCanali::tb_volcanaleChange() {
    const int r = RigaSelezionata;
    const int32_t valore = tb_volcanale->value();
    l_volcanale->setText(QString::fromStdString(TestoVolumeCanale(valore)));
    if (r < 1 || r >= sg_canaliConfig->rowCount() || sg_canaliConfig->columnCount() <= 3) return;
    TTestiGriglia griglia = TestiGriglia();
    griglia.Righe[r][3] = std::to_string(valore);
    MostraGriglia(griglia);
}

// Adds "Si" for the channels on the two sliders and never clears one, so mutes held only by the
// grid survive. Slider value 3 marks row 4; 0 marks nothing.
void TPannelloCanali::MarcaCanaliMutiDaSliders() {
    TTestiGriglia griglia = TestiGriglia();
    if (griglia.Colonne <= 4) return;
    for (const int32_t canale : {finestra_.Suono->tb_chmute->value(), finestra_.Suono->tb_chmute2ch->value()})
        if (canale >= 1 && canale <= 16 && canale + 1 < static_cast<int32_t>(griglia.Righe.size()))
            griglia.Righe[canale + 1][4] = "Si";
    MostraGriglia(griglia);
}

void TPannelloCanali::SincronizzaMuteGrigliaDaSliders() {
    TTestiGriglia griglia = TestiGriglia();
    SincronizzaMuteGriglia(griglia, finestra_.Suono->tb_chmute->value(), finestra_.Suono->tb_chmute2ch->value(),
                           MutoPrecedente, Muto2Precedente);
    // The song's sidecar is updated only if there is one already, so moving a mute slider does not
    // create a file.
    if (SidecarEsiste(finestra_.f_midikar->FileName()))
        SalvaSidecarGrigliaSilenzioso(finestra_.f_midikar->FileName(), griglia);
    MostraGriglia(griglia);
}

// Resets the channel rows, but takes the mute from the sliders so that grid and sliders agree. The
// global row keeps its bank and loses only its volume and octave changes.
void TPannelloCanali::ResettaPersonalizzazioniCanali() {
    TTestiGriglia griglia = TestiGriglia();
    if (griglia.Righe.size() < 18 || griglia.Colonne < 6) return;
    for (int r = 2; r < 18; ++r) {
        const int32_t n = r - 1;
        griglia.Righe[r][1].clear();
        griglia.Righe[r][3] = "100";
        griglia.Righe[r][4] =
            finestra_.Suono->tb_chmute->value() == n || finestra_.Suono->tb_chmute2ch->value() == n ? "Si" : "No";
        griglia.Righe[r][5] = "0";
    }
    griglia.Righe[1][3] = "100";
    griglia.Righe[1][5] = "0";
    MostraGriglia(griglia);
}

void TPannelloCanali::bt_annullaConfigClick() {
    ResettaPersonalizzazioniCanali();
    LampeggiaConferma(bt_annullaConfig);
}

void TPannelloCanali::bt_salvaConfigClick() {
    // The slider mutes are first written into the widget, then TestiGriglia reads them back for
    // saving; in the other order they would be missing from the file.
    MarcaCanaliMutiDaSliders();
    // The user asked for this save: a failure is said, not flashed as done.
    std::string errore;
    if (!SalvaSidecarGrigliaSilenzioso(finestra_.f_midikar->FileName(), TestiGriglia(), &errore)) {
        platform::MostraMessaggio(TestoLingua("Impossibile salvare la configurazione dei canali:\n",
                                              "Cannot save the channel configuration:\n") +
                                      errore,
                                  platform::TipoMessaggio::tmErrore);
        return;
    }
    finestra_.Impostazioni->AggiornaComboBoxConfig();
    // When the song's own version is in use, the configuration is loaded again from the sidecar
    // just written.
    if (finestra_.Impostazioni->UsaVersioneBrano) finestra_.Impostazioni->CaricaConfigurazioneSidecar();
    LampeggiaConferma(bt_salvaConfig);
}

void TPannelloCanali::bt_sfogliaConfigClick() { ToggleConfigCanali(); }

// Opens the panel with a freshly built grid; if it is already open it only takes the focus, so the
// edits in the grid are not overwritten.
void TPannelloCanali::ToggleConfigCanali() {
    if (!isHidden()) {
        sg_canaliConfig->setFocus();
        return;
    }
    TTestiGriglia griglia = GrigliaCanaliIniziale();
    // The layers have an order: default texts, the song's saved data, track information, and last
    // the global bank, only if that cell is still empty. The mutes come after MostraGriglia
    // because they are marked in the widget.
    CaricaDatiSidecarGriglia(finestra_.f_midikar->FileName(), griglia);
    AggiornaInfoTracceGriglia(griglia);
    if (griglia.Cella(1, 1).empty()) griglia.Righe[1][1] = finestra_.f_sf2->FileName();
    MostraGriglia(griglia);
    MarcaCanaliMutiDaSliders();
    platform::TestoAdattato(bt_annullaConfig, QString::fromStdString(TestoLingua("Azzera Griglia", "Clear Grid")));
    bt_sfogliaConfig->setText(QString::fromStdString(TestoLingua("Chiudi", "Close")));
    show();
    BordoPannello->show();
    // The frame is a sibling widget, so it has to be placed below the panel or it could cover it.
    BordoPannello->stackUnder(this);
    finestra_.Layout->AdattaLarghezzaFinestra(finestra_.AreaDiLavoro());
}

void TPannelloCanali::CentraPulsantiConfigCanali() {
    const int g = std::max(1, finestra_.S(10));
    // Centres the three buttons with a gap g, never closer than 4 pixels to the left edge. Width
    // 480, g = 10 and buttons of 120 give (480 - 20 - 360) / 2 = 50, then 180 and 310. Each
    // position builds on the button moved before it.
    const int sinistra =
        std::max(4, (width() - 2 * g - bt_famiglia->width() - bt_annullaConfig->width() - bt_salvaConfig->width()) / 2);
    bt_famiglia->move(sinistra, bt_famiglia->y());
    bt_annullaConfig->move(bt_famiglia->x() + bt_famiglia->width() + g, bt_annullaConfig->y());
    bt_salvaConfig->move(bt_annullaConfig->x() + bt_annullaConfig->width() + g, bt_salvaConfig->y());
}
