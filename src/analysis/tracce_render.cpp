/*
 * Turns a MIDI file with too many tracks into a temporary single-track copy. The header alone
 * decides whether there is anything to do; only then are all events read, the latest tick found
 * and the merged list written.
 */
#include "analysis/tracce_render.h"

#include <algorithm>
#include <array>

#include "analysis/passo_formato_zero.h"
#include "midi/nome_temp.h"
#include "midi/traccia_midi.h"

namespace {

// Big-endian count from bytes 10 and 11: 01 2C gives 256 + 44 = 300.
int32_t TracceDichiarate(const std::array<uint8_t, 14>& intestazione) {
    return intestazione[10] << 8 | intestazione[11];
}

}  // namespace

bool UnisciTracceOltreLimite(const std::string& midi, std::string& unito) {
    std::array<uint8_t, 14> intestazione{};
    if (!LeggiIntestazioneMidi(midi, intestazione) || !IntestazioneFormatoSemplice(intestazione) ||
        TracceDichiarate(intestazione) <= kTracceMassimeRender)
        return false;
    TArrayEventi eventi;
    uint16_t divisione = 0;
    if (!LeggiTutteTracceMidi(midi, divisione, eventi)) return false;
    int64_t fine = 0;
    // Taken before the write below, which moves the events away.
    for (const TEventoMidi& e : eventi) fine = std::max(fine, e.Tick);
    const std::string nome = NomeFileTempUnico("tracce_unite_", ".mid");
    if (!ScriviFormatoZero(nome, intestazione, std::move(eventi), fine)) return false;
    unito = nome;
    return true;
}
