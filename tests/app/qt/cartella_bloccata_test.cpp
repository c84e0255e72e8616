// The program's windows with songs and files in places that cannot be written: the start,
// the song handed over at start and every window's file fields go on without an error box
// and without an error stopped at a handler's edge.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/qt/finestre_prova.h"
#include "lyrics/qt/dalventolyr.h"
#include "lyrics/qt/velisto.h"
#include "services/sidecar.h"
#include "ui/brevinto.h"

namespace fs = std::filesystem;

namespace {

const char* const kCanzone = TOBRISA_TESTDATA "/midifile/sounds/MIDIOkFormat1-lyrics.mid";

class FinestreCartellaBloccata : public FinestreProva {
protected:
    // The song beside a file that takes the place of its song folder, so that nothing can be
    // written there, whoever runs the test.
    std::string CanzoneBloccata() {
        fs::create_directories(dir.file("home/Music/Bloccati"));
        const std::string midi = dir.file("home/Music/Bloccati/brano.mid");
        fs::copy_file(kCanzone, midi, fs::copy_options::overwrite_existing);
        ScriviContenuto(dir.file("home/Music/Bloccati/brano_Files"), "non una cartella");
        const int fd = ::open(dir.file("home/Music/Bloccati/brano_Files/prova").c_str(), O_WRONLY | O_CREAT, 0600);
        EXPECT_LT(fd, 0) << "the block does not hold here";
        if (fd >= 0) ::close(fd);
        return midi;
    }
    std::vector<std::string> Messaggi() const {
        std::vector<std::string> testi;
        for (const auto& c : dialoghi.Chiamate) testi.push_back(c.Testo);
        return testi;
    }
    static std::string RegistroErrori() { return ContenutoFile(CartellaLogZor() + "errori.log"); }
    static void Scrivi(platform::CampoFile* campo, const std::string& percorso) {
        campo->Edit()->setText(QString::fromStdString(percorso));
        Q_EMIT campo->Edit()->editingFinished();
    }
};

TEST_F(FinestreCartellaBloccata, IlBranoRicordatoEQuelloConsegnatoAllAvvio) {
    const std::string midi = CanzoneBloccata();
    const struct {
        const char* nome;
        bool ricordato;
    } avvii[] = {{"the song remembered from the last run", true}, {"the song handed over at start", false}};
    for (const auto& avvio : avvii) {
        SCOPED_TRACE(avvio.nome);
        fs::create_directories(fs::path(PercorsoIniPrincipale()).parent_path());
        std::ofstream(PercorsoIniPrincipale()) << "[File]\nUltimoMidi=" << (avvio.ricordato ? midi : "") << "\n";
        dialoghi.Chiamate.clear();
        Avvia(avvio.ricordato ? QStringList{} : QStringList{QString::fromStdString(midi)});
        FAccesso->show();
        Elabora();
        EXPECT_EQ(FBrevinto->f_midikar->FileName(), midi);
        EXPECT_EQ(Messaggi(), std::vector<std::string>{});
        EXPECT_NE(RegistroErrori().find(PercorsoSidecar(midi)), std::string::npos)
            << "the failed save of the song's options is logged";
        ChiudiFinestre();
        fs::remove(CartellaLogZor() + "errori.log");
    }
}

TEST_F(FinestreCartellaBloccata, ICampiFileDelleAltreFinestre) {
    const std::string midi = CanzoneBloccata();
    // Files named inside the song folder that cannot be made, as an earlier export would have
    // placed them.
    const std::string dentro = dir.file("home/Music/Bloccati/brano_Files/brano_0");
    Avvia();
    FAccesso->show();
    Elabora();
    const struct {
        const char* nome;
        platform::CampoFile* campo;
        std::string percorso;
    } campi[] = {
        {"Brevinto, MIDI", FBrevinto->f_midikar, midi},
        {"Brevinto, SoundFont", FBrevinto->f_sf2, dentro + ".sf2"},
        {"Dalvento Lyrics, audio", FDalventolyr->f_mp3, dentro + ".mp3"},
        {"Dalvento Lyrics, lyrics", FDalventolyr->f_txt, dentro + ".txt"},
        {"Velisto, audio", FVelisto->f_mp3, dentro + ".mp3"},
        {"Velisto, subtitles", FVelisto->f_srt, dentro + ".srt"},
        {"Velisto, image", FVelisto->f_img, dentro + ".jpg"},
    };
    for (const auto& c : campi) {
        SCOPED_TRACE(c.nome);
        ASSERT_NE(c.campo, nullptr);
        const size_t prima = RegistroErrori().size();
        Scrivi(c.campo, c.percorso);
        Elabora();
        const std::string registro = RegistroErrori().substr(prima);
        EXPECT_EQ(registro.find("gestore di un evento"), std::string::npos) << "an error reached a handler's edge: "
                                                                            << registro;
        for (const std::string& m : Messaggi()) EXPECT_EQ(m.find(".zor-part"), std::string::npos) << m;
    }
}

}  // namespace
