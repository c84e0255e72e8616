/*
 * Builds the tempo map of a song and converts between ticks and seconds with it. LeggiFileTempi
 * keeps the events and scans them through MappaTempi, while LeggiTempiNote gathers tempos and
 * note-ons during the walk over the bytes. Both collect tempos track by track and sort them once
 * at the end. The conversions share the two constants below, so both directions treat a tempo of 0
 * and the order of divisions alike.
 */
#include "analysis/midi_taglio_tempi.h"

#include <algorithm>

#include "analysis/midi_taglio_percorso.h"
#include "platform/file_binario.h"

namespace midi_taglio {
namespace {

// The cut routines' timing: a written tempo of 0 counts, and ticks are divided by a million first.
constexpr TTempoNullo kNullo = TTempoNullo::tnScritto;
constexpr TOrdineDivisioni kOrdine = TOrdineDivisioni::odMilionePoiDivisione;

// The size test takes in the status byte: FF 51 03 and three data bytes. A tempo event of another
// length is skipped, which keeps the reads of Dati[3] to Dati[5] in range.
bool ETempo(const TEvT& e) { return e.Dati.size() == 6 && e.Dati[0] == 0xFF && e.Dati[1] == 0x51 && e.Dati[2] == 3; }

}  // namespace

void MappaTempi(const TArrTracce& tracce, TArrTempi& tempi, int64_t& ultimoTick) {
    tempi = TArrTempi{};
    ultimoTick = 0;
    for (const TTraccia& t : tracce) {
        for (const TEvT& e : t.Eventi) {
            ultimoTick = std::max(ultimoTick, e.Tick);
            if (!ETempo(e)) continue;
            tempi.Tick.push_back(e.Tick);
            // Big-endian: the bytes 07 A1 20 give 0x07A120, 500000 microseconds.
            tempi.Microsecondi.push_back((e.Dati[3] << 16) | (e.Dati[4] << 8) | e.Dati[5]);
        }
    }
    // Each track counts its ticks from 0, so the list steps back at every track boundary until it
    // is sorted.
    OrdinaMappaTempo(tempi);
}

bool LeggiFileTempi(const std::string& nomeFile, TFileTempi& file) {
    // On failure the old Tempi and UltimoTick stay in file.
    if (!LeggiMidiFile(nomeFile, file.Formato, file.Divisione, file.Tracce)) return false;
    MappaTempi(file.Tracce, file.Tempi, file.UltimoTick);
    return true;
}

bool LeggiTempiNote(std::span<const uint8_t> dati, TTempiNote& file, bool note) {
    file = TTempiNote{};
    const auto visita = [&file, note](int64_t tick, uint8_t stato, std::span<const uint8_t> corpo) {
        file.UltimoTick = std::max(file.UltimoTick, tick);
        // The same tests as ETempo and ENotaOn on the event's bytes (status, then corpo).
        if (stato == 0xFF && corpo.size() == 5 && corpo[0] == 0x51 && corpo[1] == 3) {
            file.Tempi.Tick.push_back(tick);
            // The indexes are one lower than in MappaTempi because corpo starts after the status
            // byte.
            file.Tempi.Microsecondi.push_back((corpo[2] << 16) | (corpo[3] << 8) | corpo[4]);
        } else if (note && percorso::NotaAccesa(stato, corpo)) {
            file.NoteAccese.push_back({tick, CanaleStato(stato)});
        }
    };
    uint16_t formato = 1;
    const int32_t tracce = percorso::PercorriDati(
        dati, formato, file.Divisione, [&visita](std::span<const uint8_t> d, size_t inizio, size_t fine) {
            return percorso::PercorriTraccia(d, inizio, fine, visita);
        });
    // A song with no track fails like a refused one; file may then hold tempos that are not yet
    // sorted.
    if (tracce <= 0) return false;
    OrdinaMappaTempo(file.Tempi);
    return true;
}

bool LeggiTempiNote(const std::string& nomeFile, TTempiNote& file) {
    file = TTempiNote{};
    std::vector<uint8_t> contenuto;
    return !nomeFile.empty() && platform::LeggiFileBinario(nomeFile, contenuto) && LeggiTempiNote(contenuto, file, true);
}

// A tempo of 0 is kept: time stands still there, and a cut after it lands on the last tick.
TSecondiTempo SecondiTempi(const TArrTempi& tempi, uint16_t divisione) {
    return SecondiTempo(tempi, divisione, kNullo, kOrdine);
}

double TickASecondi(const TArrTempi& tempi, uint16_t divisione, int64_t tick) {
    // Rebuilds the segments on every call, so a loop over many ticks should build them once with
    // SecondiTempi.
    return SecondiAlTick(SecondiTempi(tempi, divisione), tick);
}

int64_t SecondiATick(const TArrTempi& tempi, uint16_t divisione, int64_t ultimoTick, double secondi) {
    return TickAiSecondi(tempi, divisione, kNullo, kOrdine, secondi, ultimoTick);
}

}  // namespace midi_taglio
