#include "styles/midi_stile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_binario.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace {

struct CasoVLQ {
    const char* nome;
    Bytes dati;
    bool riuscita;
    uint32_t valore;
    size_t pos;
};

TEST(MidiStileVLQ, LeggeFinoACinqueByte) {
    const CasoVLQ casi[] = {
        {"zero", {0x00}, true, 0, 1},
        {"quattro byte", {0xFF, 0xFF, 0xFF, 0x7F}, true, 0x0FFFFFFF, 4},
        {"cinque byte, i 32 bit bassi", {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, true, 0xFFFFFFFF, 5},
        {"il quinto chiude anche con il bit alto", {0x81, 0x80, 0x80, 0x80, 0x80, 0x05}, true, 0x10000000, 5},
        {"finisce prima", {0x81, 0x80}, false, 0, 2},
    };
    for (const CasoVLQ& c : casi) {
        size_t pos = 0;
        uint32_t v = 0;
        EXPECT_EQ(LeggiVLQStile(c.dati, pos, v), c.riuscita) << c.nome;
        if (c.riuscita) {
            EXPECT_EQ(v, c.valore) << c.nome;
        }
        EXPECT_EQ(pos, c.pos) << c.nome;
    }
}

TEST(MidiStileVLQ, ScriveOgniValoreA32Bit) {
    const std::pair<uint32_t, Bytes> casi[] = {{0, {0x00}},
                                               {0x7F, {0x7F}},
                                               {0x80, {0x81, 0x00}},
                                               {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
                                               {0xFFFFFFFF, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}}};
    for (const auto& [valore, atteso] : casi) {
        Bytes uscita;
        ScriviVLQStile(uscita, valore);
        EXPECT_EQ(uscita, atteso) << valore;
    }
}

std::vector<std::string> Righe(const TTracciaStile& t) {
    std::vector<std::string> r;
    for (const TEvStile& e : t)
        r.push_back(std::to_string(e.Tick) + ":" + std::to_string(e.Stato) + "." + std::to_string(e.Dato1) + "." +
                    std::to_string(e.Dato2) + "#" + std::to_string(e.Ordine));
    return r;
}

TEST(MidiStileTraccia, LetturaDiCasiCostruiti) {
    struct Caso {
        const char* nome;
        Bytes corpo;
        bool riuscita;
        std::vector<std::string> eventi;
    };
    const Caso casi[] = {
        {"stato corrente attraverso un meta",
         {0x00, 0x90, 60, 100, 0x10, 0xFF, 0x01, 0x01, 'x', 0x10, 62, 90},
         true,
         {"0:144.60.100#0", "16:255.1.0#1", "32:144.62.90#2"}},
        {"ultimo evento tagliato a meta'", {0x00, 0xC0, 5, 0x10, 0x90, 60}, true, {"0:192.5.0#0"}},
        {"carico oltre la fine", {0x00, 0xC0, 5, 0x00, 0xFF, 0x03, 0x05, 1, 2}, true, {"0:192.5.0#0"}},
        {"dato senza stato", {0x00, 60, 100}, false, {}},
        {"la fine traccia non ferma la lettura",
         {0x00, 0xFF, 0x2F, 0x00, 0x05, 0xB0, 7, 100},
         true,
         {"0:255.47.0#0", "5:176.7.100#1"}},
    };
    for (const Caso& c : casi) {
        TTracciaStile t;
        EXPECT_EQ(LeggiTracciaStile(c.corpo, t), c.riuscita) << c.nome;
        if (c.riuscita) {
            EXPECT_EQ(Righe(t), c.eventi) << c.nome;
        }
    }
}

TTracciaStile Traccia(std::initializer_list<TEvStile> eventi) {
    return TTracciaStile(eventi);
}

TEvStile Ev(int64_t tick, uint8_t stato, uint8_t d1, uint8_t d2, int32_t ordine, bool cancellato = false) {
    TEvStile e;
    e.Tick = tick;
    e.Stato = stato;
    e.Dato1 = d1;
    e.Dato2 = d2;
    e.Ordine = ordine;
    e.Cancellato = cancellato;
    return e;
}

Bytes Corpo(TTracciaStile t) {
    Bytes b;
    ScriviTracciaStile(b, t);
    return Bytes(b.begin() + 8, b.end());
}

TEST(MidiStileTraccia, ScritturaOrdinataConUnaSolaFine) {
    struct Caso {
        const char* nome;
        TTracciaStile traccia;
        Bytes corpo;
    };
    const Caso casi[] = {
        {"senza fine traccia: fine sull'ultimo evento",
         Traccia({Ev(0, 0x90, 60, 100, 0), Ev(96, 0x80, 60, 0, 1)}),
         {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00}},
        {"fine traccia dopo l'ultima nota resta dov'e'",
         Traccia({Ev(200, 0xFF, 0x2F, 0, 2), Ev(0, 0x90, 60, 100, 0), Ev(96, 0x80, 60, 0, 1)}),
         {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x68, 0xFF, 0x2F, 0x00}},
        {"fine traccia cancellata non allunga",
         Traccia({Ev(0, 0x90, 60, 100, 0), Ev(96, 0x80, 60, 0, 1), Ev(500, 0xFF, 0x2F, 0, 2, true)}),
         {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00}},
        {"stesso tick: prima lo spegnimento, qualunque l'ordine",
         Traccia({Ev(10, 0x90, 60, 90, 0), Ev(10, 0x90, 60, 0, 5), Ev(10, 0xB0, 7, 80, 9)}),
         {0x0A, 0x90, 60, 0, 0x00, 0xB0, 7, 80, 0x00, 0x90, 60, 90, 0x00, 0xFF, 0x2F, 0x00}},
        {"programma con un solo dato, dati a sette bit",
         Traccia({Ev(0, 0xC3, 0x85, 0x44, 0)}),
         {0x00, 0xC3, 0x05, 0x00, 0xFF, 0x2F, 0x00}},
    };
    for (const Caso& c : casi) {
        EXPECT_EQ(Corpo(c.traccia), c.corpo) << c.nome;
    }
}

TEST(MidiStileTraccia, TempoAggiuntoSuTreByte) {
    TTracciaStile t;
    AggiungiTempoStile(t, 0, 0x07A120, 3);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_TRUE(t[0].ETempo());
    EXPECT_EQ(t[0].Tempo(), 500000u);
    EXPECT_EQ(t[0].Ordine, 3);
}

class MidiStileFile : public ::testing::Test {
protected:
    CartellaTest cartella;
    std::string Scrivi(const std::string& nome, const Bytes& b) {
        const std::string p = cartella.file(nome);
        ScriviFile(p, b);
        return p;
    }
};

TEST_F(MidiStileFile, ChunkDichiaratiEIntestazioneLunga) {
    const Bytes nota = {0x00, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00};
    const Bytes altra = {0x00, 0x91, 62, 100, 0x00, 0xFF, 0x2F, 0x00};
    Bytes straniero = {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2};
    struct Caso {
        const char* nome;
        Bytes file;
        size_t tracce;
    };
    Bytes conTesta = FileMidi(1, 2, 96, {});
    conTesta[7] = 8;  // a header of 8 bytes: two more before the first chunk
    conTesta.insert(conTesta.end(), {0xAA, 0xBB});
    for (uint8_t b : ChunkTraccia(nota)) conTesta.push_back(b);
    Bytes straniereInMezzo = FileMidi(1, 2, 96, {ChunkTraccia(nota)});
    straniereInMezzo.insert(straniereInMezzo.end(), straniero.begin(), straniero.end());
    for (uint8_t b : ChunkTraccia(altra)) straniereInMezzo.push_back(b);
    const Caso casi[] = {
        {"conteggio 1 con due tracce", FileMidi(1, 1, 96, {ChunkTraccia(nota), ChunkTraccia(altra)}), 1},
        {"chunk straniero saltato", straniereInMezzo, 2},
        {"intestazione di 8 byte", conTesta, 1},
    };
    for (const Caso& c : casi) {
        TMidiStile m;
        std::string msg;
        ASSERT_TRUE(LeggiMidiStile(Scrivi("f.mid", c.file), true, m, msg)) << c.nome << msg;
        EXPECT_EQ(m.Tracce.size(), c.tracce) << c.nome;
    }
}

TEST_F(MidiStileFile, MessaggiDelLettore) {
    const Bytes buona = {0x00, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00};
    struct Caso {
        const char* nome;
        std::string percorso;
        bool rifiuta;
        const char* messaggio;  // nullptr: read
    };
    const std::string sounds = TOBRISA_TESTDATA "/midifile/sounds/";
    const Caso casi[] = {
        {"mancante", cartella.file("nessuno.mid"), true, "File MIDI non trovato."},
        {"non MIDI", Scrivi("a.mid", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), true,
         "Il file non e' un MIDI valido."},
        {"corto", Scrivi("b.mid", {'M', 'T', 'h', 'd'}), true, "Il file non e' un MIDI valido."},
        {"timecode rifiutato", Scrivi("c.mid", FileMidi(0, 1, 0xE728, {ChunkTraccia(buona)})), true,
         "MIDI con tempo SMPTE: non gestito."},
        {"timecode accettato", Scrivi("d.mid", FileMidi(0, 1, 0xE728, {ChunkTraccia(buona)})), false, nullptr},
        {"traccia rotta", Scrivi("e.mid", FileMidi(0, 1, 96, {ChunkTraccia({0x00, 60, 100})})), true,
         "Errore nella lettura di una traccia MIDI."},
        {"nessuna traccia", Scrivi("f.mid", FileMidi(0, 0, 96, {})), true, "Nessuna traccia nel MIDI."},
        {"midifile: intestazione rotta", sounds + "MIDIBadHeaderChunk.mid", true, "Il file non e' un MIDI valido."},
        {"midifile: SMPTE", sounds + "MIDIBadHeaderSMTPE.mid", true, "MIDI con tempo SMPTE: non gestito."},
        {"midifile: traccia senza MTrk", sounds + "MIDIBadTrackHdr.mid", true, "Nessuna traccia nel MIDI."},
        {"midifile: lunghezza oltre il file", sounds + "MIDIBadTrackLength.mid", true, nullptr},
    };
    for (const Caso& c : casi) {
        TMidiStile m;
        std::string msg;
        const bool letto = LeggiMidiStile(c.percorso, c.rifiuta, m, msg);
        EXPECT_EQ(letto, c.messaggio == nullptr) << c.nome;
        if (c.messaggio) {
            EXPECT_EQ(msg, c.messaggio) << c.nome;
            EXPECT_TRUE(m.Tracce.empty()) << c.nome;
        }
    }
}

TEST_F(MidiStileFile, RiscritturaFedeleECartelleNuove) {
    const Bytes corpo = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xC0, 0x05, 0x00,
                         0x90, 60,   100,  0x60, 0x80, 60,   0x00, 0x00, 0xFF, 0x2F, 0x00};
    const Bytes originale = FileMidi(1, 1, 96, {ChunkTraccia(corpo)});
    TMidiStile m;
    std::string msg;
    ASSERT_TRUE(LeggiMidiStile(Scrivi("o.mid", originale), true, m, msg));
    const std::string destinazione = cartella.file("nuova/sotto/s.mid");
    ASSERT_TRUE(ScriviMidiStile(destinazione, m, msg)) << msg;
    std::vector<uint8_t> scritto;
    ASSERT_TRUE(platform::LeggiFileBinario(destinazione, scritto));
    EXPECT_EQ(scritto, originale);
}

TEST_F(MidiStileFile, DestinazioneNonScrivibile) {
    TMidiStile m;
    m.Tracce.emplace_back();
    std::string msg;
    const std::string cartellaComeFile = cartella.file("occupata");
    std::filesystem::create_directory(cartellaComeFile);
    EXPECT_FALSE(ScriviMidiStile(cartellaComeFile, m, msg));
    EXPECT_EQ(msg.rfind("Impossibile scrivere " + cartellaComeFile + ": ", 0), 0u) << msg;
    EXPECT_TRUE(std::filesystem::is_directory(cartellaComeFile));
    const std::string sottoUnFile = Scrivi("file.txt", {'x'}) + "/s.mid";
    EXPECT_FALSE(ScriviMidiStile(sottoUnFile, m, msg));
    EXPECT_EQ(msg.rfind("Impossibile scrivere ", 0), 0u);
}

}  // namespace
