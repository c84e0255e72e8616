// The audio-to-MIDI window driven offscreen by its object names, with the project's own
// notarel doing the real transcription and dialogs answered by the test.
#include "transcription/qt/trasforma_audio_midi.h"
#include "transcription/qt/ascolto_audio_midi.h"
#include "transcription/qt/canali_audio_midi.h"
#include "transcription/qt/ingresso_audio_midi.h"
#include "transcription/qt/opzioni_audio_midi.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include <functional>
#include <memory>

#include "analysis/gm_strumenti.h"
#include "balance/curve_ruoli.h"
#include "platform/arrotonda.h"
#include "platform/chiamata_gui.h"
#include "platform/file_ini.h"
#include "platform/qt/chiamate_accodate.h"
#include "platform/qt/controlli.h"
#include "platform/qt/tema.h"
#include "platform/tempo.h"
#include "services/lingua.h"
#include "support/dialoghi_finti.h"
#include "transcription/impostazioni_audio_midi.h"
#include "transcription/notarel_prova.h"
#include "transcription/runtime_notarel.h"
#include "transcription/stima_notarel.h"

using namespace notarel_prova;
namespace fs = std::filesystem;

namespace {

// Runs the event loop until the condition holds or the time is up.
bool Attendi(const std::function<bool()>& condizione, int ms) {
    QElapsedTimer orologio;
    orologio.start();
    while (!condizione()) {
        if (orologio.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

std::string Testo(const QLabel* etichetta) { return etichetta->text().toStdString(); }

// Drums, a lone trumpet and a choir, one note each.
std::string MidiTreCanali(const std::string& percorso) {
    std::vector<TArrayEventi> tracce(1);
    tracce[0].push_back(canzone_densa::Canale(0, 0xC0, 2, 56, 0));
    tracce[0].push_back(canzone_densa::Canale(0, 0xC0, 4, 52, 0));
    canzone_prova::AggiungiNota(tracce[0], 0, 400, 2, 64, 100);
    canzone_prova::AggiungiNota(tracce[0], 0, 400, 4, 60, 100);
    canzone_prova::AggiungiNota(tracce[0], 0, 400, 9, 36, 100);
    return ScriviCanzoneProva(percorso, tracce);
}

class FinestraAudioMidi : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguage(langIT);
        platform::InstallaChiamateSincronizzate();
    }
    void TearDown() override {
        finestra_.reset();
        platform::ImpostaEsecutoreGUI(nullptr);
        SetLanguage(langIT);
    }
    TFormTrasformaAudioMidi& Apri() {
        finestra_ = std::make_unique<TFormTrasformaAudioMidi>();
        return *finestra_;
    }
    static void Clic(QWidget* controllo) { platform::Eventi(controllo).OnClick(controllo); }
    // A conversion or setup that ends within the time.
    bool AttendiFine(int ms) {
        return Attendi(
            [&] {
                return finestra_->GruppoIngresso->FWorker == nullptr &&
                       finestra_->GruppoIngresso->FWorkerSetup == nullptr;
            },
            ms);
    }

    CasaProva casa_;
    DialoghiFinti dialoghi_;
    std::unique_ptr<TFormTrasformaAudioMidi> finestra_;
};

TEST_F(FinestraAudioMidi, FirstOpeningBuildsTheLayoutAndWritesTheStartState) {
    TFormTrasformaAudioMidi& f = Apri();
    for (const char* nome : {"LblTitolo",
                             "FBtnComponenti",
                             "GruppoIngresso",
                             "FAudioPath",
                             "FBtnScegli",
                             "FOutputPath",
                             "FBtnDestinazioneMidi",
                             "FApriCartella",
                             "FTempoResiduo",
                             "FConverti",
                             "FBtnAnnulla",
                             "FBtnChiudi",
                             "GruppoAscolto",
                             "FAnteprima",
                             "FPause",
                             "FStop",
                             "FTimeline",
                             "FStatus",
                             "GruppoCanali",
                             "FCanali",
                             "FSalvaMute",
                             "GruppoOpzioni",
                             "LblSchedaMidi",
                             "LblSchedaCorrezioni",
                             "LblSchedaAudio",
                             "Pagine",
                             "SchedaMidi",
                             "SchedaCorrezioni",
                             "SchedaAudio",
                             "FOptCanali",
                             "FProgrammaCanaleCombo",
                             "FVolumeCanaleTrack",
                             "FTrasposizioneCanaleCombo",
                             "FStileMidiCombo",
                             "FRiverberoMidiCombo",
                             "FKitBatteriaCombo",
                             "FCorrezioniAvanzate",
                             "FOptSoundFont",
                             "FSf2Path",
                             "FSf2Browse",
                             "FBtnAnalisi"}) {
        EXPECT_NE(f.findChild<QWidget*>(nome), nullptr) << nome;
    }
    EXPECT_EQ(f.size(), QSize(1040, 760));
    EXPECT_EQ(f.windowTitle(), "Trasforma Audio/MIDI");
    EXPECT_EQ(f.GruppoIngresso->FConverti->Caption(), "Converti in MIDI");
    EXPECT_EQ(Testo(f.GruppoOpzioni->FLblCanaleEditor), "Scegli un canale dall’elenco");
    EXPECT_EQ(f.GruppoOpzioni->Pagine->indexOf(f.GruppoOpzioni->SchedaCorrezioni), 1);
    EXPECT_EQ(f.GruppoOpzioni->Pagine->tabText(1), "Correzioni MIDI");

    EXPECT_EQ(f.GruppoOpzioni->FProgrammaCanaleCombo->count(), 128);
    EXPECT_EQ(f.GruppoOpzioni->FProgrammaCanaleCombo->itemText(0).toStdString(), "GM 1 — " + NomeStrumentoGM(0));
    EXPECT_EQ(f.GruppoOpzioni->FTrasposizioneCanaleCombo->count(), 25);
    EXPECT_EQ(f.GruppoOpzioni->FTrasposizioneCanaleCombo->itemText(0), "-12 semitoni");
    EXPECT_EQ(f.GruppoOpzioni->FTrasposizioneCanaleCombo->currentText(), "0 semitoni");
    EXPECT_EQ(f.GruppoOpzioni->FTrasposizioneCanaleCombo->itemText(13), "+1 semitoni");
    EXPECT_EQ(f.GruppoOpzioni->FStileMidiCombo->count(), 15);
    EXPECT_EQ(f.GruppoOpzioni->FStileMidiCombo->itemText(8), "Disco / Dance");
    EXPECT_EQ(f.GruppoOpzioni->FRiverberoMidiCombo->count(), 5);
    EXPECT_EQ(f.GruppoOpzioni->FKitBatteriaCombo->count(), 9);
    EXPECT_EQ(f.GruppoOpzioni->FCorrezioniAvanzate->count(), 9);

    // Nothing stored yet: corrections off, variant options off, the SoundFont option on.
    for (int r = 0; r < 9; ++r) EXPECT_EQ(f.GruppoOpzioni->FCorrezioniAvanzate->item(r)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(f.GruppoOpzioni->FStileMidiCombo->isEnabled());
    EXPECT_TRUE(f.GruppoOpzioni->FOptSoundFont->isChecked());
    EXPECT_FALSE(f.GruppoIngresso->FConverti->isEnabled());
    EXPECT_TRUE(f.GruppoCanali->FSalvaMute->isHidden());
    EXPECT_TRUE(f.GruppoIngresso->FBtnAnnulla->isHidden());
    const std::string ini = LeggiTesto(casa_.file("tobrisa_audio_midi.ini"));
    EXPECT_NE(ini.find("CorrezioneMidiPulizia=0"), std::string::npos) << ini;
    EXPECT_NE(ini.find("UsaSoundFont=1"), std::string::npos) << ini;
}

TEST_F(FinestraAudioMidi, EnglishTextsKeepTheSoundFontBrowseCaption) {
    SetLanguage(langEN);
    TFormTrasformaAudioMidi& f = Apri();
    EXPECT_EQ(f.windowTitle(), "Convert Audio to MIDI");
    EXPECT_EQ(f.GruppoIngresso->FBtnScegli->Caption(), "Browse...");
    EXPECT_EQ(f.GruppoOpzioni->FSf2Browse->Caption(), "Scegli...");
    EXPECT_EQ(f.GruppoOpzioni->LblSchedaCorrezioni->text(), "MIDI\ncorrections");
    EXPECT_EQ(f.GruppoOpzioni->FTrasposizioneCanaleCombo->currentText(), "0 semitones");
    EXPECT_EQ(f.GruppoOpzioni->FKitBatteriaCombo->itemText(0), "As in the song");
    SetLanguage(langIT);
    EXPECT_EQ(f.GruppoIngresso->FBtnScegli->Caption(), "Browse...");  // texts of the language at creation
}

TEST_F(FinestraAudioMidi, TabsAndButtonColoursFollowTheirState) {
    TFormTrasformaAudioMidi& f = Apri();
    const int w = (f.GruppoOpzioni->Pagine->width() - 12) / 3;
    EXPECT_EQ(f.GruppoOpzioni->LblSchedaCorrezioni->x(), f.GruppoOpzioni->Pagine->x() + w + 6);
    EXPECT_EQ(f.GruppoOpzioni->LblSchedaAudio->x() + f.GruppoOpzioni->LblSchedaAudio->width(),
              f.GruppoOpzioni->Pagine->x() + f.GruppoOpzioni->Pagine->width());
    Clic(f.GruppoOpzioni->LblSchedaAudio);
    EXPECT_EQ(f.GruppoOpzioni->Pagine->currentWidget(), f.GruppoOpzioni->SchedaAudio);
    EXPECT_EQ(f.GruppoOpzioni->LblSchedaAudio->palette().color(QPalette::Window), TemaAcc);
    EXPECT_EQ(f.GruppoOpzioni->LblSchedaMidi->palette().color(QPalette::Window), TemaChip);

    f.GruppoIngresso->FBtnChiudi->setEnabled(false);
    f.GruppoAscolto->FStop->setEnabled(true);
    EXPECT_TRUE(Attendi([&] { return f.GruppoIngresso->FBtnChiudi->Colore() == QColor(175, 184, 157); }, 1000));
    EXPECT_EQ(f.GruppoAscolto->FStop->palette().color(QPalette::WindowText), TemaAcc);
}

TEST_F(FinestraAudioMidi, StoredGeneralOptionsComeBackClamped) {
    ScriviTesto(casa_.file("tobrisa_audio_midi.ini"),
                "[Generale]\nSoundFontPath=/sf/a.sf2\nUsaStileVarianteMidi=1\nStileVarianteMidi=99\n"
                "MandataRiverberoMidi=-3\n");
    TFormTrasformaAudioMidi& f = Apri();
    EXPECT_EQ(f.GruppoOpzioni->FSf2Path->text(), "/sf/a.sf2");
    EXPECT_EQ(f.GruppoOpzioni->FStileMidiCombo->currentIndex(), 14);
    EXPECT_TRUE(f.GruppoOpzioni->FStileMidiCombo->isEnabled());
    EXPECT_EQ(f.GruppoOpzioni->FRiverberoMidiCombo->currentIndex(), 0);
    for (int r = 0; r < 9; ++r)
        EXPECT_EQ(f.GruppoOpzioni->FCorrezioniAvanzate->item(r)->checkState(), Qt::Checked) << r;
    f.GruppoOpzioni->FCorrezioniAvanzate->item(8)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(f.GruppoCanali->FCorrezioni[8]);
    EXPECT_NE(LeggiTesto(casa_.file("tobrisa_audio_midi.ini")).find("CorrezioneMidiCoriArchi=0"), std::string::npos);
}

TEST_F(FinestraAudioMidi, DroppedFilesAndTheirDestinations) {
    const std::string mp3 = casa_.file("canzoni/Brano.MP3");
    const std::string txt = casa_.file("canzoni/note.txt");
    ScriviTesto(mp3, "x");
    ScriviTesto(txt, "x");
    TFormTrasformaAudioMidi& f = Apri();

    f.FormDropFiles({txt});
    ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
    EXPECT_EQ(dialoghi_.Chiamate[0].Testo, "Trascina un file audio supportato (MP3, WAV, FLAC, M4A, AAC, OGG o OPUS).");
    EXPECT_TRUE(f.GruppoIngresso->FAudioPath->text().isEmpty());

    f.FormDropFiles({txt, mp3});
    EXPECT_EQ(f.GruppoIngresso->FAudioPath->text().toStdString(), mp3);
    const std::string predefinita = casa_.file("canzoni/Brano_Files/Brano.mid");
    EXPECT_EQ(f.GruppoIngresso->FOutputPath->text().toStdString(), predefinita);
    EXPECT_EQ(LeggiDestinazioneMidi(f.FPercorsoIni, mp3), predefinita);
    EXPECT_TRUE(f.GruppoIngresso->FConverti->isEnabled());
    EXPECT_FALSE(f.GruppoIngresso->FApriCartella->isEnabled());

    // A remembered destination that is not ".mid" gives way to the default.
    ScriviDestinazioneMidi(f.FPercorsoIni, mp3, casa_.file("altrove/Brano.midi"));
    f.ImpostaFileAudio(mp3);
    EXPECT_EQ(f.GruppoIngresso->FOutputPath->text().toStdString(), predefinita);
    EXPECT_EQ(LeggiDestinazioneMidi(f.FPercorsoIni, mp3), predefinita);
    EXPECT_EQ(dialoghi_.Chiamate.size(), 1u);
}

TEST_F(FinestraAudioMidi, AnExistingDestinationLoadsItsChannelsAndTheirStoredValues) {
    const std::string wav = casa_.file("Brano.wav");
    ScriviTesto(wav, "x");
    fs::create_directories(casa_.file("Brano_Files"));
    const std::string midi = MidiTreCanali(casa_.file("Brano_Files/Brano.mid"));
    const std::string prima = LeggiTesto(midi);
    {
        TFormTrasformaAudioMidi& f = Apri();
        f.ImpostaFileAudio(wav);
        ASSERT_EQ(f.GruppoCanali->FCanali->count(), 3);
        EXPECT_EQ(f.GruppoCanali->FCanali->item(0)->text().toStdString(), "Canale 3 — " + NomeStrumentoGM(56));
        EXPECT_EQ(f.GruppoCanali->FCanali->item(2)->text(), "Batteria");
        // Every channel keeps its own instrument: no 61 for the lone trumpet, no 73 for the choir.
        EXPECT_EQ(f.GruppoCanali->FProgrammaCanale[2], 56);
        EXPECT_EQ(f.GruppoCanali->FProgrammaCanale[4], 52);
        EXPECT_EQ(Testo(f.GruppoAscolto->FStatus), "Rilevati 3 canali. Premi Ascolta per riprodurre il MIDI.");
        EXPECT_TRUE(f.GruppoIngresso->FApriCartella->isEnabled());
        EXPECT_FALSE(f.GruppoCanali->FSalvaMute->isHidden());
        EXPECT_EQ(Testo(f.GruppoOpzioni->FLblCanaleEditor), "Canale 3");
        EXPECT_TRUE(f.GruppoOpzioni->FVolumeCanaleTrack->isEnabled());

        f.GruppoCanali->FCanali->setCurrentRow(2);
        EXPECT_FALSE(f.GruppoOpzioni->FVolumeCanaleTrack->isEnabled());
        EXPECT_FALSE(f.GruppoOpzioni->FProgrammaCanaleCombo->isEnabled());

        f.GruppoCanali->FCanali->setCurrentRow(1);
        f.GruppoOpzioni->FVolumeCanaleTrack->setValue(150);
        f.GruppoOpzioni->FTrasposizioneCanaleCombo->setCurrentIndex(14);
        f.GruppoCanali->FCanali->item(0)->setCheckState(Qt::Unchecked);
        EXPECT_EQ(f.GruppoCanali->FVolumeCanale[4], 150);
        EXPECT_EQ(Testo(f.GruppoOpzioni->FLblVolumeCanaleValore), "150%");
        EXPECT_EQ(Testo(f.GruppoAscolto->FStatus), "Opzioni MIDI salvate; saranno applicate al prossimo ascolto.");
        EXPECT_TRUE(f.close());
    }
    TFormTrasformaAudioMidi& f = Apri();
    f.ImpostaFileAudio(wav);
    EXPECT_EQ(f.GruppoCanali->FVolumeCanale[4], 150);
    EXPECT_EQ(f.GruppoCanali->FTrasposizioneCanale[4], 2);
    EXPECT_EQ(f.GruppoCanali->FCanali->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(LeggiTesto(midi), prima);
}

TEST_F(FinestraAudioMidi, SavedCopiesNeverTouchTheSource) {
    fs::create_directories(casa_.file("song_Files"));
    const std::string midi = MidiTreCanali(casa_.file("song_Files/song.mid"));
    const std::string prima = LeggiTesto(midi);
    TFormTrasformaAudioMidi& f = Apri();
    f.CaricaRisultatoMidi(midi);
    f.GruppoOpzioni->FOptStileMidi->click();
    f.GruppoOpzioni->FStileMidiCombo->setCurrentIndex(8);
    f.GruppoCanali->FCanali->item(0)->setCheckState(Qt::Unchecked);

    dialoghi_.Percorsi.push_back(casa_.file("song_Files/SONG.MID"));
    f.GruppoCanali->FSalvaMute->click();
    EXPECT_EQ(Testo(f.GruppoAscolto->FStatus), "Scegli un nome diverso: il MIDI originale non viene sovrascritto.");

    const std::string copia = casa_.file("song_Files/song_Disco-Dance.mid");
    dialoghi_.Percorsi.push_back(copia);
    f.GruppoCanali->FSalvaMute->click();
    EXPECT_EQ(
        Testo(f.GruppoAscolto->FStatus).rfind("Variante MIDI salvata. Note silenziate: 1. Originale conservato.", 0),
        0u)
        << Testo(f.GruppoAscolto->FStatus);
    EXPECT_NE(LeggiTesto(copia).find("Stile MIDI: Disco / Dance"), std::string::npos);
    EXPECT_EQ(LeggiTesto(midi), prima);
    for (const char* p : {"zor_midi_variant_", "zor_style_text_", "styled_"}) EXPECT_TRUE(RimastiInTemp(p).empty());
}

TEST_F(FinestraAudioMidi, BadInputsAreRefusedInTheStatusLine) {
    TFormTrasformaAudioMidi& f = Apri();
    f.AvviaConversione();
    EXPECT_EQ(Testo(f.GruppoAscolto->FStatus), "Scegli prima un file audio valido.");
    const std::string wav = casa_.file("a.wav");
    ScriviTesto(wav, "x");
    f.GruppoIngresso->FAudioPath->setText(QString::fromStdString(wav));
    f.GruppoIngresso->FOutputPath->setText(QString::fromStdString(casa_.file("a.midi")));
    f.AvviaConversione();
    EXPECT_EQ(Testo(f.GruppoAscolto->FStatus), "Indica un percorso di destinazione con estensione .mid.");
    EXPECT_EQ(f.GruppoIngresso->FWorker, nullptr);
    f.ApriCartellaMidi();
    EXPECT_EQ(Testo(f.GruppoAscolto->FStatus), "Il file MIDI non è ancora disponibile.");
    EXPECT_TRUE(dialoghi_.Chiamate.empty());
}

// A failed run shows the error box, and its status names the cause: an input file that
// cannot be decoded is the file's fault, a readable one that gives no MIDI the engine's.
TEST_F(FinestraAudioMidi, AFailedRunShowsTheErrorBox) {
    casa_.Variabili().Imposta("ZOR_NOTAREL_EXECUTABLE", casa_.NotarelDiProgetto());
    struct TCaso {
        const char* nome;
        const char* finto;  // the engine's misbehaviour, "" for a plain run
        bool audioVero;
        const char* stato;
    };
    const TCaso casi[] = {
        {"input that cannot be decoded", "", false,
         "Trascrizione non riuscita: il file audio di ingresso non si può leggere o decodificare."},
        {"readable input, no MIDI written", "senza_midi", true,
         "Trascrizione non riuscita. Controlla l’installazione Notarel."},
    };
    std::vector<TArrayEventi> tracce(1);
    canzone_prova::AggiungiNota(tracce[0], 0, 300, 0, 60, 100);
    const std::string sorgente = ScriviCanzoneProva(casa_.file("sorgente.mid"), tracce);
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.nome);
        dialoghi_.Chiamate.clear();
        casa_.Variabili().Imposta("ZOR_NOTAREL_FINTO", c.finto);
        const std::string wav = casa_.file(std::string(c.nome) + "/a.wav");
        ScriviTesto(wav, "x");
        if (c.audioVero) {
            ASSERT_TRUE(RenderizzaWav(sorgente, wav));
        }
        TFormTrasformaAudioMidi& f = Apri();
        f.ImpostaFileAudio(wav);
        const std::string cartella = casa_.file(std::string(c.nome) + "/a_Files");
        fs::create_directories(cartella);
        f.GruppoIngresso->FOutputPath->setText(
            QString::fromStdString(cartella + "/A.MID"));  // the case does not matter
        f.AvviaConversione();
        ASSERT_NE(f.GruppoIngresso->FWorker, nullptr);
        ASSERT_TRUE(AttendiFine(60000));
        EXPECT_EQ(Testo(f.GruppoAscolto->FStatus), c.stato);
        EXPECT_EQ(Testo(f.GruppoIngresso->FTempoResiduo), "Non riuscito: il MIDI non è stato scritto.");
        ASSERT_EQ(dialoghi_.Chiamate.size(), 1u);
        EXPECT_EQ(dialoghi_.Chiamate[0].Testo.rfind("Errore Notarel\n", 0), 0u);
        EXPECT_GT(dialoghi_.Chiamate[0].Testo.size(), std::string("Errore Notarel\n").size());
        EXPECT_TRUE(f.GruppoIngresso->FBtnAnnulla->isHidden());
        EXPECT_TRUE(f.GruppoIngresso->FBtnChiudi->isEnabled());
        EXPECT_NE(LeggiTesto(cartella + "/LOG_NOTAREL.txt").find("ERRORE"), std::string::npos);
    }
}

// Before the first run the engine is prepared from what is installed here: the status says
// so, in either language, and promises no download.
TEST_F(FinestraAudioMidi, PreparingTheEngineNeedsNoInternet) {
    const std::pair<TLanguage, const char*> casi[] = {
        {langIT,
         "Prima del render preparo automaticamente Notarel con i componenti già installati sul computer "
         "(non serve internet)."},
        {langEN,
         "Before rendering, Notarel will be prepared automatically from the components already installed "
         "on this computer (no internet connection is needed)."},
    };
    const std::string wav = casa_.file("a.wav");
    ScriviTesto(wav, "x");
    for (const auto& [lingua, stato] : casi) {
        SetLanguage(lingua);
        TFormTrasformaAudioMidi& f = Apri();
        ASSERT_FALSE(NotarelInstallato());
        f.ImpostaFileAudio(wav);
        f.AvviaConversione();
        ASSERT_NE(f.GruppoIngresso->FWorker, nullptr);
        EXPECT_EQ(Testo(f.GruppoAscolto->FStatus), stato);
        f.AnnullaConversione();
        ASSERT_TRUE(AttendiFine(60000));
    }
}

TEST_F(FinestraAudioMidi, ACancelKeepsTheEarlierMidiAndClosingWaits) {
    casa_.Variabili().Imposta("ZOR_NOTAREL_EXECUTABLE", casa_.NotarelDiProgetto());
    casa_.Variabili().Imposta("ZOR_NOTAREL_FINTO", "lento");
    casa_.Variabili().Imposta("ZOR_NOTAREL_LENTO_MS", "60000");
    std::vector<TArrayEventi> tracce(1);
    canzone_prova::AggiungiNota(tracce[0], 0, 300, 0, 60, 100);
    const std::string wav = casa_.file("Corto.wav");
    ASSERT_TRUE(RenderizzaWav(ScriviCanzoneProva(casa_.file("corto_sorgente.mid"), tracce), wav));
    fs::create_directories(casa_.file("Corto_Files"));
    const std::string midi = MidiTreCanali(casa_.file("Corto_Files/Corto.mid"));
    const std::string prima = LeggiTesto(midi);

    TFormTrasformaAudioMidi& f = Apri();
    f.ImpostaFileAudio(wav);
    Clic(f.GruppoIngresso->FConverti);
    ASSERT_NE(f.GruppoIngresso->FWorker, nullptr);
    ASSERT_GT(f.GruppoIngresso->FDurataAudio, 0);
    EXPECT_LT(f.GruppoIngresso->FDurataAudio, 4);
    // A few seconds of audio, before any run was measured here: the start and the first speed.
    EXPECT_DOUBLE_EQ(f.GruppoIngresso->FStimaSecondi,
                     kAvvioNotarelS + kVelocitaNotarelIniziale * f.GruppoIngresso->FDurataAudio);
    EXPECT_EQ(Testo(f.GruppoIngresso->FTempoResiduo),
              "Tempo rimasto: circa " + FormattaTempoResiduo(platform::Arrotonda(f.GruppoIngresso->FStimaSecondi)));
    EXPECT_EQ(Testo(f.GruppoAscolto->FStatus),
              "Conversione in corso. Il MIDI esistente sarà sostituito solo al completamento.");
    EXPECT_TRUE(f.OperazioneInCorso());
    EXPECT_FALSE(f.GruppoIngresso->FBtnChiudi->isEnabled());
    EXPECT_FALSE(f.GruppoCanali->FSalvaMute->isVisible());

    EXPECT_FALSE(f.close());
    EXPECT_EQ(Testo(f.GruppoAscolto->FStatus), "Attendi il completamento della trascrizione prima di chiudere.");
    Clic(f.GruppoIngresso->FBtnAnnulla);
    EXPECT_EQ(f.GruppoIngresso->FBtnAnnulla->Caption(), "Annullamento…");
    ASSERT_TRUE(AttendiFine(30000));
    EXPECT_EQ(Testo(f.GruppoAscolto->FStatus), "Conversione interrotta. Il MIDI precedente è rimasto invariato.");
    EXPECT_EQ(Testo(f.GruppoIngresso->FTempoResiduo), "Interrotto: il MIDI non è stato scritto.");
    EXPECT_EQ(LeggiTesto(midi), prima);
    EXPECT_EQ(f.GruppoCanali->FCanali->count(), 3);
    EXPECT_TRUE(f.GruppoCanali->FSalvaMute->isHidden());
    EXPECT_NE(LeggiTesto(casa_.file("Corto_Files/LOG_NOTAREL.txt")).find("ANNULLATA"), std::string::npos);
    EXPECT_TRUE(f.close());
}

// A finished conversion leaves the engine's speed on this machine, and the next estimate of
// the recording is the time that run took; a run that installed the engine first says
// nothing of its speed.
TEST_F(FinestraAudioMidi, TheEstimateIsTheSpeedMeasuredOnTheLastRun) {
    std::vector<brano_prova::TNotaProva> note;
    const std::string wav = casa_.file("Misto.wav");
    brano_prova::ScriviBrano(casa_.file("misto.mid"), brano_prova::BranoMisto(24, note));
    ASSERT_TRUE(RenderizzaWav(casa_.file("misto.mid"), wav));
    TFormTrasformaAudioMidi& f = Apri();
    f.ImpostaFileAudio(wav);
    ASSERT_FALSE(NotarelInstallato());
    Clic(f.GruppoIngresso->FConverti);
    EXPECT_EQ(Testo(f.GruppoAscolto->FStatus).rfind("Prima del render preparo automaticamente Notarel", 0), 0u)
        << Testo(f.GruppoAscolto->FStatus);
    ASSERT_TRUE(AttendiFine(300000));
    ASSERT_EQ(Testo(f.GruppoAscolto->FStatus), "Trascrizione completata. MIDI pronto per la revisione.");
    ASSERT_TRUE(NotarelInstallato());
    EXPECT_EQ(LeggiVelocitaNotarel(PercorsoIniAudioMidi()), 0);

    Clic(f.GruppoIngresso->FConverti);
    ASSERT_NE(f.GruppoIngresso->FWorker, nullptr);
    ASSERT_GE(f.GruppoIngresso->FDurataAudio, kDurataMinimaMisuraS);
    EXPECT_DOUBLE_EQ(f.GruppoIngresso->FStimaSecondi, StimaTempoNotarel(f.GruppoIngresso->FDurataAudio, 0));
    const uint64_t inizio = platform::TickCountMs();
    ASSERT_TRUE(AttendiFine(300000));
    const double secondi = static_cast<double>(platform::TickCountMs() - inizio) / 1000;
    ASSERT_EQ(Testo(f.GruppoAscolto->FStatus), "Trascrizione completata. MIDI pronto per la revisione.");

    const double velocita = LeggiVelocitaNotarel(PercorsoIniAudioMidi());
    ASSERT_GT(velocita, 0);
    Clic(f.GruppoIngresso->FConverti);
    ASSERT_NE(f.GruppoIngresso->FWorker, nullptr);
    EXPECT_DOUBLE_EQ(f.GruppoIngresso->FStimaSecondi, StimaTempoNotarel(f.GruppoIngresso->FDurataAudio, velocita));
    EXPECT_NEAR(f.GruppoIngresso->FStimaSecondi, secondi, 1.5);
    Clic(f.GruppoIngresso->FBtnAnnulla);
    ASSERT_TRUE(AttendiFine(60000));
}

// Once the engine has said how far it is, the time left is its own pace on this run.
TEST_F(FinestraAudioMidi, TimeLeftFollowsTheEnginesProgress) {
    casa_.Variabili().Imposta("ZOR_NOTAREL_EXECUTABLE",
                              ScriviProgrammaFinto(casa_.file("bin"), "notarel",
                                                   "printf 'Loading model...\\nTranscribing: 40%%\\r'; exec sleep 60"));
    std::vector<TArrayEventi> tracce(1);
    canzone_prova::AggiungiNota(tracce[0], 0, 300, 0, 60, 100);
    const std::string wav = casa_.file("Corto.wav");
    ASSERT_TRUE(RenderizzaWav(ScriviCanzoneProva(casa_.file("corto_sorgente.mid"), tracce), wav));
    TFormTrasformaAudioMidi& f = Apri();
    f.ImpostaFileAudio(wav);
    Clic(f.GruppoIngresso->FConverti);
    ASSERT_NE(f.GruppoIngresso->FWorker, nullptr);
    ASSERT_TRUE(Attendi([&] { return f.GruppoIngresso->FWorker->FPercento == 40; }, 30000));
    f.GruppoIngresso->FInizioTick = platform::TickCountMs() - 20500;  // 20 s in, 40 % done: 30 s to go
    f.AggiornaTempoResiduo();
    EXPECT_EQ(Testo(f.GruppoIngresso->FTempoResiduo), "Tempo rimasto: circa 30 s");
    Clic(f.GruppoIngresso->FBtnAnnulla);
    ASSERT_TRUE(AttendiFine(30000));
}

// Soft drums under a loud string ensemble.
std::string MidiArchiEBatteria(const std::string& percorso, uint8_t programma) {
    std::vector<TArrayEventi> tracce(1);
    tracce[0].push_back(canzone_densa::Canale(0, 0xC0, 2, programma, 0));
    for (int i = 0; i < 8; ++i) {
        for (uint8_t nota : {55, 60, 64, 67}) canzone_prova::AggiungiNota(tracce[0], i * 1000, 980, 2, nota, 127);
        canzone_prova::AggiungiNota(tracce[0], i * 1000, 100, 9, 36, 40);
        canzone_prova::AggiungiNota(tracce[0], i * 1000 + 500, 100, 9, 38, 40);
    }
    return ScriviCanzoneProva(percorso, tracce);
}

TEST_F(FinestraAudioMidi, TheBalancedPreviewCapsTheStringsAndTheCopyKeepsItsCurve) {
    fs::create_directories(casa_.file("b_Files"));
    const std::string midi = MidiArchiEBatteria(casa_.file("b_Files/b.mid"), 48);
    TFormTrasformaAudioMidi& f = Apri();
    f.CaricaRisultatoMidi(midi);
    f.GruppoOpzioni->FSf2Path->setText(QString::fromLatin1(brano_prova::kSoundFont));
    f.AvviaAnteprima();  // the balanced render runs inside the click
    EXPECT_FALSE(f.GruppoAscolto->FBilanciamentoInCorso);
    ASSERT_FALSE(f.GruppoAscolto->FFirmaBilanciamento.empty()) << Testo(f.GruppoAscolto->FStatus);
    ASSERT_FALSE(f.GruppoAscolto->FCurveArchi[2].empty());
    TProfiloLoudness curva;
    ASSERT_TRUE(DecodificaInviluppoRuoli(f.GruppoAscolto->FCurveArchi[2], curva));
    EXPECT_GE(*std::min_element(curva.begin(), curva.end()), -6.0);
    EXPECT_LT(*std::min_element(curva.begin(), curva.end()), -0.01);
    EXPECT_TRUE(f.GruppoAscolto->FPlayerAnteprima.Presente());
    f.StopAnteprima();

    const std::string copia = casa_.file("b_Files/b_variante.mid");
    dialoghi_.Percorsi.push_back(copia);
    f.GruppoCanali->FSalvaMute->click();
    EXPECT_NE(Testo(f.GruppoAscolto->FStatus).find("Applicata alla copia la curva di volume archi 100/110"),
              std::string::npos)
        << Testo(f.GruppoAscolto->FStatus);
    EXPECT_NE(LeggiTesto(copia).find("ZOR string balance 100/110"), std::string::npos);

    f.GruppoCanali->FCanali->setCurrentRow(0);
    f.GruppoOpzioni->FVolumeCanaleTrack->setValue(90);
    dialoghi_.Percorsi.push_back(copia);
    f.GruppoCanali->FSalvaMute->click();
    EXPECT_NE(Testo(f.GruppoAscolto->FStatus).find("La variante non coincide con il preascolto"), std::string::npos)
        << Testo(f.GruppoAscolto->FStatus);
    EXPECT_EQ(LeggiTesto(copia).find("ZOR string balance 100/110"), std::string::npos);

    const std::string piano = MidiArchiEBatteria(casa_.file("b_Files/piano.mid"), 0);
    f.CaricaRisultatoMidi(piano);
    f.AvviaAnteprima();
    EXPECT_NE(f.GruppoAscolto->FRenderAnteprima, nullptr);  // the single fluidsynth render
    f.StopAnteprima();
    for (const auto& e : fs::directory_iterator(platform::CartellaTemporanea())) {
        EXPECT_EQ(e.path().string().find(".zor-"), std::string::npos) << e.path();
    }
}

TEST_F(FinestraAudioMidi, ChangingAnOptionWhileRenderingRestartsThePreview) {
    fs::create_directories(casa_.file("p_Files"));
    const std::string midi = MidiArchiEBatteria(casa_.file("p_Files/p.mid"), 0);
    TFormTrasformaAudioMidi& f = Apri();
    f.CaricaRisultatoMidi(midi);
    f.GruppoOpzioni->FOptSoundFont->setChecked(false);
    f.AvviaAnteprima();
    EXPECT_EQ(f.GruppoOpzioni->FSf2Path->text(), "/usr/share/sounds/sf2/FluidR3_GM.sf2");  // the fallback
    ASSERT_NE(f.GruppoAscolto->FRenderAnteprima, nullptr);
    const std::string prima = f.GruppoAscolto->FCartellaAnteprima;
    f.GruppoOpzioni->FRiverberoMidiCombo->setCurrentIndex(2);
    f.GruppoOpzioni->FOptRiverberoMidi->click();
    ASSERT_NE(f.GruppoAscolto->FRenderAnteprima, nullptr);
    EXPECT_NE(f.GruppoAscolto->FCartellaAnteprima, prima);
    EXPECT_FALSE(fs::exists(prima));
    const std::string seconda = f.GruppoAscolto->FCartellaAnteprima;
    f.close();
    finestra_.reset();
    EXPECT_FALSE(fs::exists(seconda));
    EXPECT_TRUE(RimastiInTemp("zor_midi_preview_").empty());
}

}  // namespace
