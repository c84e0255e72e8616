#include "ui/dialogo_sf_famiglie.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTimer>

#include <filesystem>

#include "platform/file_ini.h"
#include "services/cartelle.h"
#include "soundfonts/cache_qualita_sf.h"
#include "services/lingua.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/dialogo_modale.h"
#include "support/file_temp.h"

namespace fs = std::filesystem;

namespace {

// The dialog on a settings file of its own, driven through its window with scripted answers.
class DialogoFamiglie : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* cartella : {"home", "config", "dati"}) fs::create_directories(dir_.file(cartella));
        ReimpostaStatoQualitaSF();
        SetLanguage(langIT);
    }
    void TearDown() override {
        ReimpostaStatoQualitaSF();
    }

    std::string Banco(const std::string& nome, const std::string& testo = "x") {
        const std::string p = dir_.file(nome);
        fs::create_directories(fs::path(p).parent_path());
        ScriviContenuto(p, testo);
        return p;
    }
    // Runs azione inside the shown dialog, then closes it with the named button (or Cancel).
    bool Esegui(TDlgSFFamiglie& d, const std::function<void()>& azione, const char* chiusura = "AnnullaClick") {
        QuandoAperto("Finestra", [&](QDialog*) {
            azione();
            Pulsante(d, chiusura)->click();
        });
        return d.Esegui();
    }
    static QPushButton* Pulsante(TDlgSFFamiglie& d, const char* nome) {
        auto* p = d.Finestra->findChild<QPushButton*>(QString::fromLatin1(nome));
        EXPECT_NE(p, nullptr) << nome;
        return p;
    }
    static void Clic(TDlgSFFamiglie& d, int riga, int colonna, const char* pulsante) {
        d.Griglia->setCurrentCell(riga - 1, colonna);
        Pulsante(d, pulsante)->click();
    }
    static std::string Cella(const TDlgSFFamiglie& d, int riga, int colonna) {
        const auto* voce = d.Griglia->item(riga - 1, colonna);
        return voce ? voce->text().toStdString() : std::string();
    }
    std::string Sezione() const {
        std::string testo;
        for (const auto& [chiave, valore] : platform::FileIni(ini_).ReadSectionValues("SoundFontFamiglie"))
            testo += chiave + "=" + valore + "\n";
        return testo;
    }

    CartellaTest dir_;
    CartelleUtenteProva casa_{dir_.percorso()};
    DialoghiFinti dialoghi_;
    std::string ini_ = dir_.file("tobrisa.ini");
};

}  // namespace

TEST_F(DialogoFamiglie, WindowAndChoose) {
    const std::string sf2 = Banco("banchi/Piano.SF2");
    const std::string sfz = Banco("banchi/archi.sfz", "<region> sample=archi.wav\n");
    Banco("banchi/archi.wav");
    const std::string muto = Banco("banchi/muto.sfz", "<region> sample=manca.wav\n");
    const std::string wav = Banco("banchi/voce.wav");
    TDlgSFFamiglie d(ini_);
    EXPECT_EQ(d.Finestra->windowTitle().toStdString(), "SoundFont per famiglia di strumenti");
    EXPECT_EQ(d.Finestra->size(), QSize(1080, 670));
    EXPECT_EQ(d.Griglia->rowCount(), 23);
    EXPECT_EQ(Cella(d, 1, 0), NomeFamigliaSf(0));
    EXPECT_EQ(Pulsante(d, "SalvaClick")->geometry(), QRect(1080 - 118, 670 - 46, 106, 32));

    dialoghi_.Percorsi = {sf2, sfz, muto, wav, dir_.file("banchi/altro.sf2")};
    Esegui(d, [&] {
        Clic(d, 1, 1, "ScegliClick");  // the upper-case .SF2 goes into the SF2 column
        Clic(d, 1, 0, "ScegliClick");
        Clic(d, 3, 0, "ScegliClick");  // the .sfz without samples is refused
        Clic(d, 3, 2, "ScegliClick");  // so is a .wav, and it names the file
        Clic(d, 1, 2, "ScegliClick");  // on the filled SF2 cell: its file preselected
    });
    EXPECT_EQ(Cella(d, 1, 2), dir_.file("banchi/altro.sf2"));
    EXPECT_EQ(Cella(d, 1, 1), sfz);
    EXPECT_EQ(Cella(d, 3, 1), "");
    EXPECT_EQ(Cella(d, 3, 2), "");
    EXPECT_EQ(d.FamAttivo[0], 2);
    ASSERT_EQ(dialoghi_.CartelleIniziali.size(), 5u);
    EXPECT_EQ(dialoghi_.CartelleIniziali[0], "");
    EXPECT_EQ(dialoghi_.CartelleIniziali[1], dir_.file("banchi/"));  // the remembered folder
    EXPECT_EQ(dialoghi_.CartelleIniziali[4], sf2);
    EXPECT_EQ(dialoghi_.Chiamate[0].Titolo, "SoundFont per: " + NomeFamigliaSf(0));
    std::vector<std::string> messaggi;
    for (const auto& c : dialoghi_.Chiamate)
        if (c.Genere == "Messaggio") messaggi.push_back(c.Titolo + "|" + c.Testo);
    ASSERT_EQ(messaggi.size(), 2u);
    EXPECT_EQ(messaggi[0], "SFZ senza campioni audio|Il file\n" + muto +
                               "\nnon trova i suoi campioni audio su disco: suonerebbe muto.\nScegli un altro .sfz "
                               "oppure un .sf2.");
    EXPECT_NE(messaggi[1].find(wav), std::string::npos);
    EXPECT_EQ(platform::FileIni(ini_).ReadString("Opzioni", "UltimaDirSF2Famiglie", ""), dir_.file("banchi/"));
}

TEST_F(DialogoFamiglie, RemoveClearAndSingleSf2) {
    const std::string sf2 = Banco("gm.sf2");
    TDlgSFFamiglie d(ini_);
    dialoghi_.Percorsi = {Banco("a.sfz"), Banco("a.sf2"), Banco("b.sfz"), Banco("b.sf2")};
    dialoghi_.Risposte = {platform::RispostaMessaggio::rmNo};
    Esegui(d, [&] {
        Clic(d, 1, 1, "ScegliClick");
        Clic(d, 1, 2, "ScegliClick");
        Clic(d, 2, 1, "ScegliClick");
        Clic(d, 2, 2, "ScegliClick");
        ASSERT_EQ(d.FamAttivo[1], 2);
        Clic(d, 1, 1, "RimuoviClick");  // SF2 stays, and it was active
        Clic(d, 2, 2, "RimuoviClick");  // the active SF2 goes: the SFZ becomes active
        Clic(d, 1, 0, "AzzeraClick");   // answered No
    });
    EXPECT_EQ(Cella(d, 1, 1), "");
    EXPECT_EQ(Cella(d, 1, 2), dir_.file("a.sf2"));
    EXPECT_EQ(d.FamAttivo[0], 2);
    EXPECT_EQ(Cella(d, 2, 1), dir_.file("b.sfz"));
    EXPECT_EQ(d.FamAttivo[1], 1);
    EXPECT_EQ(dialoghi_.Chiamate.back().Titolo, "Azzera griglia");

    dialoghi_.Risposte = {platform::RispostaMessaggio::rmSi};
    dialoghi_.Percorsi = {sf2};
    Esegui(d, [&] {
        Clic(d, 2, 0, "RimuoviClick");  // both cells of the row
        EXPECT_EQ(Cella(d, 2, 1) + Cella(d, 2, 2), "");
        Clic(d, 1, 0, "AzzeraClick");
        EXPECT_EQ(Cella(d, 1, 2), "");
        EXPECT_EQ(d.FamAttivo[0], 1);
        for (int riga : {1, 2, 3, 4, 5}) d.Griglia->setItem(riga - 1, 2, new QTableWidgetItem("/x.sf2"));
        d.Griglia->setItem(9, 1, new QTableWidgetItem("/solo.sfz"));
        Pulsante(d, "Sf2UnicoClick")->click();
    });
    EXPECT_EQ(dialoghi_.Chiamate.back().Testo,
              "SF2 inserito in 18 famiglie.\nLe famiglie con un SFZ restano con l'SFZ attivo: clic sulla cella SF2 per "
              "cambiarlo.\nPremere Salva per confermare.");
    EXPECT_EQ(Cella(d, 6, 2), sf2);
    EXPECT_EQ(Cella(d, 1, 2), "/x.sf2");
    EXPECT_EQ(d.FamAttivo[5], 2);
    EXPECT_EQ(d.FamAttivo[9], 1);
}

TEST_F(DialogoFamiglie, SaveCancelReopenAndClickActivates) {
    const std::string sfz = Banco("a.sfz", "<region> sample=*sine\n");
    const std::string sf2 = Banco("a.sf2");
    {
        TDlgSFFamiglie d(ini_);
        dialoghi_.Percorsi = {sfz, sf2};
        EXPECT_FALSE(Esegui(d, [&] {
            Clic(d, 5, 1, "ScegliClick");
            Clic(d, 5, 2, "ScegliClick");
        }));
        EXPECT_EQ(Sezione(), "");
    }
    {
        TDlgSFFamiglie d(ini_);
        EXPECT_EQ(Cella(d, 5, 1), "") << "a cancelled dialog saved nothing";
        dialoghi_.Percorsi = {sfz, sf2};
        EXPECT_TRUE(Esegui(
            d,
            [&] {
                Clic(d, 5, 1, "ScegliClick");
                Clic(d, 5, 2, "ScegliClick");
                // A click on the filled SFZ cell makes it the family's active column, drawn in bold.
                d.Griglia->setCurrentCell(4, 1);
                d.GrigliaClick();
                QStyleOptionViewItem opzione;
                d.GrigliaPrepareCanvas(5, 1, opzione);
                EXPECT_TRUE(opzione.font.bold());
                d.GrigliaPrepareCanvas(5, 2, opzione);
                EXPECT_FALSE(opzione.font.bold());
            },
            "SalvaClick"));
    }
    // The section is the one SalvaFamiglieSfDoppie writes for the table the dialog showed.
    TSoundFontFamiglieArray salvatiSfz, salvatiSf2;
    TFamAttivoArray attivi;
    CaricaFamiglieSfDoppie(ini_, salvatiSfz, salvatiSf2, attivi);
    EXPECT_EQ(salvatiSfz[4], sfz);
    EXPECT_EQ(salvatiSf2[4], sf2);
    EXPECT_EQ(attivi[4], 1);
    const std::string riferimento = dir_.file("riferimento.ini");
    SalvaFamiglieSfDoppie(riferimento, salvatiSfz, salvatiSf2, attivi);
    std::string atteso;
    for (const auto& [chiave, valore] : platform::FileIni(riferimento).ReadSectionValues("SoundFontFamiglie"))
        atteso += chiave + "=" + valore + "\n";
    EXPECT_EQ(Sezione(), atteso);

    TDlgSFFamiglie d(ini_);
    EXPECT_EQ(Cella(d, 5, 1), sfz);
    EXPECT_EQ(Cella(d, 5, 2), sf2);
    EXPECT_EQ(d.FamAttivo[4], 1);
}

TEST_F(DialogoFamiglie, NoClosingWhileASearchRuns) {
    TDlgSFFamiglie d(ini_);
    bool chiusoDurante = true;
    QuandoAperto("Finestra", [&](QDialog* finestra) {
        d.RicercaInCorso = true;
        finestra->close();
        Pulsante(d, "AnnullaClick")->click();
        chiusoDurante = !finestra->isVisible();
        d.RicercaInCorso = false;
        finestra->close();
    });
    EXPECT_FALSE(d.Esegui());
    EXPECT_FALSE(chiusoDurante);
}

TEST_F(DialogoFamiglie, FolderSearchProposesGmSetsForEmptyFamilies) {
    const char* const tim = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!fs::exists(tim)) GTEST_SKIP() << "GM SoundFont not installed";
    const std::string cartella = dir_.file("gm");
    fs::create_directories(cartella);
    fs::create_symlink(tim, cartella + "/TimGM6mb.sf2");
    const std::string sfz = Banco("mio.sfz", "<region> sample=*sine\n");
    TDlgSFFamiglie d(ini_);
    dialoghi_.Percorsi = {sfz, cartella, dir_.file("vuota")};
    fs::create_directories(dir_.file("vuota"));
    std::string riepilogo;
    bool bloccata = false;
    Esegui(d, [&] {
        Clic(d, 2, 1, "ScegliClick");
        // The summary opens over the dialog: it is looked for by name.
        auto* timer = new QTimer(d.Finestra);
        QObject::connect(timer, &QTimer::timeout, [&, timer] {
            auto* finestra = d.Finestra->findChild<QDialog*>(QStringLiteral("RiepilogoRicerca"));
            if (finestra == nullptr || !finestra->isVisible()) return;
            timer->stop();
            riepilogo = finestra->findChild<QPlainTextEdit*>(QStringLiteral("TestoRiepilogo"))->toPlainText().toStdString();
            bloccata = d.RicercaInCorso;
            finestra->accept();
        });
        timer->start(10);
        Pulsante(d, "CercaSf2Click")->click();
        Pulsante(d, "CercaSf2Click")->click();  // a folder without banks
    });
    EXPECT_FALSE(bloccata) << "the dialog is given back before the summary";
    EXPECT_TRUE(d.Finestra->isEnabled());
    EXPECT_EQ(d.Finestra->windowTitle().toStdString(), "SoundFont per famiglia di strumenti");
    int proposte = 0;
    for (int riga = 1; riga <= 23; ++riga) proposte += Cella(d, riga, 2) == cartella + "/TimGM6mb.sf2";
    EXPECT_EQ(Cella(d, 1, 2), cartella + "/TimGM6mb.sf2");
    EXPECT_EQ(d.FamAttivo[0], 2);
    EXPECT_EQ(d.FamAttivo[1], 1) << "the row with an SFZ keeps it active";
    EXPECT_EQ(riepilogo.rfind("CPU disponibili: ", 0), 0u) << riepilogo;
    EXPECT_NE(riepilogo.find("File esaminati: 1\n\nProposte (" + std::to_string(proposte) + "):\n"), std::string::npos)
        << riepilogo;
    const std::string log = CartellaLogZor() + "Tobrisa_ricerca_SF2.log";
    EXPECT_NE(riepilogo.find("\nRiepilogo salvato anche in: " + log), std::string::npos);
    const std::string testoLog = ContenutoFile(log);
    EXPECT_EQ(testoLog.rfind("Ricerca SoundFont .sf2 del ", 0), 0u);
    EXPECT_NE(testoLog.find("\nCartella: " + cartella + "/\n\nCPU disponibili: "), std::string::npos);
    EXPECT_EQ(platform::FileIni(ini_).ReadString("Opzioni", "UltimaDirRicercaSF2", ""), dir_.file("vuota"));
    EXPECT_TRUE(fs::exists(dir_.file(kNomeCacheQualitaSF)));
    EXPECT_EQ(dialoghi_.Chiamate.back().Testo, "Nessun file .sf2 trovato in:\n" + dir_.file("vuota") + "/");
    EXPECT_EQ(dialoghi_.Chiamate[1].Titolo, "Cartella in cui cercare i file .sf2");
}
