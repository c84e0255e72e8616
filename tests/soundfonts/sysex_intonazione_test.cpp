// Which SysEx messages leave the pitch as the renderers play it, and why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "soundfonts/sysex_intonazione.h"

namespace {

TEventoMidi SysEx(std::vector<uint8_t> dati, int64_t tick = 0, uint8_t stato = 0xF0) {
    TEventoMidi e;
    e.Tick = tick;
    e.Tipo = stato;
    e.Dati = std::move(dati);
    return e;
}

// A Roland GS data set to 40 aa bb with its checksum.
std::vector<uint8_t> Gs(uint8_t a1, uint8_t a2, std::vector<uint8_t> dati) {
    std::vector<uint8_t> p = {0x41, 0x10, 0x42, 0x12, 0x40, a1, a2};
    for (const uint8_t d : dati) p.push_back(d);  // g++ 12 -O2 misreads an insert here as out of bounds
    int somma = 0;
    for (size_t i = 4; i < p.size(); ++i) somma += p[i];
    p.push_back(static_cast<uint8_t>((128 - somma % 128) % 128));
    p.push_back(0xF7);
    return p;
}

struct TCaso {
    const char* Nome;
    TEventoMidi Evento;
    bool PrimaDelleNote;
    bool Compatibile;
    std::string Motivo;
};

TEST(SysExCompatibileIntonazione, TheUniversalTable) {
    std::vector<uint8_t> lungo = {0x7E, 0x7F, 0x0A};
    for (uint8_t i = 0; i < 27; ++i) lungo.push_back(i);
    lungo.push_back(0xF7);
    const TCaso casi[] = {
        {"F7 continuation", SysEx({0x01, 0xF7}, 0, 0xF7), true, false, "SysEx frammentato o incompleto"},
        {"no final F7", SysEx({0x7E, 0x7F, 0x09, 0x01}), true, false, "SysEx frammentato o incompleto"},
        {"a data byte with its top bit", SysEx({0x43, 0x90, 0xF7}), true, false, "SysEx con dati non validi"},
        {"GM on before the notes", SysEx({0x7E, 0x7F, 0x09, 0x01, 0xF7}), true, true, "reset GM/GM2 (on/off)"},
        {"GM on during the notes", SysEx({0x7E, 0x7F, 0x09, 0x03, 0xF7}, 100), false, false,
         "reset GM/GM2 durante le note"},
        {"GM on after the last note", SysEx({0x7E, 0x7F, 0x09, 0x01, 0xF7}, 5000), false, true, "reset GM/GM2 (on/off)"},
        {"MIDI Tuning Standard", SysEx({0x7F, 0x7F, 0x08, 0x02, 0x00, 0xF7}), true, false, "MIDI Tuning Standard"},
        {"manufacturer 00 00 0B", SysEx({0x00, 0x00, 0x0B, 0x01, 0xF7}), false, true,
         "produttore 00 00 0B non gestito dai renderer ZOR"},
        {"master volume", SysEx({0x7F, 0x7F, 0x04, 0x01, 0x00, 0x7F, 0xF7}), false, true,
         "volume/bilanciamento master universale"},
        {"Yamaha", SysEx({0x43, 0x10, 0x4C, 0xF7}), false, true, "SysEx produttore 43 ignorato dai renderer ZOR"},
        {"universal identity", SysEx({0x7E, 0x7F, 0x06, 0x01, 0xF7}), false, true,
         "SysEx universale senza effetto sull'accordatura"},
        {"long unknown universal quotes 24 bytes", SysEx(lungo), false, false,
         "SysEx non riconosciuto [7E 7F 0A 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14]"},
        {"short Roland", SysEx({0x41, 0x10, 0x42, 0xF7}), false, false, "SysEx non riconosciuto"},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        std::string motivo;
        EXPECT_EQ(SysExCompatibileIntonazione(c.Evento, c.PrimaDelleNote, 1000, motivo), c.Compatibile);
        EXPECT_EQ(motivo, c.Motivo);
    }
}

TEST(SysExCompatibileIntonazione, TheRolandGsTable) {
    std::vector<uint8_t> gsMale = Gs(0x00, 0x7F, {0x00});
    gsMale[gsMale.size() - 2] ^= 1;
    const std::vector<uint8_t> nome(16, 'A');
    std::vector<uint8_t> nomeMale = nome;
    nomeMale[3] = 10;
    const TCaso casi[] = {
        {"bad checksum", SysEx(gsMale), true, false, "checksum Roland non valido"},
        {"GS reset before the notes", SysEx(Gs(0x00, 0x7F, {0x00})), true, true, "reset/uscita modo GS"},
        {"GS reset during the notes", SysEx(Gs(0x00, 0x7F, {0x00}), 10), false, false,
         "reset/uscita modo GS durante le note"},
        {"GS master volume", SysEx(Gs(0x00, 0x04, {0x40})), false, true, "volume generale GS"},
        {"a part parameter", SysEx(Gs(0x11, 0x15, {0x01})), false, false,
         "parametro Roland non autorizzato per la calibrazione"},
        {"patch name", SysEx(Gs(0x01, 0x00, nome)), false, true, "testo GS, nessuna accordatura nei renderer ZOR"},
        {"patch name not printable", SysEx(Gs(0x01, 0x00, nomeMale)), false, false, "SysEx non riconosciuto"},
        {"voice reserve", SysEx(Gs(0x01, 0x10, std::vector<uint8_t>(16, 2))), false, true, "riserva voci GS"},
        {"reverb macro", SysEx(Gs(0x01, 0x30, {0x04})), false, true, "effetti GS (riverbero/chorus)"},
        {"reverb macro above 7", SysEx(Gs(0x01, 0x30, {0x08})), false, false, "SysEx non riconosciuto"},
        {"reverb level above 7", SysEx(Gs(0x01, 0x33, {0x40})), false, true, "effetti GS (riverbero/chorus)"},
        {"another 40 01 address", SysEx(Gs(0x01, 0x36, {0x00})), false, false,
         "parametro Roland non autorizzato per la calibrazione"},
    };
    for (const TCaso& c : casi) {
        SCOPED_TRACE(c.Nome);
        std::string motivo;
        EXPECT_EQ(SysExCompatibileIntonazione(c.Evento, c.PrimaDelleNote, 1000, motivo), c.Compatibile);
        EXPECT_EQ(motivo, c.Motivo);
    }
}

}  // namespace
