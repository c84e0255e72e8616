// The audio-rule proposals of a song: from its MIDI file and from the last preview's levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/stato_eco.h"
#include "balance/proposte_regole.h"
#include "balance/stato_bilanciamento.h"
#include "pipeline/dialoghi_proposte.h"
#include "pipeline/griglia_canali.h"
#include "pipeline/opzioni_brano.h"
#include "pipeline/proposte_brano.h"
#include "platform/file_ini.h"
#include "services/lingua.h"
#include "services/log_diagnosi.h"
#include "services/sidecar.h"
#include "services/stato_servizi.h"
#include "support/canzone_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/stati_moduli.h"

namespace {

namespace fs = std::filesystem;
using namespace canzone_prova;

// Proposal dialogs answered from a script, recording what they were shown.
class DialoghiProposteFinti final : public DialoghiProposte {
public:
    // The object registers itself as the receiver of the proposal dialogs and its destructor
    // removes it again. There is one receiver at a time, so two of these must not be alive
    // together.
    DialoghiProposteFinti() { ImpostaDialoghiProposte(this); }
    ~DialoghiProposteFinti() override { ImpostaDialoghiProposte(nullptr); }

    bool Accetta = false;          // answer of the MIDI proposal
    std::string Spunta;            // letters the preview proposal leaves ticked ("" = reject)
    std::vector<std::vector<std::string>> Brano;                 // lines of each MIDI proposal
    std::vector<std::vector<TVoceRegolaPreascolto>> Preascolto;  // rules of each preview proposal

    // Records the lines before answering, so a rejected proposal is counted as well. The size of
    // Brano is therefore the number of times the dialog was shown.
    bool RegoleBrano(const std::vector<std::string>& righe) override {
        Brano.push_back(righe);
        return Accetta;
    }
    std::string RegolePreascolto(const std::vector<TVoceRegolaPreascolto>& voci) override {
        Preascolto.push_back(voci);
        return Spunta;
    }
};

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

// Creates the folder first, because the song's files folder may not exist yet or may have been
// deleted by a test. An existing file is replaced whole, and binary mode keeps the newlines as
// given. The stream is a temporary, so the file is closed before the function returns.
void Scrivi(const std::string& percorso, const std::string& testo) {
    fs::create_directories(fs::path(percorso).parent_path());
    std::ofstream(percorso, std::ios::binary) << testo;
}

// Notes of one channel from tick 0, 240 ticks apart.
TArrayEventi Parte(uint8_t canale, int programma, int note, uint8_t altezza) {
    // A negative program writes no program change, as for the drum part. The pitch cycles through
    // five neighbouring keys: with altezza 60, note 7 starts at tick 1680 on key 62. Each note
    // lasts 200 of its 240 ticks, so notes never overlap.
    TArrayEventi t;
    if (programma >= 0) t.push_back(Programma(0, canale, static_cast<uint8_t>(programma)));
    for (int i = 0; i < note; ++i) AggiungiNota(t, 240 * i, 200, canale, static_cast<uint8_t>(altezza + i % 5), 90);
    return t;
}

// Compared word for word with the first line of the proposal, so a change of wording or of rule
// order has to be repeated here. The letters follow the same order as the RegoleVolume value saved
// on acceptance.
const std::string kBase =
    "Base (sempre consigliate): R0, Q0, W0, Y0, S0, H0, T0, B0, P0, F0, G0, C0 - bilanciamento iniziale, picchi, "
    "cali audio, piatti, accompagnamenti, ruoli, solisti e chitarre; Livella Strumenti attiva";
const std::string kLineaChitarra = "C0: 1 canale di chitarra: offset stabile per frase";

// The common song has a part with program 0 on channel 0, a guitar with program 25 on channel 2
// and drums on channel 9. The guitar is what makes kLineaChitarra appear; its grid row is 4, the
// channel plus 2. Each test writes the sidecar it needs before it asks for a proposal.
class ProposteBrano : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected lines are Italian, so the language is fixed before any of them is produced.
        SetLanguage(langIT);
        midi_ = ScriviCanzone(dir_.file("brano.mid"),
                              {Parte(0, 0, 12, 60), Parte(2, 25, 12, 48), Parte(9, -1, 30, 36)});
        // Belongs to brano.mid only. A test that puts another song in the window has to work out
        // that song's sidecar path itself.
        sidecar_ = PercorsoSidecar(midi_);
        finestra_.Visibile = true;
        finestra_.TestoMidi = midi_;
        finestra_.PercorsoIni = dir_.file("tobrisa_lin.ini");
        finestra_.Motore = 0;
        finestra_.Griglia = GrigliaCanaliIniziale();
        // Copies of finestra_ carry this callback too, so a reload requested through a copy is
        // counted in the same ricariche_.
        finestra_.CaricaConfigurazioneSidecar = [this] { ++ricariche_; };
    }
    void TearDown() override {
        ReimpostaStatiModuli();
        PrendiUltimoEcoSfasato();
    }
    // Opens the file anew at each call, so it sees what the code under test has just saved. The
    // default "(manca)" tells a key that is absent from one that is present and empty.
    std::string Opzione(const char* chiave) const {
        return platform::FileIni(sidecar_).ReadString("OpzioniBrano", chiave, "(manca)");
    }
    std::string Valore(const char* sezione, const char* chiave) const {
        return platform::FileIni(sidecar_).ReadString(sezione, chiave, "(manca)");
    }
    // Builds the whole dialog for the common song: base rules, blank line, heading, guitar line,
    // then the lines given in dopo. The guitar line is always included, so a test without an
    // audible guitar has to spell out its own list.
    std::vector<std::string> RigheAttese(std::vector<std::string> dopo = {}) const {
        std::vector<std::string> righe = {kBase, "", "Specifiche per questo brano:", kLineaChitarra};
        righe.insert(righe.end(), dopo.begin(), dopo.end());
        return righe;
    }

    CartellaTest dir_;
    DialoghiProposteFinti dialoghi_;
    DialoghiFinti messaggi_;
    std::string midi_;
    std::string sidecar_;
    TFinestraProposte finestra_;
    int ricariche_ = 0;
};

TEST_F(ProposteBrano, AcceptedOnANewSongTheRulesBecomeTheSongs) {
    ImpostaOpzioniBranoDefault(midi_);
    dialoghi_.Accetta = true;
    // The first argument tells whether the user asked for the proposal; false stands for the
    // opening of a song, when an answer already given silences it.
    ProponiRegoleBrano(false, finestra_);
    ASSERT_EQ(dialoghi_.Brano.size(), 1u);
    EXPECT_EQ(dialoghi_.Brano[0], RigheAttese());
    EXPECT_EQ(Opzione("Override"), "1");
    EXPECT_EQ(Opzione("RegoleVolume"), "RQWYSHTBPFGC");
    EXPECT_EQ(Opzione("BilanciaVolumi"), "1");
    EXPECT_EQ(Opzione("LivellaStrumenti"), "1");
    EXPECT_EQ(Opzione("CorrezioniFamiglia"), "FAVMBCPRG");
    EXPECT_EQ(Valore("Proposte", "Esito"), "accettate");
    EXPECT_EQ(ricariche_, 1);
    // Answered once: the next opening asks nothing.
    ProponiRegoleBrano(false, finestra_);
    EXPECT_EQ(dialoghi_.Brano.size(), 1u);
}

TEST_F(ProposteBrano, ARejectedProposalIsShownAgainOnlyWhenAsked) {
    ImpostaOpzioniBranoDefault(midi_);
    // The whole text is kept so that the comparison below proves a rejection adds its answer at
    // the end and changes nothing else in the sidecar.
    const std::string prima = Leggi(sidecar_);
    ProponiRegoleBrano(false, finestra_);
    ASSERT_EQ(dialoghi_.Brano.size(), 1u);
    EXPECT_EQ(Leggi(sidecar_), prima + "\n[Proposte]\nEsito=rifiutate\n");
    // The configuration is reloaded after a rejection too, since the answer has been written to
    // the sidecar.
    EXPECT_EQ(ricariche_, 1);
    ProponiRegoleBrano(false, finestra_);
    EXPECT_EQ(dialoghi_.Brano.size(), 1u);
    ProponiRegoleBrano(true, finestra_);
    EXPECT_EQ(dialoghi_.Brano.size(), 2u);
}

TEST_F(ProposteBrano, AcceptingAddsToTheSongsLettersWithoutRemovingAny) {
    struct Caso {
        std::string proposte, attuali, attese;
    };
    // The proposed letters come first in their own order, followed by the current ones not yet
    // present: "RQW" with "RB" gives "RQWB". The order of the current letters does not survive
    // when all are proposed, so "WQR" becomes "RQW". Both "-" and an empty text stand for no
    // letters.
    const std::vector<Caso> casi = {
        {"RQW", "RB", "RQWB"}, {"RQW", "-", "RQW"}, {"RQW", "", "RQW"}, {"RQW", "WQR", "RQW"}, {"", "RB", "RB"},
    };
    for (const Caso& c : casi) EXPECT_EQ(UnisciRegoleProposte(c.proposte, c.attuali), c.attese) << c.attuali;

    // A song with letters of its own is left alone unless the proposal is asked for.
    Scrivi(sidecar_, "[OpzioniBrano]\nOverride=1\nRegoleVolume=RBE\n");
    dialoghi_.Accetta = true;
    ProponiRegoleBrano(false, finestra_);
    EXPECT_TRUE(dialoghi_.Brano.empty());
    ProponiRegoleBrano(true, finestra_);
    ASSERT_EQ(dialoghi_.Brano.size(), 1u);
    // R and B are already among the twelve proposed letters, so only E is left to append.
    EXPECT_EQ(Opzione("RegoleVolume"), "RQWYSHTBPFGCE");
}

TEST_F(ProposteBrano, MissingCorrectionFamiliesAreProposedBack) {
    struct Caso {
        std::string globali, brano, mancanti;
    };
    // The result keeps the order of the global letters and leaves out Z even when it is global and
    // missing from the song: "ZFA" against "A" gives "F" alone. Z has its own proposal, tied to
    // guitars with SFZ banks.
    const std::vector<Caso> casi = {
        {"FAVMBCPRGZ", "FAVM", "BCPRG"}, {"FAVMBCPRG", "FAVMBCPRG", ""}, {"ZFA", "A", "F"}, {"FAVM", "", "FAVM"},
    };
    for (const Caso& c : casi) EXPECT_EQ(FamiglieMancanti(c.globali, c.brano), c.mancanti) << c.brano;

    Scrivi(finestra_.PercorsoIni, "[Opzioni]\nCorrezioniFamiglia=FAVMBCPRGZ\n");
    // The "-" means no volume rules, which does not count as letters of the song's own. That is
    // why the proposal appears here without being asked for, while the song with "RBE" in the test
    // above is left alone.
    Scrivi(sidecar_, "[OpzioniBrano]\nOverride=1\nCorrezioniFamiglia=FAVM\nUsaUmanizzazione=0\nRegoleVolume=-\n");
    dialoghi_.Accetta = true;
    ProponiRegoleBrano(false, finestra_);
    ASSERT_EQ(dialoghi_.Brano.size(), 1u);
    EXPECT_EQ(dialoghi_.Brano[0],
              RigheAttese({"", "Famiglie di correzione: per questo brano ne sono attive meno di quelle delle "
                               "impostazioni globali (mancano: BCPRG). Accetta per ripristinarle (per esempio C = "
                               "wheel e code delle chitarre, F = fiati, A = archi)."}));
    // FAVM is completed with BCPRG, and the global Z stays out. Accepting also turns
    // UsaUmanizzazione from 0 to 1.
    EXPECT_EQ(Opzione("CorrezioniFamiglia"), "FAVMBCPRG");
    EXPECT_EQ(Opzione("UsaUmanizzazione"), "1");
}

TEST_F(ProposteBrano, HeldGuitarNotesAreProposedWithSfzInstruments) {
    std::string lettere;
    // ProponiZ1Chitarre receives only the engine and the grid, so the song's guitar channels have
    // to be found by this run first. The letters returned are not checked.
    ASSERT_TRUE(ProponiRegoleVolumeMidi(midi_, lettere, nullptr, 0));
    TTestiGriglia sfz = GrigliaCanaliIniziale();
    // Row 4 is the guitar's channel 2. Column 1 holds the bank and column 2 the channel's state;
    // the capital extension checks that letter case does not matter.
    sfz.Righe[4][1] = "/banchi/Chitarra.SFZ";
    sfz.Righe[4][2] = "Attivo - Chitarra";
    // Differs from sfz in the state cell alone, so the third case shows that an SFZ bank on an
    // inactive channel is not enough.
    TTestiGriglia spento = sfz;
    spento.Righe[4][2] = "Vuoto";
    struct Caso {
        const char* nome;
        int32_t motore;
        const TTestiGriglia* griglia;
        bool z1;
    };
    const TTestiGriglia vuota = GrigliaCanaliIniziale();
    // Engine 2 is enough by itself, even with an empty grid. With the others an active channel has
    // to have an SFZ bank.
    const std::vector<Caso> casi = {
        {"sfz engine", 2, &vuota, true},
        {"an active channel on an sfz bank", 0, &sfz, true},
        {"the sfz channel is not active", 0, &spento, false},
        {"sf2 engine, no sfz bank", 1, &vuota, false},
    };
    for (const Caso& c : casi) EXPECT_EQ(ProponiZ1Chitarre(c.motore, *c.griglia), c.z1) << c.nome;

    // Accepted, Z joins the correction letters.
    ImpostaOpzioniBranoDefault(midi_);
    finestra_.Motore = 2;
    dialoghi_.Accetta = true;
    ProponiRegoleBrano(false, finestra_);
    ASSERT_EQ(dialoghi_.Brano.size(), 1u);
    EXPECT_EQ(dialoghi_.Brano[0],
              RigheAttese({"", "Chitarre con strumenti SFZ: si propone la regola Z1 (note tenute). Un accordo lungo "
                               "pizzicato decade da solo nel campione; il volume viene rialzato gradualmente (al "
                               "massimo +6 dB) per tenerlo costante."}));
    // Z goes after the nine default letters and replaces none of them.
    EXPECT_EQ(Opzione("CorrezioniFamiglia"), "FAVMBCPRGZ");

    // With the guitar muted in the grid there is no guitar to hold.
    finestra_.Griglia.Righe[4][4] = " si ";
    // The mute is read from column 4 without regard to case or surrounding spaces, so " si "
    // counts. The guitar line then disappears from the proposal together with the Z1 text.
    ProponiRegoleBrano(true, finestra_);
    ASSERT_EQ(dialoghi_.Brano.size(), 2u);
    EXPECT_EQ(dialoghi_.Brano[1], (std::vector<std::string>{kBase, "", "Specifiche per questo brano:",
                                                            "(nessuna regola particolare: bastano quelle di base)"}));
}

TEST_F(ProposteBrano, NothingToProposeOrNoWindowShowsAndWritesNothing) {
    // Drums alone give no rule specific to the song, and then even an explicit request shows no
    // dialog and creates no sidecar.
    const std::string soloBatteria = ScriviCanzone(dir_.file("batteria.mid"), {Parte(9, -1, 40, 36)});
    TFinestraProposte batteria = finestra_;
    batteria.TestoMidi = soloBatteria;
    ProponiRegoleBrano(true, batteria);
    EXPECT_FALSE(SidecarEsiste(soloBatteria));

    // Only a copy is hidden, so the window used by the next case stays visible.
    TFinestraProposte nascosta = finestra_;
    nascosta.Visibile = false;
    ProponiRegoleBrano(true, nascosta);
    EXPECT_FALSE(SidecarEsiste(midi_));

    TFinestraProposte senzaFile = finestra_;
    // The file is never created. A path that leads nowhere has to end quietly, as the empty dialog
    // list and the reload count of 0 show.
    senzaFile.TestoMidi = dir_.file("manca.mid");
    ProponiRegoleBrano(true, senzaFile);
    EXPECT_TRUE(dialoghi_.Brano.empty());
    EXPECT_EQ(ricariche_, 0);
}

TEST_F(ProposteBrano, ADelayedGuitarCopyProposesToAttenuateTheEcho) {
    // A guitar line of 48 bars and a copy 120 ticks late only in bars 9-16 and 33-40.
    TArrayEventi principale{Programma(0, 0, 25)};
    TArrayEventi copia{Programma(0, 1, 27)};
    // 192 quarter notes of 480 ticks make 48 bars of four.
    for (int i = 0; i < 192; ++i) {
        // Steps of 7 modulo 12 visit all twelve pitches before repeating: 60, 67, 62, 69 and so
        // on. Neighbouring notes never share a pitch, so a late note can be paired only with the
        // one it copies.
        const auto altezza = static_cast<uint8_t>(60 + (i * 7) % 12);
        AggiungiNota(principale, i * 480, 200, 0, altezza, 100);
        // Bars count from one: notes 32 to 63 are bars 9 to 16. The copy thus has 64 notes in two
        // separate stretches, which is what makes the echo sectional and not constant.
        const int battuta = i / 4 + 1;
        if ((battuta >= 9 && battuta <= 16) || (battuta >= 33 && battuta <= 40))
            AggiungiNota(copia, i * 480 + 120, 200, 1, altezza, 100);
    }
    finestra_.TestoMidi = ScriviCanzone(dir_.file("eco.mid"), {principale, copia});
    std::string rapporto;
    // Run directly to obtain the report text, which the dialog must then repeat unchanged as one
    // of its lines.
    ASSERT_TRUE(RilevaEcoSfasato(finestra_.TestoMidi, rapporto));
    EXPECT_EQ(rapporto.rfind("eco sfasato per sezioni: ch2 e' la copia di ch1", 0), 0u) << rapporto;

    dialoghi_.Accetta = true;
    ProponiRegoleBrano(false, finestra_);
    ASSERT_EQ(dialoghi_.Brano.size(), 1u);
    const std::vector<std::string> coda = {
        "",
        "Eco sfasato delle chitarre (copia in ritardo fisso sul canale principale, con qualche nota diversa): si "
        "propone \u00abAttenua eco\u00bb (circa -9 dB, principale al centro); la scelta vale per fiati, chitarre e "
        "tastiere. Si cambia poi in Regole audio.",
        "",
        rapporto,
        "L'eco c'e' solo in alcune parti del brano: si attenuano solo le note eco in quelle parti; pan e volume "
        "restano come scritti nel MIDI."};
    const std::vector<std::string>& righe = dialoghi_.Brano[0];
    // This has to stop the test, not just record a failure: stepping back past the first line in
    // the next comparison would be undefined.
    ASSERT_GE(righe.size(), coda.size());
    EXPECT_EQ(std::vector<std::string>(righe.end() - static_cast<std::ptrdiff_t>(coda.size()), righe.end()), coda);
    const std::string sidecar = PercorsoSidecar(finestra_.TestoMidi);
    EXPECT_EQ(platform::FileIni(sidecar).ReadString("OpzioniBrano", "EcoSfasato", ""), "1");
    // The option for winds is switched on as well, although both parts are guitars, because the
    // accepted choice covers winds, guitars and keyboards together.
    EXPECT_EQ(platform::FileIni(sidecar).ReadString("OpzioniBrano", "EcoFiati", ""), "1");
}

// ---- The proposal from the preview's role report ----

// One report line: 15 fields, the seconds in field 2, the rule letters in the last.
std::string RigaRapporto(const std::string& secondi, const std::string& lettere) {
    // Fields are counted from zero: 0 and 1 are fixed, 2 holds the seconds, 3 to 13 are filled
    // with x, and 14 holds the letters. The letters may be empty, and the line still has its 15
    // fields.
    std::string riga = "3\tCh4\t" + secondi;
    for (int campo = 3; campo < 14; ++campo) riga += "\tx";
    return riga + "\t" + lettere + "\n";
}

class ProposteDaPreascolto : public ProposteBrano {
protected:
    void SetUp() override {
        // The base has to run first, since it creates midi_, from which the log and the report
        // path are derived.
        ProposteBrano::SetUp();
        // An open log is part of the precondition: without it the proposal answers that a preview
        // has to be made first, even if a report exists.
        ApriLogDiagnosi(midi_);
        rapporto_ = CartellaFilesDelMidi(midi_) + "brano_bilanciamento_ruoli.tsv";
    }
    // Replaces the report with a comment line, a header line and the given rows, so the reader has
    // to skip the first two.
    void Rapporto(const std::string& righe) { Scrivi(rapporto_, "# ruoli\nCanale\tNome\tSecondi\n" + righe); }
    std::vector<std::string> Messaggi() const {
        std::vector<std::string> testi;
        for (const auto& c : messaggi_.Chiamate) testi.push_back(c.Testo);
        return testi;
    }
    std::string rapporto_;
};

TEST_F(ProposteDaPreascolto, TickedRulesJoinTheActiveOnesWithRoleBalancing) {
    Scrivi(sidecar_, "[OpzioniBrano]\nOverride=1\nRegoleVolume=q\n");
    // The valid rows add up to 20 + 20 + 40 + 1 = 81 seconds. The commented, negative,
    // non-numeric, short and blank lines count for nothing. The last row adds its second to the
    // total, but its small letters are not matched: F has 40 of 81, or 49.4%, and G 20 of 81, or
    // 24.7%. Q is measured too but is not offered.
    Rapporto(RigaRapporto("20", "G, F") + RigaRapporto("20", "F,Q") + RigaRapporto("40", "") +
             "#" + RigaRapporto("500", "I") + RigaRapporto("-5", "I") + RigaRapporto("abc", "I") +
             "3\t4\t500\tI\n" + "\n" + RigaRapporto("1", "i,g"));
    dialoghi_.Spunta = "G";
    EXPECT_TRUE(ProponiRegoleDaPreascolto(false, finestra_));
    ASSERT_EQ(dialoghi_.Preascolto.size(), 1u);
    const auto& voci = dialoghi_.Preascolto[0];
    ASSERT_EQ(voci.size(), 2u);
    EXPECT_EQ(voci[0].Lettera, 'F');
    EXPECT_EQ(voci[0].Testo, "F0: accompagnamenti con escursioni di livello: fascia (49.4% dei tratti analizzati, "
                             "circa 40 s)");
    EXPECT_EQ(voci[1].Lettera, 'G');
    EXPECT_EQ(voci[1].Testo, "G0: frasi soliste da riequilibrare (24.7% dei tratti analizzati, circa 20 s)");
    // The song's small q is saved as Q, R is added because ticked rules need the role balancing,
    // and G is the ticked letter. F was offered but left unticked, so it stays out.
    EXPECT_EQ(Opzione("RegoleVolume"), "QRG");
    EXPECT_EQ(Opzione("BilanciaVolumi"), "1");
    EXPECT_EQ(Valore("Proposte2", "Esito"), "accettate");
    // Empty but present: accepting one letter does not record the unticked F as rejected.
    EXPECT_EQ(Valore("Proposte2", "Rifiutate"), "");
    EXPECT_EQ(ricariche_, 1);
    EXPECT_TRUE(Messaggi().empty());
}

TEST_F(ProposteDaPreascolto, RejectedLettersAreNotShownAgainAfterTheNextPreview) {
    Scrivi(sidecar_, "[OpzioniBrano]\nOverride=1\nRegoleVolume=R\n");
    // The three letters hold for 30 of 60 measured seconds, a share large enough for all of them
    // to be offered.
    Rapporto(RigaRapporto("30", "F,G,I") + RigaRapporto("30", ""));
    EXPECT_FALSE(ProponiRegoleDaPreascolto(false, finestra_));
    EXPECT_EQ(Valore("Proposte2", "Esito"), "rifiutate");
    EXPECT_EQ(Valore("Proposte2", "Rifiutate"), "FGI");
    EXPECT_EQ(Opzione("RegoleVolume"), "R");
    // Unlike the proposal from the MIDI file, a rejection here does not reload the configuration.
    EXPECT_EQ(ricariche_, 0);
    EXPECT_FALSE(ProponiRegoleDaPreascolto(false, finestra_));
    EXPECT_EQ(dialoghi_.Preascolto.size(), 1u);
    EXPECT_FALSE(ProponiRegoleDaPreascolto(true, finestra_));
    EXPECT_EQ(dialoghi_.Preascolto.size(), 2u);
    // Other letters measured next time are shown again.
    Rapporto(RigaRapporto("30", "F,G") + RigaRapporto("30", ""));
    // F and G were both rejected before, yet the dialog returns: the whole set of letters is
    // compared with the saved "FGI", not each letter by itself.
    EXPECT_FALSE(ProponiRegoleDaPreascolto(false, finestra_));
    EXPECT_EQ(dialoghi_.Preascolto.size(), 3u);
}

TEST_F(ProposteDaPreascolto, WhyNothingIsProposedIsToldOnlyWhenAsked) {
    struct Caso {
        const char* nome;
        std::string regole;   // the song's letters ("" = the global "*")
        std::string rapporto; // report lines ("-" = no report)
        bool conLog;
        std::string messaggio;
    };
    const std::string primaPreascolto =
        "Fai prima un preascolto del brano: le regole vengono proposte dai livelli misurati.";
    const std::string nessuna = "Dai livelli misurati non ci sono altre regole da suggerire.";
    // The cases surround the limits: 9.9 seconds in all are too few to judge, while 10.9 are
    // enough. A letter also needs both time and share: 2.5 of 600 seconds is only 0.4%, and 1.9 of
    // 10.9 is 17% but under two seconds. Letters such as A and P are measured without ever being
    // offered here.
    const std::vector<Caso> casi = {
        {"no preview since the start", "R", RigaRapporto("30", "G"), false, primaPreascolto},
        {"no report", "R", "-", true, primaPreascolto},
        {"every rule on", "", RigaRapporto("30", "G"), true,
         "Tutte le regole volume sono gia' attive per questo brano."},
        {"9.9 seconds measured", "R", RigaRapporto("9.9", "G"), true, "Misure insufficienti: rifai il preascolto."},
        {"2.5 of 600 seconds", "R", RigaRapporto("2.5", "G") + RigaRapporto("597.5", ""), true, nessuna},
        {"under 2 seconds", "R", RigaRapporto("1.9", "G") + RigaRapporto("9", ""), true, nessuna},
        {"letters already on", "RFGI", RigaRapporto("30", "F,G,I"), true, nessuna},
        {"other letters only", "R", RigaRapporto("30", "A,P"), true, nessuna},
    };
    for (const Caso& c : casi) {
        // Removes the report of the case before; otherwise the case without a report would still
        // find one. Scrivi creates the folder again when needed.
        fs::remove_all(CartellaFilesDelMidi(midi_));
        if (!c.regole.empty()) Scrivi(sidecar_, "[OpzioniBrano]\nOverride=1\nRegoleVolume=" + c.regole + "\n");
        if (c.rapporto != "-") Rapporto(c.rapporto);
        // Opening the log stands for a preview made in this session, and resetting the services
        // takes that away. In the first case the report exists and only the log is missing.
        if (c.conLog) ApriLogDiagnosi(midi_);
        else ReimpostaStatoServizi();
        // The quiet call has to give no message and the requested one exactly one, so the record
        // is cleared before each.
        for (bool interattivo : {false, true}) {
            messaggi_.Chiamate.clear();
            EXPECT_FALSE(ProponiRegoleDaPreascolto(interattivo, finestra_)) << c.nome;
            EXPECT_EQ(Messaggi(), interattivo ? std::vector<std::string>{c.messaggio} : std::vector<std::string>{})
                << c.nome;
        }
        // Whatever the reason, no rule dialog is opened; the explanation is a plain message.
        EXPECT_TRUE(dialoghi_.Preascolto.empty()) << c.nome;
    }
}

}  // namespace
