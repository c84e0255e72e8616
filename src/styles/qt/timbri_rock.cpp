#include "styles/qt/timbri_rock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "analysis/analisi_canali.h"
#include "analysis/gm_strumenti.h"
#include "platform/dialoghi.h"
#include "platform/qt/apertura_finestra.h"
#include "services/lingua.h"
#include "soundfonts/sf2_preset.h"

namespace {

QString T(const char* it, const char* en) { return QString::fromUtf8(GetLanguage() == langEN ? en : it); }

struct TOpzione {
    const char* It;
    const char* En;
    int32_t Programma;
};

// The timbres offered for a channel's family and the one preselected.
std::vector<TOpzione> Opzioni(int32_t primo, int32_t& scelta) {
    std::vector<TOpzione> o = {{"Conserva originale", "Keep original", -1}};
    scelta = 0;
    if (primo >= 0 && primo <= 7) {
        o.push_back({"Piano brillante", "Bright piano", 1});
        o.push_back({"Honky-tonk", "Honky-tonk", 3});
        if (primo == 0) scelta = 1;
    } else if (primo >= 24 && primo <= 31) {
        o.push_back({"Chitarra elettrica clean", "Electric guitar (clean)", 27});
        o.push_back({"Chitarra elettrica muted", "Electric guitar (muted)", 28});
        o.push_back({"Chitarra overdrive", "Overdriven guitar", 29});
        if (primo == 26) scelta = 1;
    } else if (primo >= 32 && primo <= 39) {
        o.push_back({"Basso elettrico a plettro", "Electric bass (pick)", 34});
        o.push_back({"Basso elettrico finger", "Electric bass (finger)", 33});
        if (primo == 32) scelta = 1;
    }
    return o;
}

QLabel* Etichetta(QWidget* genitore, const QString& testo, int x, int y, int l, int a) {
    auto* e = new QLabel(testo, genitore);
    e->setWordWrap(true);
    e->setGeometry(x, y, l, a);
    return e;
}

bool SoundFontHaTimbri(const std::string& soundFont, const TProgrammiRock& scelti, int32_t& canale) {
    std::string estensione = std::filesystem::path(soundFont).extension().string();
    std::transform(estensione.begin(), estensione.end(), estensione.begin(), ::tolower);
    std::error_code ec;
    const bool sf2 = estensione == ".sf2" && std::filesystem::is_regular_file(soundFont, ec);
    for (canale = 0; canale < 16; ++canale) {
        if (scelti[canale] < 0) continue;
        if (!sf2 || Sf2HaPreset(soundFont, canale == 9 ? 128 : 0, scelti[canale]) != 1) return false;
    }
    return true;
}

}  // namespace

bool ScegliTimbriRock(const std::string& sorgente, const std::string& soundFont, TProgrammiRock& programmi,
                      bool& batteriaAsciutta, bool& equilibraCassaRullante) {
    programmi.fill(-1);
    batteriaAsciutta = false;
    equilibraCassaRullante = false;
    TCanaliInfoArray info;
    if (!AnalizzaMidiCanali(sorgente, info)) {
        platform::MostraMessaggio(T("MIDI non leggibile.", "Cannot read MIDI.").toStdString(),
                                  platform::TipoMessaggio::tmErrore);
        return false;
    }
    QDialog dialogo;
    dialogo.setObjectName(QStringLiteral("ScegliTimbriRock"));
    platform::ApriNelloSchermo(&dialogo);
    dialogo.setWindowTitle(T("Rock blues — strumenti", "Rock blues — instruments"));
    dialogo.setFixedSize(700, 600);
    Etichetta(&dialogo,
              T("Scegli i timbri per ogni parte. Le proposte non riconoscono automaticamente il ruolo solista: puoi "
                "conservare qualsiasi strumento. Sax e altre famiglie restano invariati.",
                "Choose timbres for each part. Suggestions do not identify solo parts automatically: you can keep any "
                "instrument. Sax and other families are preserved."),
              12, 12, 674, 44)
        ->setObjectName(QStringLiteral("LabelIntro"));
    auto* scorri = new QScrollArea(&dialogo);
    scorri->setObjectName(QStringLiteral("ScrollTimbri"));
    scorri->setGeometry(12, 70, 676, 330);
    scorri->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* righe = new QWidget;
    std::array<QComboBox*, 16> liste{};
    int y = 8;
    for (int32_t c = 0; c < 16; ++c) {
        if (c == 9 || !info[c].Usato) continue;
        const QString nome = T("Canale ", "Channel ") + QString::number(c + 1) + QStringLiteral(": ") +
                             QString::fromStdString(NomeStrumentoGM(info[c].Programma));
        Etichetta(righe, nome, 12, y + 5, 310, 44)->setObjectName(QStringLiteral("LabelCanale%1").arg(c + 1));
        auto* lista = new QComboBox(righe);
        lista->setObjectName(QStringLiteral("cb_timbro%1").arg(c + 1));
        lista->setGeometry(330, y, 310, 30);
        int32_t scelta = 0;
        for (const TOpzione& o : Opzioni(info[c].Programma, scelta)) lista->addItem(T(o.It, o.En), o.Programma);
        lista->setCurrentIndex(scelta);
        liste[c] = lista;
        y += 52;
    }
    righe->setFixedSize(650, y + 8);
    scorri->setWidget(righe);
    const bool batteria = info[9].Usato;
    auto* asciutta = new QCheckBox(T("Batteria asciutta: kit Standard, intensita' originale e tom piu' discreti",
                                     "Dry drums: Standard kit, original intensity and softer toms"),
                                   &dialogo);
    asciutta->setObjectName(QStringLiteral("cb_batteriaAsciutta"));
    asciutta->setGeometry(18, 412, 660, 28);
    auto* equilibra = new QCheckBox(T("Equilibra cassa e rullante nel contesto (con Bilancia i volumi)",
                                      "Balance kick and snare in context (requires Balance volumes)"),
                                    &dialogo);
    equilibra->setObjectName(QStringLiteral("cb_equilibraCorpo"));
    equilibra->setGeometry(18, 444, 660, 28);
    for (QCheckBox* b : {asciutta, equilibra}) {
        b->setChecked(batteria);
        b->setEnabled(batteria);
    }
    Etichetta(&dialogo,
              T("Conferma i timbri per Rock blues. Il livello Interpretazione resta separato. Ascolta poi con "
                "Preascolto; Torna all'originale e' nella finestra Arrangiamento.",
                "Confirm Rock blues timbres. Interpretation remains a separate level. Then listen with Preview; Back "
                "to original is in the Arrangement window."),
              12, 480, 674, 60)
        ->setObjectName(QStringLiteral("LabelConferma"));
    auto* annulla = new QPushButton(T("Annulla", "Cancel"), &dialogo);
    annulla->setObjectName(QStringLiteral("bt_annulla"));
    annulla->setGeometry(430, 552, 120, 32);
    auto* conferma = new QPushButton(T("Conferma", "Confirm"), &dialogo);
    conferma->setObjectName(QStringLiteral("bt_conferma"));
    conferma->setGeometry(558, 552, 125, 32);
    conferma->setDefault(true);
    QObject::connect(annulla, &QPushButton::clicked, &dialogo, &QDialog::reject);
    QObject::connect(conferma, &QPushButton::clicked, &dialogo, &QDialog::accept);
    if (dialogo.exec() != QDialog::Accepted) return false;
    TProgrammiRock scelti;
    scelti.fill(-1);
    for (int32_t c = 0; c < 16; ++c)
        if (liste[c]) scelti[c] = liste[c]->currentData().toInt();
    if (asciutta->isChecked()) scelti[9] = 0;
    int32_t canale = 0;
    if (!SoundFontHaTimbri(soundFont, scelti, canale)) {
        platform::MostraMessaggio(T("Il SoundFont globale SF2 deve contenere ogni timbro scelto. Controlla il canale ",
                                    "The global SF2 must contain every selected timbre. Check channel ")
                                          .toStdString() +
                                      std::to_string(canale + 1),
                                  platform::TipoMessaggio::tmErrore);
        return false;
    }
    programmi = scelti;
    batteriaAsciutta = asciutta->isChecked();
    equilibraCassaRullante = equilibra->isChecked();
    return true;
}
