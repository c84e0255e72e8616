/*
 * Checks a two-stage role report by comparing whole output files as text. The first stage turns
 * stem names, their loudness profiles and the global role map into one row per channel and 100 ms
 * window; the second reads such a table back and merges neighbouring rows into intervals. The
 * stages share nothing but the table's format, so the interval test feeds handwritten rows. For
 * the first stage the song has to be set as the role source and prepared before the test puts its
 * own roles in the map.
 */
#include "balance/rapporti_ruoli.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "balance/banco_regole.h"
#include "balance/brani_ruoli.h"
#include "platform/file_binario.h"
#include "support/file_temp.h"

namespace {

using namespace banco_regole;
using namespace brani_ruoli;

// A missing file comes back as a marker text, so a report that was not written shows up as such in
// a failed comparison and cannot pass for an empty one.
std::string Leggi(const std::string& percorso) {
    std::vector<uint8_t> b;
    return platform::LeggiFileBinario(percorso, b) ? std::string(b.begin(), b.end()) : std::string("(nessun file)");
}

// Serves both as expected output of the first stage and as input of the second, which therefore
// has to skip the # lines and the column names.
const std::string kTestaBase =
    "# Diagnosi sola lettura degli stem renderizzati; nessuna correzione MIDI/audio applicata dal report.\n"
    "# I suggerimenti indicano regole da valutare: non sono attivate automaticamente.\n"
    "# Silenzi/livelli <= -65 dB sono NA nei confronti e non generano suggerimenti.\n"
    "# Risposta=breve frase vicino alla fine del canto; abbellimento=breve frase isolata prima o sopra il canto. Entrambe "
    "sono in primo piano.\n"
    "# G contiene le escursioni sostenute rispetto alla mediana originale della frase solistica; accompagna le differenze "
    "volute tra sezioni. La guida entra nella classificazione solo se renderizzata; I non modifica i candidati incerti.\n"
    "secondi\tcanale\truolo_stimato\tconfidenza\tattivo\trisposta_guida\tabbellimento\tsolo_strumentale_certo\t"
    "candidato_lungo_incerto\tlivello_db\tvs_mediana_batteria_pct\tvs_accompagnamenti_attivi_pct\tvs_gruppo_solisti_pct\t"
    "regole_da_valutare\n";

class RapportiRuoli : public BancoRegole {
protected:
    CartellaTest cartella;
};

// Two windows of second 0 for an embellishing part, an accompaniment (silent in the second
// window), an uncertain part, a long candidate and the drums: levels against the drums, the
// active accompaniment (the drums where there is none) and the soloists, with the rules worth
// a look. A stem without a channel in its name gives no rows.
TEST_F(RapportiRuoli, BaseDiagnosis) {
    const std::string midi = ScriviCanzone(cartella.file("brano.mid"), {Parte(0, 0, {{0.0, 1.9, 60}})});
    ImpostaSorgenteRuoli(midi);
    ASSERT_TRUE(PreparaRuoli(midi, -1, false));
    TMappaRuoli& mappa = StatoMappaRuoli.MappaRuoli;
    // The first index is the zero-based channel and the second the second of the song; names and
    // rows count channels from 1, so mappa[9] belongs to _ch10.
    mappa[0][0] = Abbellimento();
    mappa[1][0] = Accompagna();
    mappa[2][0] = Incerto();
    mappa[3][0] = banco_regole::Candidato();
    mappa[9][0] = Ruolo(rmBase, 1.0);
    const std::vector<std::string> stem = {"/s/a_ch1.wav", "/s/a_ch2.wav", "/s/a_ch3.wav", "/s/a_ch4.wav", "/s/a_ch10.wav",
                                           "/s/nessuno.wav"};
    // Entries pair with the stems by position. Percentages are amplitude ratios: channel 1 at -14
    // against drums at -20 is 6 dB, or 199.5. The soloist column compares the whole group with its
    // backing, so it repeats down a window: -14 against -26 gives 398.1, then, with the
    // accompaniment silent, -30 against the drums' -20 gives 31.6. The long candidate at -10 does
    // not move the group level.
    const TInviluppiRuoli profili = {{-14, -30}, {-26, -65}, {-10, -30}, {-10, -10}, {-20, -20}, {-20, -20}};
    const std::string tsv = cartella.file("base.tsv");
    SalvaDiagnosiBaseRuoli(tsv, stem, profili, -1);
    EXPECT_EQ(Leggi(tsv), kTestaBase +
                              "0.0\t1\tprotagonista\t0.90\t1\t0\t1\t0\t0\t-14.0\t199.5\t398.1\t398.1\tG\n"
                              "0.1\t1\tprotagonista\t0.90\t1\t0\t1\t0\t0\t-30.0\t31.6\tNA\t31.6\tG\n"
                              "0.0\t2\taccompagnamento\t0.85\t1\t0\t0\t0\t0\t-26.0\t50.1\t100.0\t398.1\t\n"
                              "0.1\t2\taccompagnamento\t0.85\t1\t0\t0\t0\t0\tNA\tNA\tNA\tNA\t\n"
                              "0.0\t3\tincerto\t0.00\t1\t0\t0\t0\t0\t-10.0\t316.2\t631.0\t398.1\t\n"
                              "0.1\t3\tincerto\t0.00\t1\t0\t0\t0\t0\t-30.0\t31.6\tNA\t31.6\tF?\n"
                              "0.0\t4\tprotagonista\t0.50\t1\t0\t0\t0\t1\t-10.0\t316.2\t631.0\t398.1\tI\n"
                              "0.1\t4\tprotagonista\t0.50\t1\t0\t0\t0\t1\t-10.0\t316.2\tNA\t31.6\tI\n"
                              "0.0\t10\tbase\t1.00\t1\t0\t0\t0\t0\t-20.0\t100.0\t199.5\t398.1\t\n"
                              "0.1\t10\tbase\t1.00\t1\t0\t0\t0\t0\t-20.0\t100.0\tNA\t31.6\t\n");

    // Without the drums every ratio against them is missing.
    const std::vector<std::string> senza = {"/s/a_ch2.wav"};
    // The role map still has channel 10 as the base, so it is the absence of a drum stem that
    // makes the ratio NA. The lone accompaniment is its own reference, hence 100.0.
    SalvaDiagnosiBaseRuoli(tsv, senza, {{-26, -26}}, -1);
    EXPECT_EQ(Leggi(tsv), kTestaBase + "0.0\t2\taccompagnamento\t0.85\t1\t0\t0\t0\t0\t-26.0\tNA\t100.0\tNA\t\n"
                                       "0.1\t2\taccompagnamento\t0.85\t1\t0\t0\t0\t0\t-26.0\tNA\t100.0\tNA\t\n");

    ImpostaSorgenteRuoli(cartella.file("manca.mid"));
    SalvaDiagnosiBaseRuoli(cartella.file("nulla.tsv"), stem, profili, -1);
    EXPECT_FALSE(std::filesystem::exists(cartella.file("nulla.tsv"))) << "no role map, no report";
}

// Contiguous windows of one channel with the same role and flags make an interval; a single
// window, a gap of 0.2 s or an inactive row ends it. Medians per column, "NA" without values;
// the rule cells as a sorted set of whole texts.
TEST_F(RapportiRuoli, Intervals) {
    const std::string base = cartella.file("base.tsv");
    // The 0.8 row stands alone between an inactive row and a change of the embellishment flag, so
    // it is dropped. So is 0.9, whose next row has no readable time. Channel 2 has no levels at
    // all and still forms an interval.
    const std::string righe =
        "0.0\t1\tprotagonista\t0.90\t1\t0\t1\t0\t0\t-14.0\t199.5\t398.1\t398.1\tG\n"
        "0.1\t1\tprotagonista\t0.90\t1\t0\t1\t0\t0\t-12.0\t250.0\tNA\t300.0\tG,F\n"
        "0.2\t1\tprotagonista\t0.90\t1\t0\t1\t0\t0\t-13.0\t220.0\tNA\tNA\t G \n"
        "0.5\t1\tprotagonista\t0.90\t1\t0\t1\t0\t0\t-13.0\t220.0\tNA\tNA\t\n"
        "0.6\t1\tprotagonista\t0.90\t1\t0\t1\t0\t0\t-13.0\t220.0\tNA\tNA\t\n"
        "0.7\t1\tprotagonista\t0.90\t0\t0\t1\t0\t0\t-13.0\t220.0\tNA\tNA\t\n"
        "0.8\t1\tprotagonista\t0.90\t1\t0\t1\t0\t0\t-13.0\t220.0\tNA\tNA\t\n"
        "0.9\t1\tprotagonista\t0.90\t1\t0\t0\t0\t0\t-13.0\t220.0\tNA\tNA\t\n"
        "x\t1\tprotagonista\t0.90\t1\t0\t0\t0\t0\t-13.0\t220.0\tNA\tNA\t\n"
        "\n"
        "0.0\t2\taccompagnamento\t0.85\t1\t0\t0\t0\t0\tNA\tNA\tNA\tNA\t\n"
        "0.1\t2\taccompagnamento\t0.85\t1\t0\t0\t0\t0\tNA\tNA\tNA\tNA\t\n";
    const std::string tutto = kTestaBase + righe;
    ScriviFile(base, Bytes(tutto.begin(), tutto.end()));
    const std::string tsv = cartella.file("intervalli.tsv");
    SalvaRapportoRuoliDiagnostico(tsv, base);
    // The end is the start of the last window, so 0.0 to 0.2 lasts 0.3 s. With two values the
    // median is the upper one: 300.0 and 398.1 give 398.1. The rule cells G, "G,F" and " G " are
    // trimmed and reduced to G and "G,F", which join as G,G,F.
    EXPECT_EQ(Leggi(tsv),
              "# Riepilogo diagnostico in sola lettura; non applica correzioni audio o MIDI.\n"
              "# Intervalli contigui per ruolo, aggregati da finestre di 100 ms; frammenti isolati da 100 ms esclusi.\n"
              "inizio_sec\tfine_sec\tdurata_sec\tcanale\truolo\tconfidenza_mediana\trisposta_guida\tabbellimento\t"
              "solo_strumentale_certo\tcandidato_lungo_incerto\tlivello_db_mediana\tvs_mediana_batteria_pct_mediana\t"
              "vs_accompagnamenti_attivi_pct_mediana\tvs_gruppo_solisti_pct_mediana\tregole_da_valutare\n"
              "0.0\t0.2\t0.3\t1\tprotagonista\t0.9\t0\t1\t0\t0\t-13.0\t220.0\t398.1\t398.1\tG,G,F\n"
              "0.5\t0.6\t0.2\t1\tprotagonista\t0.9\t0\t1\t0\t0\t-13.0\t220.0\tNA\tNA\t\n"
              "0.0\t0.1\t0.2\t2\taccompagnamento\t0.8\t0\t0\t0\t0\tNA\tNA\tNA\tNA\t\n");

    // Neither a missing table nor an empty output name may throw; the first must also leave no
    // output behind.
    SalvaRapportoRuoliDiagnostico(cartella.file("nulla.tsv"), cartella.file("manca.tsv"));
    SalvaRapportoRuoliDiagnostico("", base);
    EXPECT_FALSE(std::filesystem::exists(cartella.file("nulla.tsv")));
}

}  // namespace
