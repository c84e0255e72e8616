/*
 * Checks that RimuoviRumoriCordeOriginali writes a copy without the notes struck while a melodic
 * channel is on program 120, and that it writes nothing when there is no such note or the output
 * exists.
 */
#include "analysis/rumori_corde.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/midi_eventi.h"

namespace {

namespace fs = std::filesystem;
namespace me = midi_eventi;
using Tracce = std::vector<std::vector<std::string>>;

TEST(RimuoviRumoriCordeOriginali, DropsTheNotesStruckUnderFretNoise) {
    CartellaTest cartella;
    const std::string sorgente = cartella.file("chitarra.mid");
    const std::string uscita = cartella.file("pulita.mid");
    // Key 60 starts under program 120 but is released at 40, after the change to 25, so its
    // note-off must be matched to the note and not to the program in force. On channel 9 the
    // program picks a drum kit, and the note stays.
    ScriviFile(sorgente, me::FileDiTracce(1, 480, {{Meta(0, 0x51, {7, 0xA1, 0x20}), FineTraccia(0)},
                                                   {me::Programma(0, 2, 120), Nota(10, 2, 60, 90), me::Programma(20, 2, 25),
                                                    Nota(30, 2, 62, 90), me::NotaOff(40, 2, 60), me::NotaOff(50, 2, 62),
                                                    me::Programma(60, 9, 120), Nota(60, 9, 36, 90), me::NotaOff(70, 9, 36),
                                                    FineTraccia(900)}}));
    int32_t rimosse = -1;
    ASSERT_TRUE(RimuoviRumoriCordeOriginali(sorgente, uscita, rimosse));
    EXPECT_EQ(rimosse, 1);
    EXPECT_EQ(me::DescriviTracce(uscita),
              (Tracce{{"0:FF/51[07A120]", "0:C0.2.78.00", "20:C0.2.19.00", "30:90.2.3E.5A", "50:80.2.3E.00",
                       "60:C0.9.78.00", "60:90.9.24.5A", "70:80.9.24.00", "900:FF/2F[]"}}));
    // Nothing to drop, or an output that exists already: no file written.
    EXPECT_FALSE(RimuoviRumoriCordeOriginali(uscita, cartella.file("ancora.mid"), rimosse));
    EXPECT_EQ(rimosse, 0);
    // The source still has a note to drop, so the existing output alone causes this refusal.
    EXPECT_FALSE(RimuoviRumoriCordeOriginali(sorgente, uscita, rimosse));
    EXPECT_FALSE(fs::exists(cartella.file("ancora.mid")));
}

}  // namespace
