#include "lyrics/crea_srt.h"

#include "services/lingua.h"
#include "lyrics/allinea_melodia.h"
#include "lyrics/costruisci_righe.h"
#include "lyrics/cue_midi.h"
#include "lyrics/file_intro.h"
#include "lyrics/file_parole.h"
#include "lyrics/file_srt.h"
#include "lyrics/filtri_righe.h"
#include "lyrics/forma_testi.h"
#include "midi/evento_midi.h"
#include "lyrics/sillabe_midi.h"
#include "lyrics/stato_testi_srt.h"
#include "lyrics/testo_base.h"
#include "midi/traccia_midi.h"
#include "platform/sostituzione_sicura.h"

namespace {

std::string Testo(const char* inglese, const char* italiano) { return GetLanguage() == langEN ? inglese : italiano; }

std::string MessaggioNessunTesto() {
    return Testo("The MIDI has no usable sung lyrics. Create the SRT with Synchronize lyrics to make a karaoke video.",
                 "Il MIDI non contiene testi cantati utilizzabili. Per il video karaoke crea l\xE2\x80\x99SRT con "
                 "Sincronizza testo.");
}

void Imposta(std::string* messaggio, const std::string& testo) {
    if (messaggio) *messaggio = testo;
}

void SalvaIgnorandoErrori(const std::string& percorso, const std::string& testo) {
    std::string errore;
    platform::SostituisciFileConTesto(percorso, testo, errore);
}

std::string TestoParole(const TRighe& righe) {
    std::string testo;
    for (const TRiga& r : righe) testo += RigaParole(r.Pezzi);
    return testo;
}

}  // namespace

bool CreaSrtDaMidi(const std::string& nomeMidi, const std::string& nomeSrt, int32_t& righe, std::string* messaggio,
                   int32_t canaleGuida) {
    righe = 0;
    Imposta(messaggio, MessaggioNessunTesto());
    uint16_t divisione = 0;
    TArrayEventi eventi;
    if (!LeggiTutteTracceMidiOrdinate(nomeMidi, divisione, eventi)) {
        Imposta(messaggio, Testo("Cannot read the MIDI file.", "Impossibile leggere il file MIDI."));
        return false;
    }
    if (divisione == 0) divisione = 480;
    const TMappaTempiTesti tempi = MappaTempiTesti(eventi, divisione);

    TTestiMidi testi = RaccogliSillabeMidi(eventi);
    if (testi.Sillabe.empty()) return false;
    // From here on the events serve for their notes and timing.
    SvuotaTestiMeta(eventi);
    if (!testi.MLive) AdattaFormaTesti(testi.Sillabe, divisione, CanaleGuidaValido(canaleGuida));
    TRighe linee = CostruisciRighe(testi.Sillabe, tempi);
    if (linee.empty() || !FiltraRigheIniziali(linee, testi.Titolo, testi.Artista)) return false;
    StatoLyricsSrt().UltimoTitoloMidi = testi.Titolo;
    StatoLyricsSrt().UltimoArtistaMidi = testi.Artista;

    const std::string log = AllineaRigheMelodia(linee, AttacchiMelodia(eventi, canaleGuida, tempi), canaleGuida);
    SalvaIgnorandoErrori(CambiaEstensione(nomeSrt, ".sync_melodia.txt"), log);

    std::string errore;
    if (!platform::SostituisciFileConTesto(nomeSrt, TestoSrt(CueDaRighe(linee)), errore)) {
        Imposta(messaggio, Testo("Cannot save SRT: ", "Impossibile salvare l\xE2\x80\x99SRT: ") + errore);
        return false;
    }
    righe = static_cast<int32_t>(linee.size());
    Imposta(messaggio, "");
    SalvaIgnorandoErrori(CambiaEstensione(nomeSrt, ".parole"), TestoParole(linee));
    return true;
}

void ScriviIntro(const std::string& percorso) {
    const TStatoLyricsSrt& stato = StatoLyricsSrt();
    if (stato.UltimoTitoloMidi.empty() && stato.UltimoArtistaMidi.empty()) return;
    ScriviFileIntro(percorso, stato.UltimoTitoloMidi, stato.UltimoArtistaMidi);
}
