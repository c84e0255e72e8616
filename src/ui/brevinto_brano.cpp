// Loading a song into the Brevinto window: the change handler of the two file fields, the
// warning for a song that does not read and the tuning probes measured ahead.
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
#include "pipeline/configurazione_sidecar.h"
#include "pipeline/griglia_canali.h"
#include "pipeline/intonazione_render.h"
#include "pipeline/opzioni_brano.h"
#include "platform/dialoghi.h"
#include "platform/file_ini.h"
#include "platform/file_semplici.h"
#include "platform/testo_ascii.h"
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

void TFbrevinto::AnticipaSondeDelBrano() {
    const std::string midi = f_midikar->FileName();
    AnticipaSondeBranoAperto(midi.empty() ? midi : platform::PercorsoCompleto(midi), f_sf2->FileName(), PercorsoIni,
                             Suono->IndiceMotore());
}

void TFbrevinto::FileNameEditChange(QObject* mittente) {
    Impostazioni->SalvaImpostazioni();
    Impostazioni->AggiornaComboBoxConfig();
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
    Layout->AggiornaNomeBrano();
    Label10->clear();  // the last job's message spoke of the previous song
    TestiSync->BranoTestiSync.clear();
    if (TestiSync->Visibile()) TestiSync->CaricaTestiSync();
    // One channel analysis of the new song serves the readability check, the track
    // information and the bass octave; nothing in between writes the song.
    const std::string midi = f_midikar->FileName();
    TCanaliInfoArray info{};
    const bool analizzato = !midi.empty() && AnalizzaMidiCanali(midi, info);
    AvvisaMidiIlleggibile(analizzato);
    // The first check's probes are measured while the user looks at the song.
    if (analizzato) AnticipaSondeDelBrano();
    Impostazioni->CaricaConfigurazioneSidecar();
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
    CaricaBatteriaArrangiamento(*this, Stile->MemoriaBatteria);
    if (Suono->tb_tonalita->value() != 0) Suono->tb_tonalita->setValue(0);
    Suono->MemoriaBassi = TMemoriaOttavaBassi();
    if (analizzato) Suono->AllineaOttavaBassi(info);
    P_sf2->MarcaCanaliMutiDaSliders();
    P_sf2->MutoPrecedente = Suono->tb_chmute->value();
    P_sf2->Muto2Precedente = Suono->tb_chmute2ch->value();
}

// A song that cannot be read would otherwise load without a word and fail only at the export.
// analizzato: the channel analysis of the song succeeded.
void TFbrevinto::AvvisaMidiIlleggibile(bool analizzato) {
    const std::string midi = f_midikar->FileName();
    std::error_code ec;
    if (midi.empty() || !fs::exists(midi, ec)) return;
    if (analizzato && TracceDichiarateIntere(midi)) return;
    platform::MostraMessaggio(
        TestoLingua("Il file non e' un file MIDI leggibile:\n", "The file is not a readable MIDI file:\n") + midi,
        platform::TipoMessaggio::tmErrore);
}
