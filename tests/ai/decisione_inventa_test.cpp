// The decisions of "Genera" and "Solo base senza voce" from the window's values, a stand-in
// engine and scripted answers: the questions asked, the model and the worker's inputs.
#include "ai/decisione_inventa.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ai/nomi_inventa.h"
#include "services/lingua.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;
using platform::RispostaMessaggio;

constexpr const char* kServer = "https://esempio.invalid/zor_pesi";

class DecisioneInventa : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguage(langIT);
        motore_.Installato = true;
        motore_.HaStableAudio = true;
        motore_.Python = "/motore/bin/python";
        motore_.StableAudio = "/motore/bin/stable-audio";
        motore_.CartellaHelper = "/risorse/tools/inventa/";
        motore_.CartellaDati = "/dati/pesi";
        motore_.IndirizzoPesi = kServer;
        motore_.StatoPesi = [this](const std::string& modello) {
            modelliChiesti_.push_back(modello);
            return statoPesi_;
        };
        richiesta_.Audio = "/musica/Canzone.wav";
        richiesta_.Uscita = "/musica/Canzone_Files/mia.wav";
        richiesta_.Variazione = 0.35;
        richiesta_.Prompt = "jazz";
        richiesta_.Trascrivi = true;
        richiesta_.Lingua = "it";
        richiesta_.SondaMemoria = [this](bool totale) { return totale ? totale_ : libera_; };
    }
    std::vector<std::string> Titoli() const {
        std::vector<std::string> titoli;
        for (const auto& chiamata : dialoghi_.Chiamate) titoli.push_back(chiamata.Titolo);
        return titoli;
    }

    DialoghiFinti dialoghi_;
    TMotoreInventa motore_;
    TRichiestaInventa richiesta_;
    std::string statoPesi_ = "zor";
    std::vector<std::string> modelliChiesti_;
    double totale_ = 64, libera_ = 40;
};

// Memory, the weights' state and the answers lead to one question after another and to the
// model the run uses; the weights are asked about for the model chosen.
TEST_F(DecisioneInventa, QuestionsAndModel) {
    const char* const memoria = "Memoria del computer";
    const char* const scarica = "Scaricamento del modello IA";
    const char* const libera = "Memoria libera bassa";
    const RispostaMessaggio si = RispostaMessaggio::rmSi, no = RispostaMessaggio::rmNo,
                            annulla = RispostaMessaggio::rmAnnulla;
    struct Caso {
        const char* nome;
        double totale, libera;
        const char* pesi;
        bool senzaModello;
        std::vector<RispostaMessaggio> risposte;
        std::vector<std::string> titoli;
        bool avvia;
        const char* modello;  // the model asked about and used; "" none asked
        bool pesiMancanti, ambientePesi;
    } casi[] = {
        {"plenty of memory", 64, 40, "default", false, {}, {}, true, "medium", false, false},
        {"weights in the data folder", 64, 40, "zor", false, {}, {}, true, "medium", false, true},
        {"memory unknown", -1, -1, "default", false, {}, {}, true, "medium", false, false},
        {"16 GB, light model", 16, 4, "zor", false, {si}, {memoria}, true, "small-music", false, true},
        {"16 GB, full model anyway", 16, 8, "zor", false, {no, si}, {memoria, libera}, true, "medium", false, true},
        {"16 GB, full model, free memory refused", 16, 8, "zor", false, {no, no}, {memoria, libera}, false, "medium",
         false, false},
        {"16 GB, cancelled", 16, 8, "zor", false, {annulla}, {memoria}, false, "", false, false},
        {"free memory at the limit", 32, 12, "zor", false, {}, {}, true, "medium", false, true},
        {"low free memory refused", 32, 8, "zor", false, {no}, {libera}, false, "medium", false, false},
        {"weights missing, download accepted", 32, 20, "MISSING", false, {si}, {scarica}, true, "medium", true, true},
        {"weights missing, download refused", 32, 20, "MISSING", false, {no}, {scarica}, false, "medium", false, false},
        {"weights missing, light model", 8, 2, "MISSING", false, {si, si}, {memoria, scarica}, true, "small-music",
         true, true},
        {"download first, then free memory", 32, 4, "MISSING", false, {si, si}, {scarica, libera}, true, "medium",
         true, true},
        {"no model, little memory", 8, 2, "default", true, {}, {}, true, "small-music", false, false},
        {"no model, plenty of memory", 64, 2, "default", true, {}, {}, true, "medium", false, false},
    };
    for (const Caso& c : casi) {
        totale_ = c.totale;
        libera_ = c.libera;
        statoPesi_ = c.pesi;
        motore_.SenzaModello = c.senzaModello;
        modelliChiesti_.clear();
        dialoghi_.Chiamate.clear();
        dialoghi_.Risposte.assign(c.risposte.begin(), c.risposte.end());
        const TDecisioneInventa d = DecidiGenerazione(richiesta_, motore_, dialoghi_);
        EXPECT_EQ(Titoli(), c.titoli) << c.nome;
        EXPECT_EQ(modelliChiesti_, *c.modello ? std::vector<std::string>{c.modello} : std::vector<std::string>{})
            << c.nome;
        if (!c.avvia) {
            EXPECT_EQ(d.Passo, TPassoInventa::Fermo) << c.nome;
            EXPECT_EQ(d.Stato, "") << c.nome << ": a refusal leaves the status line";
            continue;
        }
        ASSERT_EQ(d.Passo, TPassoInventa::Avvia) << c.nome;
        EXPECT_EQ(d.Stato, "Separazione della voce (Demucs)... 0%");
        EXPECT_EQ(d.Ingressi.Modello, c.modello) << c.nome;
        EXPECT_EQ(d.Ingressi.SenzaModello, c.senzaModello) << c.nome;
        EXPECT_EQ(d.Ingressi.PesiMancanti, c.pesiMancanti) << c.nome;
        EXPECT_EQ(d.Ingressi.AmbientePesi, c.ambientePesi) << c.nome;
        const std::string usato = c.senzaModello ? "Nessun modello di generazione installato: la base è l'ingresso "
                                                   "rimodellato"
                                  : std::string(c.modello) == "medium" ? "Modello IA in uso: completo (Medium)"
                                                                       : "Modello IA in uso: leggero (Small)";
        EXPECT_EQ(d.ModelloUsato, usato) << c.nome;
    }
}

// The texts of the questions carry the figures with one decimal and the download's size.
TEST_F(DecisioneInventa, QuestionTexts) {
    totale_ = 15.94;
    statoPesi_ = "MISSING";
    dialoghi_.Risposte = {RispostaMessaggio::rmNo, RispostaMessaggio::rmSi, RispostaMessaggio::rmNo};
    libera_ = 3.06;
    DecidiGenerazione(richiesta_, motore_, dialoghi_);
    ASSERT_EQ(dialoghi_.Chiamate.size(), 3u);
    EXPECT_EQ(dialoghi_.Chiamate[0].Testo.rfind("Memoria del computer: circa 15.9 GB. Il modello IA completo ne "
                                                "richiede almeno 20.", 0), 0u);
    EXPECT_EQ(dialoghi_.Chiamate[1].Testo, "La prima volta serve scaricare il modello IA (circa 10,4 GB): servono una "
                                           "connessione internet e spazio sul disco. Scaricare ora?");
    EXPECT_EQ(dialoghi_.Chiamate[2].Testo.rfind("Memoria libera: circa 3.1 GB.", 0), 0u);
    dialoghi_.Chiamate.clear();
    dialoghi_.Risposte = {RispostaMessaggio::rmSi, RispostaMessaggio::rmNo};
    DecidiGenerazione(richiesta_, motore_, dialoghi_);
    ASSERT_EQ(dialoghi_.Chiamate.size(), 2u);
    EXPECT_NE(dialoghi_.Chiamate[1].Testo.find("(circa 3,5 GB)"), std::string::npos);
}

// What stops a generation before any question, and what it says.
TEST_F(DecisioneInventa, StopsBeforeTheRun) {
    struct Caso {
        const char* nome;
        bool installato, stableAudio;
        const char* pesi;
        const char* server;
        TPassoInventa passo;
        std::string stato;
    } casi[] = {
        {"no engine", false, false, "zor", kServer, TPassoInventa::InstallaMotore, ""},
        {"no Stable Audio", true, false, "zor", kServer, TPassoInventa::Fermo,
         "Il motore IA non è completo su questo computer (manca Stable Audio)."},
        {"no helper scripts", true, true, "NOHELPER", kServer, TPassoInventa::Fermo,
         "Mancano i file di supporto del motore IA (cartella tools/inventa)."},
        {"weights missing, no server", true, true, "MISSING", "", TPassoInventa::Fermo,
         "Mancano i file del modello IA \"medium\" e non è impostato un server da cui scaricarli. Si hanno dal "
         "produttore del modello (vedi le licenze); copiali, con il loro manifest.json, nella cartella:\n"
         "/dati/pesi/medium"},
        {"weights missing, a server that is no web address", true, true, "MISSING", "/srv/pesi", TPassoInventa::Fermo,
         "Mancano i file del modello IA \"medium\" e non è impostato un server da cui scaricarli. Si hanno dal "
         "produttore del modello (vedi le licenze); copiali, con il loro manifest.json, nella cartella:\n"
         "/dati/pesi/medium"},
    };
    for (const Caso& c : casi) {
        motore_.Installato = c.installato;
        motore_.HaStableAudio = c.stableAudio;
        motore_.IndirizzoPesi = c.server;
        statoPesi_ = c.pesi;
        dialoghi_.Chiamate.clear();
        const TDecisioneInventa d = DecidiGenerazione(richiesta_, motore_, dialoghi_);
        EXPECT_EQ(d.Passo, c.passo) << c.nome;
        EXPECT_EQ(d.Stato, c.stato) << c.nome;
        EXPECT_TRUE(dialoghi_.Chiamate.empty()) << c.nome;
    }
    SetLanguage(langEN);
    motore_.HaStableAudio = false;
    EXPECT_EQ(DecidiGenerazione(richiesta_, motore_, dialoghi_).Stato,
              "The AI engine is incomplete on this computer (Stable Audio is missing).");
    SetLanguage(langIT);
}

// The worker's inputs of a generation: the window's values and the engine's places, and the
// destination by the excerpt flag and by who named it.
TEST_F(DecisioneInventa, GenerationInputsAndDestination) {
    CartellaTest dir;
    const std::string files = dir.file("Canzone_Files/");
    fs::create_directories(files);
    richiesta_.Audio = dir.file("Canzone.wav");
    richiesta_.TagStile = "jazz";
    richiesta_.TagVariazione = "media";
    struct Caso {
        const char* nome;
        std::string uscita, ultimoAuto;
        bool anteprima;
        std::string nuova, destinazione;
    } casi[] = {
        {"proposed name takes the style", files + "Canzone_inventato.wav", "", false, files + "Canzone_jazz_inventato.wav",
         files + "Canzone_jazz_inventato.wav"},
        {"last proposed name", files + "Canzone_pop_inventato.wav", files + "Canzone_pop_inventato.wav", false,
         files + "Canzone_jazz_inventato.wav", files + "Canzone_jazz_inventato.wav"},
        {"the user's own name", files + "mia.wav", files + "Canzone_inventato.wav", false, "", files + "mia.wav"},
        {"excerpt keeps the name", files + "Canzone_inventato.wav", "", true, "",
         files + "Canzone_inventato_anteprima.wav"},
    };
    for (const Caso& c : casi) {
        richiesta_.Uscita = c.uscita;
        richiesta_.UltimoNomeAuto = c.ultimoAuto;
        richiesta_.Anteprima = c.anteprima;
        const TDecisioneInventa d = DecidiGenerazione(richiesta_, motore_, dialoghi_);
        ASSERT_EQ(d.Passo, TPassoInventa::Avvia) << c.nome;
        EXPECT_EQ(d.NuovaUscita, c.nuova) << c.nome;
        EXPECT_EQ(d.Ingressi.Destinazione, c.destinazione) << c.nome;
        EXPECT_EQ(d.Ingressi.Anteprima, c.anteprima) << c.nome;
    }
    const TIngressiInventa& in = DecidiGenerazione(richiesta_, motore_, dialoghi_).Ingressi;
    EXPECT_EQ(in.Python, "/motore/bin/python");
    EXPECT_EQ(in.StableAudio, "/motore/bin/stable-audio");
    EXPECT_EQ(in.Ingresso, richiesta_.Audio);
    EXPECT_DOUBLE_EQ(in.Variazione, 0.35);
    EXPECT_TRUE(in.Genera);
    EXPECT_EQ(in.Prompt, "jazz");
    EXPECT_EQ(in.CartellaHelper, "/risorse/tools/inventa/");
    EXPECT_EQ(in.CartellaDati, "/dati/pesi");
    EXPECT_TRUE(in.Trascrivi);
    EXPECT_EQ(in.Lingua, "it");
    EXPECT_EQ(in.IndirizzoPesi, kServer);
}

// The vocal-free backing: the engine offered when missing, else no model and no question, the
// song's backing beside the destination, whatever the excerpt flag says.
TEST_F(DecisioneInventa, BackingOnly) {
    richiesta_.Anteprima = true;
    motore_.HaStableAudio = false;
    statoPesi_ = "MISSING";
    totale_ = 4;
    const TDecisioneInventa d = DecidiSoloBase(richiesta_, motore_, dialoghi_);
    ASSERT_EQ(d.Passo, TPassoInventa::Avvia);
    EXPECT_EQ(d.Stato, "Separazione della voce (Demucs)... 0%");
    EXPECT_EQ(d.ModelloUsato, "Nessun modello IA: solo separazione della voce");
    EXPECT_EQ(d.NuovaUscita, "");
    EXPECT_TRUE(modelliChiesti_.empty());
    EXPECT_FALSE(d.Ingressi.Genera);
    EXPECT_FALSE(d.Ingressi.Anteprima);
    EXPECT_EQ(d.Ingressi.Destinazione, "/musica/Canzone_Files/Canzone_senza_voce.wav");
    EXPECT_EQ(d.Ingressi.StableAudio, "");
    EXPECT_EQ(d.Ingressi.Modello, "");
    EXPECT_EQ(d.Ingressi.Python, "/motore/bin/python");
    EXPECT_EQ(d.Ingressi.IndirizzoPesi, kServer);
    EXPECT_TRUE(d.Ingressi.Trascrivi);
    motore_.Installato = false;
    EXPECT_EQ(DecidiSoloBase(richiesta_, motore_, dialoghi_).Passo, TPassoInventa::InstallaMotore);
}

// A generation's names: the style and then the variation with a counter for a name the
// window proposed, the user's own name kept, the excerpt's suffix before the extension.
TEST(NomiInventa, StyleVariationCounterAndExcerpt) {
    CartellaTest dir;
    const std::string f = dir.file("C_Files/");
    fs::create_directories(f);
    const std::string audio = dir.file("C.wav");
    ScriviContenuto(f + "C_rock_inventato.wav", "x");
    ScriviContenuto(f + "C_rock_alta_inventato.wav", "x");
    ScriviContenuto(f + "C_rock_alta_2_inventato.wav", "x");
    ScriviContenuto(f + "C_inventato.wav", "x");
    struct Caso {
        const char* nome;
        std::string destinazione, ultimo, stile, variazione, atteso;
    } casi[] = {
        {"no style, existing", f + "C_inventato.wav", "", "", "media", f + "C_media_inventato.wav"},
        {"style free", f + "C_inventato.wav", "", "pop", "media", f + "C_pop_inventato.wav"},
        {"style and variation taken", f + "C_inventato.wav", "", "rock", "alta", f + "C_rock_alta_3_inventato.wav"},
        {"last proposed", f + "C_pop_inventato.wav", f + "C_pop_inventato.wav", "rock", "media",
         f + "C_rock_media_inventato.wav"},
        {"user's name", f + "mia.wav", f + "C_inventato.wav", "rock", "media", ""},
        {"empty", "", "", "rock", "media", ""},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(NomeConStile(c.destinazione, audio, c.ultimo, c.stile, c.variazione), c.atteso) << c.nome;

    const std::pair<const char*, const char*> anteprime[] = {{"/a/b.wav", "/a/b_anteprima.wav"},
                                                             {"/a.b/c", "/a.b/c_anteprima"},
                                                             {"c.x.wav", "c.x_anteprima.wav"},
                                                             {"c", "c_anteprima"}};
    for (const auto& [destinazione, atteso] : anteprime) EXPECT_EQ(NomeAnteprima(destinazione), atteso) << destinazione;
    EXPECT_EQ(NomeSenzaVoce("/m/Song.mp3", "/out/x.wav"), "/out/Song_senza_voce.wav");
    EXPECT_EQ(NomeSenzaVoce("/m/Song.mp3", "x.wav"), "Song_senza_voce.wav");
    EXPECT_EQ(CartellaConBarra("/a/b/c.wav"), "/a/b/");
    EXPECT_EQ(CartellaConBarra("c.wav"), "");
}

// With the centre cancel ahead, both commands ask before the run and name it in the status; a
// refusal starts nothing.
TEST_F(DecisioneInventa, TheCentreCancelIsAskedBeforeEitherRun) {
    motore_.Separazione = [] { return TSceltaSeparazione{true, "memoria disponibile 3.1 GB"}; };
    for (const bool genera : {true, false}) {
        for (const RispostaMessaggio risposta : {RispostaMessaggio::rmNo, RispostaMessaggio::rmSi}) {
            SCOPED_TRACE(std::string(genera ? "generation" : "backing only") +
                         (risposta == RispostaMessaggio::rmSi ? ", accepted" : ", refused"));
            dialoghi_.Chiamate.clear();
            dialoghi_.Risposte = {risposta};
            const TDecisioneInventa d = genera ? DecidiGenerazione(richiesta_, motore_, dialoghi_)
                                               : DecidiSoloBase(richiesta_, motore_, dialoghi_);
            EXPECT_EQ(Titoli(), std::vector<std::string>{"Separazione della voce"});
            ASSERT_EQ(d.Passo, risposta == RispostaMessaggio::rmSi ? TPassoInventa::Avvia : TPassoInventa::Fermo);
            if (d.Passo == TPassoInventa::Avvia) {
                EXPECT_EQ(d.Stato, "Separazione della voce (cancellazione del centro)... 0%");
            }
        }
    }
}

}  // namespace
