/*
 * Exercises the preview cache against real files in a temporary folder. A signature is computed
 * from the song, SoundFont, settings and window controls, together with a details string of short
 * digests per input. Saving writes signature, WAV path and details to an ini file beside the song;
 * a later request replays the WAV if the signature matches, or else logs the reason and deletes
 * the file. The same file can hold a loudness balance under its own signature, which the export
 * reads back. The module keeps state between calls, such as the current details, so the fixture
 * resets it around each test.
 */
#include "pipeline/cache_preascolto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "balance/bilancia_canali.h"
#include "platform/cartelle_sistema.h"
#include "platform/md5.h"
#include "services/log_diagnosi.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "services/stato_servizi.h"
#include "support/file_temp.h"

namespace fs = std::filesystem;

namespace {

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

// Creates the parent folders first, so tests can name nested paths freely. The stream is a
// temporary that closes at the end of its statement, so the bytes are written out before the
// function returns.
void Scrivi(const std::string& percorso, const std::string& testo) {
    fs::create_directories(fs::path(percorso).parent_path());
    std::ofstream(percorso, std::ios::binary | std::ios::trunc) << testo;
}

// The file written again with the same bytes and a later modification time.
void Tocca(const std::string& percorso) {
    // Read before the rewrite, which sets a new time. Adding three seconds to the old time makes
    // the difference certain even if the rewrite falls within the clock step of the file system.
    const auto prima = fs::last_write_time(percorso);
    Scrivi(percorso, Leggi(percorso));
    fs::last_write_time(percorso, prima + std::chrono::seconds(3));
}

// A song with its SoundFont, settings files, a grid bank and an impulse response on disk,
// and the controls of a window that has all of them.
class CachePreascolto : public ::testing::Test {
protected:
    // Also called by hand between the cases of a table, so it has to bring back the full starting
    // state over files that already exist. That works because Scrivi truncates and the state is
    // reset first.
    void SetUp() override {
        AzzeraStatoCachePreascolto();
        // The last balance is a global; left over from another test, it would be written into the
        // cache file by a save for the same song.
        UltimoBilancia = TUltimoBilancia{};
        midi_ = dir_.file("brani/canzone.mid");
        Scrivi(midi_, "MThd-canzone");
        Scrivi(dir_.file("banco.sf2"), "RIFF-banco");
        Scrivi(dir_.file("tobrisa_lin.ini"), "[Opzioni]\nUsaMastering=1\n");
        Scrivi(PercorsoSidecar(midi_), "[Canali]\nGlobale=\n");
        Scrivi(dir_.file("archi.sfz"), "<region> sample=a.wav\n");
        Scrivi(dir_.file("ir/hall.wav"), "RIFF-hall");
        // A stand-in player: only its existence is looked at.
        Scrivi(dir_.file("bin/ffplay"), "#!/bin/sh\n");
        PathFFplay = dir_.file("bin/ffplay");
        // File names are appended to this directly, so the returned folder is expected to end with
        // a separator.
        cartella_ = CartellaFilesDelMidi(midi_);
        wav_ = cartella_ + "canzone_preview.wav";
        Scrivi(wav_, "RIFF-anteprima");
        // Opens the log of this song; Log() reads it back to check the reasons the cache gives.
        ApriLogDiagnosi(midi_);
    }
    void TearDown() override {
        ReimpostaStatoServizi();
        AzzeraStatoCachePreascolto();
        UltimoBilancia = TUltimoBilancia{};
    }

    // Returns a fresh set of inputs on each call, so a test may change its copy. The files it
    // names are the ones SetUp wrote.
    TIngressiFirma Ingressi() const {
        TIngressiFirma x;
        // A fixed digest instead of the running program's own, so the signature does not depend on
        // the test binary.
        x.ImprontaProgramma = platform::Md5DiTesto("programma");
        x.Motore = 1;
        x.Midi = midi_;
        x.SoundFont = dir_.file("banco.sf2");
        x.PercorsoIni = dir_.file("tobrisa_lin.ini");
        // The controls are optional values: one that is never set, or is reset, counts as absent
        // from the window and not as zero.
        TControlliFirma& c = x.Controlli;
        c.f_midikar = midi_;
        c.f_sf2 = x.SoundFont;
        c.cb_configsf2 = TComboFirma{0, "(originale)"};
        c.cb_riverberoIR = TComboFirma{2, "Reverbero IR hall"};
        c.RispostaImpulso = dir_.file("ir/hall.wav");
        c.tb_tonalita = 0;
        c.tb_drumintens = 90;
        c.tb_volume = 90;
        c.cb_drumkit = TComboFirma{0, "Kit del MIDI"};
        c.cb_riverbatt = true;
        c.tb_chmute = 4;
        c.tb_chmute2ch = 0;
        c.RadioGroupMotore = 1;
        c.cb_finestra = TComboFirma{0, "Brano intero"};
        TTestiGriglia griglia;
        griglia.Colonne = 6;
        griglia.Righe.assign(18, std::vector<std::string>(6));
        // This cell names a bank that exists on disk. Its file is tracked apart from the grid
        // text: changing the file is reported as "banchi", changing a cell as "sg_canaliConfig".
        griglia.Righe[3][1] = dir_.file("archi.sfz");
        griglia.Righe[3][3] = "100";
        c.sg_canaliConfig = griglia;
        c.tb_volcanale = 100;
        return x;
    }
    std::string Log() const { return Leggi(PercorsoLogDiagnosi()); }
    std::string Cache() const { return PercorsoCachePreascolto(midi_); }
    // A player that records what it was asked to play.
    TAvviaRiproduzioneCache Lettore(bool riesce = true) {
        // The call is recorded before the result is returned, so a player that fails still counts
        // as one call. The lambda holds this and must not outlive the fixture.
        return [this, riesce](const std::string& wav, const std::string& etichetta) {
            suonati_.push_back(wav + " | " + etichetta);
            return riesce;
        };
    }
    // Indexes are zero-based here but one-based in the cache file: the -1.5 at index 2 is written
    // as Ch3 and the 2.25 at index 9 as Ch10. The -3.456 has three decimals on purpose, to show
    // the rounding to two.
    void BilancioDi(const std::string& midi) {
        UltimoBilancia.UltimoBilanciaValido = true;
        UltimoBilancia.UltimoBilanciaMidi = midi;
        for (int32_t c = 0; c < 16; ++c) UltimoBilancia.UltimoBilanciaDb[c] = c == 2 ? -1.5 : (c == 9 ? 2.25 : 0.0);
        UltimoBilancia.UltimiInviluppiRuoli[2] = {0.0, -3.456, 1.5};
    }

    CartellaTest dir_;
    std::string midi_, cartella_, wav_;
    std::vector<std::string> suonati_;
};

// Every input that shapes the sound changes the signature, and the change list names it.
TEST_F(CachePreascolto, OgniIngressoCambiaLaFirmaEVieneNominato) {
    // The change may edit the inputs, the files on disk or both. The list is compared as a whole,
    // so an unexpected extra name fails the case too.
    struct Caso {
        const char* nome;
        std::function<void(TIngressiFirma&)> cambia;
        const char* elenco;
    };
    // The return type has to be spelled out: a deduced one would drop the reference and the cases
    // would edit a copy. The grid must be set, as Ingressi does.
    const auto griglia = [](TIngressiFirma& x) -> TTestiGriglia& { return *x.Controlli.sg_canaliConfig; };
    // The song enters the signature as its path and a file time, which is why the case with new
    // MIDI content also calls Tocca. An input that disappears is listed with "(assente)", as the
    // last case and the reset control show.
    const std::vector<Caso> casi = {
        {"motore", [](TIngressiFirma& x) { x.Motore = 2; }, "motore"},
        {"contenuto del MIDI", [this](TIngressiFirma&) { Scrivi(midi_, "MThd-altro"); Tocca(midi_); }, "midi"},
        {"ora del MIDI", [this](TIngressiFirma&) { Tocca(midi_); }, "midi"},
        {"SoundFont", [this](TIngressiFirma& x) { x.SoundFont = dir_.file("altro.sf2"); }, "sf2"},
        {"ora del SoundFont", [this](TIngressiFirma&) { Tocca(dir_.file("banco.sf2")); }, "sf2"},
        {"impostazioni", [this](TIngressiFirma&) { Scrivi(dir_.file("tobrisa_lin.ini"), "[Opzioni]\nUsaMastering=0\n"); },
         "ini"},
        {"impostazioni del brano", [this](TIngressiFirma&) { Scrivi(PercorsoSidecar(midi_), "[Canali]\nGlobale=x\n"); },
         "brano"},
        {"programma", [](TIngressiFirma& x) { x.ImprontaProgramma = platform::Md5DiTesto("nuovo"); }, "build"},
        {"campo MIDI", [](TIngressiFirma& x) { x.Controlli.f_midikar = "canzone.mid"; }, "f_midikar"},
        {"campo SoundFont", [](TIngressiFirma& x) { x.Controlli.f_sf2 = ""; }, "f_sf2"},
        {"versione", [](TIngressiFirma& x) { x.Controlli.cb_configsf2 = TComboFirma{1, "rock"}; }, "cb_configsf2"},
        {"testo del riverbero", [](TIngressiFirma& x) { x.Controlli.cb_riverberoIR->Testo = "Reverbero IR room"; },
         "cb_riverberoIR"},
        {"tonalita", [](TIngressiFirma& x) { x.Controlli.tb_tonalita = 1; }, "tb_tonalita"},
        {"batteria", [](TIngressiFirma& x) { x.Controlli.tb_drumintens = 91; }, "tb_drumintens"},
        {"volume", [](TIngressiFirma& x) { x.Controlli.tb_volume = 89; }, "tb_volume"},
        {"kit", [](TIngressiFirma& x) { x.Controlli.cb_drumkit = TComboFirma{1, "Standard"}; }, "cb_drumkit"},
        {"riverbero batteria", [](TIngressiFirma& x) { x.Controlli.cb_riverbatt = false; }, "cb_riverbatt"},
        {"primo muto", [](TIngressiFirma& x) { x.Controlli.tb_chmute = 5; }, "tb_chmute"},
        {"secondo muto", [](TIngressiFirma& x) { x.Controlli.tb_chmute2ch = 1; }, "tb_chmute2ch"},
        {"selettore motore", [](TIngressiFirma& x) { x.Controlli.RadioGroupMotore = 0; }, "RadioGroupMotore"},
        {"finestra", [](TIngressiFirma& x) { x.Controlli.cb_finestra = TComboFirma{2, "1:00-2:00"}; }, "cb_finestra"},
        {"cella muto", [&](TIngressiFirma& x) { griglia(x).Righe[5][4] = "Si"; }, "sg_canaliConfig"},
        {"cella informazioni", [&](TIngressiFirma& x) { griglia(x).Righe[5][2] = "Piano"; }, "sg_canaliConfig"},
        {"volume del canale", [](TIngressiFirma& x) { x.Controlli.tb_volcanale = 150; }, "tb_volcanale"},
        {"controllo che manca", [](TIngressiFirma& x) { x.Controlli.tb_volcanale.reset(); }, "tb_volcanale (assente)"},
        {"banco sostituito con lo stesso nome",
         [this](TIngressiFirma&) { Scrivi(dir_.file("archi.sfz"), "<region> sample=b.wav\n"); }, "banchi"},
        {"banco toccato", [this](TIngressiFirma&) { Tocca(dir_.file("archi.sfz")); }, "banchi"},
        {"risposta all'impulso sostituita", [this](TIngressiFirma&) { Scrivi(dir_.file("ir/hall.wav"), "RIFF-altra"); },
         "ir"},
        {"risposta all'impulso tolta", [](TIngressiFirma& x) { x.Controlli.RispostaImpulso.clear(); }, "ir (assente)"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Undoes what the previous case did on disk; otherwise a settings file or bank changed
        // there would already be part of the starting signature.
        SetUp();
        TIngressiFirma x = Ingressi();
        const TFirmaPreascolto prima = CalcolaFirmaPreascolto(x);
        caso.cambia(x);
        // Same object as before the change, so the difference between the two signatures comes
        // from cambia alone.
        const TFirmaPreascolto dopo = CalcolaFirmaPreascolto(x);
        EXPECT_NE(dopo.Firma, prima.Firma);
        EXPECT_EQ(ElencoCambiamentiPreascolto(prima.Dettagli, dopo.Dettagli), caso.elenco);
    }
}

TEST_F(CachePreascolto, FirmaStabileEScrittaComeDescritta) {
    const TIngressiFirma x = Ingressi();
    const TFirmaPreascolto a = CalcolaFirmaPreascolto(x);
    EXPECT_EQ(CalcolaFirmaPreascolto(x).Firma, a.Firma);
    EXPECT_EQ(a.Firma.size(), 32u);
    // Together with the length of 32 this pins the form of the digest: lower-case hexadecimal and
    // nothing else.
    EXPECT_EQ(a.Firma.find_first_not_of("0123456789abcdef"), std::string::npos);

    // A song that has nothing on disk and a window with a few controls: the raw text and the
    // details list spelled out.
    TIngressiFirma y;
    // Distinct digits at the front, so the cut to six characters in the details is visible as
    // build=012345.
    y.ImprontaProgramma = "0123456789abcdef0123456789abcdef";
    y.Motore = 2;
    y.Midi = dir_.file("manca.mid");
    y.SoundFont = "";
    y.PercorsoIni = dir_.file("manca.ini");
    y.Controlli.tb_volume = 90;
    y.Controlli.cb_drumkit = TComboFirma{3, "Room"};
    y.Controlli.cb_riverbatt = false;
    TTestiGriglia g;
    g.Colonne = 2;
    g.Righe = {{"a", "b\nc"}, {"d", ""}};
    y.Controlli.sg_canaliConfig = g;
    y.Controlli.f_sf2 = "x";
    // The order is fixed by the signature and not by the assignments above: f_sf2 comes first
    // though it was set last. Unset controls leave no piece. A combo box is its index followed
    // directly by its text, and in the grid a semicolon follows each cell, so the empty last cell
    // gives the double one.
    const std::string pezzi[] = {"f_sf2=x|", "tb_volume=90|", "cb_drumkit=3Room|", "cb_riverbatt=0|",
                                 "[sg_canaliConfig:a;b\nc;d;;]"};
    // After the two fixed tags come the program digest, the engine, the song path with its time,
    // the SoundFont path with its time, and the digests of the settings file and of the song's own
    // settings. A file that is not there has time -1 or digest "missing", and the empty SoundFont
    // path leaves nothing between its bars.
    std::string grezzo = "wheel-sfz-attacco-v2|v64-regola-r-master|" + y.ImprontaProgramma + "|2|" + y.Midi + "|-1||-1|" +
                         "missing|missing|";
    for (const std::string& p : pezzi) grezzo += p;
    // The line break in the grid cell becomes a space in the raw text only. The piece itself keeps
    // it, and the details digest below is taken over that unchanged piece.
    grezzo[grezzo.find('\n')] = ' ';
    const TFirmaPreascolto b = CalcolaFirmaPreascolto(y);
    EXPECT_EQ(b.Firma, platform::Md5DiTesto(grezzo));
    // Song, SoundFont, settings and program are cut to six characters, which turns "missing" into
    // "missin"; the controls are cut to five.
    std::string dettagli = "motore=2;build=012345;midi=" + platform::Md5DiTesto(y.Midi + "|-1").substr(0, 6) +
                           ";sf2=" + platform::Md5DiTesto("|-1").substr(0, 6) + ";ini=missin;brano=missin;";
    // Runs parallel to pezzi, entry by entry.
    const char* nomi[] = {"f_sf2", "tb_volume", "cb_drumkit", "cb_riverbatt", "sg_canaliConfig"};
    for (size_t i = 0; i < std::size(nomi); ++i)
        dettagli += std::string(nomi[i]) + "=" + platform::Md5DiTesto(pezzi[i]).substr(0, 5) + ";";
    EXPECT_EQ(b.Dettagli, dettagli);

    // The public form keeps its details for the change list.
    const std::string firma = FirmaPreascolto(2, y.Midi, "", y.PercorsoIni, y.Controlli);
    // Compared from ";midi=" on because this form takes the digest of the running program, so its
    // build entry differs from the fixed one above.
    EXPECT_EQ(DettagliPreascoltoCorrenti().substr(DettagliPreascoltoCorrenti().find(";midi=")),
              dettagli.substr(dettagli.find(";midi=")));
    EXPECT_EQ(firma.size(), 32u);
    EXPECT_EQ(ImprontaEseguibile().size(), 32u);
}

// Started ahead, the program digest is the file's own, also when the state was dropped while
// an earlier start was still reading the file.
TEST_F(CachePreascolto, ImprontaAnticipataEQuellaDelFile) {
    AnticipaImprontaEseguibile();
    // Drops the state right after a start, when the reading may still be under way; the next start
    // must not be confused by the earlier one.
    AzzeraStatoCachePreascolto();
    AnticipaImprontaEseguibile();
    // A second start in a row must change nothing.
    AnticipaImprontaEseguibile();
    const std::string attesa = platform::Md5DiFile(platform::PercorsoEseguibile());
    // Makes sure the reference is a real digest, so the comparison below cannot pass on two equal
    // failures.
    EXPECT_EQ(attesa.size(), 32u);
    EXPECT_EQ(ImprontaEseguibile(), attesa);
}

// The two digests are joined by a bar, and an empty path counts as a missing file. The cache lies
// in a folder named after the song with "_Files" added.
TEST_F(CachePreascolto, ImprontaIniEPercorsoCache) {
    EXPECT_EQ(ImprontaIni(dir_.file("tobrisa_lin.ini"), dir_.file("manca.txt")),
              platform::Md5DiFile(dir_.file("tobrisa_lin.ini")) + "|missing");
    EXPECT_EQ(ImprontaIni("", ""), "missing|missing");
    EXPECT_EQ(PercorsoCachePreascolto(midi_), dir_.file("brani/canzone_Files/canzone_preview_cache.ini"));
    EXPECT_EQ(EtaFilePreascolto(dir_.file("manca")), -1);
}

TEST(ElencoCambiamentiPreascolto, NuoviCambiatiAssenti) {
    struct Caso {
        const char* salvato;
        const char* corrente;
        const char* elenco;
    };
    // Current entries come first in their own order, then the saved ones that are gone: from
    // a=1;b=2 to b=3;c=4, b has changed, c is new and a is absent, in that order.
    const Caso casi[] = {
        {"motore=1;midi=aaa;", "motore=1;midi=aaa;", ""},
        {"motore=1;midi=aaa;", "motore=2;midi=bbb;", "motore, midi"},
        {"motore=1;", "motore=1;tb_volume=12345;", "tb_volume (nuovo)"},
        {"motore=1;cb_finestra=abcde;", "motore=1;", "cb_finestra (assente)"},
        {"a=1;b=2;", "b=3;c=4;", "b, c (nuovo), a (assente)"},
        // Entries without a name count for nothing.
        {"senza uguale;=x;a=1", "a=1;;=y", ""},
        {"", "a=1", "a (nuovo)"},
    };
    for (const Caso& c : casi) EXPECT_EQ(ElencoCambiamentiPreascolto(c.salvato, c.corrente), c.elenco) << c.corrente;
}

TEST(ElencoCambiamentiPreascolto, OltreQuattrocentoCaratteriTroncato) {
    const std::string nome400(400, 'k');
    // Exactly 400 characters pass uncut; one more and the list is cut to 400 with dots added.
    EXPECT_EQ(ElencoCambiamentiPreascolto(nome400 + "=0;", nome400 + "=1;"), nome400);
    EXPECT_EQ(ElencoCambiamentiPreascolto(nome400 + "k=0;", nome400 + "k=1;"), nome400 + "...");
    // 40 changed names of 10 characters: 478 characters once joined.
    std::string salvato, corrente, atteso;
    for (int i = 0; i < 40; ++i) {
        const std::string nome = "n" + std::to_string(100000000 + i);
        salvato += nome + "=0;";
        corrente += nome + "=1;";
        atteso += nome + ", ";
    }
    // Each name with its separator takes 12 characters, so 33 of them fill 396 and the cut falls
    // four characters into the 34th name. The separator left at the end of atteso lies beyond the
    // cut and does not matter.
    EXPECT_EQ(ElencoCambiamentiPreascolto(salvato, corrente), atteso.substr(0, 400) + "...");
}

// A preview stored after it played is replayed by the next click with the same signature.
TEST_F(CachePreascolto, SalvaERiascolta) {
    BilancioDi(midi_);
    // Has to come before the save: it also sets the current details, which the save writes beside
    // the signature.
    const std::string firma = FirmaPreascolto(1, midi_, dir_.file("banco.sf2"), dir_.file("tobrisa_lin.ini"),
                                              Ingressi().Controlli);
    SalvaCachePreascolto(midi_, firma, wav_, false);
    std::string atteso = "[Cache]\nFirma=" + firma + "\nWav=" + wav_ + "\nDettagli=" + DettagliPreascoltoCorrenti() +
                         "\n\n[BilanciamentoAudio]\nFirma=" + firma + "\n";
    for (int n = 1; n <= 16; ++n) {
        const std::string ch = std::to_string(n);
        // Medians are written in their shortest form, so 0 and not 0.00, while the curve values
        // have two decimals. A channel without a curve keeps its key with an empty value.
        const char* db = n == 3 ? "-1.5" : (n == 10 ? "2.25" : "0");
        atteso += "Ch" + ch + "=" + db + "\nRuoliCh" + ch + "=" + (n == 3 ? "0.00;-3.46;1.50" : "") + "\n";
    }
    EXPECT_EQ(Leggi(Cache()), atteso);
    EXPECT_NE(Log().find("preascolto: salvato per il riascolto immediato"), std::string::npos);

    EXPECT_TRUE(RiascoltaDaCachePreascolto(midi_, firma, DettagliPreascoltoCorrenti(), Lettore()));
    EXPECT_EQ(suonati_, std::vector<std::string>{wav_ + " | ffplay riproduce (preascolto gia' pronto)"});
    EXPECT_NE(Log().find("preascolto: riascolto immediato dell'elaborato precedente (nulla e' cambiato)"),
              std::string::npos);
    // A replay that worked leaves the cache in place for the next click.
    EXPECT_TRUE(fs::exists(Cache()));

    // A later preview replaces the first and drops a balance that belongs to another song.
    BilancioDi(dir_.file("altra.mid"));
    SalvaCachePreascolto(midi_, "f2", wav_, false);
    // The file is written anew, so the old balance section is gone. The details are still those of
    // the last computed signature, as "f2" was passed in without computing one.
    EXPECT_EQ(Leggi(Cache()), "[Cache]\nFirma=f2\nWav=" + wav_ + "\nDettagli=" + DettagliPreascoltoCorrenti() + "\n");
}

// A cancelled preview is not stored even though its WAV exists; a WAV that is missing or has an
// empty path is not stored either.
TEST_F(CachePreascolto, NienteSalvatoDopoUnAnnulloOSenzaWav) {
    SalvaCachePreascolto(midi_, "firma", wav_, true);
    SalvaCachePreascolto(midi_, "firma", cartella_ + "manca_preview.wav", false);
    SalvaCachePreascolto(midi_, "firma", "", false);
    EXPECT_FALSE(fs::exists(Cache()));
}

// Each way a stored preview cannot serve: the reason is logged, the cache file is gone and
// nothing is played that should not be.
TEST_F(CachePreascolto, CacheNonRiusataSpiegaEdElimina) {
    // The last field is the number of player calls: 1 for the player that fails, 0 where the cache
    // must be refused before anything is played.
    struct Caso {
        const char* nome;
        std::string contenuto;
        bool lettoreRiesce;
        const char* riga;
        size_t suonati;
    };
    // Has the right file name in the wrong folder, so the name alone must not be enough.
    const std::string wavAltrove = dir_.file("altrove/canzone_preview.wav");
    Scrivi(wavAltrove, "RIFF");
    // Not created until after the loop: the case of the missing WAV relies on its absence.
    const std::string wavMotore0 = cartella_ + "canzone_preview_motore0.wav";
    // In the first case the current details are motore=2;tb_volume=ccccc, so two entries differ
    // and cb_finestra is gone. The WAV cases carry the matching signature, so only the WAV or the
    // player can stop them. The damaged text is built with an explicit length because it begins
    // with a null byte, which would otherwise end the string.
    const std::vector<Caso> casi = {
        {"cambiato", "[Cache]\nFirma=vecchia\nWav=" + wav_ + "\nDettagli=motore=1;tb_volume=aaaaa;cb_finestra=bbbbb;\n",
         true, "preascolto: cache non riusata, cambiato: motore, tb_volume, cb_finestra (assente)", 0},
        {"senza dettagli", "[Cache]\nFirma=vecchia\nWav=" + wav_ + "\n", true,
         "preascolto: cache non riusata, creata da una versione senza dettagli (non si sa cosa e' cambiato)", 0},
        {"wav mancante", "[Cache]\nFirma=NUOVA\nWav=" + cartella_ + "canzone_preview_motore0.wav\n", true,
         "preascolto: cache non riusata, file wav precedente mancante o non riproducibile", 0},
        {"lettore che fallisce", "[Cache]\nFirma=NUOVA\nWav=" + wav_ + "\n", false,
         "preascolto: cache non riusata, file wav precedente mancante o non riproducibile", 1},
        {"wav di un'altra cartella", "[Cache]\nFirma=NUOVA\nWav=" + wavAltrove + "\n", true,
         "preascolto: cache non riusata, il file wav indicato non e' un'anteprima di questo brano", 0},
        {"un file qualsiasi del brano", "[Cache]\nFirma=NUOVA\nWav=" + midi_ + "\n", true,
         "preascolto: cache non riusata, il file wav indicato non e' un'anteprima di questo brano", 0},
        {"file rovinato", std::string("\x00\xff[Cache\n=\n\x01Firma", 17) + "\n[[[]]]\n", true,
         "preascolto: cache non riusata, creata da una versione senza dettagli (non si sa cosa e' cambiato)", 0},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        suonati_.clear();
        // Written for each case, since the refusal before it deleted the file.
        Scrivi(Cache(), caso.contenuto);
        EXPECT_FALSE(RiascoltaDaCachePreascolto(midi_, "NUOVA", "motore=2;tb_volume=ccccc;", Lettore(caso.lettoreRiesce)));
        EXPECT_EQ(suonati_.size(), caso.suonati);
        EXPECT_NE(Log().find(caso.riga), std::string::npos) << Log();
        EXPECT_FALSE(fs::exists(Cache()));
    }
    // The engine-0 preview's WAV of the song serves like the studio preview's.
    Scrivi(wavMotore0, "RIFF");
    Scrivi(Cache(), "[Cache]\nFirma=NUOVA\nWav=" + wavMotore0 + "\n");
    suonati_.clear();
    // The details may be empty here: they serve only to explain a signature that does not match.
    EXPECT_TRUE(RiascoltaDaCachePreascolto(midi_, "NUOVA", "", Lettore()));
    EXPECT_EQ(suonati_.size(), 1u);
    // A player that throws counts as one that failed.
    EXPECT_FALSE(RiascoltaDaCachePreascolto(midi_, "NUOVA", "", [](const std::string&, const std::string&) -> bool {
        throw std::runtime_error("ffplay");
    }));
    EXPECT_FALSE(fs::exists(Cache()));
    // Without a cache file nothing is logged.
    const std::string log = Log();
    EXPECT_FALSE(RiascoltaDaCachePreascolto(midi_, "NUOVA", "", Lettore()));
    EXPECT_EQ(Log(), log);
}

// The export stores its balance beside the earlier preview, which stays named in [Cache].
TEST_F(CachePreascolto, BilanciamentoDellExportAccantoAllAnteprima) {
    // No balance is valid yet, so this writes the [Cache] section alone.
    SalvaCachePreascolto(midi_, "firma-anteprima", wav_, false);
    const std::string cache = Leggi(Cache());
    const TIngressiFirma x = Ingressi();

    SalvaBilanciamentoDaExport(midi_, x.SoundFont, 1, x.PercorsoIni, x.Controlli);
    EXPECT_EQ(Leggi(Cache()), cache) << "a balance of another song, or none, is not stored";

    // The same song spelled with an extra "/./": the owner of the balance must be recognised by
    // the file and not by the text of its path.
    BilancioDi(fs::path(midi_).parent_path().string() + "/./canzone.mid");
    SalvaBilanciamentoDaExport(midi_, x.SoundFont, 1, x.PercorsoIni, x.Controlli);
    const std::string firma = FirmaPreascolto(1, midi_, x.SoundFont, x.PercorsoIni, x.Controlli);
    const std::string testo = Leggi(Cache());
    // Searching backwards from position 0 tests for a prefix: the earlier text must stand
    // unchanged, with the new section after it. The two sections now carry different signatures.
    EXPECT_EQ(testo.rfind(cache + "\n[BilanciamentoAudio]\nFirma=" + firma + "\nCh1=0\nRuoliCh1=\nCh2=0\n", 0), 0u)
        << testo;
    EXPECT_NE(Log().find("bilanciamento: salvato anche per Esporta MIDI (export audio)"), std::string::npos);

    std::array<double, 16> mediane{};
    std::array<TProfiloLoudness, 16> curve{};
    ASSERT_TRUE(BilanciamentoDaCachePreascolto(midi_, firma, mediane, curve));
    EXPECT_EQ(mediane[2], -1.5);
    EXPECT_EQ(mediane[9], 2.25);
    // The curve comes back as stored, with two decimals, so -3.456 is now -3.46.
    EXPECT_EQ(curve[2], (TProfiloLoudness{0.0, -3.46, 1.5}));
    EXPECT_TRUE(curve[0].empty());
    // The preview's signature does not open the balance: the one in [BilanciamentoAudio] is what
    // counts.
    EXPECT_FALSE(BilanciamentoDaCachePreascolto(midi_, "firma-anteprima", mediane, curve));
}

// A balance section that is incomplete or damaged never reaches the export.
TEST_F(CachePreascolto, BilanciamentoRovinatoRifiutato) {
    // A balance section alone, without [Cache], is enough for reading. All 16 channels have a
    // median and a curve.
    std::string buono = "[BilanciamentoAudio]\nFirma=F\n";
    for (int n = 1; n <= 16; ++n) buono += "Ch" + std::to_string(n) + "=-2\nRuoliCh" + std::to_string(n) + "=0.00;1.00\n";
    struct Caso {
        const char* nome;
        std::string da, a;
    };
    // Each entry replaces one line of the good text. The range cases lie just outside the limits,
    // 12.5 above +12 and -36.01 below -36. One bad curve value is enough to refuse the whole
    // balance, even though the medians are intact.
    const Caso casi[] = {
        {"canale mancante", "Ch5=-2\n", ""},
        {"sopra +12 dB", "Ch5=-2\n", "Ch5=12.5\n"},
        {"sotto -36 dB", "Ch5=-2\n", "Ch5=-36.01\n"},
        {"non un numero", "Ch5=-2\n", "Ch5=forte\n"},
        {"vuoto", "Ch5=-2\n", "Ch5=\n"},
        {"infinito", "Ch5=-2\n", "Ch5=inf\n"},
        {"curva rovinata", "RuoliCh5=0.00;1.00\n", "RuoliCh5=0.00;x\n"},
        {"altra firma", "Firma=F\n", "Firma=G\n"},
    };
    std::array<double, 16> mediane{};
    std::array<TProfiloLoudness, 16> curve{};
    Scrivi(Cache(), buono);
    // The unchanged text must be accepted first, or the refusals below would prove nothing about
    // the single line that was changed.
    ASSERT_TRUE(BilanciamentoDaCachePreascolto(midi_, "F", mediane, curve));
    EXPECT_EQ(mediane[15], -2.0);
    for (const Caso& c : casi) {
        std::string testo = buono;
        // Finds the line of channel 5 itself: "Ch5=" does not occur inside "Ch15=", and the curve
        // line has another value after the equals sign.
        testo.replace(testo.find(c.da), c.da.size(), c.a);
        Scrivi(Cache(), testo);
        EXPECT_FALSE(BilanciamentoDaCachePreascolto(midi_, "F", mediane, curve)) << c.nome;
    }
    // The length is given because a string built from the literal alone would stop at the first
    // null and be empty.
    Scrivi(Cache(), std::string("\0\0\0", 3));
    EXPECT_FALSE(BilanciamentoDaCachePreascolto(midi_, "F", mediane, curve));
    fs::remove(Cache());
    EXPECT_FALSE(BilanciamentoDaCachePreascolto(midi_, "F", mediane, curve));
}

}  // namespace
