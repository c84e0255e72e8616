/*
 * Exercises the song archives, INI files whose [Brani] section maps a key to a use count, a time
 * and a path. The first tests cover the text form of an entry and the path rules; the fixture then
 * runs registration, change of root and import on real files in a temporary home. The current
 * archive, its kind and the songs root live in the global StatoArchivio, which the fixture resets
 * before and after each test. The last tests work on plain paths: companion files of media,
 * archive names, replacement of a list and the video preferences.
 */
#include "services/archivio.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "services/archivio_media.h"
#include "services/cartelle.h"
#include "services/preferenze_video.h"
#include "platform/md5.h"
#include "support/cartelle_utente_prova.h"
#include "support/file_temp.h"
#include "services/stato_servizi.h"

namespace {

namespace fs = std::filesystem;

// Creates the parent folders as well; the default contents serve the tests in which only the
// file's existence matters.
void Scrivi(const std::string& percorso, const std::string& testo = "x") {
    fs::create_directories(fs::path(percorso).parent_path());
    std::ofstream(percorso, std::ios::binary) << testo;
}

std::string MinuscoleDi(std::string testo) {
    // tolower is undefined for negative values other than EOF, hence the cast through unsigned
    // char for bytes above 127.
    for (char& c : testo) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return testo;
}

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

TEST(VoceArchivio, CodificaEDecodifica) {
    TVoceArchivio voce;
    // Only the first two bars separate fields; what follows is the path, so a bar inside a file
    // name survives the round trip.
    ASSERT_TRUE(DecodificaVoce("3|2024-05-01T14:03:09|Songs/a|b.mid", voce));
    EXPECT_EQ(voce.Utilizzi, 3);
    EXPECT_EQ(voce.UltimoUso, (TDataOra{2024, 5, 1, 14, 3, 9}));
    EXPECT_EQ(voce.Percorso, "Songs/a|b.mid");
    EXPECT_EQ(CodificaVoce(voce), "3|2024-05-01T14:03:09|Songs/a|b.mid");

    // A count that can't be read becomes 0 and a missing time becomes empty, but the entry is
    // kept. Only a missing path or separator makes decoding fail.
    ASSERT_TRUE(DecodificaVoce("tre|2024-05-01T14:03:09|a.mid", voce));
    EXPECT_EQ(voce.Utilizzi, 0);
    ASSERT_TRUE(DecodificaVoce("1||a.mid", voce));
    EXPECT_TRUE(voce.UltimoUso.Vuota());
    for (const char* rotto : {"3|2024-05-01T14:03:09|", "3|2024-05-01T14:03:09", "a.mid", ""}) {
        EXPECT_FALSE(DecodificaVoce(rotto, voce)) << rotto;
    }
}

TEST(VoceArchivio, DateLettePerPosizione) {
    // Digits are taken from fixed positions and the result must be a real date: 29 February passes
    // in 2024 and is refused in 2023. Anything refused gives an empty time.
    const struct {
        const char* testo;
        TDataOra data;
    } casi[] = {
        {"2024-05-01T14:03:09", {2024, 5, 1, 14, 3, 9}},
        {"2024/05/01 14.03.09", {2024, 5, 1, 14, 3, 9}},  // the separators play no part
        {"2024-02-29T23:59:59", {2024, 2, 29, 23, 59, 59}},
        {"2024-02-30T10:00:00", {}},
        {"2023-02-29T10:00:00", {}},
        {"2024-05-01T24:00:00", {}},
        {"2024-05-01T14:03:9", {}},  // 18 characters
        {"2024-xx-01T14:03:09", {}},
        {"0000-00-00T00:00:00", {}},
    };
    for (const auto& c : casi) EXPECT_EQ(LeggiDataVoce(c.testo), c.data) << c.testo;
    // The year is padded to four digits, which keeps every later field at the position the reader
    // expects.
    EXPECT_EQ(FormattaDataVoce({987, 1, 2, 3, 4, 5}), "0987-01-02T03:04:05");
    EXPECT_EQ(LeggiDataVoce(FormattaDataVoce(TDataOra{})), TDataOra{}) << "an empty time stays empty";
}

TEST(VoceArchivio, PercorsiRelativi) {
    EXPECT_TRUE(PercorsoRelativo("Songs/a.mid"));
    EXPECT_FALSE(PercorsoRelativo(""));
    EXPECT_FALSE(PercorsoRelativo("/a.mid"));
    // A leading backslash and a drive letter count as absolute on this system too, because
    // archives written on Windows are read here.
    EXPECT_FALSE(PercorsoRelativo("\\a.mid"));
    EXPECT_FALSE(PercorsoRelativo("C:\\a.mid"));
    EXPECT_EQ(PercorsoAssoluto("Songs/a.mid", "/r/"), "/r/Songs/a.mid");
    // Without a root a relative entry has no full path, and the empty result tells the caller so.
    EXPECT_EQ(PercorsoAssoluto("Songs/a.mid", ""), "");
    EXPECT_EQ(PercorsoAssoluto("/x/a.mid", "/r/"), "/x/a.mid");
}

// HOME in a fresh folder with a Music folder, so the data folder is <home>/Music/Tobrisa/.
class Archivio : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = casa_.percorso().string() + "/";
        ReimpostaStatoServizi();
        dati_ = CartellaDatiZor();
        ASSERT_EQ(dati_, home_ + "Music/Tobrisa/");
        // The archive is placed in the folder of the main INI file, which the next line checks, so
        // all later writes stay inside the temporary home.
        ImpostaPercorsoArchivio(PercorsoIniPrincipale());
        ASSERT_EQ(PercorsoArchivioCorrente(), dati_ + "archivio_lin.ini");
    }
    void TearDown() override {
        // The state is global and would otherwise still point into a home folder that belongs to
        // the finished test.
        ReimpostaStatoServizi();
    }
    // Reads the file itself rather than the loaded entries, so tests can check the stored keys,
    // paths and order.
    std::vector<std::string> RigheBrani(const std::string& archivio) const {
        std::vector<std::string> righe;
        for (const auto& [k, v] : platform::FileIni(archivio).ReadSectionValues("Brani")) righe.push_back(k + "=" + v);
        return righe;
    }

    // The declaration order matters: casaProva_ is built from casa_'s path, and being declared
    // later it is also destroyed first, while the folder object still exists.
    CartellaTest casa_;
    CartelleUtenteProva casaProva_{casa_.percorso(), TCartelleXdg::Predefinite};
    std::string home_;
    std::string dati_;
};

TEST_F(Archivio, RegistraContaEData) {
    const std::string midi = home_ + "brani/Ballad.mid";
    // The two times enclose the registrations; the checks below accept equality because everything
    // may happen within one second.
    const TDataOra prima = AdessoLocale();
    RegistraBrano(midi);
    RegistraBrano(midi);
    const TDataOra dopo = AdessoLocale();

    const std::vector<std::string> righe = RigheBrani(PercorsoArchivioCorrente());
    ASSERT_EQ(righe.size(), 1U);
    // The key is the MD5 of the lower-case path, so the spelling of letters doesn't matter when an
    // entry is looked up. Its 32 hex digits plus "=2|" make the 35 characters compared next.
    const std::string chiave = platform::Md5DiTesto(MinuscoleDi(home_) + "brani/ballad.mid");
    ASSERT_EQ(righe[0].substr(0, 35), chiave + "=2|");
    const TArrayVociArchivio voci = CaricaArchivio();
    ASSERT_EQ(voci.size(), 1U);
    EXPECT_EQ(voci[0].Percorso, midi);
    EXPECT_EQ(voci[0].Utilizzi, 2);
    EXPECT_GE(voci[0].UltimoUso, prima);
    EXPECT_LE(voci[0].UltimoUso, dopo);
    EXPECT_EQ(righe[0], chiave + "=2|" + FormattaDataVoce(voci[0].UltimoUso) + "|" + midi);

    // Removal must find the entry through the same case-blind key, although this spelling was
    // never registered.
    RimuoviDaArchivio(home_ + "BRANI/ballad.MID");
    EXPECT_TRUE(CaricaArchivio().empty());
}

TEST_F(Archivio, PercorsiRelativiSottoLaRadice) {
    const std::string radice = home_ + "Music";
    // The root is passed without its final slash and must be stored with it, or "Music" would also
    // match the beginning of "MusicOld".
    ImpostaRadiceBrani(radice);
    EXPECT_EQ(StatoArchivio.RadiceBrani, radice + "/");
    RegistraBrano(radice + "/Songs/a.mid");
    // Another spelling of the same path finds the entry and keeps the first one.
    std::string altraGrafia = radice + "/songs/A.MID";
    // The whole path is upper-cased, root included, so the comparison with the root has to ignore
    // case as well as the key.
    for (char& c : altraGrafia) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    RegistraBrano(altraGrafia);
    RegistraBrano(home_ + "MusicOld/a.mid");
    // Taking the root away from the root itself would leave an empty path, so this entry has to
    // stay absolute.
    RegistraBrano(radice + "/");

    const std::vector<std::string> righe = RigheBrani(PercorsoArchivioCorrente());
    ASSERT_EQ(righe.size(), 3U);
    // Under a root the key comes from the relative part alone, so it doesn't depend on where the
    // songs folder lies.
    EXPECT_EQ(righe[0].substr(0, 35), platform::Md5DiTesto("songs/a.mid") + "=2|");
    // The tail is the bar plus the stored path: 1 + 11 characters for "Songs/a.mid", in the
    // spelling registered first.
    EXPECT_EQ(righe[0].substr(righe[0].size() - 12), "|Songs/a.mid");
    EXPECT_EQ(righe[1].substr(righe[1].size() - (home_.size() + 15)), "|" + home_ + "MusicOld/a.mid");
    EXPECT_EQ(righe[2].substr(righe[2].size() - (radice.size() + 2)), "|" + radice + "/");
    EXPECT_EQ(CaricaArchivio()[0].Percorso, radice + "/Songs/a.mid");

    // Clearing the root stores every entry absolute under a new key and drops "Radice".
    ImpostaRadiceBrani("");
    const platform::FileIni senza(PercorsoArchivioCorrente());
    EXPECT_FALSE(senza.ValueExists("Config", "Radice"));
    const std::vector<std::string> assolute = RigheBrani(PercorsoArchivioCorrente());
    ASSERT_EQ(assolute.size(), 3U);
    // Only the key and the path change; the count of 2 and the time are carried over.
    EXPECT_EQ(assolute[0], platform::Md5DiTesto(MinuscoleDi(radice) + "/songs/a.mid") + "=2|" +
                               FormattaDataVoce(CaricaArchivio()[0].UltimoUso) + "|" + radice + "/Songs/a.mid");

    // Setting it again makes them relative with their relative keys.
    ImpostaRadiceBrani(radice + "/");
    // Comparing whole lines shows that the round trip restores keys, times, spelling and order.
    EXPECT_EQ(RigheBrani(PercorsoArchivioCorrente()), righe);
    EXPECT_EQ(LeggiRadice(PercorsoArchivioCorrente()), radice + "/");
}

TEST_F(Archivio, CaricaSaltaLeVociIllegibili) {
    Scrivi(PercorsoArchivioCorrente(),
           "[Brani]\n"
           "k1=1|2024-05-01T14:03:09|/a/uno.mid\n"
           "k2=rotta\n"
           "k3=2|2024-05-01T14:03:09|relativo/due.mid\n"
           "k4=3|2024-05-01T14:03:09|/a/tre.mid\n");
    // Two of the four entries are dropped: k2 can't be decoded and k3 is relative while no root is
    // set. The others keep their order in the file.
    const TArrayVociArchivio voci = CaricaArchivio();
    ASSERT_EQ(voci.size(), 2U) << "a relative path without a root has no full path";
    EXPECT_EQ(voci[0].Percorso, "/a/uno.mid");
    EXPECT_EQ(voci[1].Percorso, "/a/tre.mid");
    EXPECT_EQ(voci[1].Utilizzi, 3);

    StatoArchivio.PercorsoArchivio.clear();
    EXPECT_TRUE(CaricaArchivio().empty());
    RegistraBrano("/a/uno.mid");  // no archive: nothing, no failure
}

TEST_F(Archivio, ImportaDaUnArchivioOsx) {
    const std::string radice = home_ + "Music/";
    ImpostaRadiceBrani(radice);
    Scrivi(radice + "Rock/uno.mid");
    Scrivi(radice + "Rock/gia.mid");
    RegistraBrano(radice + "Rock/gia.mid");
    // With the two roots matched, "a" is imported. "c" is absolute under the foreign root, so it
    // maps to the same local file and counts as a duplicate. "b" has no file and "d" can't be
    // decoded, which gives the 2 that can't be imported. "e" is already present, so neither total
    // includes it.
    Scrivi(dati_ + "archivio_osx.ini",
           "[Config]\nRadice=/Users/u/Music/\n\n[Brani]\n"
           "a=4|2023-01-02T03:04:05|Rock/uno.mid\n"
           "b=2|2023-01-02T03:04:05|Rock/manca.mid\n"
           "c=1|2023-01-02T03:04:05|/Users/u/Music/Rock/uno.mid\n"
           "d=non decodificabile\n"
           "e=7|2023-01-02T03:04:05|Rock/gia.mid\n");
    Scrivi(dati_ + "archivio_lin_altro.ini", "[Brani]\nz=1|2023-01-02T03:04:05|Rock/uno.mid\n");

    int32_t importati = -1, nonImportabili = -1;
    EXPECT_TRUE(ImportaDaAltriSistemi(importati, nonImportabili));
    EXPECT_EQ(importati, 1);
    EXPECT_EQ(nonImportabili, 2);
    const TArrayVociArchivio voci = CaricaArchivio();
    ASSERT_EQ(voci.size(), 2U);
    EXPECT_EQ(voci[1].Percorso, radice + "Rock/uno.mid");
    // The uses were made on the other system, so the imported count starts at 0, while the time of
    // last use is kept.
    EXPECT_EQ(voci[1].Utilizzi, 0);
    EXPECT_EQ(voci[1].UltimoUso, (TDataOra{2023, 1, 2, 3, 4, 5}));
    EXPECT_EQ(voci[0].Utilizzi, 1) << "an entry already present is left as it is";

    // Again: everything is there already.
    EXPECT_TRUE(ImportaDaAltriSistemi(importati, nonImportabili));
    // Entries already present add to neither total, but the missing file and the unreadable entry
    // are counted again on every run.
    EXPECT_EQ(importati, 0);
    EXPECT_EQ(nonImportabili, 2);
}

TEST_F(Archivio, ImportaSenzaRadiceOSenzaAltriArchivi) {
    // Starting from -1 shows that both totals are written even when the call returns false because
    // there is no other archive.
    int32_t importati = -1, nonImportabili = -1;
    EXPECT_FALSE(ImportaDaAltriSistemi(importati, nonImportabili));
    EXPECT_EQ(importati, 0);
    EXPECT_EQ(nonImportabili, 0);

    Scrivi(home_ + "Music/a.mid");
    Scrivi(dati_ + "archivio_win.ini", "[Brani]\na=1|2023-01-02T03:04:05|a.mid\nb=1|2023-01-02T03:04:05|/x/b.mid\n");
    // True means that another archive was found, not that anything came in: a.mid exists, yet
    // without a root it can't be placed.
    EXPECT_TRUE(ImportaDaAltriSistemi(importati, nonImportabili));
    EXPECT_EQ(importati, 0) << "no songs root";
    EXPECT_EQ(nonImportabili, 2);
}

TEST_F(Archivio, ImportaMediaSoloConIlFileOmonimo) {
    const std::string radice = home_ + "Music/";
    Scrivi(radice + "con.mp3");
    // The companion text has to be found although its name differs in case from con.mp3.
    Scrivi(radice + "CON.TXT");
    Scrivi(radice + "senza.mp3");
    StatoArchivio.FormatoCorrente = arMP3;
    // The current archive is switched by hand to the MP3 kind, and the import must then read only
    // archives of that kind.
    StatoArchivio.PercorsoArchivio = dati_ + NomeFileArchivio(arMP3, "lin");
    ImpostaRadiceBrani(radice);
    Scrivi(dati_ + "archivio_mp3_osx.ini",
           "[Brani]\na=1|2023-01-02T03:04:05|con.mp3\nb=1|2023-01-02T03:04:05|senza.mp3\n");
    // If this file were read too, its entry without a text would raise the second total from 1 to
    // 2.
    Scrivi(dati_ + "archivio_osx.ini", "[Brani]\na=1|2023-01-02T03:04:05|senza.mp3\n");  // the MIDI kind
    int32_t importati = -1, nonImportabili = -1;
    EXPECT_TRUE(ImportaDaAltriSistemi(importati, nonImportabili));
    EXPECT_EQ(importati, 1);
    EXPECT_EQ(nonImportabili, 1);
}

TEST_F(Archivio, RegistraMediaNellArchivioDelSuoTipo) {
    const std::string cartella = home_ + "audio/";
    Scrivi(cartella + "song.MP3");
    Scrivi(cartella + "song.TXT");
    Scrivi(cartella + "video.mp3");
    Scrivi(cartella + "video.srt");
    Scrivi(cartella + "solo.mp3");
    Scrivi(cartella + "brano.wav");
    Scrivi(cartella + "brano.txt");
    // A copy of the state, to show below that registering in another kind's archive leaves the
    // current archive and kind as they were.
    const TStatoArchivio prima = StatoArchivio;

    // An MP3 is no MIDI song, so this call must write nothing; the check that archivio_lin.ini
    // doesn't exist relies on it.
    RegistraMedia(cartella + "song.MP3", arMidi);
    RegistraMedia(cartella + "song.MP3", arMP3);
    RegistraMedia(cartella + "song.MP3", arVideo);  // no SRT
    RegistraMedia(cartella + "video.mp3", arVideo);
    // The last two calls are refused as well: solo.mp3 has no text beside it, and a WAV doesn't
    // qualify even with one.
    RegistraMedia(cartella + "solo.mp3", arMP3);
    RegistraMedia(cartella + "brano.wav", arMP3);
    EXPECT_EQ(StatoArchivio.PercorsoArchivio, prima.PercorsoArchivio);
    EXPECT_EQ(StatoArchivio.FormatoCorrente, prima.FormatoCorrente);

    EXPECT_FALSE(fs::exists(dati_ + "archivio_lin.ini"));
    const auto mp3 = RigheBrani(dati_ + "archivio_mp3_lin.ini");
    ASSERT_EQ(mp3.size(), 1U);
    EXPECT_EQ(mp3[0].substr(mp3[0].size() - 9), "/song.MP3");
    const auto video = RigheBrani(dati_ + "archivio_video_lin.ini");
    ASSERT_EQ(video.size(), 1U);
    EXPECT_EQ(video[0].substr(video[0].size() - 10), "/video.mp3");
}

TEST(ArchivioMedia, MediaValidoEFileOmonimi) {
    CartellaTest c;
    const std::string d = c.percorso().string() + "/";
    Scrivi(d + "song.MP3");
    Scrivi(d + "song.TXT");
    Scrivi(d + "esatto.mp3");
    Scrivi(d + "esatto.srt");
    // Two companions that differ only in case can exist side by side on a case-sensitive file
    // system, so the search needs a fixed preference.
    Scrivi(d + "ESATTO.srt");
    Scrivi(d + "cartella.mp3");
    fs::create_directories(d + "cartella.txt");
    // Only the last extension is exchanged for the companion's: punti.a.mp3 goes with punti.a.txt,
    // not with punti.txt.
    Scrivi(d + "punti.a.mp3");
    Scrivi(d + "punti.a.txt");

    EXPECT_TRUE(MediaValidoPerArchivio(d + "song.MP3", arMP3));
    EXPECT_FALSE(MediaValidoPerArchivio(d + "song.MP3", arVideo));
    EXPECT_FALSE(MediaValidoPerArchivio(d + "song.MP3", arMidi));
    EXPECT_FALSE(MediaValidoPerArchivio(d + "manca.mp3", arMP3));
    EXPECT_FALSE(MediaValidoPerArchivio(d + "cartella.mp3", arMP3)) << "a folder is no text";
    EXPECT_TRUE(MediaValidoPerArchivio(d + "punti.a.mp3", arMP3));
    EXPECT_EQ(TrovaTestoOmonimo(d + "song.MP3"), d + "song.TXT");
    EXPECT_EQ(TrovaSrtOmonimo(d + "esatto.mp3"), d + "esatto.srt") << "the exact name comes first";
    EXPECT_EQ(TrovaSrtOmonimo(d + "song.MP3"), "");
    EXPECT_EQ(TrovaTestoOmonimo(""), "");
}

// The MIDI kind has no tag of its own in the name, while the others put theirs before the system.
TEST(ArchivioMedia, NomiDegliArchivi) {
    EXPECT_EQ(NomeFileArchivio(arMidi, "lin"), "archivio_lin.ini");
    EXPECT_EQ(NomeFileArchivio(arMP3, "osx"), "archivio_mp3_osx.ini");
    EXPECT_EQ(NomeFileArchivio(arVideo, "win"), "archivio_video_win.ini");
}

TEST(ArchivioMedia, SostituisciElencoTieneLaRadice) {
    CartellaTest c;
    const std::string archivio = c.file("archivio_lin.ini");
    Scrivi(archivio, "[Config]\nRadice=/r/\n\n[Brani]\nvecchia=1|2023-01-02T03:04:05|a.mid\n");
    // Built without a path, the INI object serves as a list in memory whose [Brani] section
    // replaces the one on disk.
    platform::FileIni scansione;
    scansione.WriteString("Brani", "k1", "0|2024-01-01T00:00:00|b.mid");
    scansione.WriteString("Brani", "k2", "0|2024-01-01T00:00:00|c.mid");
    // The old list is dropped as a whole, not merged, while [Config] with its root has to survive,
    // since the relative paths depend on it.
    SostituisciElencoArchivio(archivio, scansione);
    EXPECT_EQ(Leggi(archivio),
              "[Config]\nRadice=/r/\n\n[Brani]\nk1=0|2024-01-01T00:00:00|b.mid\nk2=0|2024-01-01T00:00:00|c.mid\n");
}

TEST(PreferenzeVideo, LetturaConValoriRifiutati) {
    CartellaTest c;
    const std::string ini = c.file("tobrisa_lin.ini");
    // Reading changes only what the file validly provides, so these starting values double as the
    // defaults.
    TPreferenzeVideo p{"Sans", 24, 1, 255, c.percorso().string()};
    LeggiPreferenzeVideo(ini, p);  // no file: unchanged
    EXPECT_EQ(p.FontNome, "Sans");

    // Size 1001 is over the limit and the folder doesn't exist, so both keep their earlier values.
    // Style 31 is brought to 15 instead of being ignored, and a negative colour is accepted as it
    // is.
    Scrivi(ini, "[CreazioneVideo]\nFontNome=Serif\nFontMisura=1001\nFontStile=31\nFontColore=-16777201\n"
                "UltimaCartellaSfondi=/non/esiste\n");
    LeggiPreferenzeVideo(ini, p);
    EXPECT_EQ(p.FontNome, "Serif");
    EXPECT_EQ(p.FontMisura, 24);
    EXPECT_EQ(p.FontStile, 15);
    EXPECT_EQ(p.FontColore, -16777201);
    EXPECT_EQ(p.UltimaCartellaSfondi, c.percorso().string());

    Scrivi(ini, "[CreazioneVideo]\nFontMisura=0\n");
    LeggiPreferenzeVideo(ini, p);
    EXPECT_EQ(p.FontMisura, 24);

    // Size 1000 is the largest accepted, so it must survive writing and reading back, one step
    // below the 1001 refused above.
    const TPreferenzeVideo scritte{"Mono", 1000, 6, 42, c.percorso().string()};
    ScriviPreferenzeVideo(ini, scritte);
    TPreferenzeVideo lette;
    LeggiPreferenzeVideo(ini, lette);
    EXPECT_EQ(lette.FontNome, "Mono");
    EXPECT_EQ(lette.FontMisura, 1000);
    EXPECT_EQ(lette.FontStile, 6);
    EXPECT_EQ(lette.FontColore, 42);
    EXPECT_EQ(lette.UltimaCartellaSfondi, c.percorso().string());
    // With no file name there is nowhere to write, and the call must simply return.
    ScriviPreferenzeVideo("", scritte);
}

}  // namespace
