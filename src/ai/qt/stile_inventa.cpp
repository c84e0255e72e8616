#include "ai/qt/stile_inventa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "ai/qt/controlli_inventa.h"
#include "platform/qt/chiamate_accodate.h"
#include "platform/testo_ascii.h"

namespace {

struct TStile {
    const char* Italiano;
    const char* Inglese;
    const char* TagFile;
    const char* Prompt;
};

// Index 0 adds nothing to the prompt or to the file name.
const TStile kStili[] = {
    {"Nessuno (come l’originale)", "None (like the original)", "", ""},
    {"Reggae", "Reggae", "reggae", "reggae"},
    {"Blues lento", "Slow blues", "blues", "slow blues"},
    {"Rock", "Rock", "rock", "rock"},
    {"Pop", "Pop", "pop", "pop"},
    {"Jazz", "Jazz", "jazz", "jazz"},
    {"Folk acustico", "Acoustic folk", "folk", "acoustic folk"},
    {"Country", "Country", "country", "country"},
    {"Bossa nova", "Bossa nova", "bossa", "bossa nova"},
    {"Valzer", "Waltz", "valzer", "waltz"},
};

// Refills a drop-down list keeping its index (a negative one becomes 0).
void Riempi(QComboBox* lista, const QStringList& voci) {
    const int indice = std::max(0, lista->currentIndex());
    lista->clear();
    lista->addItems(voci);
    lista->setCurrentIndex(std::min(indice, static_cast<int>(voci.size()) - 1));
}

}  // namespace

TStileInventa::TStileInventa(QWidget* genitore, std::function<void()> trascriviCambiato) : QGroupBox(genitore) {
    setObjectName(QStringLiteral("GruppoStile"));
    setGeometry(Sc(24), Sc(456), Sc(640), Sc(142));
    TemaGruppo(this);
    FStileScelta = CreaControllo<QComboBox>(this, "FStileScelta", 16, 14, 220, 30);
    FStile = CreaControllo<QLineEdit>(this, "FStile", 248, 14, 376, 30);
    FLblAiutoStile = EtichettaInventa(this, "FLblAiutoStile", 16, 46, 608, 30, TemaMut);
    FLblAiutoStile->setWordWrap(true);
    AltezzaFontInventa(FLblAiutoStile, 11);
    FTrascriviTesto = CreaControllo<QCheckBox>(this, "FTrascriviTesto", 16, 82, 300, 24);
    FTrascriviTesto->setChecked(true);
    connect(FTrascriviTesto, &QCheckBox::clicked, this,
            platform::Protetto([cambiato = std::move(trascriviCambiato)] { cambiato(); }));
    FLinguaTesto = CreaControllo<QComboBox>(this, "FLinguaTesto", 330, 80, 220, 28);
}

void TStileInventa::AggiornaLingua() {
    setTitle(QL("Suggerimento di stile (facoltativo)", "Style hint (optional)"));
    FTrascriviTesto->setText(QL("Trascrivi anche il testo", "Also transcribe the lyrics"));
    Riempi(FLinguaTesto, {QL("Lingua: automatica", "Language: automatic"), QL("Italiano", "Italian"),
                          QL("Inglese", "English"), QL("Spagnolo", "Spanish"), QL("Francese", "French")});
    FLblAiutoStile->setText(
        QL("Scegli uno stile dall’elenco e, se vuoi, affinalo con poche parole (es. \"chitarra acustica\"). Lo "
           "stile pesa di più con variazione Alta o Libera; è un suggerimento, non sceglie gli strumenti con "
           "precisione.",
           "Pick a style from the list and, if you like, refine it with a few words (e.g. \"acoustic guitar\"). "
           "Style weighs more with High or Free variation; it is a hint and does not pick instruments precisely."));
    QStringList stili;
    for (const TStile& stile : kStili) stili << QL(stile.Italiano, stile.Inglese);
    Riempi(FStileScelta, stili);
}

void TStileInventa::Abilita(bool abilitati) {
    FTrascriviTesto->setEnabled(abilitati);
    FLinguaTesto->setEnabled(abilitati && FTrascriviTesto->isChecked());
}

std::string TStileInventa::TagStile() const {
    const int indice = FStileScelta->currentIndex();
    return indice >= 1 && indice <= 9 ? kStili[indice].TagFile : "";
}

std::string TStileInventa::PromptStile() const {
    const int indice = FStileScelta->currentIndex();
    std::string prompt = indice >= 1 && indice <= 9 ? kStili[indice].Prompt : "";
    const std::string parole = Rifilato(FStile->text().toStdString());
    if (!parole.empty()) {
        if (!prompt.empty()) prompt += ", ";
        prompt += parole;
    }
    return prompt;
}

std::string TStileInventa::CodiceLingua() const {
    static const char* const kCodici[] = {"auto", "it", "en", "es", "fr"};
    const int indice = FLinguaTesto->currentIndex();
    return indice >= 0 && indice <= 4 ? kCodici[indice] : "auto";
}
