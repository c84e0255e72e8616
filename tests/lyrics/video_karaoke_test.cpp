/*
 * Runs the whole making of a karaoke video, partly with the real ffmpeg and partly with shell
 * scripts put in its place, and checks the result, the dialogs, the log and the clean-up. The
 * fixture makes a short tone, a picture and a two-cue SRT; Controlli() turns them into a request,
 * and Crea() runs it while recording what the window callbacks receive. The global PathFFmpeg
 * decides which ffmpeg a run uses, so a test sets it before Crea() and TearDown clears it. Run
 * folders are counted in SetUp and again after a run to show that none is left.
 */
#include "lyrics/video_karaoke.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "lyrics/file_video.h"
#include "lyrics/testo_base.h"
#include "platform/cartella_temp.h"
#include "platform/processo.h"
#include "platform/testo_ascii.h"
#include "services/archivio.h"
#include "services/archivio_media.h"
#include "services/cartelle.h"
#include "services/percorsi_programmi.h"
#include "support/ambiente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/video_prova.h"
#include "support/programmi_finti.h"

namespace fs = std::filesystem;

namespace {

// ASSERT_EQ leaves only this function, which is why it returns void; the caller carries on with
// the failure recorded.
void Esegui(const std::vector<std::string>& argomenti) {
    const auto r = platform::EseguiProgramma("/usr/bin/ffmpeg", argomenti);
    ASSERT_EQ(r.codiceUscita, 0) << r.uscita;
}

// The cues overlap from 3.400 to 3.500, which makes the drawtext mode stack them. The text ends at
// 5.000, so the credits are due at 8.000, three seconds later. Second 2.6, where frames are
// sampled, lies inside the first cue alone.
const char* const kSrt =
    "1\n00:00:02,000 --> 00:00:03,500\nPrima riga\n\n"
    "2\n00:00:03,400 --> 00:00:05,000\nSeconda riga di testo\n\n";

class VideoKaraoke : public ::testing::Test {
protected:
    void SetUp() override {
        // Home, config and data folders point into the test folder, so the user's own settings
        // stay out of the run.
        ambiente_.Imposta("HOME", dir_.file("home"));
        ambiente_.Imposta("XDG_CONFIG_HOME", dir_.file("config"));
        ambiente_.Imposta("XDG_DATA_HOME", dir_.file("data"));
        fs::create_directories(dir_.file("home/Music"));
        // With no path set the program finds ffmpeg by itself; the log test expects it to settle
        // on /usr/bin/ffmpeg.
        PathFFmpeg.clear();
        PathFFprobe.clear();
        audio_ = dir_.file("canzone.mp3");
        // Eight seconds of sound; the program adds one, hence the 9.0 seconds in the log and in
        // the error message.
        Esegui({"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=8", "-c:a", "libmp3lame", audio_});
        // 640x360 has the same shape as the 1280x720 video, so scaling adds no bars and a frame
        // can be compared with the picture directly.
        Esegui({"-v", "error", "-f", "lavfi", "-i", "color=c=navy:s=640x360", "-frames:v", "1",
                dir_.file("sfondo.png")});
        std::ofstream(dir_.file("canzone.srt")) << kSrt;
        // Taken before the run, so folders already there do not disturb the later comparisons.
        cartelle_ = CartelleCorsaVideo();
    }
    // PathFFmpeg is global and would otherwise carry a script path into the next test.
    void TearDown() override { PathFFmpeg.clear(); }

    TControlliVideo Controlli(bool parole) const {
        TControlliVideo c;
        c.Audio = audio_;
        c.Srt = dir_.file("canzone.srt");
        c.Immagine = dir_.file("sfondo.png");
        c.FontNome = "DejaVu Sans";
        c.FontSize = 32;
        c.StileParole = parole;
        return c;
    }
    // Runs one conversion with a busy flag of its own and expects the flag to be down again
    // whatever the outcome. The recorded lists are not cleared here: they grow over all the runs
    // of a test.
    TEsitoVideo Crea(const TControlliVideo& c) {
        bool inCorso = false;
        TFinestraVideo f;
        f.Stato = [this](const std::string& t) { stati_.push_back(t); };
        f.AbilitaAvvio = [this](bool a) { avvio_.push_back(a); };
        f.Avanzamento = [this](int32_t p) { avanzamento_.push_back(p); };
        const TEsitoVideo e = CreaVideoKaraoke(inCorso, c, f);
        EXPECT_FALSE(inCorso);
        return e;
    }
    std::string Log() const { return LeggiFileProva(dir_.file("canzone_velisto_log.txt")); }
    // Texts of the dialogs in the order they appeared, so front() is the first shown and back()
    // the last.
    std::vector<std::string> Messaggi() const {
        std::vector<std::string> m;
        for (const auto& c : dialoghi_.Chiamate) m.push_back(c.Testo);
        return m;
    }
    // An ffmpeg that lists the given filters, records its arguments and folder and fails.
    std::string FFmpegCheRegistra(const std::string& filtri) {
        // The script tells its two uses apart by -filters among the arguments. The filter list is
        // the format string of the shell's printf, so a backslash followed by n in it becomes a
        // line break. The records go beside the script ($0), because the run folder is deleted
        // afterwards.
        return ScriviProgrammaFinto(dir_.file("finto"), "ffmpeg",
                                    "case \"$*\" in *-filters*) printf '" + filtri +
                                        "'; exit 0;; esac\nprintf '%s\\n' \"$@\" > \"$0.argomenti\"\npwd > \"$0.cartella\"\n"
                                        "echo out_time_us=1000000\nexit 1");
    }

    CartellaTest dir_;
    AmbienteProva ambiente_;
    DialoghiFinti dialoghi_;
    std::string audio_;
    int cartelle_ = 0;
    std::vector<std::string> stati_;
    std::vector<bool> avvio_;
    std::vector<int32_t> avanzamento_;
};

}  // namespace

TEST_F(VideoKaraoke, BothStylesMakeACheckedVideoWithTheLyricsDrawn) {
    for (const bool parole : {true, false}) {
        // Both rounds write the same name; removing the file first proves that the video examined
        // comes from this round.
        fs::remove(dir_.file("canzone.mp4"));
        ASSERT_EQ(Crea(Controlli(parole)), TEsitoVideo::Riuscito) << Log();
        const std::string video = dir_.file("canzone.mp4");
        const std::string sonda = SondaVideo(video);
        EXPECT_NE(sonda.find("codec_name=h264\nwidth=1280\nheight=720"), std::string::npos) << sonda;
        EXPECT_NE(sonda.find("codec_name=aac"), std::string::npos) << sonda;
        // 9 is the length of "duration="; stod stops at the first character that is not part of
        // the number, so the rest of the text does no harm.
        const double durata = std::stod(sonda.substr(sonda.find("duration=") + 9));
        EXPECT_NEAR(durata, 8.0, 1.0);
        EXPECT_GT(DifferenzaDalloSfondo(video, "2.6", dir_.file("sfondo.png")), 0.005) << "a frame mid-cue shows the lyrics";
        EXPECT_EQ(CartelleCorsaVideo(), cartelle_);
        EXPECT_EQ(Messaggi().back(), "Video MP4 creato con successo nella stessa cartella dell'audio!");
        EXPECT_EQ(stati_.back(), "Elaborazione Completata!");
        EXPECT_EQ(avvio_, (std::vector<bool>{false, true}));
        // Without this the second round would find four entries instead of two.
        avvio_.clear();
    }
    // Without a same-name SRT beside it the audio is no video source, with it it is.
    EXPECT_TRUE(NellArchivioVideo(audio_));
}

TEST_F(VideoKaraoke, TheLogOfARunTimesMasked) {
    ASSERT_EQ(Crea(Controlli(true)), TEsitoVideo::Riuscito);
    // The folder name changes with each run, so a pattern takes its place. With flags 0, a * in
    // fnmatch also matches slashes.
    const std::string d = "*/tobrisa_*/";
    // Each entry is an fnmatch pattern, not plain text, which is why the square brackets of the
    // cue numbers are escaped. The derived numbers must move together: size 32 x 2.5 = 80, and 146
    // is the length of the filter text on the line after it, font folder included.
    const std::vector<std::string> attese = {
        "=== Avvio nuova conversione ===",
        "Audio: " + audio_,
        "Sottotitoli: " + dir_.file("canzone.srt"),
        "Immagine: " + dir_.file("sfondo.png"),
        "VideoOutput previsto: " + dir_.file("canzone.mp4"),
        "Durata audio rilevata (+1s): 9.0*",
        "Font scelto nel dialogo: Name=DejaVu Sans Size=32 Height=0 -> FontDimensione=32",
        "FontDimensione dopo moltiplicatore (x2.5): 80",
        "Righe di sottotitolo caricate dal srt: 2",
        "  cue\\[0\\] 2.000 -> 3.500: \"Prima riga\"",
        "  cue\\[1\\] 3.400 -> 5.000: \"Seconda riga di testo\"",
        "Revisione testi: 2 intervalli conservati su 2",
        // No site is set, so the credits are the program's name and version alone.
        "Crediti finali previsti da 8.00 s (3 s dopo la fine del testo a 5.00 s): Creato con Tobrisa versione " TOBRISA_VERSION,
        "Font usato via fontfile: /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "Cartella temporanea: " + d,
        "File copiati in temp: " + d + "in.png | " + d + "in.mp3",
        "Font usato per drawtext: fontfile='/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'  dimensione=80",
        "Tempi delle parole: 2 righe ricostruite dall'.srt (testo corretto a mano o .parole mancante)",
        "Testi con filtro ass, stile parole, font DejaVu Sans",
        "Crediti finali aggiunti fino alla fine del video.",
        "FiltroVideo (-vf), lunghezza=146 caratteri:",
        "scale=1280:720:force_original_aspect_ratio=decrease,pad=1280:720:(ow-iw)/2:(oh-ih)/2,ass=zor_testi.ass:"
        "fontsdir='/usr/share/fonts/truetype/dejavu'",
        "Eseguibile FFmpeg risolto: /usr/bin/ffmpeg",
        "Avvio FFmpeg, CurrentDirectory=*/tobrisa_*[0-9]",
        "FFmpeg terminato. ExitStatus=0  TempOutput esiste=True",
        "Dimensione TempOutput: * byte",
        "Durata verificata su TempOutput: *.* (attesa >= 7.0*)",
        "SUCCESSO: copiato in " + dir_.file("canzone.mp4"),
        "=== Fine conversione ===",
    };
    std::istringstream log(Log());
    std::string riga;
    size_t i = 0;
    for (; std::getline(log, riga); ++i) {
        // Stops before attese is read past its end when the log has extra lines; the check after
        // the loop catches a log that is too short.
        ASSERT_LT(i, attese.size()) << riga;
        const bool conOra = fnmatch("[0-2][0-9]:[0-5][0-9]:[0-5][0-9].[0-9][0-9][0-9]  *", riga.c_str(), 0) == 0;
        // 14 characters are the time, 12 long as in 10:20:30.456, and the two spaces after it.
        const std::string testo = conOra ? riga.substr(14) : riga;  // the filter goes on its own line
        EXPECT_EQ(fnmatch(attese[i].c_str(), testo.c_str(), 0), 0) << "line " << i << ": " << testo;
    }
    EXPECT_EQ(i, attese.size());
}

TEST_F(VideoKaraoke, TheFilterAndArgumentsOfBothModes) {
    const std::string base = "scale=1280:720:force_original_aspect_ratio=decrease,pad=1280:720:(ow-iw)/2:(oh-ih)/2";
    const std::string font = "fontfile='/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'";
    // Ends at "y=" on purpose: each cue adds its own height, above or below the middle of the
    // picture.
    const std::string stile =
        ":fontcolor=yellow:borderw=2:bordercolor=black:shadowx=2:shadowy=2:shadowcolor=black@0.6:x=(w-text_w)/2:y=";
    const struct {
        const char* filtri;
        std::string vf;
    } casi[] = {
        {" T.. ass V->V Render ASS\\n T.. drawtext V->V Draw text\\n",
         base + ",ass=zor_testi.ass:fontsdir='/usr/share/fonts/truetype/dejavu'"},
        // No ass: two stacked cues (they overlap), then the credits by drawtext.
        {" T.. drawtext V->V Draw text\\n",
         base + ",drawtext=textfile='cue_0.txt':" + font + ":fontsize=80" + stile +
             "(h/2)-text_h-6:expansion=none:enable='between(t,2.000,3.500)'" + ",drawtext=textfile='cue_1.txt':" +
             font + ":fontsize=80" + stile + "(h/2)+6:expansion=none:enable='between(t,3.400,5.000)'" +
             ",drawtext=textfile='zor_crediti.txt':" + font +
             ":fontsize=36:fontcolor=white:borderw=2:bordercolor=black:shadowx=2:shadowy=2:shadowcolor=black@0.6:"
             "line_spacing=12:x=(w-text_w)/2:y=(h-text_h)/2:expansion=none:enable='gte(t,8.000)'"},
    };
    // An earlier result, which has to survive both failing runs.
    std::ofstream(dir_.file("canzone.mp4")) << "vecchio";
    for (const auto& c : casi) {
        PathFFmpeg = FFmpegCheRegistra(c.filtri);
        // Failure is expected, since the script ends with code 1; what counts is the arguments it
        // recorded before that.
        EXPECT_EQ(Crea(Controlli(false)), TEsitoVideo::Fallito);
        std::istringstream righe(LeggiFileProva(PathFFmpeg + ".argomenti"));
        std::vector<std::string> argomenti;
        for (std::string a; std::getline(righe, a);) argomenti.push_back(a);
        // ffmpeg is started inside the run folder, which is why the filter can name cue_0.txt or
        // zor_testi.ass without a path. Trimming removes the line break that pwd adds.
        const std::string d = Rifilato(LeggiFileProva(PathFFmpeg + ".cartella")) + "/";
        // Compared whole and in order, so an added, dropped or moved option shows up here.
        const std::vector<std::string> attesi = {
            "-nostdin", "-progress", "pipe:1", "-nostats", "-loop", "1", "-i", "file:" + d + "in.png", "-i",
            "file:" + d + "in.mp3", "-vf", c.vf, "-fps_mode", "cfr", "-af", "aresample=async=1", "-c:v", "libx264",
            "-tune", "stillimage", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k", "-shortest", "-fflags",
            "+shortest", "-max_interleave_delta", "100M", "-y",
            "file:" + d + "out.mp4"};
        EXPECT_EQ(argomenti, attesi);
        EXPECT_EQ(LeggiFileProva(dir_.file("canzone.mp4")), "vecchio") << "a failing ffmpeg keeps the earlier video";
        EXPECT_FALSE(fs::exists(d));
        EXPECT_EQ(Messaggi().back(),
                  "Errore durante la creazione del video.\nCodice di uscita FFmpeg: 1\nDurata attesa: 9.0 "
                  "secondi\nDettagli completi salvati nel file di log.");
        EXPECT_EQ(stati_.back(), "Errore durante la creazione del video.");
    }
}

TEST_F(VideoKaraoke, AProgressLineSplitAcrossTwoReadsCountsWhole) {
    // The pause sends "out_ti" and "me_us=4500000" in separate reads. A reader that took each read
    // as a full line would recognise neither half and never report 50.
    PathFFmpeg = ScriviProgrammaFinto(dir_.file("lento"), "ffmpeg",
                                      "case \"$*\" in *-filters*) echo ' T.. ass V->V x'; exit 0;; esac\n"
                                      "printf 'out_ti'; sleep 0.3; printf 'me_us=4500000\\n'; exit 1");
    EXPECT_EQ(Crea(Controlli(true)), TEsitoVideo::Fallito);
    // 4.5 s of a 9 s video (the audio plus one second).
    EXPECT_EQ(avanzamento_, (std::vector<int32_t>{0, 50}));
    ASSERT_GE(stati_.size(), 2u);
    EXPECT_EQ(stati_[0].rfind("Tempo rimanente stimato: ", 0), 0u) << stati_[0];
}

TEST_F(VideoKaraoke, FailuresStopWithTheirMessages) {
    // Has a cue number and text but no time line, so it yields no cue.
    std::ofstream(dir_.file("vuoto.srt")) << "1\nnessun tempo\n\n";
    std::ofstream(dir_.file("rotto.mp3")) << "non audio";
    // The unreadable audio gets an SRT that exists, so the run passes the check for missing input
    // and fails on the duration.
    std::ofstream(dir_.file("rotto.srt")) << kSrt;
    // Prints nothing when asked for its filters, so drawtext counts as not supported.
    const std::string senzaFiltri = ScriviProgrammaFinto(dir_.file("muto"), "ffmpeg", "exit 0");
    // The log text is searched for as it stands, while the message is an fnmatch pattern; the *
    // covers the file name in the duration error.
    const struct {
        const char* nome;
        std::function<void(TControlliVideo&)> prepara;
        std::string log;
        std::string messaggio;
    } casi[] = {
        {"missing picture", [&](TControlliVideo& c) { c.Immagine = dir_.file("manca.png"); },
         "ERRORE: uno o più file di input non esistono, interrotto.",
         "Errore: Verificare l'esistenza di MP3, SRT e immagine di sfondo."},
        {"no duration", [&](TControlliVideo& c) { c.Audio = dir_.file("rotto.mp3"); c.Srt = dir_.file("rotto.srt"); },
         "ERRORE: durata audio non valida, interrotto.", "Errore: ffprobe non è riuscito a leggere la durata del file:*"},
        {"no cue", [&](TControlliVideo& c) { c.Srt = dir_.file("vuoto.srt"); },
         "ERRORE: nessuna riga valida trovata nel file srt.",
         "Errore: il file SRT non contiene righe valide (testo + timecode)."},
        {"no drawtext", [&](TControlliVideo&) { PathFFmpeg = senzaFiltri; },
         "ERRORE: l'FFmpeg risolto non supporta il filtro drawtext: " + senzaFiltri,
         "Errore: la versione di FFmpeg trovata (" + senzaFiltri +
             ") non supporta il filtro \"drawtext\" necessario per i sottotitoli."},
    };
    for (const auto& c : casi) {
        // Every case starts from a working request and spoils one thing.
        TControlliVideo controlli = Controlli(false);
        c.prepara(controlli);
        dialoghi_.Chiamate.clear();
        EXPECT_NE(Crea(controlli), TEsitoVideo::Riuscito) << c.nome;
        // The log is named after the audio, so the unreadable MP3 has its own,
        // rotto_velisto_log.txt.
        const std::string log = LeggiFileProva(fs::path(controlli.Audio).replace_extension("").string() + "_velisto_log.txt");
        EXPECT_NE(log.find(c.log), std::string::npos) << c.nome << "\n" << log;
        ASSERT_FALSE(dialoghi_.Chiamate.empty()) << c.nome;
        EXPECT_EQ(fnmatch(c.messaggio.c_str(), dialoghi_.Chiamate.back().Testo.c_str(), 0), 0)
            << c.nome << ": " << dialoghi_.Chiamate.back().Testo;
        EXPECT_EQ(CartelleCorsaVideo(), cartelle_) << c.nome;
        // The drawtext case sets the global path; clearing it keeps the cases independent of their
        // order.
        PathFFmpeg.clear();
    }
    // The list spans all four runs, so this also shows that the missing picture, which comes
    // first, reported no status.
    EXPECT_EQ(stati_.front(), "Durata audio non valida.");
}

TEST_F(VideoKaraoke, AnFFmpegWithoutAssDrawsTheLinesWithDrawtext) {
    // Passes everything on to the real ffmpeg but removes the ass line from its filter list, so
    // the video is really made in the fallback mode.
    PathFFmpeg = ScriviProgrammaFinto(dir_.file("senza_ass"), "ffmpeg",
                                      "case \"$*\" in *-filters*) /usr/bin/ffmpeg \"$@\" | grep -v ' ass '; exit 0;; "
                                      "esac\nexec /usr/bin/ffmpeg \"$@\"");
    ASSERT_EQ(Crea(Controlli(true)), TEsitoVideo::Riuscito) << Log();
    EXPECT_NE(Log().find("FFmpeg senza filtro ass: uso drawtext."), std::string::npos);
    EXPECT_NE(Log().find(",drawtext=textfile='cue_0.txt':"), std::string::npos);
    // The word style was asked for, so the warning comes before the dialog about the result.
    EXPECT_EQ(Messaggi().front(),
              "Questo FFmpeg non ha il filtro \"ass\": evidenziazione delle parole e riga successiva non sono "
              "disponibili.\nIl video verra' creato con il testo semplice \"riga per riga\".");
    EXPECT_GT(DifferenzaDalloSfondo(dir_.file("canzone.mp4"), "2.6", dir_.file("sfondo.png")), 0.005);
}

// One drawtext per cue: the filter of a long song is too long for one argument.
TEST_F(VideoKaraoke, ADrawtextFilterTooLongForOneArgumentGoesAsAScript) {
    // 600 cues of 10 ms, from 1.000 to 7.000, fit into the eight seconds of audio. At about 260
    // characters for each drawtext, the filter would reach some 156,000, more than the 131,072
    // bytes Linux accepts in a single argument.
    std::ostringstream srt;
    for (int i = 0; i < 600; ++i) {
        const int ms = 1000 + i * 10;
        char riga[96];
        // The end is split into seconds and milliseconds after adding 10, so the carry comes out
        // right: cue 100 runs from 00:00:01,990 to 00:00:02,000.
        std::snprintf(riga, sizeof riga, "%d\n00:00:%02d,%03d --> 00:00:%02d,%03d\nRiga %d\n\n", i + 1, ms / 1000,
                      ms % 1000, (ms + 10) / 1000, (ms + 10) % 1000, i);
        srt << riga;
    }
    std::ofstream(dir_.file("canzone.srt")) << srt.str();
    // Records the arguments like the failing script, then hands over to the real ffmpeg, which has
    // to accept the script file.
    PathFFmpeg = ScriviProgrammaFinto(dir_.file("senza_ass"), "ffmpeg",
                                      "case \"$*\" in *-filters*) /usr/bin/ffmpeg \"$@\" | grep -v ' ass '; exit 0;; "
                                      "esac\nprintf '%s\\n' \"$@\" > \"$0.argomenti\"\nexec /usr/bin/ffmpeg \"$@\"");
    ASSERT_EQ(Crea(Controlli(false)), TEsitoVideo::Riuscito) << Log();
    const std::string argomenti = LeggiFileProva(PathFFmpeg + ".argomenti");
    // The script prints one argument per line, so the line breaks around the text make it match
    // whole arguments only.
    EXPECT_NE(argomenti.find("\n-filter_script:v\nzor_filtri.txt\n"), std::string::npos);
    EXPECT_EQ(argomenti.find("\n-vf\n"), std::string::npos);
    EXPECT_NE(SondaVideo(dir_.file("canzone.mp4")).find("codec_name=h264"), std::string::npos);
    EXPECT_EQ(CartelleCorsaVideo(), cartelle_);
}

TEST_F(VideoKaraoke, AFailedFinalMoveKeepsTheEarlierVideo) {
    std::ofstream(dir_.file("canzone.mp4")) << "vecchio";
    // A folder with something in it occupies the name used for the last copy step. ffmpeg itself
    // succeeds, and only the delivery fails.
    fs::create_directories(dir_.file("canzone.mp4.zor-part/occupato"));
    EXPECT_EQ(Crea(Controlli(false)), TEsitoVideo::Fallito);
    EXPECT_EQ(LeggiFileProva(dir_.file("canzone.mp4")), "vecchio");
    EXPECT_NE(Log().find("FALLIMENTO: nessun mp4 valido copiato in " + dir_.file("canzone.mp4")), std::string::npos);
    EXPECT_EQ(CartelleCorsaVideo(), cartelle_);
}

TEST_F(VideoKaraoke, DecliningTheLineStyleFallbackLeavesNoFolder) {
    std::ofstream(dir_.file("canzone.srt")) << "1\n00:00:00,500 --> 00:00:01,900\nSolo un titolo\n\n";
    // The answer to the question whether to go on in the line style when no word times can be had.
    dialoghi_.Risposte = {platform::RispostaMessaggio::rmNo};
    EXPECT_EQ(Crea(Controlli(true)), TEsitoVideo::Fermato);
    EXPECT_EQ(CartelleCorsaVideo(), cartelle_);
    EXPECT_NE(Log().find("Creazione annullata dall'utente: tempi delle parole non disponibili."), std::string::npos);
    // A declined run stops early, without the closing line that a finished conversion writes.
    EXPECT_EQ(Log().find("=== Fine conversione ==="), std::string::npos);
    EXPECT_TRUE(avvio_.empty()) << "the start button is left as it was";
    EXPECT_FALSE(fs::exists(dir_.file("canzone.mp4")));
}

TEST_F(VideoKaraoke, ARunWhileBusyDoesNothing) {
    bool inCorso = true;
    // Called directly because Crea() always starts with the flag down. The flag belongs to the run
    // already in progress, so it has to stay up.
    EXPECT_EQ(CreaVideoKaraoke(inCorso, Controlli(true), {}), TEsitoVideo::Ignorato);
    EXPECT_TRUE(inCorso);
    EXPECT_FALSE(fs::exists(dir_.file("canzone_velisto_log.txt")));
}

TEST(VideoKaraokePezzi, ProgressLinesCreditsAndFontFolder) {
    double t = -1;
    EXPECT_TRUE(TempoProgresso("out_time_us=2500000", t));
    EXPECT_DOUBLE_EQ(t, 2.5);
    // t still holds 2.5 here, so the 0 shows that N/A is accepted as a progress line and sets the
    // time.
    EXPECT_TRUE(TempoProgresso("out_time_us=N/A", t));
    EXPECT_DOUBLE_EQ(t, 0);
    EXPECT_FALSE(TempoProgresso("frame=12", t));
    EXPECT_EQ(TestoCrediti("1.2", ""), "Creato con Tobrisa versione 1.2");
    EXPECT_EQ(TestoCrediti("1.2", "https://x"), "Creato con Tobrisa versione 1.2\nhttps://x");
    // A colon separates filter options and is escaped; a quote would end the quoted value and is
    // dropped. Only the folder of the font file is used.
    EXPECT_EQ(OpzioneFontsdir("/f/a:b'c/x.ttf"), ":fontsdir='/f/a\\:bc'");
    EXPECT_EQ(OpzioneFontsdir(""), "");
}
