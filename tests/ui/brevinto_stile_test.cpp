// The arrangement check of a styled version, as the window runs it before every job.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "services/log_diagnosi.h"
#include "services/sidecar.h"
#include "services/stato_servizi.h"
#include "styles/catalogo_stili.h"
#include "support/canzone_prova.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "ui/brevinto.h"

namespace fs = std::filesystem;
using namespace canzone_prova;

namespace {

// Builds a one-track song and a version whose settings name it as origin, then aligns the window's
// grid twice and reads the diagnostic log. The arrangement check must leave its heading in the log
// exactly once, however often the alignment runs before a job.
TEST(BrevintoStile, ControlloArrangiamentoUnaVoltaPrimaDeiLavori) {
    CartellaTest dir;
    CartelleUtenteProva casa{dir.percorso()};
    DialoghiFinti dialoghi;
    ReimpostaStatoServizi();
    {
        // The inner block destroys the window before the service states are reset below.
        TFbrevinto f;
        TArrayEventi basso{Programma(0, 1, 33)};
        for (int i = 0; i < 4; ++i) AggiungiNota(basso, i * 480, 400, 1, 20, 90);
        const std::string origine = ScriviCanzone(dir.file("brano.mid"), {basso});
        const std::string versione = ScriviCanzone(dir.file("brano_ballad_morbida.mid"), {basso});
        TSceltaStile s = SceltaStileDefault();
        // These settings make the second file a styled version; both files hold the same notes.
        ScriviStileIni(PercorsoSidecar(versione), "Stile", s, origine);
        f.f_midikar->ImpostaFileName(versione);
        f.AllineaGrigliaAlMotore();
        f.AllineaGrigliaAlMotore();
        std::ifstream in(PercorsoLogDiagnosi());
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string intestazione =
            "===== CONTROLLO ARRANGIAMENTO (stile \"Ballad morbida acustica\", tonalita 0)";
        const size_t primo = log.find(intestazione);
        ASSERT_NE(primo, std::string::npos) << log;
        // Searching from one character past the first heading finds a repeat, which the second
        // alignment must not produce.
        EXPECT_EQ(log.find(intestazione, primo + 1), std::string::npos) << log;
    }
    ReimpostaStatoServizi();
}

}  // namespace
