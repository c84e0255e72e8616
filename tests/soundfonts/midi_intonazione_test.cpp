// The tuning checks' MIDI files: the format-0 writer, the guarded reader and the exact bytes of
// a retuned copy.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "midi/evento_midi.h"
#include "midi/traccia_midi.h"
#include "soundfonts/midi_intonazione.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace {

TEventoMidi Cc(int64_t tick, uint8_t canale, uint8_t numero, uint8_t valore) {
    return EventoCanale(tick, 0xB0, canale, numero, valore);
}

// "tick:B0.channel.data1.data2" in decimal for channel messages, "tick:FF/type[hex]" for metas.
std::vector<std::string> Testi(const TArrayEventi& eventi) {
    std::vector<std::string> righe;
    for (const TEventoMidi& e : eventi) {
        char testo[96];
        if (e.Tipo < 0xF0) {
            std::snprintf(testo, sizeof testo, "%lld:%02X.%d.%d.%d", static_cast<long long>(e.Tick), e.Tipo, e.Canale,
                          e.Dato1, e.Dato2);
        } else {
            std::string dati;
            for (const uint8_t b : e.Dati) {
                char esa[3];
                std::snprintf(esa, sizeof esa, "%02x", b);
                dati += esa;
            }
            std::snprintf(testo, sizeof testo, "%lld:%02X/%02x[%s]", static_cast<long long>(e.Tick), e.Tipo,
                          e.TipoMeta, dati.c_str());
        }
        righe.emplace_back(testo);
    }
    return righe;
}

// Writes the events as a song, retunes it and describes the copy's events in file order.
std::vector<std::string> Ritoccata(const CartellaTest& cartella, TArrayEventi eventi, const TTuneCanali& correzioni,
                                   const TTuneCanali& basso, const TTuneCanali& alto, bool& scritta) {
    for (size_t i = 0; i < eventi.size(); ++i) eventi[i].Ordine = static_cast<int32_t>(i);
    const std::string sorgente = cartella.file("song.mid");
    const std::string copia = cartella.file("tuned.mid");
    ScriviMidiFormato0(sorgente, 480, eventi);
    scritta = ApplicaTuneMidi(sorgente, copia, correzioni, basso, alto);
    if (!scritta) return {};
    uint16_t divisione = 0;
    TArrayEventi letti;
    EXPECT_TRUE(LeggiMidiSicuro(copia, divisione, letti));
    EXPECT_EQ(divisione, 480);
    return Testi(letti);
}

constexpr TTuneCanali kZero{};
TTuneCanali Tutti(int32_t v) {
    TTuneCanali t;
    t.fill(v);
    return t;
}

TEST(ScriviMidiFormato0, OneTrackWithOneEndOfTrackAtTheLastTick) {
    const CartellaTest cartella;
    TArrayEventi eventi = {Nota(0, 0, 60, 100, 0), FineTraccia(20, 1), Nota(960, 0, 60, 0, 2)};
    ScriviMidiFormato0(cartella.file("a.mid"), 96, eventi);
    std::vector<uint8_t> byte;
    {
        std::ifstream f(cartella.file("a.mid"), std::ios::binary);
        byte.assign(std::istreambuf_iterator<char>(f), {});
    }
    const Bytes atteso = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 13,
                          0x00, 0x90, 60, 100, 0x87, 0x40, 0x90, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(byte, atteso);
}

TEST(LeggiMidiSicuro, RefusesTheMalformedFixturesOfTheMidifilePackage) {
    const std::string cartella = std::string(TOBRISA_TESTDATA) + "/midifile/sounds/";
    if (!std::filesystem::exists(cartella + "MIDIOkFormat0.mid")) GTEST_SKIP() << "no midifile fixtures";
    // MIDIBadFormat1.mid has a sound chunk layout; only its events are odd, so it is no case here.
    for (const char* nome : {"MIDIBadHeaderChunk.mid", "MIDIBadHeaderFormat.mid",
                             "MIDIBadHeaderLength.mid", "MIDIBadHeaderSMTPE.mid", "MIDIBadHeaderTracksNum.mid",
                             "MIDIBadTrackHdr.mid", "MIDIBadTrackLength.mid", "MIDIOkFormat2.mid"}) {
        SCOPED_TRACE(nome);
        uint16_t divisione = 0;
        TArrayEventi eventi = {Nota(0, 0, 60, 1)};
        EXPECT_FALSE(LeggiMidiSicuro(cartella + nome, divisione, eventi));
        EXPECT_TRUE(eventi.empty());
    }
    for (const char* nome : {"MIDIOkFormat0.mid", "MIDIOkFormat1.mid"}) {
        SCOPED_TRACE(nome);
        uint16_t divisione = 0;
        TArrayEventi eventi;
        EXPECT_TRUE(LeggiMidiSicuro(cartella + nome, divisione, eventi));
        EXPECT_FALSE(eventi.empty());
    }
}

TEST(LeggiMidiSicuro, RefusesMoreTracksThanTheFileHoldsAndLengthsPastItsEnd) {
    const CartellaTest cartella;
    const Bytes corpo = {0x00, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00};
    ScriviFile(cartella.file("due.mid"), FileMidi(1, 2, 480, {ChunkTraccia(corpo)}));
    ScriviFile(cartella.file("lungo.mid"), FileMidi(0, 1, 480, {ChunkTracciaConLunghezza(corpo, 9)}));
    ScriviFile(cartella.file("buono.mid"), FileMidi(0, 1, 480, {ChunkTraccia(corpo)}));
    uint16_t divisione = 0;
    TArrayEventi eventi;
    EXPECT_FALSE(LeggiMidiSicuro(cartella.file("due.mid"), divisione, eventi));
    EXPECT_FALSE(LeggiMidiSicuro(cartella.file("lungo.mid"), divisione, eventi));
    EXPECT_FALSE(LeggiMidiSicuro(cartella.file("manca.mid"), divisione, eventi));
    EXPECT_TRUE(LeggiMidiSicuro(cartella.file("buono.mid"), divisione, eventi));
}

// +20 cents on channel 1 (v = 8192 + 1638 = 9830: 6 = 76, 38 = 102), band 60..72.
TEST(ApplicaTuneMidi, ExactBytesOfTheRetunedCopy) {
    const CartellaTest cartella;
    TTuneCanali correzioni = kZero, basso = kZero, alto = Tutti(127);
    correzioni[0] = 20;
    basso[0] = 60;
    alto[0] = 72;
    correzioni[9] = 20;  // the drums are never retuned
    bool scritta = false;
    const auto eventi = Ritoccata(cartella,
                                  {Cc(0, 0, 101, 0), Cc(0, 0, 100, 0), Cc(0, 0, 6, 12),  // the song's bend range
                                   Nota(10, 0, 80, 90),                                   // above the band, not yet tuned
                                   Nota(20, 0, 64, 90), Nota(30, 0, 66, 90),               // inside: sent once
                                   Nota(40, 0, 80, 90),                                   // outside: back to 0
                                   Cc(50, 0, 121, 0), Nota(60, 0, 64, 90),                // after a reset: again
                                   Nota(70, 9, 36, 90)},
                                  correzioni, basso, alto, scritta);
    ASSERT_TRUE(scritta);
    const std::vector<std::string> attesi = {
        "0:FF/7f[5a4f525f54554e455f5631]", "0:B0.0.101.0", "0:B0.0.100.0", "0:B0.0.6.12", "10:90.0.80.90",
        "20:B0.0.101.0", "20:B0.0.100.1", "20:B0.0.6.76", "20:B0.0.38.102", "20:B0.0.101.0", "20:B0.0.100.0",
        "20:90.0.64.90", "30:90.0.66.90",
        "40:B0.0.101.0", "40:B0.0.100.1", "40:B0.0.6.64", "40:B0.0.38.0", "40:B0.0.101.0", "40:B0.0.100.0",
        "40:90.0.80.90", "50:B0.0.121.0",
        "60:B0.0.101.0", "60:B0.0.100.1", "60:B0.0.6.76", "60:B0.0.38.102", "60:B0.0.101.127", "60:B0.0.100.127",
        "60:90.0.64.90", "70:90.9.36.90", "70:FF/2f[]"};
    EXPECT_EQ(eventi, attesi);
}

TEST(ApplicaTuneMidi, RestoresAnNrpnSelectionAndRefusesWhatNeedsNothing) {
    const CartellaTest cartella;
    TTuneCanali correzioni = kZero;
    correzioni[2] = -15;  // v = 8192 - 1229 = 6963: 6 = 54, 38 = 51
    bool scritta = false;
    auto eventi = Ritoccata(cartella, {Cc(0, 2, 99, 1), Cc(0, 2, 98, 8), Nota(5, 2, 50, 70)}, correzioni, kZero,
                            Tutti(127), scritta);
    ASSERT_TRUE(scritta);
    EXPECT_EQ(eventi, (std::vector<std::string>{"0:FF/7f[5a4f525f54554e455f5631]", "0:B0.2.99.1", "0:B0.2.98.8",
                                                "5:B0.2.101.0", "5:B0.2.100.1", "5:B0.2.6.54", "5:B0.2.38.51",
                                                "5:B0.2.99.1", "5:B0.2.98.8", "5:90.2.50.70", "5:FF/2f[]"}));
    // A copy of a copy is refused: the marker is there.
    EXPECT_FALSE(ApplicaTuneMidi(cartella.file("tuned.mid"), cartella.file("again.mid"), correzioni, kZero, Tutti(127)));
    // Only the drums and uncorrected channels play: nothing to send, nothing written.
    eventi = Ritoccata(cartella, {Nota(0, 9, 36, 90), Nota(0, 1, 60, 90)}, Tutti(0), kZero, Tutti(127), scritta);
    EXPECT_FALSE(scritta);
}

}  // namespace
