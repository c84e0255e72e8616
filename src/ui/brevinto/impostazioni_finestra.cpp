/*
 * Moves settings between the global settings file and the window's controls, and switches the
 * SoundFont between the global one and the song's own. Loading raises CaricamentoImpostazioni,
 * which makes SalvaImpostazioni return at once, so half-filled controls are not written back.
 * UsaVersioneBrano, set by the version combo, decides on saving whether the field's SoundFont may
 * replace the stored global one. The last folders of the two file fields are kept in the same
 * file, and failures there are swallowed.
 */
#include "ui/brevinto/impostazioni_finestra.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>

#include <filesystem>

#include "analysis/analisi_canali.h"
#include "midi/tracce_dichiarate.h"
#include "pipeline/configurazione_sidecar.h"
#include "pipeline/griglia_canali.h"
#include "pipeline/intonazione_render.h"
#include "pipeline/opzioni_brano.h"
#include "pipeline/preparazione_canale.h"
#include "platform/dialoghi.h"
#include "platform/file_ini.h"
#include "platform/file_semplici.h"
#include "platform/qt/chiamate_accodate.h"
#include "platform/testo_ascii.h"
#include "services/cartella_musica.h"
#include "services/cartelle.h"
#include "services/lingua_avvio.h"
#include "services/registro_errori.h"
#include "services/sidecar.h"
#include "settings/impostazioni_globali.h"
#include "ui/brevinto.h"
#include "ui/brevinto/controlli_suono.h"
#include "ui/brevinto/pannello_canali.h"
#include "ui/proposte_finestra.h"

namespace fs = std::filesystem;

namespace {

// Debian's General MIDI SoundFont, the bank a first start offers.
const char* const kSoundFontPredefinito = "/usr/share/sounds/sf2/default-GM.sf2";

// Resets the loading flag however the loading ends.
struct TCaricamento {
    // Refers to the window object's own flag. Clearing it a second time does no harm, which
    // CaricaImpostazioniSalvate relies on.
    bool& flag;
    explicit TCaricamento(bool& f) : flag(f) { flag = true; }
    ~TCaricamento() { flag = false; }
};

// A slider that does not exist is skipped.
void ImpostaSlider(QSlider* barra, int32_t valore) {
    if (barra) barra->setValue(valore);
}

}  // namespace

TImpostazioniFinestra::TImpostazioniFinestra(TFbrevinto& finestra) : QObject(&finestra), finestra_(finestra) {
    setObjectName(QStringLiteral("Impostazioni"));
}

void TImpostazioniFinestra::CreaComboVersioni() {
    cb_configsf2 = new QComboBox(&finestra_);
    cb_configsf2->setObjectName(QStringLiteral("cb_configsf2"));
    // Every index change from here on runs the handler; code that refills the combo has to block
    // its signals.
    connect(cb_configsf2, &QComboBox::currentIndexChanged, this, platform::Protetto([this] { cb_configsf2Change(); }));
}

// The error_code forms do not throw: a path that cannot be examined counts as absent. The default
// bank is tried after the saved settings, so a remembered name takes precedence over it.
void TImpostazioniFinestra::CaricaImpostazioni() {
    std::error_code ec;
    if (fs::exists(finestra_.PercorsoIni, ec)) CaricaImpostazioniSalvate();
    // No SoundFont remembered: Debian's General MIDI bank, so that a first song plays at once.
    if (finestra_.f_sf2->FileName().empty() && fs::is_regular_file(kSoundFontPredefinito, ec)) {
        // With the flag up, a save triggered by this change does nothing, so offering the default
        // bank does not by itself write the settings file.
        const TCaricamento caricamento(CaricamentoImpostazioni);
        finestra_.f_sf2->ImpostaFileName(kSoundFontPredefinito);
        finestra_.FileNameEditChange(finestra_.f_sf2);
    }
}

// Puts the SoundFont in first, then the song, then the sound controls. The flag stays up
// throughout, because setting the controls can fire change handlers that save.
void TImpostazioniFinestra::CaricaImpostazioniSalvate() {
    const TImpostazioniGlobali imp = CaricaImpostazioniGlobali(finestra_.PercorsoIni, true);
    const TCaricamento caricamento(CaricamentoImpostazioni);
    finestra_.f_sf2->ImpostaFileName(imp.UltimoSf2);
    TTestiGriglia griglia = finestra_.P_sf2->TestiGriglia();
    // Cell [1][1] needs at least two rows and two columns; a smaller grid is left alone.
    if (griglia.Righe.size() > 1 && griglia.Colonne > 1) {
        griglia.Righe[1][1] = imp.UltimoSf2;
        finestra_.P_sf2->MostraGriglia(griglia);
    }
    finestra_.FileNameEditChange(finestra_.f_sf2);
    finestra_.f_midikar->ImpostaFileName(imp.UltimoMidi);
    finestra_.FileNameEditChange(finestra_.f_midikar);
    const auto voci = finestra_.Suono->RadioGroupMotore->findChildren<QRadioButton*>();
    int32_t motore = 0;
    // Saved engines 3 and 4 share the third button. With three buttons, a saved 1 stays 1, a 4
    // becomes 2, and 7 or -1 falls back to 0. The group must already hold its buttons, since even
    // the fallback indexes the list.
    if ((imp.Motore == 3 || imp.Motore == 4) && voci.size() > 2)
        motore = 2;
    else if (imp.Motore >= 0 && imp.Motore < static_cast<int32_t>(voci.size()))
        motore = imp.Motore;
    voci[motore]->setChecked(true);
    ImpostaSlider(finestra_.Suono->tb_volume, imp.Volume);
    ImpostaSlider(finestra_.Suono->tb_drumintens, imp.DrumIntens);
    finestra_.Suono->ImpostaKitBatteria(imp.DrumKit);
    {
        // The box's signals are blocked while it is set, and its choice is then applied directly
        // by the call below. That call takes "without reverb", hence the negation.
        const QSignalBlocker blocco(finestra_.Suono->cb_riverbatt);
        finestra_.Suono->cb_riverbatt->setChecked(imp.RiverberoBatteria);
    }
    ApplicaSceltaBatteria(std::nullopt, !imp.RiverberoBatteria);
    ImpostaSlider(finestra_.Suono->tb_tonalita, imp.Tonalita);
    ImpostaSlider(finestra_.Suono->tb_chmute, imp.ChMute);
    ImpostaSlider(finestra_.Suono->tb_chmute2ch, imp.ChMute2);
    // The saved value is a position in the combo, not a file name. If the list is now too short
    // for it, the present selection stays.
    if (imp.RiverberoIR >= 0 && imp.RiverberoIR < finestra_.Suono->cb_riverberoIR->count())
        finestra_.Suono->cb_riverberoIR->setCurrentIndex(imp.RiverberoIR);
    // Lowered by hand so that the last call already runs with loading over; the guard lowers it
    // again on return.
    CaricamentoImpostazioni = false;
    finestra_.Suono->AggiornaDisponibilitaIR(finestra_.Job.InElaborazione);
}

// Returning early matters while loading or creating the window: the controls then hold a mix of
// old and new values, which would overwrite good settings.
void TImpostazioniFinestra::SalvaImpostazioni() {
    if (CaricamentoImpostazioni || finestra_.InCreazione) return;
    std::error_code ec;
    // One read of the file serves the load and the save.
    const bool esiste = fs::exists(finestra_.PercorsoIni, ec);
    platform::FileIni ini = esiste ? platform::FileIni(finestra_.PercorsoIni) : platform::FileIni();
    // Starts from the stored values, so any setting not assigned below is written back as it was
    // read. Without a file the defaults take that part.
    TImpostazioniGlobali imp = esiste ? CaricaImpostazioniGlobali(ini, true) : ImpostazioniDiDefault();
    // Read before UltimoSf2 is overwritten. With the song's version in force, bank A stored and
    // bank B in the field, A is saved again; if the stored name is blank, B is saved.
    const std::string globale = imp.UltimoSf2;
    imp.UltimoMidi = finestra_.f_midikar->FileName();
    imp.UltimoSf2 = finestra_.f_sf2->FileName();
    // A song's own SoundFont never becomes everybody's default.
    if (UsaVersioneBrano && !TestoVuoto(globale)) imp.UltimoSf2 = globale;
    // No checked engine (-1) is saved as 0, a value the loader accepts.
    imp.Motore = std::max(finestra_.Suono->IndiceMotore(), 0);
    imp.Volume = finestra_.Suono->tb_volume->value();
    imp.DrumIntens = finestra_.Suono->tb_drumintens->value();
    imp.Tonalita = finestra_.Suono->tb_tonalita->value();
    imp.ChMute = finestra_.Suono->tb_chmute->value();
    imp.ChMute2 = finestra_.Suono->tb_chmute2ch->value();
    imp.DrumKit = finestra_.KitBatteriaScelto();
    imp.RiverberoBatteria = finestra_.Suono->cb_riverbatt->isChecked();
    imp.RiverberoIR = finestra_.Suono->cb_riverberoIR->currentIndex();
    // Without a file, ini was built with no path; it gets one here, before anything is written.
    if (!esiste) ini = platform::FileIni(finestra_.PercorsoIni);
    SalvaImpostazioniGlobali(ini, imp);
    // Playback counts as busy here, whereas the load above looks only at processing.
    finestra_.Suono->AggiornaDisponibilitaIR(finestra_.Job.InElaborazione || finestra_.Job.InRiproduzione);
}

// The signals stay blocked to the end, so cb_configsf2Change does not run: selecting the song's
// version here sets the flag but does not load its SoundFont.
void TImpostazioniFinestra::AggiornaComboBoxConfig() {
    const QSignalBlocker blocco(cb_configsf2);
    cb_configsf2->clear();
    cb_configsf2->addItem(
        QString::fromStdString(TestoLingua("Configurazione Globale (da INI)", "Global Configuration (from INI)")));
    const std::string midi = finestra_.f_midikar->FileName();
    if (midi.empty()) {
        cb_configsf2->setCurrentIndex(0);
        cb_configsf2->setEnabled(false);
        return;
    }
    if (SidecarEsiste(midi)) {
        // For song.mid this gives "song_sf2.txt)", whose bracket closes the one opened in the
        // label.
        const std::string nome = fs::path(midi).stem().string() + "_sf2.txt)";
        cb_configsf2->addItem(
            QString::fromStdString(TestoLingua("Configurazione Specifica (", "Specific Configuration (") + nome));
        cb_configsf2->setCurrentIndex(1);
        UsaVersioneBrano = true;
    } else {
        cb_configsf2->setCurrentIndex(0);
        UsaVersioneBrano = false;
    }
    cb_configsf2->setEnabled(true);
}

// Item 1 exists only when the song has its own settings file; any other index is treated as the
// global version.
void TImpostazioniFinestra::cb_configsf2Change() {
    if (cb_configsf2->currentIndex() == 1) {
        UsaVersioneBrano = true;
        CaricaConfigurazioneSidecar();
        return;
    }
    UsaVersioneBrano = false;
    // The global version: the stored global SoundFont comes back, or the song's own one
    // would be saved as everybody's default at the next change.
    std::error_code ec;
    if (!fs::exists(finestra_.PercorsoIni, ec)) return;
    try {
        const std::string globale = CaricaImpostazioniGlobali(finestra_.PercorsoIni, false).UltimoSf2;
        // A blank stored name leaves the present SoundFont in the field, so the field is not
        // emptied by the switch.
        if (TestoVuoto(globale)) return;
        finestra_.f_sf2->ImpostaFileName(globale);
        TTestiGriglia griglia = finestra_.P_sf2->TestiGriglia();
        if (griglia.Righe.size() > 1 && griglia.Colonne > 1) {
            griglia.Righe[1][1] = globale;
            finestra_.P_sf2->MostraGriglia(griglia);
        }
    } catch (const std::exception& e) {
        platform::MostraMessaggio(e.what(), platform::TipoMessaggio::tmErrore);
    }
}

// Works on copies of the name and the grid, and shows them only when the pipeline function of the
// same name, reached through ::, reports success.
void TImpostazioniFinestra::CaricaConfigurazioneSidecar() {
    std::string soundFont = finestra_.f_sf2->FileName();
    TTestiGriglia griglia = finestra_.P_sf2->TestiGriglia();
    if (!::CaricaConfigurazioneSidecar(finestra_.f_midikar->FileName(), soundFont, griglia, finestra_.PercorsoIni))
        return;
    finestra_.P_sf2->MostraGriglia(griglia);
    // With the same bank as before, the change handling of the field is not run again.
    if (soundFont == finestra_.f_sf2->FileName()) return;
    finestra_.f_sf2->ImpostaFileName(soundFont);
    finestra_.FileNameEditChange(finestra_.f_sf2);
}

// Returns a folder only if it still exists. No settings path, no entry, a vanished folder or a
// read error all give "", which callers take as the cue for their default.
std::string TImpostazioniFinestra::LeggiUltimaDir(const std::string& chiave) const {
    if (finestra_.PercorsoIni.empty()) return "";
    try {
        const std::string cartella = platform::FileIni(finestra_.PercorsoIni).ReadString("Cartelle", chiave, "");
        std::error_code ec;
        return !cartella.empty() && fs::is_directory(cartella, ec) ? cartella : "";
    } catch (const std::exception&) {
        return "";
    }
}

// An empty folder is not written, so the last good one stays stored.
void TImpostazioniFinestra::ScriviUltimaDir(const std::string& chiave, const std::string& cartella) const {
    if (finestra_.PercorsoIni.empty() || cartella.empty()) return;
    try {
        platform::FileIni ini(finestra_.PercorsoIni);
        ini.WriteString("Cartelle", chiave, cartella);
        ini.UpdateFile();
    } catch (const std::exception&) {
        // A folder not remembered only costs the user a few clicks next time.
    }
}

namespace {

// The folder of an accepted file, when it exists.
std::string CartellaAccettata(const std::string& nome) {
    std::error_code ec;
    // Making the name absolute first gives a bare "a.mid" the current directory as its folder
    // instead of an empty parent. The error is tested before the result is used.
    const fs::path cartella = fs::absolute(nome, ec).parent_path();
    return !ec && !cartella.empty() && fs::is_directory(cartella, ec) ? cartella.string() : "";
}

}  // namespace

// A name without a usable folder changes neither the field's starting folder nor the stored one.
void TImpostazioniFinestra::MidiKarAcceptFileName(const std::string& nome) {
    const std::string cartella = CartellaAccettata(nome);
    if (cartella.empty()) return;
    finestra_.f_midikar->CartellaIniziale = cartella;
    ScriviUltimaDir("UltimaDirMidi", cartella);
}

void TImpostazioniFinestra::Sf2AcceptFileName(const std::string& nome) {
    const std::string cartella = CartellaAccettata(nome);
    if (!cartella.empty()) {
        finestra_.f_sf2->CartellaIniziale = cartella;
        ScriviUltimaDir("UltimaDirSF2", cartella);
    }
    // Outside the folder test, so it is called for every accepted bank, even one whose folder
    // could not be determined.
    AvvisaIntonazioneBanco(nome);
}

// The rating of a bank from the stored tuning measurements is not part of the program yet,
// so no bank is reported either way.
void TImpostazioniFinestra::AvvisaIntonazioneBanco(const std::string&) {}

// Reads the stored folders first and falls back to the music folder for songs and the home folder
// for banks. The accept handlers then keep both the fields and the file up to date as the user
// picks files.
void TImpostazioniFinestra::ImpostaCartelleIniziali() {
    const std::string midi = LeggiUltimaDir("UltimaDirMidi");
    finestra_.f_midikar->CartellaIniziale = midi.empty() ? TrovaCartellaMusica() : midi;
    const std::string banchi = LeggiUltimaDir("UltimaDirSF2");
    finestra_.f_sf2->CartellaIniziale = banchi.empty() ? CartellaHomeUtente() : banchi;
    finestra_.f_midikar->OnAccetta = [this](const std::string& nome) { MidiKarAcceptFileName(nome); };
    finestra_.f_sf2->OnAccetta = [this](const std::string& nome) { Sf2AcceptFileName(nome); };
}
