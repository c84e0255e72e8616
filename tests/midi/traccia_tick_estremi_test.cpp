// Ticks of corrupt input or of extreme rescaling can lie at the ends of the 64-bit range.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "midi/evento_midi.h"
#include "midi/traccia_midi.h"

namespace {

TEventoMidi NotaA(int64_t tick, int32_t ordine) {
    TEventoMidi e;
    e.Tick = tick;
    e.Tipo = 0x90;
    e.Dato1 = 0x3C;
    e.Dato2 = 0x40;
    e.Ordine = ordine;
    return e;
}

TEST(ScritturaTracciaEstremi, DeltasBetweenFarTicksAreClampedWithoutOverflow) {
    constexpr int64_t kMinimo = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMassimo = std::numeric_limits<int64_t>::max();
    TEventoMidi fine;
    fine.Tick = kMinimo;
    fine.Tipo = 0xFF;
    fine.TipoMeta = kMetaFineTraccia;
    fine.Ordine = 1;
    TArrayEventi lista = {NotaA(kMassimo, 0), fine, NotaA(kMinimo, 0)};
    std::vector<uint8_t> uscita;
    ScriviTraccia(uscita, lista);
    // From tick 0 down to the minimum: 0; minimum to maximum: the largest quantity; the end of
    // track moved behind the maximum: 0.
    const std::vector<uint8_t> attesi = {0x00, 0x90, 0x3C, 0x40, 0xFF, 0xFF, 0xFF, 0x7F,
                                         0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(uscita, attesi);
}

}  // namespace
