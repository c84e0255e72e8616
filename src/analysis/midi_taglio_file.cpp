#include "analysis/midi_taglio_file.h"

#include <algorithm>
#include <filesystem>

#include "analysis/midi_taglio_percorso.h"
#include "midi/evento_midi.h"
#include "midi/traccia_midi.h"
#include "platform/file_binario.h"

namespace midi_taglio {
namespace {

constexpr int64_t kMassimoDelta = 0x0FFFFFFF;

void AggiungiBE(std::vector<uint8_t>& uscita, uint32_t valore, int byte) {
    for (int i = byte - 1; i >= 0; --i) uscita.push_back(static_cast<uint8_t>(valore >> (8 * i)));
}

}  // namespace

bool LeggiEventiTraccia(std::span<const uint8_t> dati, size_t inizio, size_t fine, TArrEvT& eventi) {
    eventi.clear();
    const bool letta = percorso::PercorriTraccia(dati, inizio, fine, [&eventi](int64_t tick, uint8_t stato,
                                                                           std::span<const uint8_t> corpo) {
        TEvT& e = eventi.emplace_back();
        e.Tick = tick;
        e.Dati.reserve(1 + corpo.size());
        e.Dati.push_back(stato);
        e.Dati.insert(e.Dati.end(), corpo.begin(), corpo.end());
    });
    if (letta) eventi.shrink_to_fit();
    return letta;
}

bool LeggiMidiFile(const std::string& nomeFile, uint16_t& formato, uint16_t& divisione, TArrTracce& tracce) {
    tracce.clear();
    return percorso::PercorriFile(nomeFile, formato, divisione,
                                  [&tracce](std::span<const uint8_t> dati, size_t inizio, size_t fine) {
                                      return LeggiEventiTraccia(dati, inizio, fine, tracce.emplace_back().Eventi);
                                  }) > 0;
}

void ScriviEvento(TTracciaScritta& traccia, int64_t tick, std::span<const uint8_t> evento) {
    // Kept events never go back in time; a gap wider than a delta can say is written as the
    // widest delta.
    const int64_t delta = std::clamp<int64_t>(tick - traccia.UltimoTick, 0, kMassimoDelta);
    ScriviVLQ(traccia.Dati, static_cast<uint32_t>(delta));
    traccia.Dati.insert(traccia.Dati.end(), evento.begin(), evento.end());
    traccia.UltimoTick = tick;
}

void ScriviFineTraccia(TTracciaScritta& traccia, int64_t tick) {
    static constexpr uint8_t kFine[] = {0xFF, 0x2F, 0x00};
    ScriviEvento(traccia, tick, kFine);
}

bool SalvaMidiFile(const std::string& destinazione, uint16_t formato, uint16_t divisione,
                   const std::vector<TTracciaScritta>& tracce) {
    size_t totale = 14;
    for (const TTracciaScritta& t : tracce) totale += 8 + t.Dati.size();
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    file.reserve(totale);
    AggiungiBE(file, formato, 2);
    AggiungiBE(file, static_cast<uint32_t>(tracce.size()), 2);
    AggiungiBE(file, divisione, 2);
    for (const TTracciaScritta& t : tracce) {
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        AggiungiBE(file, static_cast<uint32_t>(t.Dati.size()), 4);
        file.insert(file.end(), t.Dati.begin(), t.Dati.end());
    }
    std::error_code ec;
    return platform::ScriviFileBinario(destinazione, file) && std::filesystem::exists(destinazione, ec);
}

bool EMessaggioCanale(const TEvT& e) { return e.Dati.size() >= 3 && EStatoCanale(e.Dati[0]); }

bool ENotaOn(const TEvT& e) { return EMessaggioCanale(e) && EStatoNotaOn(e.Dati[0], e.Dati[2]); }

bool ENotaOff(const TEvT& e) { return EMessaggioCanale(e) && EStatoNotaOff(e.Dati[0], e.Dati[2]); }

bool EFineTracciaGrezza(const TEvT& e) { return e.Dati.size() >= 2 && e.Dati[0] == 0xFF && e.Dati[1] == kMetaFineTraccia; }

void ChiudiNoteContate(TTracciaScritta& traccia, const TContatoriNote& contatori, int64_t tick) {
    for (uint8_t c = 0; c < 16; ++c) {
        for (uint8_t nota = 0; nota < 128; ++nota) {
            const uint8_t spenta[] = {static_cast<uint8_t>(0x80 + c), nota, 0};
            for (int32_t n = 0; n < contatori[c][nota]; ++n) ScriviEvento(traccia, tick, spenta);
        }
    }
}

}  // namespace midi_taglio
