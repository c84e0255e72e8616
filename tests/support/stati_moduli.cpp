#include "support/stati_moduli.h"

#include "analysis/stato_analisi.h"
#include "audio/stato_audio.h"
#include "balance/stato_bilanciamento.h"
#include "lyrics/stato_testi_srt.h"
#include "midi/stato_midi.h"
#include "pipeline/cache_preascolto.h"
#include "pipeline/stima_preascolto.h"
#include "platform/cede_ui.h"
#include "services/stato_servizi.h"
#include "soundfonts/cache_qualita_sf.h"
#include "soundfonts/sonda_intonazione.h"
#include "soundfonts/stato_config.h"
#include "soundfonts/tabella_intonazione_banchi.h"
#include "styles/stato_stili.h"

void ReimpostaStatiModuli() {
    AzzeraStatoCedeUI();
    ReimpostaStatoServizi();
    ReimpostaStatoMidiCorrector();
    ReimpostaStatoAnalisi();
    ReimpostaStatoAudio();
    ReimpostaStatoSoundfont();
    ReimpostaStatoQualitaSF();
    AzzeraTabellaIntonazioneBanchi();
    AzzeraSondeCondivise();
    ReimpostaStatoBilanciamento();
    ReimpostaStatoStili();
    AzzeraStatoLyricsSrt();
    ReimpostaStatoStimaPreascolto();
    AzzeraStatoCachePreascolto();
}
