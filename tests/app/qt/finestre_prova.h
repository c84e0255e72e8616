#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/ambiente_prova.h"
#include "services/cartelle.h"
#include "services/lingua.h"
#include "services/percorsi_programmi.h"
#include "app/qt/accesso.h"
#include "app/qt/finestre_avvio.h"
#include "platform/chiamata_gui.h"
#include "platform/qt/chiamate_accodate.h"
#include "support/cartelle_utente_prova.h"
#include "support/dialoghi_finti.h"
#include "support/file_temp.h"
#include "support/programmi_finti.h"
#include "services/stato_servizi.h"

// The program's windows made as at start, in a home folder of their own, with stand-ins for
// the outside programs and nothing else on PATH (no curl, no browser), and dialogs answered
// by the test.
class FinestreProva : public ::testing::Test {
protected:
    void SetUp() override {
        ambiente.Imposta("PATH", dir.file("bin"));
        for (const char* nome : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) ambiente.Togli(nome);
        ScriviProgrammiAvvio(dir.file("bin"));
        ReimpostaStatoServizi();
        SetLanguage(langIT);
        platform::InstallaChiamateSincronizzate();
    }

    void TearDown() override {
        ChiudiFinestre();
        platform::ImpostaEsecutoreGUI(nullptr);
        ReimpostaStatoServizi();
        SetLanguage(langIT);
    }

    // The saved language ("" none), then the five windows.
    void Avvia(const QStringList& argomenti = {}, const std::string& lingua = "") {
        if (!lingua.empty()) std::ofstream(PercorsoIniPrincipale()) << "[Impostazioni]\nLingua=" << lingua << "\n";
        CreaFinestrePermanenti(argomenti);
    }

    static void Elabora() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    std::string Impostazioni() const {
        return ContenutoFile(PercorsoIniPrincipale());
    }

    CartellaTest dir;
    AmbienteProva ambiente;
    CartelleUtenteProva casa{dir.percorso()};
    DialoghiFinti dialoghi;
};
