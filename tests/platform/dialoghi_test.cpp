/*
 * Checks that questions get a negative answer when nobody is there to give one, and that scripted
 * answers replace this only while their object lives.
 */
#include "platform/dialoghi.h"

#include <gtest/gtest.h>

#include "support/dialoghi_finti.h"

namespace {

using platform::RispostaMessaggio;

TEST(Dialoghi, UnattendedAnswersNeverConfirm) {
    EXPECT_FALSE(platform::ChiediConferma("Continuare?"));
    EXPECT_FALSE(platform::DialoghiAttivi().ApriFile("Apri", "/", {}).has_value());
}

TEST(Dialoghi, ScriptedAnswersAreTakenInOrderAndRecorded) {
    {
        // The inner block ends this object's life, so the question after it is unattended again.
        DialoghiFinti finti;
        finti.Risposte = {RispostaMessaggio::rmSi, RispostaMessaggio::rmNo};
        EXPECT_TRUE(platform::ChiediConferma("uno"));
        EXPECT_FALSE(platform::ChiediConferma("due"));
        platform::MostraMessaggio("tre");
        ASSERT_EQ(finti.Chiamate.size(), 3u);
        EXPECT_EQ(finti.Chiamate[2].Testo, "tre");
    }
    EXPECT_FALSE(platform::ChiediConferma("after the script is gone"));
}

}  // namespace
