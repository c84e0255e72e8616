// The family banks in the channel grid and the grid's alternative-bank menu: the family
// panel and its menu, the per-channel family commands, the right click that rebuilds the
// alternative-bank submenu, its entries and its free-text search.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>

#include "analysis/analisi_canali.h"
#include "pipeline/griglia_canali.h"
#include "pipeline/griglia_famiglie.h"
#include "platform/dialoghi.h"
#include "platform/file_ini.h"
#include "platform/file_semplici.h"
#include "platform/qt/apertura_finestra.h"
#include "platform/qt/chiamate_accodate.h"
#include "platform/qt/controlli.h"
#include "platform/testo_ascii.h"
#include "services/lingua.h"
#include "services/lingua_avvio.h"
#include "services/log_diagnosi.h"
#include "settings/famiglie_banchi.h"
#include "soundfonts/controllo_campioni_sfz.h"
#include "ui/brevinto.h"
#include "ui/brevinto/pannello_canali.h"

namespace fs = std::filesystem;

namespace {

// Reads the SFZ and SF2 tables of the instrument families; the active flags are read along with
// them and dropped. An exception becomes false, so a settings file that can't be read doesn't stop
// a menu from opening.
bool LeggiFamiglie(const std::string& percorsoIni, TSoundFontFamiglieArray& sfz, TSoundFontFamiglieArray& sf2) {
    TFamAttivoArray attivi{};
    try {
        CaricaFamiglieSfDoppie(percorsoIni, sfz, sf2, attivi);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Returns an empty string both for a missing key and for a failed read, so callers have one case
// to test.
std::string LeggiOpzione(const std::string& percorsoIni, const char* chiave) {
    try {
        return platform::FileIni(percorsoIni).ReadString("Opzioni", chiave, "");
    } catch (const std::exception&) {
        return {};
    }
}

// The folder of the family banks: the one last used in the family dialog, else the folder of
// the first family bank (SF2 before SFZ) that exists.
std::string CartellaSfFamiglie(const std::string& percorsoIni) {
    std::error_code ec;
    const std::string ultima = LeggiOpzione(percorsoIni, "UltimaDirSF2Famiglie");
    if (!ultima.empty() && fs::is_directory(ultima, ec)) return ultima;
    TSoundFontFamiglieArray sfz;
    TSoundFontFamiglieArray sf2;
    if (!LeggiFamiglie(percorsoIni, sfz, sf2)) return {};
    // The family order comes before the file type: an SFZ of family 0 is taken before an SF2 of
    // family 1. Entries whose file no longer exists are skipped.
    for (int32_t f = 0; f < kNumeroFamiglieSf; ++f)
        for (const std::string* banco : {&sf2[f], &sfz[f]})
            if (!banco->empty() && platform::FileEsiste(*banco)) return fs::path(*banco).parent_path().string();
    return {};
}

}  // namespace

bool TPannelloCanali::AggiornaInfoTracceGriglia(TTestiGriglia& griglia) {
    // The leading :: calls the free function of the same name; without it the lookup would stop at
    // this class's members.
    const bool letto = ::AggiornaInfoTracceGriglia(finestra_.f_midikar->FileName(), griglia,
                                                   finestra_.Suono->IndiceMotore(), finestra_.PercorsoIni);
    // The engine is recorded only after a successful read, so after a failure MotoreGriglia still
    // names the engine the grid was last adapted to.
    if (letto) MotoreGriglia = finestra_.Suono->IndiceMotore();
    return letto;
}

bool TPannelloCanali::AggiornaInfoTracceGriglia(const TCanaliInfoArray& info, bool letto, TTestiGriglia& griglia,
                                                const TMedianeMidi* mediane) {
    // letto goes in as the result of the caller's analysis and comes back as the result of the
    // whole update. The medians may be null.
    letto = ::AggiornaInfoTracceGriglia(finestra_.f_midikar->FileName(), info, letto, griglia,
                                        finestra_.Suono->IndiceMotore(), finestra_.PercorsoIni, mediane);
    if (letto) MotoreGriglia = finestra_.Suono->IndiceMotore();
    return letto;
}

// Prepares the grid's menu for a right click. On the header or below the rows the earlier
// selection stays, and the menu commands act on that row.
void TPannelloCanali::sg_canaliConfigMouseDown(int riga) {
    if (riga >= 1 && riga < sg_canaliConfig->rowCount()) {
        // With no current cell currentColumn is -1, so column 0 is used instead.
        sg_canaliConfig->setCurrentCell(riga, std::max(0, sg_canaliConfig->currentColumn()));
        // The selection has to be settled before the submenu is built, because
        // PopolaMenuSFAlternativi reads the bank of RigaSelezionata.
        sg_canaliConfigSelectCell(riga);
    }
    // Engine 2 plays SFZ banks, the others get the SF2 entry, so just one of the two family
    // commands is visible.
    const bool sfz = finestra_.Suono->IndiceMotore() == 2;
    UsaSfzFamiglia->setVisible(sfz);
    UsaSf2Famiglia->setVisible(!sfz);
    PopolaMenuSFAlternativi();
}

// Rebuilds the submenu from scratch at each right click, so it follows the present grid, engine
// and settings.
void TPannelloCanali::PopolaMenuSFAlternativi() {
    if (MenuSFAlternativi == nullptr) return;
    MenuSFAlternativi->clear();
    // With the first engine the submenu is disabled, and the check also shows its message.
    MenuSFAlternativi->setEnabled(!SfCanaleBloccatoMotoreZero());
    const TTestiGriglia griglia = TestiGriglia();
    TDatiMenuSF dati;
    dati.Inglese = GetLanguage() == langEN;
    dati.MotoreSfz = finestra_.Suono->IndiceMotore() == 2;
    dati.CartellaFamiglia = CartellaSfFamiglie(finestra_.PercorsoIni);
    // A bank counts as the current one only for a channel row; with "Globale" selected
    // BancoAttuale keeps its initial value.
    if (RigaSelezionata >= 2 && RigaSelezionata < static_cast<int32_t>(griglia.Righe.size()))
        dati.BancoAttuale = griglia.Cella(1, RigaSelezionata);
    for (int32_t r = 2; r < static_cast<int32_t>(griglia.Righe.size()); ++r)
        dati.BanchiGriglia.push_back(griglia.Cella(1, r));
    TSoundFontFamiglieArray sfz;
    TSoundFontFamiglieArray sf2;
    // Of the family tables only the SFZ one goes to the menu; if they can't be read, the list is
    // left unfilled.
    if (LeggiFamiglie(finestra_.PercorsoIni, sfz, sf2)) dati.SfzFamiglie.assign(sfz.begin(), sfz.end());
    dati.UltimaDirRicercaSFZ = LeggiOpzione(finestra_.PercorsoIni, "UltimaDirRicercaSFZ");
    // The tree is kept in menuSF_ after the menu is filled, because the free-text search collects
    // its first paths from it.
    menuSF_ = CostruisciMenuSFAlternativi(dati);
    AggiungiVociMenuSF(MenuSFAlternativi, menuSF_);
}

// Turns one level of the entry tree into actions and calls itself for entries with children. The
// order of the tests decides: separator, submenu, search, then plain entry.
void TPannelloCanali::AggiungiVociMenuSF(QMenu* menu, const TVoceMenuSF& voce) {
    // QMenu doesn't show the tooltips of its actions by default; here they carry the full path of
    // the bank. Each submenu needs its own setting, which the recursion gives it.
    menu->setToolTipsVisible(true);
    for (const TVoceMenuSF& figlia : voce.Voci) {
        const QString titolo = platform::CaptionLetterale(figlia.Titolo);
        if (figlia.Titolo == "-") {
            menu->addSeparator();
        } else if (!figlia.Voci.empty()) {
            AggiungiVociMenuSF(menu->addMenu(titolo), figlia);
        } else if (figlia.Cerca) {
            menu->addAction(titolo, this, platform::Protetto([this] { SFCercaClick(); }));
        } else {
            QAction* azione = menu->addAction(titolo);
            azione->setEnabled(figlia.Abilitata);
            // An entry without a hint has no path to assign, so it stays a plain text line with no
            // command connected.
            if (figlia.Suggerimento.empty()) continue;
            // The action's data is what SFAlternativoClick reads as the path; the title is only
            // for display.
            azione->setData(QString::fromStdString(figlia.Suggerimento));
            azione->setToolTip(QString::fromStdString(figlia.Suggerimento));
            connect(azione, &QAction::triggered, this,
                    platform::Protetto([this, azione] { SFAlternativoClick(azione); }));
        }
    }
}

// Puts the bank named by the action's data into the selected channel row. The menu and the
// free-text search both end here, so the checks on the file are made in one place.
void TPannelloCanali::SFAlternativoClick(const QAction* mittente) {
    const int r = RigaSelezionata;
    if (SfCanaleBloccatoMotoreZero() || sg_canaliConfig == nullptr || r < 2 || r > 17) return;
    const std::string percorso = mittente->data().toString().toStdString();
    // The file is checked again at the click: it may have been moved or deleted since the menu was
    // built.
    if (percorso.empty() || !platform::FileEsiste(percorso)) {
        platform::MostraMessaggio(TestoLingua("File SoundFont non trovato: ", "SoundFont file not found: ") + percorso,
                                  platform::TipoMessaggio::tmAvviso);
        return;
    }
    if (EstensioneMinuscola(percorso) == ".sfz" && !SfzHaCampioni(percorso)) {
        platform::MostraMessaggio(
            TestoLingua("Questo SFZ non trova i suoi campioni audio su disco: suonerebbe muto.",
                        "This SFZ cannot find its audio samples on disk: it would play silently."),
            platform::TipoMessaggio::tmAvviso);
        return;
    }
    TTestiGriglia griglia = TestiGriglia();
    // The limit of 17 above is the fixed layout; this one is the real size of the snapshot, which
    // could have fewer rows.
    if (r >= static_cast<int>(griglia.Righe.size())) return;
    griglia.Righe[r][1] = percorso;
    GrigliaModificata = true;
    // The refresh works on the snapshot after the path is set and before it is shown; the grid is
    // shown even if the song can't be read.
    AggiornaInfoTracceGriglia(griglia);
    MostraGriglia(griglia);
    finestra_.AllineaComboBatteria();
}

// Searches the banks by name or folder and assigns the chosen one to the selected row. Cancelling
// or a blank text ends it without a message; no match is reported.
void TPannelloCanali::SFCercaClick() {
    if (SfCanaleBloccatoMotoreZero()) return;
    const auto risposta = platform::DialoghiAttivi().ChiediTesto(
        TestoLingua("Cerca SoundFont", "Search SoundFont"),
        TestoLingua("Testo da cercare (nome o cartella), es. sax:", "Text to search (name or folder), e.g. sax:"), "");
    if (!risposta || TestoVuoto(*risposta)) return;
    const std::string testo = MinuscoleAscii(Rifilato(*risposta));
    std::vector<std::string> percorsi;
    // The paths of the last built submenu come first, then the folder search adds its own to the
    // same list.
    RaccogliPercorsiMenu(menuSF_, percorsi);
    const TTestiGriglia griglia = TestiGriglia();
    std::vector<std::string> banchi;
    // Stops at row 17 or at the last row there is: with 18 rows both limits are 17.
    for (int32_t r = 2; r <= std::min<int32_t>(17, static_cast<int32_t>(griglia.Righe.size()) - 1); ++r)
        banchi.push_back(griglia.Cella(1, r));
    // The wait cursor is an application-wide stack, so each set needs its restore; a return added
    // between the two would leave the cursor waiting.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int32_t cartelle = 0;
    // The folder counter is shared by all the roots and not reset between them.
    for (const std::string& radice : RadiciRicercaSF(banchi)) CercaSoundFontRicorsivo(radice, 0, percorsi, cartelle);
    QApplication::restoreOverrideCursor();
    const std::vector<std::string> trovati = CorrispondenzeRicercaSF(percorsi, testo);
    if (trovati.empty()) {
        platform::MostraMessaggio(TestoLingua("Nessun SoundFont trovato per ", "No SoundFont found for ") + "\"" +
                                  testo + "\".");
        return;
    }
    const std::string scelto = SceltaRisultatoCercaSF(testo, trovati);
    if (scelto.empty()) return;
    // A temporary action carries the chosen path, so the result goes through the same checks as a
    // menu entry. It lives on the stack, which is enough because the call uses it and returns.
    QAction temporanea;
    temporanea.setData(QString::fromStdString(scelto));
    SFAlternativoClick(&temporanea);
}

// Shows the matches in a modal dialog and returns the chosen path. The dialog is on the stack and
// owns its controls; exec blocks, so the lambda below can hold references to it and to the list.
std::string TPannelloCanali::SceltaRisultatoCercaSF(const std::string& testo, const std::vector<std::string>& trovati) {
    QDialog finestra(this);
    finestra.setObjectName(QStringLiteral("FinestraCercaSF"));
    finestra.setWindowTitle(QString::fromStdString(TestoLingua("Cerca \"", "Search \"") + testo + "\": " +
                                                   std::to_string(trovati.size()) + TestoLingua(" trovati", " found")));
    finestra.resize(760, 460);
    platform::ApriNelloSchermo(&finestra);
    auto* lista = new QListWidget(&finestra);
    lista->setObjectName(QStringLiteral("ListaCercaSF"));
    lista->setGeometry(0, 0, 760, 410);
    // The items are added in the order of trovati and the list must not be sorted, because the row
    // number is used below as the index into that vector. The visible text, file name then folder,
    // is never turned back into a path.
    for (const std::string& p : trovati) {
        const fs::path percorso(p);
        lista->addItem(
            QString::fromStdString(percorso.filename().string() + "    [" + percorso.parent_path().string() + "]"));
    }
    // The first match is preselected, so pressing OK at once returns it. The caller has already
    // dealt with an empty result.
    lista->setCurrentRow(0);
    connect(lista, &QListWidget::itemDoubleClicked, &finestra,
            platform::Protetto([&] { SFCercaDblClick(finestra, *lista); }));
    auto* ok = new QPushButton(QStringLiteral("OK"), &finestra);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setGeometry(760 - 200, 460 - 40, 90, 30);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, &finestra, &QDialog::accept);
    auto* annulla = new QPushButton(QString::fromStdString(TestoLingua("Annulla", "Cancel")), &finestra);
    annulla->setObjectName(QStringLiteral("Annulla"));
    annulla->setGeometry(760 - 100, 460 - 40, 90, 30);
    connect(annulla, &QPushButton::clicked, &finestra, &QDialog::reject);
    // Cancelling, closing the dialog or having no current row all give the empty string, which
    // SFCercaClick takes as no choice.
    if (finestra.exec() != QDialog::Accepted || lista->currentRow() < 0) return {};
    return trovati[static_cast<size_t>(lista->currentRow())];
}

// Accepts the dialog like OK does; the path is then read from the list's current row.
void TPannelloCanali::SFCercaDblClick(QDialog& finestra, const QListWidget& lista) {
    if (lista.currentRow() >= 0) finestra.accept();
}

// Opens the menu of the family commands under its button. The menu is made once and kept, so its
// captions stay in the language of the first use.
void TPannelloCanali::FamiglieGrigliaClick() {
    if (SfCanaleBloccatoMotoreZero()) return;
    if (PopupFamiglie == nullptr) {
        PopupFamiglie = new QMenu(this);
        PopupFamiglie->setObjectName(QStringLiteral("PopupFamiglie"));
        PopupFamiglie->addAction(QString::fromStdString(TestoLingua("Sostituisci tutto: SFZ (ripiego SF2)",
                                                                    "Replace all: family SFZ (SF2 fallback)")),
                                 this, platform::Protetto([this] { RiempiFamiglieGrigliaClick(1); }));
        PopupFamiglie->addAction(
            QString::fromStdString(TestoLingua("Sostituisci tutto: SF2 di famiglia", "Replace all: family SF2")), this,
            platform::Protetto([this] { RiempiFamiglieGrigliaClick(2); }));
    }
    // The entry is found by position: 1 is the SF2 command, so an entry inserted before it would
    // change which one is hidden. With engine 2 only the SFZ command is offered.
    PopupFamiglie->actions().at(1)->setVisible(finestra_.Suono->IndiceMotore() != 2);
    PopupFamiglie->popup(bt_famiglia->mapToGlobal(QPoint(0, bt_famiglia->height())));
}

// Fills the grid with family banks for the whole song, tag 1 for SFZ and 2 for SF2. Without a
// readable song it returns and leaves the grid as it is.
void TPannelloCanali::RiempiFamiglieGrigliaClick(int32_t tag) {
    const std::string midi = finestra_.f_midikar->FileName();
    TCanaliInfoArray info{};
    if (SfCanaleBloccatoMotoreZero() || midi.empty() || !AnalizzaMidiCanali(midi, info)) return;
    AggiornaRegistroGraveMidi(platform::PercorsoCompleto(midi));
    // With engine 2 the mode is always 1, whatever the tag.
    int32_t modo = finestra_.Suono->IndiceMotore() == 2 ? 1 : tag;
    // Choosing SFZ under another engine also switches the engine: the third button is checked and
    // its click handler is called directly. With fewer than three buttons the engine stays as it
    // is.
    if (modo == 1 && finestra_.Suono->IndiceMotore() != 2) {
        const auto voci = finestra_.Suono->RadioGroupMotore->findChildren<QRadioButton*>();
        if (voci.size() > 2) {
            voci[2]->setChecked(true);
            finestra_.Suono->RadioGroupMotoreClick(true);
        }
    }
    // The snapshot is taken after the engine switch, which may rewrite the grid; one taken earlier
    // would put the old texts back. The engine is also asked again below, so the fill gets the new
    // one.
    TTestiGriglia griglia = TestiGriglia();
    const int32_t assegnati =
        RiempiGrigliaFamiglie(griglia, info, modo, finestra_.Suono->IndiceMotore() == 2, finestra_.PercorsoIni);
    MostraGriglia(griglia);
    LogDiagnosi("SF di famiglia: assegnati " + std::to_string(assegnati) + " canali, tipo " + std::to_string(modo));
    const std::string n = std::to_string(assegnati);
    platform::MostraMessaggio(TestoLingua("SoundFont di famiglia assegnati a " + n +
                                              " canali attivi. Assegnazioni precedenti azzerate. Le famiglie "
                                              "mancanti usano il SoundFont globale. Usa Salva e Applica per salvare.",
                                          "Family SoundFonts assigned to " + n +
                                              " active channels. Previous assignments cleared. Missing families use "
                                              "the global SoundFont. Use Save and Apply to save."));
}

// Gives the selected channel the bank of its instrument's family, tag 1 for SFZ and 2 for SF2.
// Nothing is written until the song, the family and the file have all been found.
void TPannelloCanali::UsaSFFamigliaClick(int32_t tag) {
    const int r = RigaSelezionata;
    if (SfCanaleBloccatoMotoreZero() || r < 2 || r > 17) return;
    const bool sf2 = tag == 2;
    // Here channels count from 0, unlike the mute sliders: row 2 is index 0 and row 11 is index 9.
    const int32_t canale = r - 2;
    const std::string midi = finestra_.f_midikar->FileName();
    TCanaliInfoArray info{};
    if (midi.empty() || !AnalizzaMidiCanali(midi, info)) {
        platform::MostraMessaggio(TestoLingua("Carica prima un file MIDI.", "Load a MIDI file first."));
        return;
    }
    // The family depends on the channel as well as on its program. The range check keeps an
    // unrecognized instrument from indexing outside the tables.
    const int32_t f = FamigliaSfDaCanale(canale, info[canale].Programma);
    if (f < 0 || f >= kNumeroFamiglieSf) {
        platform::MostraMessaggio(TestoLingua("Strumento del canale non riconosciuto: nessuna famiglia associata.",
                                              "Channel instrument not recognized: no family associated."));
        return;
    }
    TSoundFontFamiglieArray sfz;
    TSoundFontFamiglieArray tabellaSf2;
    // The result isn't tested: an empty entry in the table leads to the same "no file" message
    // below.
    LeggiFamiglie(finestra_.PercorsoIni, sfz, tabellaSf2);
    // There is no fallback between the two types: a family with only an SF2 gets the message when
    // SFZ is asked for.
    const std::string file = sf2 ? tabellaSf2[f] : sfz[f];
    if (file.empty() || !platform::FileEsiste(file)) {
        const std::string tipo = sf2 ? "SF2" : "SFZ";
        platform::MostraMessaggio(TestoLingua("Nessun file " + tipo + " assegnato alla famiglia \"" +
                                                  NomeFamigliaSf(f) +
                                                  "\".\nImpostalo in Opzioni > SoundFont per famiglia di strumenti.",
                                              "No " + tipo + " file assigned to the family \"" + NomeFamigliaSf(f) +
                                                  "\".\nSet it in Options > SoundFont by Instrument Family."));
        return;
    }
    TTestiGriglia griglia = TestiGriglia();
    griglia.Righe[r][1] = file;
    AggiornaInfoTracceGriglia(griglia);
    MostraGriglia(griglia);
}
