// Lengths, cuts and windows of real MIDI files against mido's length (the reference reader).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/midi_taglio.h"
#include "analysis/midi_taglio_tempi.h"
#include "midi/nome_temp.h"
#include "platform/processo.h"
#include "support/tempi_note_prova.h"

namespace {

namespace fs = std::filesystem;

const char* const kPython = "/usr/bin/python3";
const char* const kScriptDurata = TOBRISA_SOURCE_DIR "/tests/analysis/durata_mido.py";
const char* const kCartellaDink = "/usr/share/games/dink/dink/Sound";

// One real file with our length, our cut and window copies, and what each should last.
struct TBranoReale {
    std::string Percorso;
    double Durata = -1;
    size_t CambiTempo = 0;
    double SecondoTaglio = 0;
    std::string Tagliato;   // empty when no cut copy was made
    std::string Finestra;   // empty when no window copy was made
    double DurataFinestra = 0;  // from the window's start and end ticks, our time map
    double Tolleranza = 0;      // half the longest tick of the file, in seconds
};

std::vector<std::string> FileMidiSotto(const std::string& cartella) {
    std::vector<std::string> file;
    if (!fs::is_directory(cartella)) return file;
    for (const fs::directory_entry& voce : fs::recursive_directory_iterator(cartella)) {
        std::string estensione = voce.path().extension().string();
        std::transform(estensione.begin(), estensione.end(), estensione.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (voce.is_regular_file() && estensione == ".mid") file.push_back(voce.path().string());
    }
    std::sort(file.begin(), file.end());
    return file;
}

TBranoReale PreparaBrano(const std::string& percorso) {
    TBranoReale b;
    b.Percorso = percorso;
    b.Durata = DurataMidiSecondi(percorso);
    midi_taglio::TFileTempi file;
    if (b.Durata <= 1 || !midi_taglio::LeggiFileTempi(percorso, file)) return b;
    b.CambiTempo = file.Tempi.Tick.size();
    uint32_t tempoMassimo = 500000;
    for (const int32_t t : file.Tempi.Microsecondi) tempoMassimo = std::max(tempoMassimo, static_cast<uint32_t>(t));
    b.Tolleranza = 0.5 * tempoMassimo / 1e6 / file.Divisione + 1e-6;

    b.SecondoTaglio = b.Durata / 2;
    const std::string tagliato = NomeFileTempUnico("reale_tronca_", ".mid");
    if (TroncaMidiAtSecondi(percorso, tagliato, b.SecondoTaglio)) b.Tagliato = tagliato;

    const double inizio = b.Durata / 3;
    const std::string finestra = NomeFileTempUnico("reale_finestra_", ".mid");
    if (TagliaMidiFinestra(percorso, finestra, inizio, b.Durata / 3)) {
        b.Finestra = finestra;
        const auto tick = [&](double s) { return midi_taglio::SecondiATick(file.Tempi, file.Divisione, file.UltimoTick, s); };
        b.DurataFinestra = midi_taglio::TickASecondi(file.Tempi, file.Divisione, tick(inizio + b.Durata / 3)) -
                           midi_taglio::TickASecondi(file.Tempi, file.Divisione, tick(inizio));
    }
    return b;
}

struct TCorpusDurate {
    std::string Assente;  // why the reference could not run
    std::vector<TBranoReale> Brani;
    std::map<std::string, double> Mido;  // lengths mido gave; files it refused are missing
};

TCorpusDurate CostruisciCorpus() {
    TCorpusDurate corpus;
    if (!fs::exists(kPython) || platform::EseguiProgramma(kPython, {"-c", "import mido"}).codiceUscita != 0) {
        corpus.Assente = std::string(kPython) + " with mido is not available";
        return corpus;
    }
    std::vector<std::string> argomenti = {kScriptDurata};
    for (const std::string& cartella : {std::string(kCartellaDink), std::string(TOBRISA_TESTDATA "/midifile/sounds")}) {
        for (const std::string& percorso : FileMidiSotto(cartella)) {
            corpus.Brani.push_back(PreparaBrano(percorso));
            const TBranoReale& b = corpus.Brani.back();
            for (const std::string& f : {b.Percorso, b.Tagliato, b.Finestra})
                if (!f.empty()) argomenti.push_back(f);
        }
    }
    platform::OpzioniProcesso opzioni;
    opzioni.erroriUniti = false;
    platform::OpzioniAttesa attesa;
    attesa.limiteMs = 300'000;
    const platform::RisultatoProgramma mido = platform::EseguiProgramma(kPython, argomenti, opzioni, attesa);
    if (mido.codiceUscita != 0) {
        corpus.Assente = "the mido script failed: " + mido.errore + mido.errori;
        return corpus;
    }
    std::istringstream righe(mido.uscita);
    std::string genere, percorso;
    double durata = 0;
    for (std::string riga; std::getline(righe, riga);) {
        std::istringstream campi(riga);
        campi >> genere;
        if (genere != "LENGTH" || !(campi >> durata)) continue;
        campi >> std::ws;
        std::getline(campi, percorso);
        corpus.Mido[percorso] = durata;
    }
    return corpus;
}

const double* LunghezzaMido(const TCorpusDurate& corpus, const std::string& percorso) {
    const auto it = corpus.Mido.find(percorso);
    return it == corpus.Mido.end() ? nullptr : &it->second;
}

// One test, so that the reference runs once whichever way the tests are started.
TEST(MidiTaglioReali, LengthsCutsAndWindowsAgreeWithMido) {
    const TCorpusDurate corpus = CostruisciCorpus();
    if (!corpus.Assente.empty()) GTEST_SKIP() << corpus.Assente;
    size_t confrontati = 0, copie = 0, conTempiMultipli = 0, daDink = 0;
    for (const TBranoReale& b : corpus.Brani) {
        const double* mido = LunghezzaMido(corpus, b.Percorso);
        StessiTempiDellaLetturaIntera(b.Percorso);
        StesseMedianeDellaLetturaIntera(b.Percorso);
        if (mido == nullptr || b.Durata < 0) continue;  // damaged files either reader refuses
        EXPECT_NEAR(b.Durata, *mido, 1e-6) << b.Percorso;
        ++confrontati;
        conTempiMultipli += b.CambiTempo >= 21;
        daDink += b.Percorso.rfind(kCartellaDink, 0) == 0;
        if (b.Durata <= 1) continue;

        // The cut copy lasts until the cut, to the nearest tick.
        ASSERT_FALSE(b.Tagliato.empty()) << b.Percorso;
        const double* tagliato = LunghezzaMido(corpus, b.Tagliato);
        ASSERT_NE(tagliato, nullptr) << b.Percorso;
        EXPECT_NEAR(*tagliato, b.SecondoTaglio, b.Tolleranza) << b.Percorso;
        EXPECT_NEAR(DurataMidiSecondi(b.Tagliato), *tagliato, 1e-6) << b.Percorso;

        // The window copy lasts from the window's start tick to its end tick.
        ASSERT_FALSE(b.Finestra.empty()) << b.Percorso;
        const double* finestra = LunghezzaMido(corpus, b.Finestra);
        ASSERT_NE(finestra, nullptr) << b.Percorso;
        EXPECT_NEAR(*finestra, b.DurataFinestra, 1e-6) << b.Percorso;
        EXPECT_NEAR(*finestra, b.Durata / 3, 2 * b.Tolleranza) << b.Percorso;
        ++copie;
        fs::remove(b.Tagliato);
        fs::remove(b.Finestra);
    }
    EXPECT_GE(confrontati, 100u);
    EXPECT_GE(copie, 100u);
    EXPECT_GE(daDink, 12u);
    EXPECT_GE(conTempiMultipli, 1u);  // the freedink song with 21 tempo changes
}

}  // namespace
