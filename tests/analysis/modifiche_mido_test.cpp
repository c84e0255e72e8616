// Every output of the song edits, on a song made for them and on real songs, read by mido:
// one mido run over all of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/bilancia_audio.h"
#include "analysis/brani_modifiche.h"
#include "analysis/brani_prova.h"
#include "analysis/canale_guida.h"
#include "analysis/midi_protetto.h"
#include "analysis/proteggi_canto.h"
#include "analysis/raddoppio.h"
#include "analysis/respiro.h"
#include "analysis/rumori_corde_aggiungi.h"
#include "analysis/stato_proteggi_canto.h"
#include "analysis/stato_raddoppio.h"
#include "midi/passo_midi.h"
#include "midi/traccia_midi.h"
#include "platform/processo.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;

const char* const kPython = "/usr/bin/python3";
const char* const kScriptMido = TOBRISA_SOURCE_DIR "/tests/analysis/riferimento_canali_mido.py";

// The test installs this as the doubling hook; it answers yes for each channel, so the hook itself
// holds none back.
bool Consentito(int32_t) { return true; }

std::vector<std::string> FileMidiReali() {
    std::vector<std::string> file;
    for (const std::string& cartella : {std::string("/usr/share/games/dink"), std::string(TOBRISA_TESTDATA "/midifile/sounds")}) {
        // A missing folder is skipped, so the list can come back empty on a machine without these
        // songs.
        if (!fs::is_directory(cartella)) continue;
        for (const fs::directory_entry& voce : fs::recursive_directory_iterator(cartella)) {
            // Lowering the extension first lets SONG.MID match too. The lambda takes unsigned char
            // because std::tolower is undefined for negative values other than EOF.
            std::string estensione = voce.path().extension().string();
            std::transform(estensione.begin(), estensione.end(), estensione.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (voce.is_regular_file() && estensione == ".mid") file.push_back(voce.path().string());
        }
    }
    // Directory iteration has no fixed order; sorting gives each song a repeatable index, which
    // the test turns into labels such as reale0.
    std::sort(file.begin(), file.end());
    return file;
}

// What our reader sees in a file, in the form the mido script prints it.
struct TFatti {
    std::string Usati, Programmi, Note;
};

// Gathers per-channel facts over all tracks. If the file can't be read the three strings stay
// empty, which the test then sees as a mismatch with mido's lines.
TFatti FattiNostri(const std::string& percorso) {
    TFileMidiTracce file;
    TFatti f;
    if (!LeggiFileMidiTracce(percorso, file)) return f;
    std::array<int64_t, 16> note{}, programmi;
    // -1 marks a channel without a program change, because 0 is a valid program.
    programmi.fill(-1);
    for (const TArrayEventi& traccia : file.Tracce)
        for (const TEventoMidi& e : traccia) {
            // Leaves this track only: events after its end are not counted, and the next track is
            // still read.
            if (EFineTraccia(e)) break;
            // The first program is the first in track order, not in time: one in track 0 wins over
            // one in track 1 even if it sounds later.
            if (e.Tipo == 0xC0 && programmi[e.Canale] == -1) programmi[e.Canale] = e.Dato1;
            // A note-on with velocity 0 acts as a note-off in MIDI, so it is not a note here.
            if (e.Tipo == 0x90 && e.Dato2 > 0) ++note[e.Canale];
        }
    for (size_t c = 0; c < 16; ++c) {
        // The comparison with mido is textual, so the layout matters: Usati is sixteen digits with
        // no separator, the other two are sixteen numbers split by single spaces.
        f.Usati += note[c] > 0 ? '1' : '0';
        f.Programmi += (c ? " " : "") + std::to_string(programmi[c]);
        f.Note += (c ? " " : "") + std::to_string(note[c]);
    }
    return f;
}

// A FILE line sets the path that the following lines belong to, so corrente must survive from one
// line to the next. Lines with other prefixes are ignored. Each substr length includes the space,
// as in "NOTE ", which is 5.
std::map<std::string, TFatti> LeggiMido(const std::string& uscita, std::map<std::string, std::string>& errori) {
    std::map<std::string, TFatti> fatti;
    std::istringstream righe(uscita);
    std::string riga, corrente;
    while (std::getline(righe, riga)) {
        if (riga.rfind("FILE ", 0) == 0) corrente = riga.substr(5);
        else if (riga.rfind("ERROR ", 0) == 0) errori[corrente] = riga.substr(6);
        else if (riga.rfind("USATI ", 0) == 0) fatti[corrente].Usati = riga.substr(6);
        else if (riga.rfind("PROGRAMMI ", 0) == 0) fatti[corrente].Programmi = riga.substr(10);
        else if (riga.rfind("NOTE ", 0) == 0) fatti[corrente].Note = riga.substr(5);
    }
    return fatti;
}

// Runs every song edit on one song and moves each file it writes into the folder.
class TRaccolta {
public:
    // Only a reference to the folder is kept, so the folder must outlive this object.
    explicit TRaccolta(const CartellaTest& cartella) : cartella_(cartella) {}

    // The file names of the edits' outputs, each with the song it came from.
    void Edita(const std::string& brano, const std::string& etichetta) {
        // EditaTutto only appends to file_, so the entries from this index on are the ones made
        // from this song.
        const size_t prima = file_.size();
        EditaTutto(brano, etichetta);
        for (size_t i = prima; i < file_.size(); ++i) origine_[file_[i]] = brano;
    }

    const std::vector<std::string>& File() const { return file_; }
    const std::string& Origine(const std::string& uscita) const { return origine_.at(uscita); }

    // The labels of the outputs made from the song.
    std::vector<std::string> Etichette(const std::string& brano, const std::string& etichetta) const {
        std::vector<std::string> e;
        // Cuts the label and its underscore: completo_radd4 loses 8 + 1 characters and gives
        // radd4. The order is that in which the edits ran.
        for (const std::string& f : file_)
            if (origine_.at(f) == brano) e.push_back(fs::path(f).stem().string().substr(etichetta.size() + 1));
        return e;
    }

private:
    void EditaTutto(const std::string& brano, const std::string& etichetta) {
        const std::vector<double> correzioni = {-2, 0, -4, -1, -6, -3, 0, -1, 0, -5};
        // This edit writes straight to the path it is given, so the file is recorded without a
        // move; those that hand back a path in nuovo go through Tieni.
        const std::string bilanciato = cartella_.file(etichetta + "_bilancia.mid");
        if (WriteBalancedMidi(brano, bilanciato, correzioni)) file_.push_back(bilanciato);

        std::string nuovo, rapporto;
        if (LimitaPercussioniTom(brano, nuovo, rapporto)) Tieni(nuovo, etichetta + "_percussioni");
        const int32_t guida = TrovaCanaleGuida(brano);
        if (ProteggiCantoNucleo(brano, brano, guida < 0 ? 3 : guida, true, nuovo, rapporto)) Tieni(nuovo, etichetta + "_canto");

        // The kit edit changes its file in place, so it gets a copy: the song itself is still the
        // input of the edits below and must stay as it was.
        std::string lavoro = Copia(brano, etichetta + "_kit_src");
        // The flag lives in state shared by the whole process. It is set just for this call and
        // reset afterwards, so that it can't leak into the next edits or songs.
        StatoProteggiCanto().BatteriaSenzaRiverbero = true;
        if (ApplicaKitBatteriaSuTemp(lavoro, 8)) Tieni(lavoro, etichetta + "_kit");
        AzzeraStatoProteggiCanto();

        // Each channel is tried, and those the edit refuses simply leave no file; on the song made
        // for the test only 4, 5 and 7 do.
        for (int32_t canale = 0; canale < 16; ++canale)
            if (RaddoppioCanaleMidi(brano, canale, nuovo)) Tieni(nuovo, etichetta + "_radd" + std::to_string(canale));
        std::string ombre;
        lavoro = Copia(brano, etichetta + "_intero_src");
        // One call yields two outputs: the working copy, changed in place, and a second file whose
        // path comes back in ombre.
        if (ApplicaRaddoppioMidiIntero(lavoro, ombre)) {
            Tieni(lavoro, etichetta + "_radd_main");
            Tieni(ombre, etichetta + "_radd_ombre");
        }

        if (RespiroFiatiMidi(brano, brano + "0", nuovo)) Tieni(nuovo, etichetta + "_respiro");

        for (bool solo : {false, true}) {
            const std::string uscita = cartella_.file(etichetta + (solo ? "_corde_solo.mid" : "_corde_misto.mid"));
            int32_t canale = 0, rumori = 0;
            std::string testo;
            // Only a return value of exactly 1 counts as a written file.
            if (AggiungiRumoriCorde(brano, uscita, canale, rumori, testo, solo, 0) == 1) file_.push_back(uscita);
        }
    }

    void Tieni(const std::string& nome, const std::string& etichetta) {
        const std::string destinazione = cartella_.file(etichetta + ".mid");
        // A rename throws when the move fails, for example across file systems, so the edits'
        // outputs must lie on the same one as the test folder.
        fs::rename(nome, destinazione);
        file_.push_back(destinazione);
    }

    std::string Copia(const std::string& brano, const std::string& etichetta) {
        const std::string copia = cartella_.file(etichetta + ".mid");
        fs::copy_file(brano, copia, fs::copy_options::overwrite_existing);
        return copia;
    }

    const CartellaTest& cartella_;
    std::vector<std::string> file_;
    std::map<std::string, std::string> origine_;
};

}  // namespace

TEST(ModificheMido, OgniUscitaSiApreConGliStessiFatti) {
    // The existence check comes first, so no process is started when the interpreter is absent.
    if (!fs::exists(kPython) || platform::EseguiProgramma(kPython, {"-c", "import mido"}).codiceUscita != 0)
        GTEST_SKIP() << kPython << " with mido is not available";
    StatoRaddoppio.HookConsentiRaddoppio = Consentito;
    CartellaTest cartella;
    TRaccolta raccolta(cartella);
    const std::string prova = cartella.file("completo.mid");
    ScriviBrano(prova, brani_modifiche::BranoCompleto());
    raccolta.Edita(prova, "completo");
    // The comparison includes order, so moving an edit inside EditaTutto means moving its label
    // here.
    EXPECT_EQ(raccolta.Etichette(prova, "completo"),
              (std::vector<std::string>{"bilancia", "percussioni", "canto", "kit", "radd4", "radd5", "radd7",
                                        "radd_main", "radd_ombre", "respiro", "corde_misto", "corde_solo"}))
        << "every edit writes its file for the song made for them";
    const std::vector<std::string> reali = FileMidiReali();
    for (size_t i = 0; i < reali.size(); ++i) raccolta.Edita(reali[i], "reale" + std::to_string(i));
    // The hook is global, so it is put back once the last edit has run.
    ReimpostaStatoRaddoppio();

    // The real songs go through mido too: an output is only asked to be valid when mido reads
    // the song it was made from (a song whose header lies about its length stays damaged).
    std::vector<std::string> argomenti = {kScriptMido};
    argomenti.insert(argomenti.end(), reali.begin(), reali.end());
    argomenti.insert(argomenti.end(), raccolta.File().begin(), raccolta.File().end());
    platform::OpzioniProcesso opzioni;
    opzioni.erroriUniti = false;
    platform::OpzioniAttesa attesa;
    attesa.limiteMs = 300'000;
    const platform::RisultatoProgramma mido = platform::EseguiProgramma(kPython, argomenti, opzioni, attesa);
    ASSERT_EQ(mido.codiceUscita, 0) << mido.errore << mido.errori;
    std::map<std::string, std::string> errori;
    const std::map<std::string, TFatti> letti = LeggiMido(mido.uscita, errori);
    size_t controllati = 0;
    for (const std::string& f : raccolta.File()) {
        // Errors are looked up by the source song. The song made for the test is not among the
        // script's arguments, so its outputs are not excused this way.
        if (errori.count(raccolta.Origine(f)) != 0) continue;
        ++controllati;
        EXPECT_EQ(errori.count(f), 0u) << f << ": " << errori[f];
        const auto it = letti.find(f);
        // This one must stop the test, because the iterator is dereferenced just below.
        ASSERT_NE(it, letti.end()) << f;
        const TFatti nostri = FattiNostri(f);
        EXPECT_EQ(it->second.Usati, nostri.Usati) << f;
        EXPECT_EQ(it->second.Programmi, nostri.Programmi) << f;
        EXPECT_EQ(it->second.Note, nostri.Note) << f;
    }
    // The made song alone accounts for 12 checked outputs, so passing takes at least a 13th, from
    // a real song that mido could read.
    EXPECT_GT(controllati, raccolta.Etichette(prova, "completo").size());
    std::cout << "[          ] " << controllati << " of " << raccolta.File().size() << " outputs of "
              << reali.size() + 1 << " songs read by mido\n";
}
