/*
 * Checks the order and content of the callbacks that ScansionaMidi makes while it walks a MIDI
 * file: the header first, then each track's number followed by its events. Scansiona records the
 * callbacks as text lines, so one list comparison covers ticks, running status and where the
 * reading stops. Damaged chunks end the reading early but still count as success; an exception
 * from a callback does not.
 */
#include "analysis/scansione_midi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/file_temp.h"
#include "support/midi_builder.h"

namespace {

std::string Testo(const TEventoScansione& e) {
    std::string t = std::to_string(e.Traccia) + "@" + std::to_string(e.Tick) + ":" + std::to_string(e.Stato);
    if (e.Stato == 0xFF) t += "/" + std::to_string(e.TipoMeta);
    if (e.ECanale()) t += "." + std::to_string(e.Dato1) + "." + std::to_string(e.Dato2);
    if (!e.Dati.empty()) t += "[" + std::to_string(e.Dati.size()) + "]";
    return t;
}

// The three callbacks append to one list, which keeps their relative order. Pass ok only when the
// return value matters.
std::vector<std::string> Scansiona(const std::string& nome, TDatoSenzaStato dato, bool* ok = nullptr) {
    std::vector<std::string> righe;
    TScansioneMidi s;
    s.DatoSenzaStato = dato;
    s.SuIntestazione = [&](const TIntestazioneScansione& h) {
        righe.push_back("H" + std::to_string(h.Formato) + "/" + std::to_string(h.Tracce) + "/" +
                        std::to_string(h.Divisione));
    };
    s.SuTraccia = [&](int32_t t) { righe.push_back("T" + std::to_string(t)); };
    s.SuEvento = [&](const TEventoScansione& e) { righe.push_back(Testo(e)); };
    const bool riuscita = ScansionaMidi(nome, s);
    if (ok != nullptr) *ok = riuscita;
    return righe;
}

}  // namespace

TEST(ScansioneMidi, EventiStatoCorrenteEFineTraccia) {
    CartellaTest cartella;
    const std::string nome = cartella.file("s.mid");
    const Bytes prima = ChunkTraccia({
        0x10, 0x3C, 0x40,              // a data byte before any status: one two-byte event
        0x81, 0x00, 0xC3, 0x07,        // delta 128, one data byte
        0x00, 0x92, 0x3C, 0x40,        // note-on
        0x05, 0x3E, 0x00,              // running status
        0x00, 0xF0, 0x02, 0x7E, 0xF7,  // SysEx leaves the running status alone
        0x01, 0x40, 0x50,              // still under 0x92
        0x00, 0xFF, 0x2F, 0x00,        // end of track
        0x00, 0x92, 0x3C, 0x40});      // never reported
    const Bytes seconda = ChunkTraccia({0x07, 0xFF, 0x01, 0x09, 'a', 'b'});  // text cut to the body
    // The division 0x8000 | 25 = 32793 must reach the header callback as stored. The text event
    // declares 9 bytes but only 2 are left in the body, so it is reported with 2.
    ScriviFile(nome, FileMidi(1, 2, 0x8000 | 25, {prima, seconda}));

    bool ok = false;
    // Ticks add up even across skipped data: 16 + 128 = 144, then 149 after a delta of 5 and 150
    // after a delta of 1. Status 195 is 0xC3 and 146 is 0x92.
    const std::vector<std::string> attese = {
        "H1/2/32793", "T0", "0@144:195.7.0", "0@144:146.60.64", "0@149:146.62.0", "0@149:240[2]",
        "0@150:146.64.80", "0@150:255/47", "T1", "1@7:255/1[2]"};
    EXPECT_EQ(Scansiona(nome, TDatoSenzaStato::dsIgnora, &ok), attese);
    EXPECT_TRUE(ok);
    // With dsTermina the stray data byte ends the first track before any event, but the second
    // track is still read.
    EXPECT_EQ(Scansiona(nome, TDatoSenzaStato::dsTermina),
              (std::vector<std::string>{"H1/2/32793", "T0", "T1", "1@7:255/1[2]"}));
}

TEST(ScansioneMidi, ChunkCortiOEstraneiFermanoLeTracceMaNonLaRiuscita) {
    CartellaTest cartella;
    const Bytes nota = ChunkTraccia({0x00, 0x90, 0x3C, 0x40});
    // In order: a chunk header cut short, a foreign chunk that also hides the good track after it,
    // a track length of 1000 beyond the end of the file, and a header that declares no tracks. In
    // the third case the final 0x91 has no data bytes and is not reported.
    const std::pair<Bytes, std::vector<std::string>> casi[] = {
        {FileMidi(1, 3, 96, {nota, Bytes{'M', 'T', 'r', 'k', 0, 0}}), {"T0", "0@0:144.60.64"}},
        {FileMidi(1, 3, 96, {Bytes{'M', 'T', 'x', 'x', 0, 0, 0, 0}, nota}), {}},
        {FileMidi(1, 3, 96, {nota, ChunkTracciaConLunghezza({0x00, 0x91, 0x3C, 0x40, 0x00, 0x91}, 1000)}),
         {"T0", "0@0:144.60.64", "T1", "1@0:145.60.64"}},
        {FileMidi(1, 0, 96, {nota}), {}},
    };
    for (const auto& [file, attese] : casi) {
        const std::string nome = cartella.file("c.mid");
        ScriviFile(nome, file);
        bool ok = false;
        std::vector<std::string> righe = Scansiona(nome, TDatoSenzaStato::dsIgnora, &ok);
        EXPECT_TRUE(ok);
        // The header line comes first in each case, and only the track and event lines are
        // compared.
        righe.erase(righe.begin());
        EXPECT_EQ(righe, attese);
    }
}

TEST(ScansioneMidi, UnaEccezioneDelChiamanteDaFalso) {
    CartellaTest cartella;
    const std::string nome = cartella.file("e.mid");
    ScriviFile(nome, FileMidi(0, 1, 96, {ChunkTraccia({0x00, 0x90, 0x3C, 0x40})}));
    TScansioneMidi s;
    s.SuEvento = [](const TEventoScansione&) { throw std::runtime_error("no"); };
    EXPECT_FALSE(ScansionaMidi(nome, s));
}

TEST(ScansioneMidi, UnaQuantitaDiCinqueByteVaLettaTutta) {
    CartellaTest cartella;
    const std::string nome = cartella.file("lunga.mid");
    // The five bytes 81 80 80 80 00 hold 1 << 28 = 268435456. Stopping after four would take the
    // 0x00 for the start of the event.
    ScriviFile(nome, FileMidi(0, 1, 96, {ChunkTraccia({0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x40})}));
    EXPECT_EQ(Scansiona(nome, TDatoSenzaStato::dsIgnora),
              (std::vector<std::string>{"H0/1/96", "T0", "0@268435456:144.60.64"}));
}
