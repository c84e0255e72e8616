/*
 * Loads a MIDI song as one event list, puts it in time order with a tempo map, answers questions
 * about a channel's notes and writes a new list back as a single track. Reading leaves the events
 * unsorted and the tempo map empty, so OrdinaBranoFraseggio has to run before SecondiInTick can
 * find a tempo. The note helpers keep no state and follow the order of the list they are given.
 * ProssimoInizio searches the starts that InizioNote collects, which works only if that list was
 * in time order.
 */
#include "analysis/brano_fraseggio.h"

#include <algorithm>

#include "midi/traccia_midi.h"
#include "platform/arrotonda.h"

namespace {

// Division 0 gives no time at all.
bool IntestazioneAccettata(const std::array<uint8_t, 14>& h) {
    // Bytes 12 and 13 are the two halves of the division, so it is zero only when both are: 01 E0
    // (480) and 00 60 (96) both pass.
    return IntestazioneFormatoSemplice(h) && (h[12] != 0 || h[13] != 0);
}

// The events are in time order already, and so is the map.
void RaccogliTempi(TBranoFraseggio& brano) {
    for (const TEventoMidi& e : brano.Eventi) brano.UltimoTick = std::max(brano.UltimoTick, e.Tick);
    AggiungiTempi(brano.Tempi, brano.Eventi, TPayloadTempo::ptSoloTre);
}

}  // namespace

bool LeggiBranoFraseggio(const std::string& nomeFile, TBranoFraseggio& brano) {
    // Clears whatever an earlier song left behind. On a false return the song may still be partly
    // filled, so callers must go by the result.
    brano = TBranoFraseggio{};
    if (!LeggiTutteTracceMidi(nomeFile, brano.Divisione, brano.Eventi)) return false;
    return LeggiIntestazioneMidi(nomeFile, brano.Intestazione) && IntestazioneAccettata(brano.Intestazione);
}

void OrdinaBranoFraseggio(TBranoFraseggio& brano) {
    OrdinaEventi(brano.Eventi);
    brano.Tempi = TMappaTempo{};
    brano.UltimoTick = 0;
    RaccogliTempi(brano);
}

int64_t SecondiInTick(const TBranoFraseggio& brano, int64_t tick, double secondi) {
    // A tempo of 0 is malformed; one microsecond keeps the tick count finite.
    const int32_t tempo = std::max(1, TempoScrittoAlTick(brano.Tempi, tick));
    // At division 480 and 500000 microseconds per quarter, 0.5 s gives 480 * 0.5 * 1000000 /
    // 500000 = 480 ticks.
    return platform::Arrotonda(brano.Divisione * secondi * 1000000.0 / tempo);
}

bool ScriviBranoFraseggio(const std::string& destinazione, const TBranoFraseggio& brano, TArrayEventi eventi,
                          int64_t fine) {
    std::stable_sort(eventi.begin(), eventi.end(), [](const TEventoMidi& a, const TEventoMidi& b) { return a.Tick < b.Tick; });
    return ScriviFormatoZero(destinazione, brano.Intestazione, std::move(eventi), fine);
}

std::vector<int32_t> AccoppiaNote(const TArrayEventi& eventi, int32_t canale) {
    std::vector<int32_t> spenta(eventi.size(), -1);
    std::array<int32_t, 128> inAttesa;
    inAttesa.fill(-1);
    for (size_t i = 0; i < eventi.size(); ++i) {
        const TEventoMidi& e = eventi[i];
        if (!e.DelCanale(canale)) continue;
        int32_t& attesa = inAttesa[e.Dato1 & 0x7F];
        // For one pitch, on, on, off at indexes 0, 1, 2 gives -1, 2, -1: the first note-on is left
        // unpaired.
        if (e.ENotaOn()) {
            attesa = static_cast<int32_t>(i);
        } else if (e.ENotaOff() && attesa >= 0) {
            spenta[static_cast<size_t>(attesa)] = static_cast<int32_t>(i);
            attesa = -1;
        }
    }
    return spenta;
}

std::vector<int64_t> InizioNote(const TArrayEventi& eventi, int32_t canale) {
    std::vector<int64_t> inizi;
    for (const TEventoMidi& e : eventi)
        if (e.Canale == canale && e.ENotaOn()) inizi.push_back(e.Tick);
    return inizi;
}

int64_t ProssimoInizio(const std::vector<int64_t>& inizi, int64_t tick) {
    // Strictly after: with starts 0, 480, 960 a tick of 480 yields 960, so a note never finds its
    // own start.
    const auto dopo = std::upper_bound(inizi.begin(), inizi.end(), tick);
    return dopo == inizi.end() ? -1 : *dopo;
}

TCanaleFrase EsaminaCanaleFrase(const TArrayEventi& eventi, int32_t canale) {
    TCanaleFrase esito;
    const TEventoMidi* primo = nullptr;
    for (const TEventoMidi& e : eventi) {
        if (!e.DelCanale(canale)) continue;
        // The smallest (Tick, Ordine) pair wins, which is why the list needs no sorting; on a full
        // tie the earlier entry stays.
        if (e.Tipo == 0xC0 && (!primo || e.Tick < primo->Tick || (e.Tick == primo->Tick && e.Ordine < primo->Ordine)))
            primo = &e;
        if (e.EControllo(1)) esito.HaModulazione = true;
    }
    if (primo) esito.PrimoProgramma = primo->Dato1;
    return esito;
}

TEventoMidi NuovoControllo(int64_t tick, int32_t canale, uint8_t numero, int64_t valore) {
    // Clamping comes before the narrowing cast, which would otherwise turn 300 into 44.
    return EventoControllo(tick, static_cast<uint8_t>(canale), numero,
                           static_cast<uint8_t>(std::clamp<int64_t>(valore, 0, 127)));
}
