// The lyrics editor offscreen on a song whose transcription the test writes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <filesystem>

#include "ai/qt/inventa_testi.h"
#include "lyrics/file_lrc.h"
#include "platform/qt/controlli.h"
#include "services/lingua.h"
#include "support/ambiente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/dialogo_modale.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;
using platform::RispostaMessaggio;

constexpr const char* kTrascrizione = R"({"segments": [
  {"start": 1.0, "end": 2.0, "text": " the quick brown fox", "words": [[1.0, 1.2, "the"], [1.2, 1.5, "quick"], [1.5, 1.8, "brown"], [1.8, 2.0, "fox"]]},
  {"start": 3.0, "end": 4.0, "text": "   "},
  {"start": 5.0, "end": 6.5, "text": " l 'amore vola", "words": [[5.0, 5.5, "l'amore"], [5.6, 6.5, "vola"]]}
]})";

class EditorTesti : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguage(langIT);
        audio_ = dir_.file("Canzone.wav");
        ScriviContenuto(audio_, "x");
    }
    void Trascrizione() {
        fs::create_directories(dir_.file("Canzone_Files"));
        ScriviContenuto(TestiPercorsoJson(audio_), kTrascrizione);
    }
    std::unique_ptr<TFormInventaTesti> Editor(bool carica) {
        return std::make_unique<TFormInventaTesti>(nullptr, audio_, "", dir_.file("helper/"), dir_.file("dati"), carica);
    }
    static std::vector<std::string> Righe(const TFormInventaTesti& e) {
        std::vector<std::string> r;
        for (int i = 0; i < e.FLista->count(); ++i) r.push_back(e.FLista->item(i)->text().toStdString());
        return r;
    }
    static void Linee(TFormInventaTesti& e, TRigheTesto righe) {
        e.FRighe = std::move(righe);
        e.RiempiLista(0);
    }

    CartellaTest dir_;
    DialoghiFinti dialoghi_;
    std::string audio_;
};

TEST(TempiTesti, ListLrcAndLinePlayArguments) {
    struct Caso {
        double secondi;
        const char *riga, *lrc;
    } casi[] = {{75.456, "1:15.5", "01:15.46"}, {6000, "100:00.0", "100:00.00"}, {7.5, "0:07.5", "00:07.50"},
                {723, "12:03.0", "12:03.00"},   {0.25, "0:00.2", "00:00.25"},   {-3, "0:00.0", "00:00.00"}};
    for (const Caso& c : casi) {
        EXPECT_EQ(TempoRiga(c.secondi), c.riga) << c.secondi;
        EXPECT_EQ(TempoLrc(c.secondi), c.lrc) << c.secondi;
    }
    EXPECT_EQ(ArgomentiAscoltaRiga({61.234, 61.5, "x"}, "/a/s.wav"),
              (std::vector<std::string>{"-nodisp", "-autoexit", "-loglevel", "quiet", "-ss", "61.23", "-t", "1.00",
                                        "/a/s.wav"}));
    EXPECT_EQ(ArgomentiAscoltaRiga({10, 14, "x"}, "s.wav")[7], "4.50");
}

TEST_F(EditorTesti, LoadsTheTranscriptionOnlyWhenAsked) {
    Trascrizione();
    auto vuoto = Editor(false);
    EXPECT_EQ(vuoto->windowTitle().toStdString(), "Trascrivi il testo");
    EXPECT_EQ(vuoto->LblAudio->text().toStdString(), "Canzone.wav");
    EXPECT_EQ(vuoto->FLista->count(), 0);
    EXPECT_TRUE(vuoto->FBtnIncolla->isEnabled());
    EXPECT_FALSE(vuoto->FBtnSalva->isEnabled());
    EXPECT_TRUE(vuoto->ChiusuraControllata()) << "nothing to save";

    auto editor = Editor(true);
    EXPECT_EQ(Righe(*editor), (std::vector<std::string>{"0:01.0   the quick brown fox", "0:05.0   l'amore vola"}));
    EXPECT_EQ(editor->FStatus->text().toStdString(), "2 righe trovate. Controlla e correggi il testo, poi salva.");
    EXPECT_EQ(editor->FModifica->text().toStdString(), "the quick brown fox");
    dialoghi_.Risposte = {RispostaMessaggio::rmAnnulla};
    EXPECT_FALSE(editor->ChiusuraControllata());
    ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi_.Chiamate[0].Titolo, "Chiudi");
    dialoghi_.Risposte = {RispostaMessaggio::rmNo};
    EXPECT_TRUE(editor->ChiusuraControllata());
    EXPECT_FALSE(fs::exists(editor->PercorsoLrc()));
    dialoghi_.Risposte = {RispostaMessaggio::rmSi};
    EXPECT_TRUE(editor->ChiusuraControllata());
    EXPECT_EQ(editor->PercorsoLrc(), dir_.file("Canzone_Files/Canzone.lrc"));
    EXPECT_EQ(ContenutoFile(editor->PercorsoLrc()), "[00:01.00]the quick brown fox\n[00:05.00]l'amore vola\n");
    EXPECT_EQ(ContenutoFile(dir_.file("Canzone_Files/Canzone.txt")), "the quick brown fox\nl'amore vola\n");
    EXPECT_FALSE(editor->FNonSalvato);
    EXPECT_TRUE(editor->ChiusuraControllata()) << "saved: no question";

    ScriviContenuto(TestiPercorsoJson(audio_), "{non json");
    auto rotto = Editor(true);
    EXPECT_EQ(rotto->FStatus->text().toStdString().rfind("Risultato non leggibile.\n", 0), 0u);
}

TEST_F(EditorTesti, MergeSplitDeleteAndEditing) {
    auto e = Editor(false);
    Linee(*e, {{10, 12, "aaaaa bbbbbbbbbbbbbb"}, {12, 13, "due"}, {14, 15, "tre"}});
    e->FModifica->setCursorPosition(5);
    e->DividiRiga();
    ASSERT_EQ(e->FRighe.size(), 4u);
    EXPECT_DOUBLE_EQ(e->FRighe[0].Fine, 10.5);
    EXPECT_EQ(e->FRighe[0].Testo, "aaaaa");
    EXPECT_DOUBLE_EQ(e->FRighe[1].Inizio, 10.5);
    EXPECT_DOUBLE_EQ(e->FRighe[1].Fine, 12);
    EXPECT_EQ(e->FRighe[1].Testo, "bbbbbbbbbbbbbb");
    EXPECT_TRUE(e->FNonSalvato);
    for (int caret : {0, 5}) {
        e->FNonSalvato = false;
        e->FModifica->setCursorPosition(caret);
        e->DividiRiga();
        EXPECT_EQ(e->FRighe.size(), 4u) << caret;
        EXPECT_FALSE(e->FNonSalvato);
        EXPECT_EQ(e->FStatus->text().toStdString(),
                  "Metti il cursore nella casella di modifica, in mezzo al testo, e poi premi Dividi.");
    }
    e->UnisciRiga();
    EXPECT_EQ(e->FRighe[0].Testo, "aaaaa bbbbbbbbbbbbbb");
    EXPECT_DOUBLE_EQ(e->FRighe[0].Fine, 12);
    EXPECT_EQ(e->FRighe.size(), 3u);

    e->FLista->setCurrentRow(2);
    EXPECT_FALSE(e->FBtnUnisci->isEnabled()) << "the last line has no next";
    e->FModifica->setText(QStringLiteral("tre  "));
    EXPECT_EQ(e->FRighe[2].Testo, "tre  ");
    EXPECT_EQ(e->FLista->item(2)->text().toStdString(), "0:14.0   tre  ");
    e->EliminaRiga();
    EXPECT_EQ(e->FLista->currentRow(), 1) << "the new last line";
    e->EliminaRiga();
    e->EliminaRiga();
    EXPECT_EQ(e->FLista->count(), 0);
    EXPECT_EQ(e->RigaSelezionata(), -1);
    EXPECT_FALSE(e->FBtnSalva->isEnabled());
    EXPECT_FALSE(e->FModifica->isEnabled());
}

TEST_F(EditorTesti, SaveSkipsBlankLinesAndPasteTakesTheTimes) {
    auto e = Editor(false);
    e->IncollaTesto();
    EXPECT_EQ(e->FStatus->text().toStdString(),
              "Prima trascrivi il brano: servono i tempi della trascrizione.");
    Linee(*e, {{75.456, 76, "  uno "}, {77, 78, "   "}, {6000, 6001, "fine"}});
    e->SalvaTesto();
    EXPECT_EQ(ContenutoFile(e->PercorsoLrc()), "[01:15.46]uno\n[100:00.00]fine\n");
    EXPECT_EQ(ContenutoFile(dir_.file("Canzone_Files/Canzone.txt")), "uno\nfine\n");
    EXPECT_EQ(e->FStatus->text().toStdString(), "Testo salvato:\n" + e->PercorsoLrc());

    Trascrizione();
    e->AggiornaPulsanti();
    EXPECT_TRUE(e->FBtnIncolla->isEnabled());
    QuandoAperto("FormIncollaTesto", [](QDialog* d) {
        d->findChild<QPlainTextEdit*>(QStringLiteral("MemoTesto"))
            ->setPlainText(QStringLiteral("[Strofa]\nThe quick brown fox\n\nl'amore vola\n"));
        auto* abbina = d->findChild<platform::Pannello*>(QStringLiteral("BtnAbbina"));
        ASSERT_NE(abbina, nullptr);
        platform::Eventi(abbina).OnClick(abbina);
    });
    e->IncollaTesto();
    ASSERT_EQ(e->FRighe.size(), 2u);
    EXPECT_EQ(e->FRighe[0].Testo, "The quick brown fox");
    EXPECT_DOUBLE_EQ(e->FRighe[0].Inizio, 1.0);
    EXPECT_DOUBLE_EQ(e->FRighe[1].Inizio, 5.0);
    EXPECT_EQ(e->FStatus->text().toStdString(),
              "2 righe abbinate ai tempi (100% di parole ritrovate nella trascrizione). Controlla i tempi con "
              "Ascolta riga, poi salva.");
    QuandoAperto("FormIncollaTesto", [](QDialog* d) {
        d->findChild<QPlainTextEdit*>(QStringLiteral("MemoTesto"))->setPlainText(QStringLiteral("zzz qqq www"));
        d->accept();
    });
    e->IncollaTesto();
    EXPECT_NE(e->FStatus->text().toStdString().find("\nPoche parole ritrovate"), std::string::npos)
        << e->FStatus->text().toStdString();
    QuandoAperto("FormIncollaTesto", [](QDialog* d) { d->reject(); });
    e->IncollaTesto();
    EXPECT_EQ(e->FRighe.size(), 1u);
}

TEST_F(EditorTesti, TranscribeRefusals) {
    auto e = Editor(false);
    e->Trascrivi();
    EXPECT_EQ(e->FStatus->text().toStdString(), "Il motore IA non è ancora installato su questo computer.");
    EXPECT_FALSE(e->FOccupato);
}

}  // namespace
