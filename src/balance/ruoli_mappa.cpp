/*
 * Holds one role map at a time for the whole process and answers two yes/no questions from it.
 * PreparaRuoli compares path, file age, guide channel and guide flag with the stored key; on a
 * difference it reads the MIDI notes, has their per-second figures computed and classified, and
 * stores the new key last. The two questions prepare the map of the current source and read it
 * under one lock, which PreparaRuoli takes again, so the mutex has to be recursive.
 */
#include "balance/ruoli_mappa.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "analysis/stato_raddoppio.h"
#include "balance/ruoli_mappa_interno.h"
#include "midi/stato_midi.h"
#include "midi/traccia_midi.h"

namespace fs = std::filesystem;

TStatoMappaRuoli StatoMappaRuoli;

namespace {

// The longest song the map covers: 12 hours.
constexpr double kSecondiMassimi = 43200.0;

// Normalising makes two spellings of one file, such as a/../b.mid and b.mid, give the same cache
// key. When the absolute path cannot be formed, the name is used as given.
std::string Espandi(const std::string& nomeFile) {
    std::error_code errore;
    const fs::path assoluto = fs::absolute(nomeFile, errore);
    return errore ? nomeFile : assoluto.lexically_normal().string();
}

int64_t EtaFile(const std::string& percorso) {
    std::error_code errore;
    const auto quando = fs::last_write_time(percorso, errore);
    return errore ? 0 : static_cast<int64_t>(quando.time_since_epoch().count());
}

// Empties the vectors in place. The phrases must be empty before a new computation, because the
// phrase builder appends to them.
void SvuotaMappa() {
    for (TRuoliCanale& canale : StatoMappaRuoli.MappaRuoli) canale.clear();
    for (std::vector<TIntervalloFrase>& frasi : StatoMappaRuoli.FrasiRuoli) frasi.clear();
}

// The map of the current song for the muted guide, as the doubling and the wind phrasing
// ask it; nullptr when it cannot be built or the channel is out of range.
const TRuoliCanale* RuoliSorgente(int32_t canale) {
    if (canale < 0 || canale > 15) return nullptr;
    if (!PreparaRuoli(StatoMappaRuoli.SorgenteRuoli, StatoMidiCorrector.GuidaMutata, true)) return nullptr;
    // The pointer leads into the shared map, so it holds only while the caller keeps Blocco:
    // another preparation may clear or resize the channel.
    return &StatoMappaRuoli.MappaRuoli[static_cast<size_t>(canale)];
}

}  // namespace

void ReimpostaStatoMappaRuoli() {
    std::lock_guard<std::recursive_mutex> blocco(StatoMappaRuoli.Blocco);
    StatoMappaRuoli.SorgenteRuoli.clear();
    SvuotaMappa();
    StatoMappaRuoli.Chiave = TChiaveMappaRuoli{};
    StatoMappaRuoli.ProgrammiStemRuoli.clear();
    StatoMappaRuoli.UltimoTettoPicchi.clear();
}

void ImpostaSorgenteRuoli(const std::string& nomeFile) {
    std::lock_guard<std::recursive_mutex> blocco(StatoMappaRuoli.Blocco);
    // Once a song is the role source the doubling may ask about it.
    StatoRaddoppio.HookConsentiRaddoppio = ConsentiRaddoppioRuolo;
    const std::string percorso = nomeFile.empty() ? std::string() : Espandi(nomeFile);
    if (percorso == StatoMappaRuoli.SorgenteRuoli) return;
    StatoMappaRuoli.SorgenteRuoli = percorso;
    // An empty path cannot match an existing file, so this alone invalidates the key.
    StatoMappaRuoli.Chiave.Percorso.clear();
    SvuotaMappa();
}

bool PreparaRuoli(const std::string& nomeFile, int32_t canaleGuida, bool flagGuida) {
    std::lock_guard<std::recursive_mutex> blocco(StatoMappaRuoli.Blocco);
    std::error_code errore;
    if (nomeFile.empty() || !fs::is_regular_file(nomeFile, errore)) return false;
    const std::string percorso = Espandi(nomeFile);
    const int64_t eta = EtaFile(percorso);
    TChiaveMappaRuoli& chiave = StatoMappaRuoli.Chiave;
    if (chiave.Percorso == percorso && chiave.CanaleGuida == canaleGuida && chiave.FlagGuida == flagGuida &&
        chiave.EtaFile == eta) {
        return true;
    }
    // The key goes before the file is read, so that a failed read cannot leave a key vouching for
    // an emptied map.
    chiave.Percorso.clear();
    SvuotaMappa();

    uint16_t divisione = 0;
    TArrayEventi eventi;
    if (!LeggiTutteTracceMidiOrdinate(percorso, divisione, eventi)) return false;

    TAnalisiRuoli analisi;
    analisi.CanaleGuida = canaleGuida;
    analisi.FlagGuida = flagGuida;
    double durata = 0.0;
    LeggiNoteRuoli(eventi, divisione, analisi.Note, durata);
    // A song of 61.4 s gets 61 + 2 = 63 elements, so the last started second is covered with one
    // to spare.
    analisi.Secondi = static_cast<int32_t>(std::min(std::trunc(durata) + 2.0, kSecondiMassimi));
    CalcolaCaratteriRuoli(analisi, StatoMappaRuoli.FrasiRuoli);
    ClassificaRuoli(analisi, StatoMappaRuoli.FrasiRuoli, StatoMappaRuoli.MappaRuoli);
    // The age was taken before the reading, so a file changed in between no longer matches at the
    // next request.
    chiave = TChiaveMappaRuoli{percorso, canaleGuida, flagGuida, eta};
    return true;
}

bool ConsentiRaddoppioRuolo(int32_t canale) {
    std::lock_guard<std::recursive_mutex> blocco(StatoMappaRuoli.Blocco);
    const TRuoliCanale* ruoli = RuoliSorgente(canale);
    if (ruoli == nullptr) return false;
    int32_t attivi = 0;
    int32_t accompagnamento = 0;
    for (const TRuoloLocale& secondo : *ruoli) {
        if (!secondo.Attivo) continue;
        if (secondo.Ruolo == rmProtagonista) return false;
        ++attivi;
        if (secondo.Ruolo == rmAccompagnamento && secondo.Confidenza >= 0.8) ++accompagnamento;
    }
    // With 10 active seconds 8 must be confident accompaniment; with 3 it takes all 3, since 2
    // falls short of 2.4.
    return attivi > 2 && accompagnamento >= 0.8 * attivi;
}

bool ConsentiIntenzioneRuolo(int32_t canale, double secondi) {
    std::lock_guard<std::recursive_mutex> blocco(StatoMappaRuoli.Blocco);
    const TRuoliCanale* ruoli = RuoliSorgente(canale);
    if (ruoli == nullptr) return false;
    const double s = std::trunc(secondi);
    // Written as a negation so that NaN is refused too.
    if (!(s >= 0.0 && s < static_cast<double>(ruoli->size()))) return false;
    const TRuoloLocale& secondo = (*ruoli)[static_cast<size_t>(s)];
    return secondo.Ruolo == rmProtagonista && secondo.Confidenza >= 0.8;
}
