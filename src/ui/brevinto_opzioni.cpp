// The Brevinto window's options commands: the options window loaded for the current song and
// shown modally ("Applica e Ascolta" then previews the selected channel or the whole song),
// and the audio-rules dialog on the song's own options or on those of every song.
#include <QTableWidget>

#include <exception>
#include <filesystem>

#include "pipeline/griglia_canali.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "services/lingua_avvio.h"
#include "settings/impostazioni_effettive.h"
#include "settings/impostazioni_globali.h"
#include "ui/brevinto.h"
#include "ui/brevinto/pannello_canali.h"
#include "ui/opzioni.h"
#include "ui/regole_audio_dialogo.h"

void TFbrevinto::bt_opzioniClick() {
    if (F_opzioni == nullptr) return;
    const std::string midi = f_midikar->FileName();
    std::error_code ec;
    const bool esiste = !midi.empty() && std::filesystem::is_regular_file(midi, ec);
    F_opzioni->FileIniGlobale = PercorsoIni;
    F_opzioni->FileMidiBrano = esiste ? platform::PercorsoCompleto(midi) : std::string();
    try {
        F_opzioni->CaricaOpzioni();
    } catch (const std::exception& e) {
        // An unreadable settings file: the window would show values that are not the song's.
        platform::MostraMessaggio(e.what(), platform::TipoMessaggio::tmErrore);
        return;
    }
    const int esito = F_opzioni->exec();
    if (esito == Tf_opzioni::kSalvato || esito == Tf_opzioni::kSalvatoEAscolta) Menu->AzzeraSegnoPreset();
    Suono->AggiornaDisponibilitaIR(Job.InElaborazione || Job.InRiproduzione);
    if (esiste) {
        if (Job.InElaborazione || Job.InRiproduzione) {
            InfoGrigliaDaAggiornare = true;
        } else {
            TTestiGriglia griglia = P_sf2->TestiGriglia();
            P_sf2->AggiornaInfoTracceGriglia(griglia);
            P_sf2->MostraGriglia(griglia);
        }
    }
    if (esito != Tf_opzioni::kSalvatoEAscolta) return;
    if (P_sf2->sg_canaliConfig->isVisibleTo(this) && P_sf2->sg_canaliConfig->currentRow() >= 2)
        PreascoltaSingoloCanale();
    else
        bt_preascoltaClick();
}

void TFbrevinto::BT_CorrFamiglieMainClick() {
    const std::string campo = f_midikar->FileName();
    const std::string midi = platform::PercorsoCompleto(campo);
    const bool brano = !campo.empty() && platform::FileEsiste(midi);
    const bool soloBrano = brano && SidecarHaOverrideOpzioni(midi);
    try {
        TImpostazioniGlobali s = soloBrano ? CaricaImpostazioniEffettive(PercorsoIni, midi, false)
                                 : platform::FileEsiste(PercorsoIni) ? CaricaImpostazioniGlobali(PercorsoIni, false)
                                                                     : ImpostazioniDiDefault();
        const std::string ambito = soloBrano ? TestoLingua("solo questo brano", "this song only")
                                             : TestoLingua("tutti i brani", "all songs");
        if (!DialogoCorrezioniFamiglia(s.CorrezioniFamiglia, s.EcoFiati, s.EcoSfasato, s.RaddoppiSimultanei,
                                       s.LivelloPianoforti, s.BilanciaVolumi, s.LivellaStrumenti, s.UsaUmanizzazione,
                                       s.RegoleVolume, ambito))
            return;
        if (soloBrano)
            SalvaSidecarOpzioni(midi, s);
        else
            SalvaImpostazioniGlobali(PercorsoIni, s);
        Menu->AzzeraSegnoPreset();
    } catch (const std::exception& e) {
        platform::MostraMessaggio(e.what(), platform::TipoMessaggio::tmErrore);
    }
}
