// The MIDI readers of the song facts that walk the tracks with loops of their own: the level
// balance, the pitch check, the tuning check's reader and the note count per channel.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "analysis/bilancia_analisi.h"
#include "analysis/stonature_lettura.h"
#include "file_fuzz.h"
#include "soundfonts/midi_intonazione.h"
#include "soundfonts/note_senza_suono.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    const std::span<const uint8_t> byte(dati, dimensione);
    TBilanciaRisultato bilancia;
    AnalizzaBilanciaLivelli(byte, TGuideBilancia{3, -1}, bilancia);
    TBranoSt brano;
    LeggiNoteStonature(byte, brano);
    const std::string& file = FileFuzz(dati, dimensione, ".mid");
    uint16_t divisione = 0;
    TArrayEventi eventi;
    LeggiMidiSicuro(file, divisione, eventi);
    std::array<TColpiNote, 16> colpi{};
    ContaNoteCanali(file, colpi);
    TColpiNote uno{};
    ContaNoteCanale(file, 9, uno);
    return 0;
}
