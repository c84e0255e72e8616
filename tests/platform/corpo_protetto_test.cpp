// A thread body that throws ends its thread, not the program, and its error is reported.
#include "platform/corpo_protetto.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/filo_lavoro.h"

namespace {

// Filled through Raccogli, possibly on the thread that failed; the tests look at it only once that
// thread has been waited for.
std::vector<std::string> gSegnalati;

void Raccogli(const std::string& dove, const std::string& messaggio) { gSegnalati.push_back(dove + ": " + messaggio); }

// Puts the collector in place before each test and takes it out afterwards, so that errors of
// later tests do not end up in gSegnalati.
class CorpoProtetto : public ::testing::Test {
protected:
    void SetUp() override {
        gSegnalati.clear();
        platform::ImpostaSegnalaErrore(Raccogli);
    }
    void TearDown() override { platform::ImpostaSegnalaErrore(nullptr); }
};

TEST_F(CorpoProtetto, IlFiloCheLanciaFinisceDaSoloESegnala) {
    // Each row runs a body on one kind of thread and returns only when that thread has ended, so
    // the loop can check gSegnalati right after the call. The body is a plain function pointer:
    // only lambdas without captures fit.
    const struct {
        const char* nome;
        void (*avvia)(void (*corpo)());
    } fili[] = {
        {"std::thread",
         [](void (*corpo)()) { std::thread(platform::CorpoProtetto("filo di prova", corpo)).join(); }},
        {"FiloLavoro",
         [](void (*corpo)()) {
             platform::FiloLavoro filo(1 << 20);
             filo.Avvia(corpo);
             filo.Attendi();
         }},
    };
    for (const auto& filo : fili) {
        SCOPED_TRACE(filo.nome);
        gSegnalati.clear();
        filo.avvia([] { throw std::runtime_error("disco pieno"); });
        ASSERT_EQ(gSegnalati.size(), 1u);
        EXPECT_NE(gSegnalati[0].find("disco pieno"), std::string::npos) << gSegnalati[0];
        gSegnalati.clear();
        // An int carries no what() text, so a fixed message takes its place.
        filo.avvia([] { throw 3; });
        ASSERT_EQ(gSegnalati.size(), 1u);
        EXPECT_NE(gSegnalati[0].find("errore sconosciuto"), std::string::npos) << gSegnalati[0];
        gSegnalati.clear();
        filo.avvia([] {});
        EXPECT_TRUE(gSegnalati.empty());
    }
}

TEST_F(CorpoProtetto, EseguiProtettoDiceComeEFinito) {
    // The message holds only the text of the exception, while the report also gets the name passed
    // in: "prova" and "guasto" are joined by Raccogli into "prova: guasto".
    std::string messaggio;
    EXPECT_TRUE(platform::EseguiProtetto("prova", [] {}, &messaggio));
    EXPECT_TRUE(messaggio.empty());
    EXPECT_FALSE(platform::EseguiProtetto("prova", [] { throw std::runtime_error("guasto"); }, &messaggio));
    EXPECT_EQ(messaggio, "guasto");
    EXPECT_EQ(gSegnalati, std::vector<std::string>{"prova: guasto"});
}

// Catching alone reports nothing: the callers that log elsewhere get the text and decide.
TEST_F(CorpoProtetto, EseguiCatturandoDaIlTestoSenzaSegnalare) {
    // One string serves all three calls, which shows that a second failure replaces the earlier
    // text instead of adding to it.
    std::string testo;
    EXPECT_TRUE(platform::EseguiCatturando([] {}, testo));
    EXPECT_TRUE(testo.empty());
    EXPECT_FALSE(platform::EseguiCatturando([] { throw std::runtime_error("guasto"); }, testo));
    EXPECT_EQ(testo, "guasto");
    EXPECT_FALSE(platform::EseguiCatturando([] { throw 3; }, testo));
    EXPECT_EQ(testo, "errore sconosciuto");
    EXPECT_TRUE(gSegnalati.empty());
}

}  // namespace
