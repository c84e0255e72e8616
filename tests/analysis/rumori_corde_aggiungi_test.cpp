/*
 * Checks where AggiungiRumoriCorde places fret noises in a guitar song, how loud they are, which
 * channel carries them and which inputs it turns down. Aggiungi writes a song built from event
 * arrays to a temporary folder, runs the function and reads the output back as text lines, which
 * Rumori narrows to the noise notes. The result is 1 when a file is written, 0 when there is
 * nothing to place or no free channel, and -1 on a file error.
 */
#include "analysis/rumori_corde_aggiungi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "analysis/brani_modifiche.h"
#include "analysis/brani_prova.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;
using Righe = std::vector<std::string>;
using Note = std::vector<uint8_t>;

// A guitar line: one note every 240 ticks, each 200 long (connected: the next starts within a
// quarter beat of the release).
void Linea(TArrayEventi& t, uint8_t canale, int64_t inizio, const Note& altezze, uint8_t velocita = 100) {
    for (size_t i = 0; i < altezze.size(); ++i)
        AggiungiNota(t, inizio + static_cast<int64_t>(i) * 240, 200, canale, altezze[i], velocita);
}

TArrayEventi Chitarra(uint8_t programma, const Note& altezze, uint8_t canale = 1) {
    TArrayEventi t = {EventoProgramma(0, canale, programma)};
    Linea(t, canale, 0, altezze);
    return t;
}

struct TEsito {
    int32_t risultato = -9, canale = -9, rumori = -9;
    std::string testo;
    Righe eventi;  // the written file's single track, end of track included
};

TEsito Aggiungi(const CartellaTest& cartella, const std::vector<TArrayEventi>& tracce, bool soloRumori = false,
                uint16_t esclusi = 0) {
    const std::string brano = cartella.file("chitarra.mid"), uscita = cartella.file("rumori.mid");
    ScriviBrano(brano, tracce);
    // An existing destination is refused with -1 and "exists", so a second call in the same
    // folder, as in LaChitarraAcusticaVince, needs the old output gone first.
    fs::remove(uscita);
    TEsito e;
    e.risultato = AggiungiRumoriCorde(brano, uscita, e.canale, e.rumori, e.testo, soloRumori, esclusi);
    TFileMidiTracce file;
    if (LeggiFileMidiTracce(uscita, file) && file.Tracce.size() == 1) e.eventi = Descrivi(file.Tracce[0]);
    return e;
}

// The noise notes of the written file: "tick:velocity".
Righe Rumori(const TEsito& e) {
    // Matching the reported channel and status 90 keeps out the guitar's own notes on key 60 and
    // the noise releases.
    Righe r;
    for (const std::string& riga : e.eventi)
        if (riga.find(":90." + std::to_string(e.canale) + ".3C.") != std::string::npos) r.push_back(riga);
    return r;
}

const char* const kUnoSpostamento = "0 espliciti, 1 spostamenti melodici, 0 cambi di accordo, 0 passi di basso";

}  // namespace

// A steel-string line that jumps a minor seventh above the four notes before it: one
// melodic-shift noise, (10 - 3) x 0.5 / 9 + 0.5 of 55 % of the velocity, a tenth of a beat
// early, on the lowest free channel.
TEST(RumoriCorde, SpostamentoMelodicoEsempio) {
    CartellaTest cartella;
    const TEsito e = Aggiungi(cartella, {Chitarra(25, {60, 62, 64, 62, 72})});
    ASSERT_EQ(e.risultato, 1) << e.testo;
    EXPECT_EQ(e.testo, kUnoSpostamento);
    EXPECT_EQ(e.canale, 0);
    EXPECT_EQ(e.rumori, 1);
    // Channel 0 must be set up before the guitar's first event: bank 0, program 0x78 = 120, volume
    // 0x37 = 55, expression 80, centre pan and reverb 110.
    const Righe attesi = {"0:B0.0.00.00", "0:B0.0.20.00", "0:C0.0.78.00", "0:B0.0.07.37", "0:B0.0.0B.50",
                          "0:B0.0.0A.40", "0:B0.0.5B.6E", "0:C0.1.19.00", "0:90.1.3C.64"};
    ASSERT_GE(e.eventi.size(), attesi.size());
    EXPECT_EQ(Righe(e.eventi.begin(), e.eventi.begin() + 9), attesi);
    // The jump is 72 - 62 = 10, the factor 0.889, and 100 x 0.55 x 0.889 = 48.9 rounds to 49 =
    // 0x31. A beat is 480 ticks, so the tick is 960 - 48 = 912.
    EXPECT_EQ(Rumori(e), (Righe{"912:90.0.3C.31"}));
    EXPECT_NE(std::find(e.eventi.begin(), e.eventi.end(), "1032:80.0.3C.00"), e.eventi.end());
    EXPECT_EQ(e.eventi.back(), "1512:FF/2F[]") << "a beat after the last noise";
    brani_modifiche::ConfrontaAtteso("rumori_corde_misto", cartella.file("rumori.mid"));
}

TEST(RumoriCorde, RegoleDelleNote) {
    struct Caso {
        const char* nome;
        TArrayEventi traccia;
        Righe rumori;
    };
    // A step of 2 semitones is too small for a position shift, but with portamento on it is an
    // explicit slide at the full 55 % (0x37), placed at 240 - 48 = 192.
    TArrayEventi portamento = Chitarra(25, {60, 62});
    portamento.push_back(EventoControllo(0, 1, 65, 127));
    portamento.push_back(EventoControllo(0, 1, 5, 10));
    // Thirteen semitones are too wide for a slide even with portamento on, so the jump rule
    // applies: (13 - 3) x 0.5 / 9 + 0.5 = 1.06, capped at 1.
    TArrayEventi tredici = Chitarra(25, {60, 60, 60, 60, 73});
    tredici.push_back(EventoControllo(0, 1, 65, 127));
    tredici.push_back(EventoControllo(0, 1, 5, 10));
    // A jump of 4 gives nothing by itself, as the first case shows; controller 84 naming key 60,
    // the last one played, turns it into an explicit slide.
    TArrayEventi controllo = Chitarra(25, {60, 64});
    controllo.push_back(EventoControllo(100, 1, 84, 60));
    // The jump from 60 to 70 would earn a noise, but the program change at 900 falls between the
    // two notes, so 70 has no earlier note to jump from.
    TArrayEventi cambioProgramma = Chitarra(25, {60, 60, 60, 60});
    cambioProgramma.push_back(EventoProgramma(900, 1, 27));
    Linea(cambioProgramma, 1, 960, {70});
    TArrayEventi muto = Chitarra(25, {60, 60, 60, 60, 70});
    muto.push_back(EventoControllo(0, 1, 7, 0));
    // A jump of 5 gives (5 - 3) x 0.5 / 9 + 0.5 = 0.611, and 55 x 0.611 = 33.6 becomes 34 = 0x22.
    // Jumps of 5 to 14 semitones count, and the cases at 4 and 15 sit just outside both ends.
    const Caso casi[] = {
        {"salto di 4: mai", Chitarra(25, {60, 60, 60, 60, 64}), {}},
        {"salto di 5: fattore 0.611", Chitarra(25, {60, 60, 60, 60, 65}), {"912:90.0.3C.22"}},
        {"salto di 14: fattore 1", Chitarra(25, {60, 60, 60, 60, 74}), {"912:90.0.3C.37"}},
        {"salto di 15: troppo", Chitarra(25, {60, 60, 60, 60, 75}), {}},
        {"prima nota del canale: mai", Chitarra(25, {72}), {}},
        {"scivolata esplicita col portamento", portamento, {"192:90.0.3C.37"}},
        {"13 semitoni col portamento: spostamento", tredici, {"912:90.0.3C.37"}},
        {"nota di controllo 84 uguale all'ultima", controllo, {"192:90.0.3C.37"}},
        {"prima nota dopo un cambio di programma", cambioProgramma, {}},
        {"volume 0: non si analizza", muto, {}},
        {"nylon: 55 x 0.889 x 0.7", Chitarra(24, {60, 60, 60, 60, 70}), {"912:90.0.3C.22"}},
        {"muta: 55 x 0.889 x 0.5", Chitarra(28, {60, 60, 60, 60, 70}), {"912:90.0.3C.18"}},
        {"elettrica distorta: non e una chitarra analizzata", Chitarra(29, {60, 60, 60, 60, 74}), {}},
    };
    for (const Caso& c : casi) {
        CartellaTest cartella;
        const TEsito e = Aggiungi(cartella, {c.traccia});
        EXPECT_EQ(Rumori(e), c.rumori) << c.nome;
        if (c.rumori.empty()) {
            EXPECT_EQ(e.risultato, 0) << c.nome;
            EXPECT_EQ(e.testo, "no_slide_or_position_change") << c.nome;
            EXPECT_FALSE(fs::exists(cartella.file("rumori.mid"))) << c.nome;
        }
    }
}

TEST(RumoriCorde, CambiDiAccordo) {
    struct Caso {
        const char* nome;
        Note prima, seconda;
        Righe rumori;
    };
    // In the first pair each voice climbs 5 semitones, which gives the same factor and velocity 34
    // = 0x22 as a melodic jump of 5, again 48 ticks before the second chord.
    const Caso casi[] = {
        {"triade su di 5 in parallelo: fattore 0.611", {60, 64, 67}, {65, 69, 72}, {"912:90.0.3C.22"}},
        {"voci di 2 e 4 semitoni: niente", {60, 64}, {62, 68}, {}},
        {"accordi di grandezza diversa: niente", {60, 64, 67}, {65, 69}, {}},
    };
    for (const Caso& c : casi) {
        CartellaTest cartella;
        TArrayEventi t = {EventoProgramma(0, 1, 25)};
        for (uint8_t p : c.prima) AggiungiNota(t, 480, 400, 1, p, 100);
        for (uint8_t p : c.seconda) AggiungiNota(t, 960, 400, 1, p, 100);
        const TEsito e = Aggiungi(cartella, {t});
        EXPECT_EQ(Rumori(e), c.rumori) << c.nome;
        if (!c.rumori.empty()) {
            EXPECT_EQ(e.testo, "0 espliciti, 0 spostamenti melodici, 1 cambi di accordo, 0 passi di basso") << c.nome;
        }
    }
}

// An electric guitar with 40 candidates and a steel-string one with 3: the steel-string
// noises are the ones placed, each with its pan.
TEST(RumoriCorde, LaChitarraAcusticaVince) {
    CartellaTest cartella;
    TArrayEventi elettrica = {EventoProgramma(0, 2, 27), EventoControllo(0, 2, 10, 100)};
    // A phrase lasts 5 x 240 = 1200 ticks, so phrases follow without a gap and the jump to 70
    // recurs every 1200 ticks, far enough apart for 40 noises.
    for (int32_t k = 0; k < 40; ++k) Linea(elettrica, 2, k * 1200, {60, 60, 60, 60, 70});
    TArrayEventi acustica = {EventoProgramma(0, 1, 25), EventoControllo(0, 1, 10, 20)};
    for (int32_t k = 0; k < 3; ++k) Linea(acustica, 1, 2000 + k * 4000, {50, 50, 50, 50, 60});
    const TEsito e = Aggiungi(cartella, {elettrica, acustica});
    ASSERT_EQ(e.risultato, 1);
    EXPECT_EQ(e.rumori, 3);
    EXPECT_EQ(e.canale, 0);
    EXPECT_EQ(Rumori(e), (Righe{"2912:90.0.3C.31", "6912:90.0.3C.31", "10912:90.0.3C.31"}));
    // 0x14 = 20 is the steel-string guitar's own pan, so the noise sits where that guitar does and
    // not at the electric one's 100.
    EXPECT_EQ(std::count(e.eventi.begin(), e.eventi.end(), "2912:B0.0.0A.14"), 1);

    // Excluding the steel-string channel leaves the electric one, one noise a beat at most.
    const TEsito senza = Aggiungi(cartella, {elettrica, acustica}, false, 1u << 1);
    EXPECT_EQ(senza.rumori, 40);
    EXPECT_EQ(Rumori(senza).front(), "912:90.0.3C.31");
}

TEST(RumoriCorde, RumoriVicini) {
    // The second jump comes 240 ticks after the first: less than a beat, so it is skipped.
    CartellaTest cartella;
    const TEsito e = Aggiungi(cartella, {Chitarra(25, {60, 60, 60, 60, 70, 75})});
    EXPECT_EQ(Rumori(e), (Righe{"912:90.0.3C.31"}));
}

TEST(RumoriCorde, SoloRumoriEMistoPieno) {
    CartellaTest cartella;
    TArrayEventi tempo = {Meta(0, 0x51, {7, 0xA1, 0x20}), Meta(0, 0x58, {4, 2, 24, 8}), Meta(0, 0x59, {0, 0}),
                          Meta(0, 0x03, {'g'}), EventoControllo(0, 5, 7, 100)};
    const TEsito solo = Aggiungi(cartella, {tempo, Chitarra(25, {60, 62, 64, 62, 72})}, true);
    ASSERT_EQ(solo.risultato, 1);
    EXPECT_EQ(solo.canale, 0);
    // The noises-only file keeps tempo, time signature and key signature, so it runs in step with
    // the song; the track name, the channel 5 controller and the guitar are dropped.
    EXPECT_EQ(solo.eventi,
              (Righe{"0:B0.0.00.00", "0:B0.0.20.00", "0:C0.0.78.00", "0:B0.0.07.37", "0:B0.0.0B.50", "0:B0.0.0A.40",
                     "0:B0.0.5B.6E", "0:FF/51[07A120]", "0:FF/58[04021808]", "0:FF/59[0000]", "912:B0.0.0A.40",
                     "912:90.0.3C.31", "1032:80.0.3C.00", "1512:FF/2F[]"}));
    brani_modifiche::ConfrontaAtteso("rumori_corde_solo", cartella.file("rumori.mid"));

    TArrayEventi pieno = Chitarra(25, {60, 62, 64, 62, 72});
    // A lone volume controller is enough to make a channel count as used. Only channel 9 stays
    // unused, and as the percussion channel it is not offered for the noises.
    for (uint8_t c = 0; c < 16; ++c)
        if (c != 1 && c != 9) pieno.push_back(EventoControllo(0, c, 7, 100));
    const TEsito misto = Aggiungi(cartella, {pieno});
    EXPECT_EQ(misto.risultato, 0);
    EXPECT_EQ(misto.testo, "full");
    EXPECT_EQ(misto.canale, -1);
    EXPECT_TRUE(misto.eventi.empty());
}

TEST(RumoriCorde, ErroriDeiFile) {
    CartellaTest cartella;
    const std::string brano = cartella.file("b.mid"), uscita = cartella.file("u.mid");
    int32_t canale = 0, rumori = 0;
    std::string testo;
    auto prova = [&](const Bytes& file, const std::string& destinazione) {
        ScriviFile(brano, file);
        return AggiungiRumoriCorde(brano, destinazione, canale, rumori, testo, false, 0);
    };
    const Bytes traccia = ChunkTraccia({0x00, 0x91, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00});
    EXPECT_EQ(prova(FileMidi(1, 1, 480, {traccia}), brano), -1);
    EXPECT_EQ(testo, "exists");
    ScriviFile(uscita, {1});
    EXPECT_EQ(prova(FileMidi(1, 1, 480, {traccia}), uscita), -1);
    EXPECT_EQ(testo, "exists");
    fs::remove(uscita);
    EXPECT_EQ(AggiungiRumoriCorde(cartella.file("manca.mid"), uscita, canale, rumori, testo, false, 0), -1);
    EXPECT_EQ(testo, "read");
    // Format 2 is refused, and so is a division with the top bit set, which counts SMPTE frames
    // instead of ticks per beat.
    for (const Bytes& f : {FileMidi(2, 1, 480, {traccia}), FileMidi(1, 1, 0xE728, {traccia})}) {
        EXPECT_EQ(prova(f, uscita), -1);
        EXPECT_EQ(testo, "format");
    }
    // The file is built without tracks so that two bytes can extend the 14-byte header before the
    // track is added; byte 7 is the low byte of the header length, now 8 instead of 6.
    Bytes lungo = FileMidi(1, 1, 480, {});
    lungo[7] = 8;
    lungo.insert(lungo.end(), {0, 0});
    lungo.insert(lungo.end(), traccia.begin(), traccia.end());
    EXPECT_EQ(prova(lungo, uscita), -1);
    EXPECT_EQ(testo, "format");
    EXPECT_FALSE(fs::exists(uscita));
}
