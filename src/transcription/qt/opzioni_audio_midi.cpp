/*
 * Builds the three option pages (MIDI, corrections, audio) and moves the variant options between
 * controls and records. The constructor creates the lists empty; RiempiListe must fill them before
 * VociVarianti, LeggiOpzioniVarianti or MostraOpzioniVarianti give useful results, because options
 * are stored as list indexes. The tab bar is hidden and three labels stand in for it, so page
 * changes go through SelezionaScheda, which also recolours them.
 */
#include "transcription/qt/opzioni_audio_midi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>

#include "analysis/gm_strumenti.h"
#include "midi/stili_midi.h"
#include "services/lingua_avvio.h"
#include "transcription/qt/costruzione_audio_midi.h"

using namespace audio_midi;

namespace {

QString Q(const std::string& testo) { return QString::fromStdString(testo); }

}  // namespace

TOpzioniAudioMidi::TOpzioniAudioMidi(QWidget* finestra) : QGroupBox(finestra) {
    setObjectName(QStringLiteral("GruppoOpzioni"));
    setGeometry(Sc(676), Sc(82), Sc(340), Sc(654));
    LblSchedaMidi = Crea<QLabel>(this, "LblSchedaMidi", 12, 24, 96, 42);
    LblSchedaCorrezioni = Crea<QLabel>(this, "LblSchedaCorrezioni", 114, 24, 96, 42);
    LblSchedaAudio = Crea<QLabel>(this, "LblSchedaAudio", 216, 24, 96, 42);
    for (QLabel* l : {LblSchedaMidi, LblSchedaCorrezioni, LblSchedaAudio}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        // Needed for the Window colour set by AggiornaStileSchede to be painted behind the text.
        l->setAutoFillBackground(true);
        l->setCursor(Qt::PointingHandCursor);
    }
    Pagine = Crea<QTabWidget>(this, "Pagine", 12, 78, 316, 578);
    Pagine->tabBar()->hide();
    // Created without a parent; addTab hands each page over to Pagine.
    SchedaMidi = new QWidget;
    SchedaMidi->setObjectName(QStringLiteral("SchedaMidi"));
    SchedaCorrezioni = new QWidget;
    SchedaCorrezioni->setObjectName(QStringLiteral("SchedaCorrezioni"));
    SchedaAudio = new QWidget;
    SchedaAudio->setObjectName(QStringLiteral("SchedaAudio"));
    // The order of insertion gives pages 0, 1 and 2, and the label array in AggiornaStileSchede
    // follows the same order.
    Pagine->addTab(SchedaMidi, QString());
    Pagine->addTab(SchedaCorrezioni, QString());
    Pagine->addTab(SchedaAudio, QString());
    CostruisciSchedaMidi(SchedaMidi);
    FCorrezioniAvanzate = Crea<QListWidget>(SchedaCorrezioni, "FCorrezioniAvanzate", 8, 8, 292, 550);
    CostruisciSchedaAudio(SchedaAudio);
}

void TOpzioniAudioMidi::CostruisciSchedaMidi(QWidget* s) {
    LblOpzioniMidi = CreaEtichetta(s, "LblOpzioniMidi", 12, 8, 276, 56);
    FOptCanali = Crea<QCheckBox>(s, "FOptCanali", 12, 68, 276, 24);
    FOptCanali->setChecked(true);
    FOptVolumeMidi = Crea<QCheckBox>(s, "FOptVolumeMidi", 12, 96, 276, 24);
    FOptTonalitaMidi = Crea<QCheckBox>(s, "FOptTonalitaMidi", 12, 124, 276, 24);
    FOptProgrammaGM = Crea<QCheckBox>(s, "FOptProgrammaGM", 12, 152, 276, 24);
    FLblCanaleEditor = CreaEtichetta(s, "FLblCanaleEditor", 12, 210, 276, 20);
    QFont grassetto = FLblCanaleEditor->font();
    grassetto.setBold(true);
    FLblCanaleEditor->setFont(grassetto);
    FLblProgrammaCanale = CreaEtichetta(s, "FLblProgrammaCanale", 12, 234, 276, 20);
    FProgrammaCanaleCombo = Crea<QComboBox>(s, "FProgrammaCanaleCombo", 12, 254, 276, 28);
    FLblVolumeCanale = CreaEtichetta(s, "FLblVolumeCanale", 12, 288, 200, 20);
    FLblVolumeCanaleValore = CreaEtichetta(s, "FLblVolumeCanaleValore", 228, 288, 60, 20);
    FLblVolumeCanaleValore->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FLblVolumeCanaleValore->setText(QStringLiteral("100%"));
    FVolumeCanaleTrack = Crea<QSlider>(s, "FVolumeCanaleTrack", 12, 308, 276, 40);
    // A QSlider built with only a parent is vertical.
    FVolumeCanaleTrack->setOrientation(Qt::Horizontal);
    FLblTrasposizioneCanale = CreaEtichetta(s, "FLblTrasposizioneCanale", 12, 354, 276, 20);
    FTrasposizioneCanaleCombo = Crea<QComboBox>(s, "FTrasposizioneCanaleCombo", 12, 374, 276, 28);
    FOptStileMidi = Crea<QCheckBox>(s, "FOptStileMidi", 12, 410, 112, 26);
    FStileMidiCombo = Crea<QComboBox>(s, "FStileMidiCombo", 128, 410, 160, 26);
    FOptRiverberoMidi = Crea<QCheckBox>(s, "FOptRiverberoMidi", 12, 446, 112, 26);
    FRiverberoMidiCombo = Crea<QComboBox>(s, "FRiverberoMidiCombo", 128, 446, 160, 26);
    FOptKitBatteriaMidi = Crea<QCheckBox>(s, "FOptKitBatteriaMidi", 12, 482, 112, 26);
    FKitBatteriaCombo = Crea<QComboBox>(s, "FKitBatteriaCombo", 128, 482, 160, 26);
    // The channel editors start disabled, and AggiornaControlliVariante does not touch them: it
    // handles only the three variant lists.
    for (QWidget* w :
         std::initializer_list<QWidget*>{FProgrammaCanaleCombo, FVolumeCanaleTrack, FTrasposizioneCanaleCombo}) {
        w->setEnabled(false);
    }
}

void TOpzioniAudioMidi::CostruisciSchedaAudio(QWidget* s) {
    LblOpzioniAudio = CreaEtichetta(s, "LblOpzioniAudio", 12, 8, 276, 48);
    FOptSoundFont = Crea<QCheckBox>(s, "FOptSoundFont", 12, 60, 276, 24);
    FOptSoundFont->setChecked(true);
    FSf2Path = Crea<QLineEdit>(s, "FSf2Path", 12, 88, 190, 28);
    FSf2Path->setReadOnly(true);
    FSf2Browse = CreaBottone(s, "FSf2Browse", 210, 88, 78, 28);
    FBtnAnalisi = Crea<QPushButton>(s, "FBtnAnalisi", 12, 270, 276, 36);
}

// Call it once: addItem appends, so a second call would double every list. The order of the
// entries is part of the saved settings, since the style, reverb and kit choices are kept as
// indexes; inserting an entry in the middle would change what stored values select.
void TOpzioniAudioMidi::RiempiListe() {
    // The range comes before the value, because the default maximum of 99 would cut 100 down. The
    // lowest setting is 1, so the slider cannot give 0.
    FVolumeCanaleTrack->setRange(1, 200);
    FVolumeCanaleTrack->setValue(100);
    const std::string semitoni = TestoLingua("semitoni", "semitones");
    // Index = semitones + 12: -12 is entry 0, no shift is entry 12 and +3 is entry 15.
    for (int s = -12; s <= 12; ++s) {
        FTrasposizioneCanaleCombo->addItem(Q((s > 0 ? "+" : "") + std::to_string(s) + " " + semitoni));
    }
    // Entry 0 keeps the original, so style k sits at index k + 1.
    FStileMidiCombo->addItem(Q(TestoLingua("Originale", "Original")));
    for (int k = 0; k < 14; ++k) FStileMidiCombo->addItem(Q(NomeStile(StileDaIndice(k))));
    for (const auto& [it, en] : {std::pair{"Nessuno", "Off"},
                                 {"Leggero", "Light"},
                                 {"Medio", "Medium"},
                                 {"Marcato", "Strong"},
                                 {"Massimo", "Maximum"}}) {
        FRiverberoMidiCombo->addItem(Q(TestoLingua(it, en)));
    }
    // Entry 0 leaves the kit as it is; the named kits start at index 1.
    FKitBatteriaCombo->addItem(Q(TestoLingua("Come nel brano", "As in the song")));
    for (const char* kit : {"Standard", "Room", "Power", "Electronic", "TR-808", "Jazz", "Brush", "Orchestra"}) {
        FKitBatteriaCombo->addItem(QString::fromLatin1(kit));
    }
    // The index is the zero-based program number and the label counts from 1: index 40 reads "GM
    // 41".
    for (int p = 0; p < 128; ++p) {
        FProgrammaCanaleCombo->addItem(Q("GM " + std::to_string(p + 1) + " — " + NomeStrumentoGM(p)));
    }
    // The size is tied to kNumCorrezioniMidi: an extra pair does not compile, while a missing one
    // would leave null texts for the loop below.
    static const std::pair<const char*, const char*> kCorrezioni[kNumCorrezioniMidi] = {
        {"Ripulisci eventi anomali e note bloccate", "Repair abnormal events and stuck notes"},
        {"Correggi fiati e chitarre", "Correct winds and guitars"},
        {"Applica groove leggero alle parti meccaniche", "Apply light groove to mechanical parts"},
        {"Correggi doppi colpi e pan batteria", "Fix double hits and drum panning"},
        {"Smussa volume ed espressione", "Smooth volume and expression"},
        {"Ammorbidisci gli accenti del pianoforte", "Soften piano accents"},
        {"Respiro dei fiati (soffio, vibrato, legato, scoop)", "Wind breath (air, vibrato, legato, scoop)"},
        {"Raddoppia gli strumenti d'insieme", "Double ensemble instruments"},
        {"Trasforma cori GM in archi", "Change GM choir programs to strings"}};
    for (const auto& [it, en] : kCorrezioni) {
        // Giving the list as parent appends the row and makes the list its owner.
        auto* riga = new QListWidgetItem(Q(TestoLingua(it, en)), FCorrezioniAvanzate);
        riga->setFlags(riga->flags() | Qt::ItemIsUserCheckable);
        // A row shows its check box only once a check state has been set; the flag alone is not
        // enough.
        riga->setCheckState(Qt::Unchecked);
        riga->setSizeHint(QSize(0, Sc(34)));
    }
    // Entry 12 is no transposition. A combo box selects its first item when filled, which here
    // would mean -12 semitones.
    FTrasposizioneCanaleCombo->setCurrentIndex(12);
    FStileMidiCombo->setCurrentIndex(0);
    FRiverberoMidiCombo->setCurrentIndex(0);
    FKitBatteriaCombo->setCurrentIndex(0);
}

void TOpzioniAudioMidi::SelezionaScheda(int pagina) {
    Pagine->setCurrentIndex(pagina);
    AggiornaStileSchede();
}

// Colours the label of the current page white on TemaAcc and the other two TemaAcc on TemaChip. It
// reads the index from Pagine, so it must run after the page has changed.
void TOpzioniAudioMidi::AggiornaStileSchede() {
    QLabel* etichette[3] = {LblSchedaMidi, LblSchedaCorrezioni, LblSchedaAudio};
    for (int i = 0; i < 3; ++i) {
        const bool attiva = i == Pagine->currentIndex();
        QPalette tavolozza = etichette[i]->palette();
        tavolozza.setColor(QPalette::Window, attiva ? TemaAcc : TemaChip);
        tavolozza.setColor(QPalette::WindowText, attiva ? QColor(Qt::white) : TemaAcc);
        etichette[i]->setPalette(tavolozza);
        QFont font = etichette[i]->font();
        font.setPixelSize(Sc(13));
        font.setBold(true);
        etichette[i]->setFont(font);
    }
}

// Spreads the three labels over the width of Pagine with two gaps of 6. For a width of 316 at x =
// 12 each gets (316 - 12) / 3 = 101, placed at 12, 119 and 226.
void TOpzioniAudioMidi::RiallineaSchede() {
    const int w = (Pagine->width() - Sc(12)) / 3;
    if (w < Sc(40)) return;
    const int x = Pagine->x();
    LblSchedaMidi->setGeometry(x, LblSchedaMidi->y(), w, LblSchedaMidi->height());
    LblSchedaCorrezioni->setGeometry(x + w + Sc(6), LblSchedaCorrezioni->y(), w, LblSchedaCorrezioni->height());
    const int sinistra = x + 2 * w + Sc(12);
    // The last label runs to the right edge of Pagine and takes up the rounding remainder, here
    // 102 instead of 101.
    LblSchedaAudio->setGeometry(sinistra, LblSchedaAudio->y(), x + Pagine->width() - sinistra,
                                LblSchedaAudio->height());
}

// A disabled list keeps its index, so LeggiOpzioniVarianti still returns the choice and it is
// there again when the box is checked.
void TOpzioniAudioMidi::AggiornaControlliVariante() {
    FStileMidiCombo->setEnabled(FOptStileMidi->isChecked());
    FRiverberoMidiCombo->setEnabled(FOptRiverberoMidi->isChecked());
    FKitBatteriaCombo->setEnabled(FOptKitBatteriaMidi->isChecked());
}

// The limits for stored indexes. After RiempiListe they are 15 styles, 5 reverb levels and 9 kits,
// counting the neutral first entry of each.
TVociVarianti TOpzioniAudioMidi::VociVarianti() const {
    return {FStileMidiCombo->count(), FRiverberoMidiCombo->count(), FKitBatteriaCombo->count()};
}

// The corrections come from the caller and are copied in; the check marks in FCorrezioniAvanzate
// are not read here.
TOpzioniVarianti TOpzioniAudioMidi::LeggiOpzioniVarianti(const std::array<bool, kNumCorrezioniMidi>& correzioni) const {
    TOpzioniVarianti o;
    o.UsaStileVarianteMidi = FOptStileMidi->isChecked();
    o.UsaMandataRiverberoMidi = FOptRiverberoMidi->isChecked();
    o.UsaKitBatteriaMidi = FOptKitBatteriaMidi->isChecked();
    o.StileVarianteMidi = FStileMidiCombo->currentIndex();
    o.MandataRiverberoMidi = FRiverberoMidiCombo->currentIndex();
    o.KitBatteriaMidi = FKitBatteriaCombo->currentIndex();
    o.Correzioni = correzioni;
    return o;
}

// The reverse of LeggiOpzioniVarianti except for Correzioni, which the caller has to show itself.
// Indexes are expected to lie within the lists already, as loading clamps them to VociVarianti.
void TOpzioniAudioMidi::MostraOpzioniVarianti(const TOpzioniVarianti& o) {
    FOptStileMidi->setChecked(o.UsaStileVarianteMidi);
    FOptRiverberoMidi->setChecked(o.UsaMandataRiverberoMidi);
    FOptKitBatteriaMidi->setChecked(o.UsaKitBatteriaMidi);
    FStileMidiCombo->setCurrentIndex(o.StileVarianteMidi);
    FRiverberoMidiCombo->setCurrentIndex(o.MandataRiverberoMidi);
    FKitBatteriaCombo->setCurrentIndex(o.KitBatteriaMidi);
}
