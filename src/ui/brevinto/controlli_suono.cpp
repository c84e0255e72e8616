/*
 * Builds the sound controls and carries each change on to the value labels, the channel grid and
 * the saved settings. The constructor only creates the widgets; Prepara then gives them ranges,
 * items and connections, and needs the window's channel panel to exist because the drum kit list
 * is read from its grid. The selected engine steers much of the rest: index 2, the sfz engine,
 * changes the kit list and disables the reverb combo. Grid changes follow one path: take a copy of
 * the texts, alter it, and show it again through the panel.
 */
#include "ui/brevinto/controlli_suono.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

#include <array>
#include <filesystem>
#include <iterator>
#include <utility>

#include "audio/motore_sfizz.h"
#include "pipeline/controlli_render.h"
#include "pipeline/griglia_canali.h"
#include "pipeline/kit_sfz.h"
#include "pipeline/preparazione_canale.h"
#include "platform/dialoghi.h"
#include "platform/qt/chiamate_accodate.h"
#include "platform/qt/tema.h"
#include "services/lingua.h"
#include "settings/impostazioni_effettive.h"
#include "ui/brevinto.h"
#include "ui/brevinto/pannello_canali.h"

TControlliSuono::TControlliSuono(TFbrevinto& finestra)
    : QObject(&finestra),
      cb_riverberoIR(new QComboBox(&finestra)),
      tb_tonalita(new QSlider(Qt::Horizontal, &finestra)),
      tb_drumintens(new QSlider(Qt::Horizontal, &finestra)),
      tb_volume(new QSlider(Qt::Horizontal, &finestra)),
      tb_chmute(new QSlider(Qt::Horizontal, &finestra)),
      tb_chmute2ch(new QSlider(Qt::Horizontal, &finestra)),
      lton(new QLabel(&finestra)),
      ldrum(new QLabel(&finestra)),
      lvol(new QLabel(&finestra)),
      lmute(new QLabel(&finestra)),
      lmute1(new QLabel(&finestra)),
      cb_drumkit(new QComboBox(&finestra)),
      cb_riverbatt(new QCheckBox(&finestra)),
      RadioGroupMotore(new QGroupBox(&finestra)),
      finestra_(finestra) {
    setObjectName(QStringLiteral("ControlliSuono"));
}

void TControlliSuono::Prepara() {
    // The range comes before the value because setValue clamps to the current range, by default 0
    // to 99. No slider is connected yet, so these starting values trigger no save.
    const auto slider = [](QSlider* s, const char* nome, int minimo, int massimo, int valore) {
        s->setObjectName(QString::fromLatin1(nome));
        s->setRange(minimo, massimo);
        s->setValue(valore);
    };
    slider(tb_tonalita, "tb_tonalita", -24, 24, 0);
    slider(tb_drumintens, "tb_drumintens", 0, 200, 90);
    slider(tb_volume, "tb_volume", 1, 100, 90);
    slider(tb_chmute, "tb_chmute", 0, 16, 4);
    slider(tb_chmute2ch, "tb_chmute2ch", 0, 16, 0);
    int y = Sc(140);
    const std::pair<QSlider*, QLabel*> coppie[] = {
        {tb_tonalita, lton}, {tb_drumintens, ldrum}, {tb_volume, lvol}, {tb_chmute, lmute}, {tb_chmute2ch, lmute1}};
    // Matched by index with the pairs above, so both lists must keep the same order. The rows
    // start at 140 and step by 28: 140, 168, 196, 224, 252, before scaling.
    const char* nomiValori[] = {"lton", "ldrum", "lvol", "lmute", "lmute1"};
    for (size_t i = 0; i < std::size(coppie); ++i) {
        auto [barra, valore] = coppie[i];
        barra->setGeometry(Sc(24), y, Sc(240), Sc(22));
        valore->setObjectName(QString::fromLatin1(nomiValori[i]));
        valore->setGeometry(Sc(270), y, Sc(84), Sc(22));
        connect(barra, &QSlider::valueChanged, this, platform::Protetto([this] {
                    AggiornaValoriTrackbar();
                    finestra_.Impostazioni->SalvaImpostazioni();
                }));
        y += Sc(28);
    }
    // Qt runs slots in the order they were connected, so for a mute slider the label update and
    // the save come first and the grid follows.
    for (QSlider* barra : {tb_chmute, tb_chmute2ch})
        connect(barra, &QSlider::valueChanged, this,
                platform::Protetto([this] { finestra_.P_sf2->SincronizzaMuteGrigliaDaSliders(); }));
    connect(tb_tonalita, &QSlider::valueChanged, this, platform::Protetto([this] { AllineaOttavaBassi(); }));
    // The engine buttons do not exist yet, so IndiceMotore returns -1 here and the kit list is
    // first filled as for an engine other than sfz.
    CreaControlliBatteria();

    RadioGroupMotore->setObjectName(QStringLiteral("RadioGroupMotore"));
    auto* righe = new QHBoxLayout(RadioGroupMotore);
    for (const char* voce : {"MediumQuality sf2", "MaximizeQuality sf2"})
        righe->addWidget(new QRadioButton(QString::fromLatin1(voce), RadioGroupMotore));
    // The buttons' creation order is the engine index, and this one must stay third because the
    // code tests for index 2. Without sfizz the button is missing and that index never occurs.
    if (IsSfizzAvailable()) righe->addWidget(new QRadioButton(QStringLiteral("HigherQuality sfz"), RadioGroupMotore));
    RadioGroupMotore->findChildren<QRadioButton*>().front()->setChecked(true);
    // clicked is emitted for the user's action but not for setChecked, so code that selects an
    // engine must call RadioGroupMotoreClick itself.
    for (QRadioButton* voce : RadioGroupMotore->findChildren<QRadioButton*>())
        connect(voce, &QRadioButton::clicked, this, platform::Protetto([this] { RadioGroupMotoreClick(true); }));
    RadioGroupMotore->setGeometry(Sc(360), Sc(140), Sc(220), Sc(90));

    cb_riverberoIR->setObjectName(QStringLiteral("cb_riverberoIR"));
    // Items and starting index are set before the connection below, so filling the combo does not
    // save the settings.
    finestra_.ComboRiverberoNellaLingua();
    cb_riverberoIR->setCurrentIndex(0);
    connect(cb_riverberoIR, &QComboBox::currentIndexChanged, this,
            platform::Protetto([this] { finestra_.Impostazioni->SalvaImpostazioni(); }));
    cb_riverberoIR->setGeometry(Sc(360), Sc(240), Sc(220), Sc(24));
}

void TControlliSuono::CreaControlliBatteria() {
    cb_drumkit->setObjectName(QStringLiteral("cb_drumkit"));
    cb_drumkit->setGeometry(Sc(360), Sc(272), Sc(160), Sc(24));
    cb_riverbatt->setObjectName(QStringLiteral("cb_riverbatt"));
    cb_riverbatt->setGeometry(Sc(524), Sc(272), Sc(80), Sc(24));
    PopolaKitBatteria(GetLanguage() == langEN);
    // Passes only the reverb half of the drum choice, with nullopt in place of the kit. toggled
    // also fires when code changes the box, so this runs then too.
    connect(cb_riverbatt, &QCheckBox::toggled, this, platform::Protetto([this] {
                ApplicaSceltaBatteria(std::nullopt, BatteriaSenzaRiverberoScelta());
                finestra_.Impostazioni->SalvaImpostazioni();
            }));
}

void TControlliSuono::AllineaComboBatteria() { PopolaKitBatteria(GetLanguage() == langEN); }

// Rebuilds the kit list for the language, the engine and the sfz kits found for the grid's drum
// cell. kitSfz_ is refreshed together with the combo because cb_drumkitChange later interprets the
// combo's index against it; the two must stay in step.
void TControlliSuono::PopolaKitBatteria(bool inglese) {
    const int32_t scelta = cb_drumkit->currentIndex();
    const TTestiGriglia griglia = finestra_.P_sf2->TestiGriglia();
    kitSfz_ = RaccogliSfzBatteria(CellaBatteriaGriglia(griglia), finestra_.PercorsoIni);
    // Without this, clear and the selections below would run cb_drumkitChange, which can rewrite
    // the grid and saves the settings. Any new exit from this method must still restore the
    // connection.
    disconnect(cb_drumkit, &QComboBox::currentIndexChanged, this, nullptr);
    cb_drumkit->clear();
    for (const auto& voce : VociKitBatteria(inglese, IndiceMotore() == 2, kitSfz_))
        cb_drumkit->addItem(QString::fromStdString(voce));
    // The old choice is kept by position, which works only for the fixed entries. Positions from
    // kPrimaVoceKitSfz on depend on the kits found, so they fall back to 0, as does the -1 of an
    // empty combo.
    cb_drumkit->setCurrentIndex(scelta >= 0 && scelta < kPrimaVoceKitSfz ? scelta : 0);
    // With the sfz engine the grid has the last word: a kit matching its drum cell replaces the
    // position kept above, while a negative result leaves it.
    if (IndiceMotore() == 2) {
        const int32_t voceSfz = VoceKitSfzDellaCella(griglia, kitSfz_);
        if (voceSfz >= 0) cb_drumkit->setCurrentIndex(voceSfz);
    }
    connect(cb_drumkit, &QComboBox::currentIndexChanged, this, platform::Protetto([this] { cb_drumkitChange(); }));
    // The tooltip quotes the first entry as just filled in, so its wording follows the current
    // language.
    const std::string prima = cb_drumkit->itemText(0).toStdString();
    cb_drumkit->setToolTip(QString::fromStdString(
        inglese ? "Drum kit (channel 10). \"" + prima +
                      "\" keeps the MIDI's own kit (or the one chosen by the style). If the SoundFont has no such kit, "
                      "the Standard one plays."
                : "Kit della batteria (canale 10). \"" + prima +
                      "\" lascia il kit del MIDI (o quello deciso dallo stile). Se il SoundFont non ha il kit scelto "
                      "suona lo Standard."));
    cb_riverbatt->setText(QString::fromLatin1(inglese ? "Reverb" : "Riverbero"));
    cb_riverbatt->setToolTip(QString::fromLatin1(
        inglese ? "Reverb on the drums. Off = dry drums. Applies to SoundFont (sf2) drums; sfz kits may carry their "
                  "own ambience."
                : "Riverbero sulla batteria. Spento = batteria asciutta. Vale per le batterie SoundFont (sf2); i kit "
                  "sfz possono avere un ambiente proprio."));
}

void TControlliSuono::cb_drumkitChange() {
    TTestiGriglia griglia = finestra_.P_sf2->TestiGriglia();
    // The grid and its sidecar are rewritten only with at least 12 rows and 2 columns and when
    // ApplicaVoceKitGriglia returns true. The drum choice and the settings are stored in either
    // case.
    if (griglia.Righe.size() > 11 && griglia.Colonne > 1 &&
        ApplicaVoceKitGriglia(griglia, cb_drumkit->currentIndex(), kitSfz_)) {
        finestra_.P_sf2->MostraGriglia(griglia);
        SalvaSidecarGrigliaSilenzioso(finestra_.f_midikar->FileName(), griglia);
    }
    ApplicaSceltaBatteria(KitBatteriaScelto(), BatteriaSenzaRiverberoScelta());
    finestra_.Impostazioni->SalvaImpostazioni();
}

void TControlliSuono::RadioGroupMotoreClick(bool daClic) {
    // At once, not queued: probes for an engine no longer chosen stop before anything else runs.
    finestra_.AnticipaSondeDelBrano();
    // After a click the handler returns to the event loop before the heavier work starts. Called
    // from code with false, the change is complete on return, so the caller can go on with the
    // updated controls.
    if (daClic)
        platform::AccodaChiamata(this, [this] { ApplicaCambioMotore(); });
    else
        ApplicaCambioMotore();
}

// The kit list and the reverb combo depend on the engine even with no song, so they are updated
// first. Without a song file there is no track information to refresh, and the method ends there.
void TControlliSuono::ApplicaCambioMotore() {
    AllineaComboBatteria();
    AggiornaDisponibilitaIR(finestra_.Job.InElaborazione || finestra_.Job.InRiproduzione);
    const std::string midi = finestra_.f_midikar->FileName();
    std::error_code ec;
    // With the error_code overload a path that cannot be examined gives false instead of throwing.
    if (midi.empty() || !std::filesystem::is_regular_file(midi, ec)) return;
    TTestiGriglia griglia = finestra_.P_sf2->TestiGriglia();
    finestra_.P_sf2->AggiornaInfoTracceGriglia(griglia);
    finestra_.P_sf2->MostraGriglia(griglia);
    finestra_.Impostazioni->SalvaImpostazioni();
}

// Parses the song itself and does nothing when it is missing or cannot be analysed. A caller that
// already holds the channel information uses the other overload and avoids a second parse.
void TControlliSuono::AllineaOttavaBassi() {
    const std::string midi = finestra_.f_midikar->FileName();
    std::error_code ec;
    TCanaliInfoArray info{};
    if (midi.empty() || !std::filesystem::is_regular_file(midi, ec) || !AnalizzaMidiCanali(midi, info)) return;
    AllineaOttavaBassi(info);
}

void TControlliSuono::AllineaOttavaBassi(const TCanaliInfoArray& info) {
    const std::string midi = finestra_.f_midikar->FileName();
    std::error_code ec;
    TTestiGriglia griglia = finestra_.P_sf2->TestiGriglia();
    // The alignment needs at least 6 columns and 18 rows; a smaller grid is left as it is.
    if (griglia.Colonne <= 5 || griglia.Righe.size() < 18 || midi.empty() ||
        !std::filesystem::is_regular_file(midi, ec))
        return;
    const std::array<TConteggiNote, 16> conteggi = ConteggiNoteBassi(midi, info);
    std::string righe;
    // Kept for comparison, so the panel is redrawn only when a cell really changed.
    const TTestiGriglia prima = griglia;
    AllineaOttavaBassiGriglia(midi, griglia, info, conteggi, tb_tonalita->value(), MemoriaBassi, righe);
    if (griglia.Righe != prima.Righe) finestra_.P_sf2->MostraGriglia(griglia);
    // The grid has already been updated by now; while the window is being built only the message
    // is held back. Empty text means there is no raised octave to report.
    if (righe.empty() || finestra_.InCreazione) return;
    const bool en = GetLanguage() == langEN;
    platform::MostraMessaggio(
        (en ? "With the chosen key, the bass would play mostly below C2, out of the instrument's useful range (it "
              "booms and sounds out of tune). Its octave has been raised:\n"
            : "Con la tonalita' scelta il basso suonerebbe per lo piu' sotto il Do2, fuori dall'estensione utile "
              "dello strumento (rimbomba e sembra stonato). La sua ottava e' stata alzata:\n") +
            righe,
        platform::TipoMessaggio::tmInformazione, en ? "Bass octave" : "Ottava del basso");
}

int32_t TControlliSuono::KitBatteriaScelto() const { return KitDaVoce(cb_drumkit->currentIndex()); }

// The box reads "Reverb" but the stored choice is its opposite: ticked gives false, unticked gives
// true.
bool TControlliSuono::BatteriaSenzaRiverberoScelta() const { return !cb_riverbatt->isChecked(); }

// A kit beyond the end of the list leaves the combo unchanged, and the entry still selected is
// what gets applied, not the requested number. When the index does change, setCurrentIndex also
// runs cb_drumkitChange; the call after it covers an unchanged index, for which Qt sends no
// signal.
void TControlliSuono::ImpostaKitBatteria(int32_t programma) {
    const int32_t voce = VoceDaKit(programma);
    if (voce < cb_drumkit->count()) cb_drumkit->setCurrentIndex(voce);
    ApplicaSceltaBatteria(KitBatteriaScelto(), std::nullopt);
}

// The key and mute texts depend on the language, so this must run after a language change as well
// as after a slider move.
void TControlliSuono::AggiornaValoriTrackbar() {
    const bool en = GetLanguage() == langEN;
    lton->setText(QString::fromStdString(TestoTonalita(tb_tonalita->value(), en)));
    lmute->setText(QString::fromStdString(TestoCanaleMuto(tb_chmute->value(), en)));
    lmute1->setText(QString::fromStdString(TestoCanaleMuto(tb_chmute2ch->value(), en)));
    lvol->setText(QString::number(tb_volume->value()) + QStringLiteral("%"));
    ldrum->setText(QString::number(tb_drumintens->value()) + QStringLiteral("%"));
}

void TControlliSuono::AggiornaDisponibilitaIR(bool occupato) {
    // Stays true if loading throws, so the combo then depends only on the job state and the
    // engine.
    bool riverbero = true;
    try {
        riverbero =
            CaricaImpostazioniEffettive(finestra_.PercorsoIni, finestra_.f_midikar->FileName(), false).UsaRiverbero;
    } catch (const std::exception&) {
        // An unreadable settings file leaves the combo as the defaults would.
    }
    cb_riverberoIR->setEnabled(riverbero && !occupato && IndiceMotore() != 2);
}

// Counts the buttons in creation order: 0 and 1 are the sf2 engines, 2 is sfz. Gives -1 while no
// button exists or none is checked.
int32_t TControlliSuono::IndiceMotore() const {
    const auto voci = RadioGroupMotore->findChildren<QRadioButton*>();
    for (int32_t i = 0; i < static_cast<int32_t>(voci.size()); ++i)
        if (voci[i]->isChecked()) return i;
    return -1;
}
