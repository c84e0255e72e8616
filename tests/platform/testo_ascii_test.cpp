#include "platform/testo_ascii.h"

#include <gtest/gtest.h>

TEST(TestoAscii, MaiuscolaInizialeSoloPerLettereAsciiMinuscole) {
    const std::pair<const char*, const char*> casi[] = {
        {"reverb", "Reverb"}, {"z", "Z"}, {"Sala", "Sala"}, {"àmbito", "àmbito"}, {"3 sale", "3 sale"}, {"", ""}};
    for (const auto& [testo, atteso] : casi) EXPECT_EQ(MaiuscolaIniziale(testo), atteso) << testo;
}
