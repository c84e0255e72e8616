// The whole preparation of every channel of a song: isolation, modified copy, humanisation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "analysis/analisi_canali.h"
#include "analysis/file_canale.h"
#include "analysis/mappa_eco.h"
#include "midi/passo_midi.h"
#include "midi/stato_midi.h"
#include "platform/file_binario.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"
#include "support/ritmica_chitarra.h"

namespace {

namespace fs = std::filesystem;
namespace cp = canzone_prova;
using file_canale::TFileCanale;

constexpr int64_t kBattito = 480;

// Eight bars of each part; every part in a track shared with another channel.
std::string CanzoneFissa(const std::string& nome) {
    TArrayEventi direttore = {cp::Tempo(0, 500000), Meta(0, 0x58, {4, 2, 24, 8}), Meta(0, 0x59, {0xFE, 0}),
                              Meta(0, 0x03, {'T', 'e', 's', 't'}), Meta(960, 0x06, {'A'}), Meta(1920, 0x05, {'l', 'a'})};
    TEventoMidi sysex;
    sysex.Tick = 0;
    sysex.Tipo = 0xF0;
    sysex.Dati = {0x7E, 0x7F, 0x09, 0x01, 0xF7};
    direttore.push_back(sysex);
    const auto parte = [](TArrayEventi& t, uint8_t c, uint8_t programma, uint8_t base, int64_t ritardo, int64_t durata) {
        t.push_back(cp::Programma(0, c, programma));
        t.push_back(cp::Controllo(0, c, 7, 100));
        t.push_back(cp::Controllo(0, c, 11, 110));
        for (int i = 0; i < 32; ++i)
            cp::AggiungiNota(t, ritardo + i * kBattito, durata, c, static_cast<uint8_t>(base + (i * 5) % 12),
                             static_cast<uint8_t>(80 + (i * 7) % 30));
    };
    TArrayEventi a, b, c;
    parte(a, 0, 0, 60, 0, 300);     // piano
    parte(a, 1, 33, 36, 0, 400);    // bass
    parte(b, 2, 27, 52, 0, 200);    // electric guitar
    parte(b, 3, 48, 64, 0, 460);    // strings
    parte(c, 4, 73, 72, 0, 300);    // flute
    parte(c, 5, 73, 72, 240, 100);  // its echo 0.25 s later
    c.push_back(cp::Controllo(100, 4, 1, 40));
    parte(c, 7, 89, 48, 0, 470);    // pad with bends
    c.push_back(cp::Messaggio(500, 0xE0, 7, 0, 70));
    TArrayEventi coro = {cp::Programma(0, 6, 52)};
    for (int i = 0; i < 8; ++i) cp::AggiungiNota(coro, i * 4 * kBattito, 900, 6, 67, 1);
    TArrayEventi batteria = {cp::Controllo(0, 9, 8, 30)};
    for (int i = 0; i < 64; ++i) cp::AggiungiNota(batteria, i * kBattito / 2, 60, 9, i % 2 ? 42 : 36, 100);
    return cp::ScriviCanzone(nome, {direttore, a, b, c, coro, batteria});
}

// Meta and SysEx events as a sorted list, without the marker the wind closures leave.
std::vector<std::string> MetaOrdinati(const std::string& nome) {
    std::vector<std::string> righe = file_canale::EventiDiSistema(nome);
    std::erase_if(righe, [](const std::string& r) { return r.find(":255/127:") != std::string::npos; });
    std::sort(righe.begin(), righe.end());
    return righe;
}

// Every reset of the channel lies at tick 0 of the first track, before any note.
void ResetSoloAllInizio(const std::string& nome, int32_t canale) {
    TFileMidiTracce file;
    ASSERT_TRUE(LeggiFileMidiTracce(nome, file));
    int reset = 0;
    for (size_t t = 0; t < file.Tracce.size(); ++t) {
        bool note = false;
        for (const TEventoMidi& e : file.Tracce[t]) {
            note |= e.Tipo == 0x90;
            if (e.Tipo != 0xB0 || e.Dato1 != 121) continue;
            ++reset;
            EXPECT_EQ(t, 0u);
            EXPECT_EQ(e.Tick, 0);
            EXPECT_FALSE(note);
            EXPECT_EQ(e.Canale, canale);
        }
    }
    EXPECT_GE(reset, 1);
    EXPECT_EQ(file.Tracce.at(0).at(0).Tipo, 0xB0);
    EXPECT_EQ(file.Tracce.at(0).at(0).Dato1, 121);
}

// Every track that ends closes the channel: All Notes Off, then the end four beats later.
void ChiusuraIsolata(const std::string& nome, int32_t canale) {
    TFileMidiTracce file;
    ASSERT_TRUE(LeggiFileMidiTracce(nome, file));
    for (const TArrayEventi& t : file.Tracce) {
        ASSERT_GE(t.size(), 2u);
        const TEventoMidi& tutteSpente = t[t.size() - 2];
        EXPECT_EQ(tutteSpente.Tipo, 0xB0);
        EXPECT_EQ(tutteSpente.Dato1, 123);
        EXPECT_EQ(tutteSpente.Canale, canale);
        EXPECT_TRUE(EFineTraccia(t.back()));
        EXPECT_EQ(t.back().Tick - tutteSpente.Tick, 4 * kBattito);
    }
}

void StrutturaVera(const std::string& nome) {
    const file_canale::TStruttura s = file_canale::Struttura(nome);
    EXPECT_EQ(s.Chunk, s.Dichiarate);
    EXPECT_GE(s.Chunk, 1);
    EXPECT_TRUE(s.Completa);
}

TEST(PreparazioneCanali, EveryChannelOfAMultiTrackSong) {
    CartellaTest cartella;
    const std::string brano = CanzoneFissa(cartella.file("Fissa.mid"));
    TCanaliInfoArray info;
    ASSERT_TRUE(AnalizzaMidiCanali(brano, info));
    const std::array<int64_t, 16> noteBrano = file_canale::NoteAccese(brano);
    const std::vector<std::string> meta = MetaOrdinati(brano);
    const std::set<std::string> prima = file_canale::FileTemporanei();
    int canali = 0;
    for (int32_t c = 0; c < 16; ++c) {
        if (!info[static_cast<size_t>(c)].Usato) continue;
        SCOPED_TRACE(c);
        ++canali;
        {
            TFileCanale f;
            file_canale::PreparaCanale(brano, c, info[static_cast<size_t>(c)].Programma, -12, f);
            ASSERT_TRUE(f.Riuscita());
            for (const std::string* nome : {&f.Isolato, &f.Modificato, &f.Umanizzato}) {
                EXPECT_EQ(file_canale::CanaliPresenti(*nome), std::set<int32_t>{c});
                EXPECT_EQ(MetaOrdinati(*nome), meta);
                StrutturaVera(*nome);
                ResetSoloAllInizio(*nome, c);
            }
            ChiusuraIsolata(f.Isolato, c);
            ChiusuraIsolata(f.Modificato, c);
            // Only the echo copy's clashing notes go in the isolation.
            const int64_t isolate = file_canale::NoteAccese(f.Isolato)[static_cast<size_t>(c)];
            if (c == 5) EXPECT_LE(isolate, noteBrano[5]);
            else EXPECT_EQ(isolate, noteBrano[static_cast<size_t>(c)]);
            EXPECT_GT(file_canale::NoteAccese(f.Umanizzato)[static_cast<size_t>(c)], 0);
        }
        EXPECT_EQ(file_canale::FileTemporanei(), prima);
    }
    EXPECT_EQ(canali, 9);
}

// The velocities of the humanised notes of a channel.
std::vector<int32_t> VelocitaUmanizzate(const TFileCanale& f, int32_t canale) {
    uint16_t divisione = 0;
    TArrayEventi eventi;
    LeggiTutteTracceMidi(f.Umanizzato, divisione, eventi);
    OrdinaEventi(eventi);
    std::vector<int32_t> v;
    for (const TEventoMidi& e : eventi)
        if (e.Tipo == 0x90 && e.Dato2 > 0 && e.Canale == canale) v.push_back(e.Dato2);
    return v;
}

TEST(PreparazioneCanali, SeededHumanisationRepeatsAndAnEchoCopyFollowsItsMainChannel) {
    CartellaTest cartella;
    // Two organs at one velocity each: channel 1 repeats channel 0 a quarter second later.
    TArrayEventi t = {cp::Programma(0, 0, 16), cp::Programma(0, 1, 16)};
    for (int i = 0; i < 24; ++i) {
        cp::AggiungiNota(t, i * kBattito, 200, 0, static_cast<uint8_t>(60 + i % 7), 100);
        cp::AggiungiNota(t, i * kBattito + 240, 100, 1, static_cast<uint8_t>(60 + i % 7), 100);
    }
    const std::string brano = cp::ScriviCanzone(cartella.file("Organi.mid"), {{cp::Tempo(0, 500000)}, t});
    double ritardo = 0.0;
    ASSERT_EQ(CanaleEco(brano, 1, ritardo), 0);
    EXPECT_EQ(SemeUmanizzazione(brano, CanaleEco(brano, 1, ritardo)), SemeUmanizzazione(brano, 0));

    StatoMidiCorrector.GruppiCorrezione = "";
    TFileCanale principale, copia, ancora;
    file_canale::PreparaCanale(brano, 0, 16, 0, principale);
    file_canale::PreparaCanale(brano, 1, 16, 0, copia);
    file_canale::PreparaCanale(brano, 0, 16, 0, ancora);
    ReimpostaStatoMidiCorrector();
    ASSERT_TRUE(principale.Riuscita() && copia.Riuscita() && ancora.Riuscita());
    Bytes a, b;
    platform::LeggiFileBinario(principale.Umanizzato, a);
    platform::LeggiFileBinario(ancora.Umanizzato, b);
    EXPECT_EQ(a, b);

    // The copy sits 10 under its main part's level and gets the same spread, note by note.
    const std::vector<int32_t> vp = VelocitaUmanizzate(principale, 0), vc = VelocitaUmanizzate(copia, 1);
    ASSERT_EQ(vp.size(), 24u);
    ASSERT_EQ(vc.size(), 24u);
    EXPECT_GT(std::set<int32_t>(vp.begin(), vp.end()).size(), 2u);
    for (size_t i = 0; i < vp.size(); ++i) EXPECT_EQ(vp[i] - vc[i], 10) << i;
}

// A rhythm guitar of sixteenths under the sustain pedal keeps its attacks through the whole
// chain, whatever its articulation: re-struck notes that touch or overlap, or that the echo
// merge ties into each other, are a rhythm, not one held note to be joined into a note as
// long as the passage (none outlasts a bar).
TEST(PreparazioneCanali, ARhythmGuitarKeepsItsAttacks) {
    namespace rc = ritmica_chitarra;
    struct TCaso {
        const char* nome;
        uint8_t programma;
        int64_t durata;
        int64_t eco = 0;  // ticks of an echo copy on another channel
    };
    const TCaso casi[] = {
        {"clean, touching", 27, 120},
        {"nylon, struck while sounding", 25, 200},
        {"overdriven, staccato", 29, 60},
        {"overdriven, staccato, an echo a sixteenth later", 29, 60, 120},
        {"overdriven, touching", 29, 120},
        {"overdriven, struck while sounding", 29, 200},
        {"distortion, touching", 30, 120},
        {"distortion, struck while sounding", 30, 300},
        {"harmonics, touching", 31, 120},
    };
    for (const TCaso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        CartellaTest cartella;
        const std::string brano = rc::Scrivi(cartella.file("Ritmica.mid"), caso.programma, caso.durata, caso.eco);
        TFileCanale f;
        file_canale::PreparaCanale(brano, rc::kCanale, caso.programma, 0, f);
        ASSERT_TRUE(f.Riuscita());
        const auto sorgente = rc::Note(brano);
        const auto umanizzate = rc::Note(f.Umanizzato);
        EXPECT_GE(rc::AttacchiRimasti(sorgente, umanizzate) * 100, sorgente.size() * 97);
        EXPECT_GE(umanizzate.size() * 100, sorgente.size() * 97);
        EXPECT_LE(umanizzate.size() * 100, sorgente.size() * 103);
        EXPECT_LE(rc::NotaPiuLunga(umanizzate), 16 * rc::kSedicesimo);
    }
    ReimpostaStatoMidiCorrector();
}

}  // namespace
