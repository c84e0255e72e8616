// The Brevinto window's settings between runs, its song-version combo, its file fields and
// their last folders.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>

#include <filesystem>

#include "analysis/analisi_canali.h"
#include "analysis/stato_proteggi_canto.h"
#include "midi/tracce_dichiarate.h"
#include "platform/testo_ascii.h"
#include "pipeline/configurazione_sidecar.h"
#include "pipeline/griglia_canali.h"
#include "pipeline/intonazione_render.h"
#include "pipeline/opzioni_brano.h"
#include "platform/dialoghi.h"
#include "platform/file_ini.h"
#include "platform/file_semplici.h"
#include "services/cartella_musica.h"
#include "services/cartelle.h"
#include "services/lingua_avvio.h"
#include "services/registro_errori.h"
#include "services/sidecar.h"
#include "settings/impostazioni_globali.h"
#include "ui/brevinto.h"
#include "ui/brevinto/pannello_canali.h"
#include "ui/proposte_finestra.h"

namespace fs = std::filesystem;

namespace {

// Debian's General MIDI SoundFont, the bank a first start offers.
const char* const kSoundFontPredefinito = "/usr/share/sounds/sf2/default-GM.sf2";

// Resets the loading flag however the loading ends.
struct TCaricamento {
    bool& flag;
    explicit TCaricamento(bool& f) : flag(f) { flag = true; }
    ~TCaricamento() { flag = false; }
};

void ImpostaSlider(QSlider* barra, int32_t valore) {
    if (barra) barra->setValue(valore);
}

}  // namespace

void TFbrevinto::CaricaImpostazioni() {
    std::error_code ec;
    if (fs::exists(PercorsoIni, ec)) CaricaImpostazioniSalvate();
    // No SoundFont remembered: Debian's General MIDI bank, so that a first song plays at once.
    if (f_sf2->FileName().empty() && fs::is_regular_file(kSoundFontPredefinito, ec)) {
        const TCaricamento caricamento(CaricamentoImpostazioni);
        f_sf2->ImpostaFileName(kSoundFontPredefinito);
        FileNameEditChange(f_sf2);
    }
}

void TFbrevinto::CaricaImpostazioniSalvate() {
    const TImpostazioniGlobali imp = CaricaImpostazioniGlobali(PercorsoIni, true);
    const TCaricamento caricamento(CaricamentoImpostazioni);
    f_sf2->ImpostaFileName(imp.UltimoSf2);
    TTestiGriglia griglia = P_sf2->TestiGriglia();
    if (griglia.Righe.size() > 1 && griglia.Colonne > 1) {
        griglia.Righe[1][1] = imp.UltimoSf2;
        P_sf2->MostraGriglia(griglia);
    }
    FileNameEditChange(f_sf2);
    f_midikar->ImpostaFileName(imp.UltimoMidi);
    FileNameEditChange(f_midikar);
    const auto voci = RadioGroupMotore->findChildren<QRadioButton*>();
    int32_t motore = 0;
    if ((imp.Motore == 3 || imp.Motore == 4) && voci.size() > 2) motore = 2;
    else if (imp.Motore >= 0 && imp.Motore < static_cast<int32_t>(voci.size())) motore = imp.Motore;
    voci[motore]->setChecked(true);
    ImpostaSlider(tb_volume, imp.Volume);
    ImpostaSlider(tb_drumintens, imp.DrumIntens);
    ImpostaKitBatteria(imp.DrumKit);
    {
        const QSignalBlocker blocco(cb_riverbatt);
        cb_riverbatt->setChecked(imp.RiverberoBatteria);
    }
    StatoProteggiCanto().BatteriaSenzaRiverbero = !imp.RiverberoBatteria;
    ImpostaSlider(tb_tonalita, imp.Tonalita);
    ImpostaSlider(tb_chmute, imp.ChMute);
    ImpostaSlider(tb_chmute2ch, imp.ChMute2);
    if (imp.RiverberoIR >= 0 && imp.RiverberoIR < cb_riverberoIR->count())
        cb_riverberoIR->setCurrentIndex(imp.RiverberoIR);
    CaricamentoImpostazioni = false;
    AggiornaDisponibilitaIR(Job.InElaborazione);
}

void TFbrevinto::SalvaImpostazioni() {
    if (CaricamentoImpostazioni || InCreazione) return;
    std::error_code ec;
    // One read of the file serves the load and the save.
    const bool esiste = fs::exists(PercorsoIni, ec);
    platform::FileIni ini = esiste ? platform::FileIni(PercorsoIni) : platform::FileIni();
    TImpostazioniGlobali imp = esiste ? CaricaImpostazioniGlobali(ini, true) : ImpostazioniDiDefault();
    const std::string globale = imp.UltimoSf2;
    imp.UltimoMidi = f_midikar->FileName();
    imp.UltimoSf2 = f_sf2->FileName();
    // A song's own SoundFont never becomes everybody's default.
    if (UsaVersioneBrano && !TestoVuoto(globale)) imp.UltimoSf2 = globale;
    imp.Motore = std::max(IndiceMotore(), 0);
    imp.Volume = tb_volume->value();
    imp.DrumIntens = tb_drumintens->value();
    imp.Tonalita = tb_tonalita->value();
    imp.ChMute = tb_chmute->value();
    imp.ChMute2 = tb_chmute2ch->value();
    imp.DrumKit = KitBatteriaScelto();
    imp.RiverberoBatteria = cb_riverbatt->isChecked();
    imp.RiverberoIR = cb_riverberoIR->currentIndex();
    if (!esiste) ini = platform::FileIni(PercorsoIni);
    SalvaImpostazioniGlobali(ini, imp);
    AggiornaDisponibilitaIR(Job.InElaborazione || Job.InRiproduzione);
}

void TFbrevinto::AggiornaComboBoxConfig() {
    const QSignalBlocker blocco(cb_configsf2);
    cb_configsf2->clear();
    cb_configsf2->addItem(QString::fromStdString(
        TestoLingua("Configurazione Globale (da INI)", "Global Configuration (from INI)")));
    const std::string midi = f_midikar->FileName();
    if (midi.empty()) {
        cb_configsf2->setCurrentIndex(0);
        cb_configsf2->setEnabled(false);
        return;
    }
    if (SidecarEsiste(midi)) {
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

void TFbrevinto::cb_configsf2Change() {
    if (cb_configsf2->currentIndex() == 1) {
        UsaVersioneBrano = true;
        CaricaConfigurazioneSidecar();
        return;
    }
    UsaVersioneBrano = false;
    // The global version: the stored global SoundFont comes back, or the song's own one
    // would be saved as everybody's default at the next change.
    std::error_code ec;
    if (!fs::exists(PercorsoIni, ec)) return;
    try {
        const std::string globale = CaricaImpostazioniGlobali(PercorsoIni, false).UltimoSf2;
        if (TestoVuoto(globale)) return;
        f_sf2->ImpostaFileName(globale);
        TTestiGriglia griglia = P_sf2->TestiGriglia();
        if (griglia.Righe.size() > 1 && griglia.Colonne > 1) {
            griglia.Righe[1][1] = globale;
            P_sf2->MostraGriglia(griglia);
        }
    } catch (const std::exception& e) {
        platform::MostraMessaggio(e.what(), platform::TipoMessaggio::tmErrore);
    }
}

void TFbrevinto::CaricaConfigurazioneSidecar() {
    std::string soundFont = f_sf2->FileName();
    TTestiGriglia griglia = P_sf2->TestiGriglia();
    if (!::CaricaConfigurazioneSidecar(f_midikar->FileName(), soundFont, griglia, PercorsoIni)) return;
    P_sf2->MostraGriglia(griglia);
    if (soundFont == f_sf2->FileName()) return;
    f_sf2->ImpostaFileName(soundFont);
    FileNameEditChange(f_sf2);
}

std::string TFbrevinto::LeggiUltimaDir(const std::string& chiave) const {
    if (PercorsoIni.empty()) return "";
    try {
        const std::string cartella = platform::FileIni(PercorsoIni).ReadString("Cartelle", chiave, "");
        std::error_code ec;
        return !cartella.empty() && fs::is_directory(cartella, ec) ? cartella : "";
    } catch (const std::exception&) {
        return "";
    }
}

void TFbrevinto::ScriviUltimaDir(const std::string& chiave, const std::string& cartella) const {
    if (PercorsoIni.empty() || cartella.empty()) return;
    try {
        platform::FileIni ini(PercorsoIni);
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
    const fs::path cartella = fs::absolute(nome, ec).parent_path();
    return !ec && !cartella.empty() && fs::is_directory(cartella, ec) ? cartella.string() : "";
}

}  // namespace

void TFbrevinto::MidiKarAcceptFileName(const std::string& nome) {
    const std::string cartella = CartellaAccettata(nome);
    if (cartella.empty()) return;
    f_midikar->CartellaIniziale = cartella;
    ScriviUltimaDir("UltimaDirMidi", cartella);
}

void TFbrevinto::Sf2AcceptFileName(const std::string& nome) {
    const std::string cartella = CartellaAccettata(nome);
    if (!cartella.empty()) {
        f_sf2->CartellaIniziale = cartella;
        ScriviUltimaDir("UltimaDirSF2", cartella);
    }
    AvvisaIntonazioneBanco(nome);
}

// The rating of a bank from the stored tuning measurements is not part of the program yet,
// so no bank is reported either way.
void TFbrevinto::AvvisaIntonazioneBanco(const std::string&) {}

void TFbrevinto::ImpostaCartelleIniziali() {
    const std::string midi = LeggiUltimaDir("UltimaDirMidi");
    f_midikar->CartellaIniziale = midi.empty() ? TrovaCartellaMusica() : midi;
    const std::string banchi = LeggiUltimaDir("UltimaDirSF2");
    f_sf2->CartellaIniziale = banchi.empty() ? CartellaHomeUtente() : banchi;
    f_midikar->OnAccetta = [this](const std::string& nome) { MidiKarAcceptFileName(nome); };
    f_sf2->OnAccetta = [this](const std::string& nome) { Sf2AcceptFileName(nome); };
}

void TFbrevinto::AnticipaSondeDelBrano() {
    const std::string midi = f_midikar->FileName();
    AnticipaSondeBranoAperto(midi.empty() ? midi : platform::PercorsoCompleto(midi), f_sf2->FileName(), PercorsoIni,
                             IndiceMotore());
}

void TFbrevinto::FileNameEditChange(QObject* mittente) {
    SalvaImpostazioni();
    AggiornaComboBoxConfig();
    if (mittente == f_sf2) {
        AnticipaSondeDelBrano();
        TTestiGriglia griglia = P_sf2->TestiGriglia();
        if (griglia.Righe.size() > 1 && griglia.Colonne > 1) {
            griglia.Righe[1][1] = f_sf2->FileName();
            P_sf2->MostraGriglia(griglia);
        }
        return;
    }
    if (mittente != f_midikar) return;
    AggiornaNomeBrano();
    Label10->clear();  // the last job's message spoke of the previous song
    BranoTestiSync.clear();
    if (PannelloTestiSync && !PannelloTestiSync->isHidden()) CaricaTestiSync();
    // One channel analysis of the new song serves the readability check, the track
    // information and the bass octave; nothing in between writes the song.
    const std::string midi = f_midikar->FileName();
    TCanaliInfoArray info{};
    const bool analizzato = !midi.empty() && AnalizzaMidiCanali(midi, info);
    AvvisaMidiIlleggibile(analizzato);
    // The first check's probes are measured while the user looks at the song.
    if (analizzato) AnticipaSondeDelBrano();
    CaricaConfigurazioneSidecar();
    // The song's own settings are written on the way: a song that does not read gets no song
    // folder, and a folder that cannot be written (a read-only disk, a file in its place)
    // only costs the log a line; "Crea File Audio" is where the user is told.
    if (analizzato && MotivoMidiIlleggibile(midi).empty()) {
        SalvaInSilenzio("opzioni del brano " + midi,
                        [this] { ImpostaOpzioniBranoDefault(platform::PercorsoCompleto(f_midikar->FileName())); });
        SalvaInSilenzio("proposte del brano " + midi, [this] { ProponiRegoleBranoFinestra(*this, false); });
    }
    // The preview windows' walk over the song also gives its medians for the family fill.
    TMedianeMidi mediane;
    AggiornaFinestrePreascolto(&mediane);
    TTestiGriglia griglia = P_sf2->TestiGriglia();
    CaricaDatiSidecarGriglia(midi, griglia);
    P_sf2->AggiornaInfoTracceGriglia(info, analizzato, griglia, &mediane);
    P_sf2->MostraGriglia(griglia);
    AllineaComboBatteria();
    CaricaBatteriaArrangiamento(*this, memoriaBatteria_);
    if (tb_tonalita->value() != 0) tb_tonalita->setValue(0);
    memoriaBassi_ = TMemoriaOttavaBassi();
    if (analizzato) AllineaOttavaBassi(info);
    P_sf2->MarcaCanaliMutiDaSliders();
    P_sf2->MutoPrecedente = tb_chmute->value();
    P_sf2->Muto2Precedente = tb_chmute2ch->value();
}

// A song that cannot be read would otherwise load without a word and fail only at the export.
// analizzato: the channel analysis of the song succeeded.
void TFbrevinto::AvvisaMidiIlleggibile(bool analizzato) {
    const std::string midi = f_midikar->FileName();
    std::error_code ec;
    if (midi.empty() || !fs::exists(midi, ec)) return;
    if (analizzato && TracceDichiarateIntere(midi)) return;
    platform::MostraMessaggio(TestoLingua("Il file non e' un file MIDI leggibile:\n", "The file is not a readable MIDI file:\n") +
                                  midi,
                              platform::TipoMessaggio::tmErrore);
}
