/*
 * Builds the tracks of a 20-slot song in memory and checks MIDI files by reading them back, either
 * as one channel's velocities or as text. The track helpers append to the list they are given, so
 * one track can mix several parts and need not be in tick order. ConfrontaAtteso turns a file into
 * text through DescriviFile, then compares that with a stored copy or replaces the copy.
 */
#include "analysis/brani_modifiche.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "analysis/brani_prova.h"
#include "midi/passo_midi.h"
#include "support/midi_builder.h"

namespace brani_modifiche {

namespace fs = std::filesystem;

TArrayEventi TracciaTempo(uint32_t microsecondi) {
    TArrayEventi t;
    // The tempo goes out as three bytes, high byte first: 500000 is 0x07A120, so 07 A1 20. Bits
    // above the 24th are dropped.
    if (microsecondi > 0)
        t.push_back(Meta(0, 0x51, {static_cast<uint8_t>(microsecondi >> 16), static_cast<uint8_t>(microsecondi >> 8),
                                   static_cast<uint8_t>(microsecondi)}));
    return t;
}

void Guida(TArrayEventi& traccia, int32_t primoSlot, int32_t slot, uint8_t canale) {
    for (int32_t s = primoSlot; s < primoSlot + slot; ++s)
        for (int32_t k = 0; k < 2; ++k) {
            const int64_t inizio = s * kSlot + k * 480;
            // The pitch follows the absolute slot, so a guide that starts later continues the same
            // cycle: slot 3 gives 66 and 67, slot 4 starts again at 60.
            AggiungiNota(traccia, inizio, 480, canale, static_cast<uint8_t>(60 + (2 * s + k) % 8), 100);
        }
}

void Parte(TArrayEventi& traccia, uint8_t canale, uint8_t nota, uint8_t velocita, int32_t primo, int32_t ultimo) {
    // Here ultimo is included, while Guida takes a count: slots 2 to 17 are 16 notes, the first at
    // tick 2160.
    for (int32_t s = primo; s <= ultimo; ++s) AggiungiNota(traccia, s * kSlot + 240, 240, canale, nota, velocita);
}

std::vector<TArrayEventi> BranoCompleto() {
    TArrayEventi guida = TracciaTempo(500000);
    Guida(guida, 0, 20);
    TArrayEventi accompagnamento;
    Parte(accompagnamento, 0, 64, 100, 2, 17);
    accompagnamento.push_back(EventoProgramma(0, 1, 48));
    Parte(accompagnamento, 1, 55, 100, 4, 11);
    accompagnamento.push_back(EventoProgramma(0, 2, 33));
    Parte(accompagnamento, 2, 36, 110, 0, 19);
    accompagnamento.push_back(EventoProgramma(0, 4, 16));
    accompagnamento.push_back(EventoControllo(0, 4, 7, 110));
    Parte(accompagnamento, 4, 60, 90, 0, 19);
    accompagnamento.push_back(EventoProgramma(0, 5, 40));
    accompagnamento.push_back(EventoControllo(0, 5, 10, 80));
    Parte(accompagnamento, 5, 76, 80, 6, 12);
    TArrayEventi solisti = {EventoProgramma(0, 6, 56), EventoProgramma(0, 7, 25)};
    for (int32_t i = 0; i < 8; ++i) AggiungiNota(solisti, 960 + i * 1440, 960, 6, static_cast<uint8_t>(67 + i % 3), 90);
    const uint8_t chitarra[] = {52, 52, 52, 52, 62, 62, 64, 64, 64, 64, 57};
    // One byte per pitch makes sizeof the note count, 11 here; a wider element type would break
    // the loop bound.
    for (size_t i = 0; i < sizeof chitarra; ++i) AggiungiNota(solisti, static_cast<int64_t>(i) * 240, 200, 7, chitarra[i], 100);
    TArrayEventi batteria = {EventoControllo(0, 9, 91, 60)};
    for (int32_t s = 0; s < 20; ++s) {
        AggiungiNota(batteria, s * kSlot, 60, 9, 36, 110);
        AggiungiNota(batteria, s * kSlot + 480, 60, 9, 38, 100);
    }
    // Four hits from tick 18240 to 18600, all inside the last slot and louder than the other
    // drums.
    for (int32_t k = 0; k < 4; ++k) AggiungiNota(batteria, 19 * kSlot + k * 120, 60, 9, 45, 125);
    return {guida, accompagnamento, solisti, batteria};
}

std::vector<int32_t> Velocita(const std::string& percorso, uint8_t canale) {
    TFileMidiTracce file;
    EXPECT_TRUE(LeggiFileMidiTracce(percorso, file)) << percorso;
    std::vector<std::pair<int64_t, int32_t>> note;
    for (const TArrayEventi& t : file.Tracce)
        for (const TEventoMidi& e : t)
            if (e.Tipo == 0x90 && e.Dato2 > 0 && e.Canale == canale) note.emplace_back(e.Tick, e.Dato2);
    // Compares ticks only and is stable, so notes of one tick keep track order whatever their
    // velocity.
    std::stable_sort(note.begin(), note.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int32_t> v;
    for (const auto& n : note) v.push_back(n.second);
    return v;
}

std::string DescriviFile(const std::string& percorso) {
    TFileMidiTracce file;
    if (!LeggiFileMidiTracce(percorso, file)) return "unreadable\n";
    std::ostringstream testo;
    for (uint8_t b : file.Intestazione) {
        char esa[3];
        std::snprintf(esa, sizeof esa, "%02X", b);
        testo << esa;
    }
    testo << "\n";
    for (size_t t = 0; t < file.Tracce.size(); ++t) {
        testo << "MTrk " << t << "\n";
        for (const std::string& riga : Descrivi(file.Tracce[t])) testo << riga << "\n";
    }
    return testo.str();
}

void ConfrontaAtteso(const std::string& nome, const std::string& percorso) {
    const fs::path atteso = fs::path(TOBRISA_SOURCE_DIR) / "tests/analysis/dati/modifiche" / (nome + ".txt");
    const std::string reale = DescriviFile(percorso);
    // Only the presence of the variable counts: even an empty value rewrites the expected text and
    // skips the comparison.
    if (std::getenv("TOBRISA_RIGENERA_ATTESI") != nullptr) {
        // Binary mode here and in the read below keeps line ends as written, so the comparison is
        // byte for byte.
        std::ofstream(atteso, std::ios::binary) << reale;
        return;
    }
    std::ifstream f(atteso, std::ios::binary);
    ASSERT_TRUE(f) << "missing expected file " << atteso;
    std::ostringstream letto;
    letto << f.rdbuf();
    EXPECT_EQ(reale, letto.str()) << nome;
}

}  // namespace brani_modifiche
