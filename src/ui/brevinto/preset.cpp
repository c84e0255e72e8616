// The Brevinto window's arrangement and option presets: a style applied to the loaded song,
// most of them after the global settings that suit its genre; or the global options rewritten
// for slow songs, fast songs or none at all. The active option preset is remembered in the
// global settings file until any other command changes the options.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QRadioButton>

#include <array>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "pipeline/versione_stile.h"
#include "platform/dialoghi.h"
#include "platform/file_ini.h"
#include "platform/file_semplici.h"
#include "platform/testo_ascii.h"
#include "services/lingua_avvio.h"
#include "services/sidecar.h"
#include "settings/impostazioni_effettive.h"
#include "settings/impostazioni_globali.h"
#include "ui/brevinto.h"
#include "ui/brevinto/menu_principale.h"

namespace fs = std::filesystem;

namespace {

// The genre preset of each style; 0 none.
constexpr std::array<int32_t, kNumeroStili> kGenereStile = {2, 3, 4, 0, 5, 1, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0};

// Also passed straight to the message box by the option presets, so it has to read well without
// its English partner.
const char* const kAttendi = "Attendi il termine dell'operazione in corso.";

// The existence test picks the starting point: without a file the presets work on the built-in
// defaults. Both callers change the returned structure and save it to this same path.
TImpostazioniGlobali ImpostazioniDaFile(const std::string& percorsoIni) {
    return platform::FileEsiste(percorsoIni) ? CaricaImpostazioniGlobali(percorsoIni, true) : ImpostazioniDiDefault();
}

// The song in the MIDI field has its own saved options, which no preset changes.
bool BranoConOpzioniProprie(const std::string& campo) {
    // The path is worked out even for a blank field, but the blank test stops the chain before
    // that path is looked up on disk.
    const std::string midi = platform::PercorsoCompleto(Rifilato(campo));
    return !TestoVuoto(campo) && platform::FileEsiste(midi) && SidecarHaOverrideOpzioni(midi);
}

// The leading newline lets callers append this line directly to text that already ends in a
// sentence.
std::string RigaOpzioniProprie() {
    return "\n" + TestoLingua("Il brano caricato ha opzioni proprie salvate: quelle non cambiano.",
                              "The loaded song has its own saved options: they are not changed.");
}

// The entry of the impulse-response list the preset names: its exact name without extension
// first, else the first entry whose name contains it; -1 for none.
int32_t IndiceRispostaImpulso(const std::vector<std::string>& lista, int32_t voci, const std::string& nome) {
    // The shorter of list and combo box sets the limit, so a returned index is valid in both. With
    // 10 files and 8 entries, indices 2 to 7 are searched; an empty combo box gives -1.
    const int32_t fine = std::min(static_cast<int32_t>(lista.size()), voci);
    const std::string cercato = MinuscoleAscii(nome);
    // Entries 0 and 1 are never matched. The returned value is still the position in the whole
    // list, not an offset from 2.
    for (int32_t i = 2; i < fine; ++i)
        if (MinuscoleAscii(fs::path(lista[static_cast<size_t>(i)]).stem().string()) == cercato) return i;
    // A separate pass keeps an exact name ahead of an earlier partial one. Searching "hall" with
    // "Big Hall.wav" at 2 and "Hall.wav" at 3 returns 3 from the first loop; this loop alone would
    // return 2.
    for (int32_t i = 2; i < fine; ++i)
        if (MinuscoleAscii(fs::path(lista[static_cast<size_t>(i)]).filename().string()).find(cercato) !=
            std::string::npos)
            return i;
    return -1;
}

}  // namespace

// The tag is the style's index, from 0 to kNumeroStili - 1. The clicked style is joined to the
// levels and intensity last used on the song, then handed to ApplicaStileSuBrano with its
// completion message on.
void TMenuBrevinto::MenuArrangiamentiClick(int32_t tag) {
    if (finestra_.Job.InElaborazione || finestra_.Job.InRiproduzione) {
        platform::MostraMessaggio(TestoLingua(kAttendi, "Wait for the current operation to finish."));
        return;
    }
    const std::string campo = finestra_.f_midikar->FileName();
    const std::string midi = platform::PercorsoCompleto(Rifilato(campo));
    if (TestoVuoto(campo) || !platform::FileEsiste(midi)) {
        platform::MostraMessaggio(TestoLingua("Carica prima un MIDI/KAR.", "Load a MIDI/KAR first."));
        return;
    }
    // Must come before the tag is used to index kGenereStile; a tag outside the table is ignored
    // without a message.
    if (tag < 0 || tag >= kNumeroStili) return;
    // If the loaded file is itself a version, work restarts from its origin, so one arrangement is
    // not laid over another.
    const TOrigineVersione versione = OrigineVersione(midi);
    const std::string base = versione.Origine.empty() ? midi : versione.Origine;
    TSceltaStile scelta = SceltaStileDefault();
    TSceltaStile ultima;
    std::string nessuna;
    LeggiStileIni(PercorsoSidecar(base), "StileUltimo", ultima, nessuna);
    // A saved choice with every level off is passed over, because ApplicaStileSuBrano refuses such
    // a choice. Only levels and intensity are taken from it; the style comes from the tag.
    if (ultima.Stile >= 0 && (ultima.Arrangiamento || ultima.Interpretazione || ultima.Produzione)) {
        scelta.Arrangiamento = ultima.Arrangiamento;
        scelta.Interpretazione = ultima.Interpretazione;
        scelta.Produzione = ultima.Produzione;
        scelta.Intensita = ultima.Intensita;
    }
    scelta.Stile = tag;
    // Needed for styles of genre 0, which skip ApplicaImpostazioniGenere: an earlier genre's note
    // would otherwise end up in their message.
    NotaPreset.clear();
    // Tags 0 and 8 both give genre 2, but only tag 0 also asks for the ballad changes. Tag 3 gives
    // 0, so the global settings stay as they are.
    const int32_t genere = kGenereStile[static_cast<size_t>(tag)];
    try {
        // The settings go first because ApplicaStileSuBrano reads the selected engine and shows
        // the note left in NotaPreset.
        if (genere > 0) ApplicaImpostazioniGenere(genere, tag == 0);
        finestra_.Stile->ApplicaStileSuBrano(base, scelta, true);
    } catch (const std::exception& e) {
        platform::MostraMessaggio(e.what(), platform::TipoMessaggio::tmErrore);
    }
}

// Accepts genres 1 to 5. With another value, or no settings path, it returns with the note empty
// and nothing saved.
void TMenuBrevinto::ApplicaImpostazioniGenere(int32_t genere, bool ballad) {
    NotaPreset.clear();
    if (finestra_.PercorsoIni.empty() || genere < 1 || genere > 5) return;
    TImpostazioniGlobali imp = ImpostazioniDaFile(finestra_.PercorsoIni);
    std::string nomeIR;
    ModificaImpostazioniPerPreset(genere, imp, nomeIR);
    // These switches are set after the preset has changed the structure, so they win over whatever
    // it chose. Vocal protection goes off for each genre, the other two only for the ballad.
    imp.ProteggiCanto = false;
    if (genere == 2 && ballad) {
        imp.UsaValvola = false;
        imp.UsaBassiMulti = false;
    }
    // The settings about to be saved no longer match an active option preset, so its mark is
    // dropped from the menu and the file.
    AzzeraSegnoPreset();
    const int32_t indiceIR =
        finestra_.Suono->cb_riverberoIR
            ? IndiceRispostaImpulso(finestra_.Suono->ListaIR, finestra_.Suono->cb_riverberoIR->count(), nomeIR)
            : -1;
    // When no entry matches, the reverb index stays as the preset left it.
    if (indiceIR >= 0) imp.RiverberoIR = indiceIR;
    SalvaImpostazioniGlobali(finestra_.PercorsoIni, imp);
    const auto motori = finestra_.Suono->RadioGroupMotore
                            ? finestra_.Suono->RadioGroupMotore->findChildren<QRadioButton*>()
                            : QList<QRadioButton*>();
    // The engine number is used as a position among the group's radio buttons: with three buttons,
    // 0 to 2 are accepted. A missing group gives an empty list, so this test fails and the
    // selection is left alone.
    if (imp.Motore >= 0 && imp.Motore < motori.size()) {
        motori[imp.Motore]->setChecked(true);
        finestra_.Suono->RadioGroupMotoreClick(false);
    }
    // A non-negative index is possible only if the combo box exists, so no further null check is
    // needed.
    if (indiceIR >= 0) finestra_.Suono->cb_riverberoIR->setCurrentIndex(indiceIR);
    finestra_.Impostazioni->SalvaImpostazioni();
    // Not shown here: ApplicaStileSuBrano adds it to its completion message and then clears it.
    NotaPreset = TestoLingua(
        "Impostazioni del genere applicate (riverbero IR \"" + nomeIR + "\", correzioni per famiglia, motore).",
        "Genre settings applied (IR reverb \"" + nomeIR + "\", family corrections, engine).");
    if (BranoConOpzioniProprie(finestra_.f_midikar->FileName())) NotaPreset += RigaOpzioniProprie();
}

void TMenuBrevinto::PresetOpzMenuClick(int32_t tag) { ApplicaPresetOpzioni(tag); }

// Presets run from 1 to 3 and match the menu's actions at preset - 1. The order is settings, then
// mark, then message, so a failed save reaches the catch with the previous mark still in place.
void TMenuBrevinto::ApplicaPresetOpzioni(int32_t preset) {
    if (finestra_.Job.InElaborazione || finestra_.Job.InRiproduzione) {
        platform::MostraMessaggio(kAttendi);
        return;
    }
    if (finestra_.PercorsoIni.empty() || preset < 1 || preset > 3) return;
    try {
        TImpostazioniGlobali imp = ImpostazioniDaFile(finestra_.PercorsoIni);
        ModificaImpostazioniPerPresetOpzioni(preset, imp);
        SalvaImpostazioniGlobali(finestra_.PercorsoIni, imp);
        finestra_.Suono->AggiornaDisponibilitaIR(finestra_.Job.InElaborazione || finestra_.Job.InRiproduzione);
        // Clears the previous mark before setting the new one. Going from preset 1 to 3, the field
        // passes through 0 and the old menu entry is unchecked.
        AzzeraSegnoPreset();
        PresetOpzioniAttivo = preset;
        QString voce;
        if (MenuPresetOpzioni) {
            const auto voci = MenuPresetOpzioni->actions();
            if (preset - 1 < voci.size()) {
                voci[preset - 1]->setChecked(true);
                voce = voci[preset - 1]->text();
            }
        }
        platform::FileIni ini(finestra_.PercorsoIni);
        ini.WriteInteger("Preset", "AttivoOpzioni", preset);
        std::string messaggio;
        // Turned into an exception so that a failed write is reported by the same catch as the
        // others, and the "active" message is not shown.
        if (!ini.UpdateFile(messaggio)) throw std::runtime_error(messaggio);
        const std::string nome = voce.toStdString();
        std::string testo =
            TestoLingua("Preset Opzioni \"" + nome + "\" attivo.\nVale per i brani che carichi da ora in poi.",
                        "Option preset \"" + nome + "\" active.\nIt applies to the songs you load from now on.");
        if (BranoConOpzioniProprie(finestra_.f_midikar->FileName())) testo += RigaOpzioniProprie();
        platform::MostraMessaggio(testo);
    } catch (const std::exception& e) {
        platform::MostraMessaggio(e.what(), platform::TipoMessaggio::tmErrore);
    }
}

// Returns at once when no preset is active, which spares a file write. Field and menu are reset
// before the path is tested, so they are cleared even with no settings file.
void TMenuBrevinto::AzzeraSegnoPreset() {
    if (PresetOpzioniAttivo == 0) return;
    PresetOpzioniAttivo = 0;
    if (MenuPresetOpzioni)
        for (QAction* voce : MenuPresetOpzioni->actions()) voce->setChecked(false);
    if (finestra_.PercorsoIni.empty()) return;
    // Called after the settings were written: a mark that cannot be stored is said, not thrown.
    std::string messaggio;
    // A false return and an exception both end at the message box below; only a successful write
    // leaves early.
    try {
        platform::FileIni ini(finestra_.PercorsoIni);
        ini.WriteInteger("Preset", "AttivoOpzioni", 0);
        if (ini.UpdateFile(messaggio)) return;
    } catch (const std::exception& e) {
        messaggio = e.what();
    }
    platform::MostraMessaggio(messaggio, platform::TipoMessaggio::tmErrore);
}
