/*
 * Checks the theme helpers by applying them to real Qt objects and reading back the text,
 * geometry, palette or tooltip they leave. Caption, scaling and colour functions are tested on
 * plain values, while the window tests each build their own widget tree. For the generic pass,
 * small builders create controls with known old colours, one call restyles the whole tree, and the
 * resulting colours are compared with the theme's constants. The last test calls the placing
 * helpers one after another on a single window, so its checks on child order and count depend on
 * when they run.
 */
#include "platform/qt/tema.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QWidget>

namespace {

// A caption made of a name (a style, a bank's file) shows every ampersand it holds: the menu
// draws the text as the action's icon text, with the mnemonic markers taken out.
TEST(Tema, CaptionLetteraleMostraOgniAmpersand) {
    // Unescaped, "R&B" would lose its ampersand as a mnemonic marker and "A&&B" would show just
    // one; the cases also put the marker first, last and nowhere.
    for (const char* nome : {"R&B", "Rock & Roll", "&Inizio", "Fine&", "A&&B", "Senza segni"}) {
        QAction voce(platform::CaptionLetterale(std::string(nome)));
        EXPECT_EQ(voce.iconText().toStdString(), nome);
    }
}

// A caption in a control too narrow for it ends in "…" with the whole text heading the hint;
// once the control is wide enough the whole caption shows and the hint is the control's own.
TEST(Tema, TestoAdattatoAllaLarghezza) {
    QWidget finestra;
    auto* etichetta = new QLabel(&finestra);
    auto* casella = new QCheckBox(&finestra);
    const QString testo = QStringLiteral("Scegli il file jpg/png per sfondo:");
    const QString suggerimento = QStringLiteral("Il file resta dov'e'.");
    finestra.show();  // a hidden control hears of its new size only when it is shown
    // The same steps run on a label and a checkbox, whose text() belongs to different classes,
    // hence the choice by pointer below.
    for (QWidget* controllo : {static_cast<QWidget*>(etichetta), static_cast<QWidget*>(casella)}) {
        SCOPED_TRACE(controllo->metaObject()->className());
        controllo->resize(80, 24);
        platform::TestoAdattato(controllo, testo, suggerimento);
        const QString stretto = etichetta == controllo ? etichetta->text() : casella->text();
        EXPECT_TRUE(stretto.endsWith(QChar(0x2026))) << stretto.toStdString();
        // chopped(1) drops the ellipsis, a single character; what is left must be an untouched
        // beginning of the full text.
        EXPECT_TRUE(testo.startsWith(stretto.chopped(1))) << stretto.toStdString();
        EXPECT_EQ(controllo->toolTip().toStdString(), (testo + QStringLiteral("\n\n") + suggerimento).toStdString());
        // TestoAdattato is not called again: widening the control must by itself restore the text
        // and reduce the hint to its own words.
        controllo->resize(600, 24);
        EXPECT_EQ((etichetta == controllo ? etichetta->text() : casella->text()).toStdString(), testo.toStdString());
        EXPECT_EQ(controllo->toolTip().toStdString(), suggerimento.toStdString());
    }
}

// The result is (value * dpi + 48) div 96, with dpi raised to at least 96. For 13 at 120 dpi: 1560
// + 48 = 1608, and 1608 div 96 = 16. At 72 dpi the value 24 stays 24 instead of shrinking to 18.
TEST(Tema, ScaleNeverBelow96Dpi) {
    EXPECT_EQ(ScalaDpi(24, 72), 24);
    EXPECT_EQ(ScalaDpi(24, 96), 24);
    EXPECT_EQ(ScalaDpi(24, 144), 36);
    EXPECT_EQ(ScalaDpi(24, 192), 48);
    EXPECT_EQ(ScalaDpi(13, 120), 16);
    EXPECT_EQ(ScalaDpi(-13, 96), -12);  // (-1248 + 48) div 96 truncates toward zero
    EXPECT_EQ(Sc(1360), 1360);  // the test screen runs at 96 dpi
}

TEST(Tema, ColoursGlyphsAndLuma) {
    EXPECT_EQ(TemaBg, QColor(244, 246, 245));
    EXPECT_EQ(TemaAcc, QColor(47, 125, 107));
    EXPECT_EQ(TemaGlifo(0), QString::fromUtf8("♫"));
    EXPECT_EQ(TemaGlifo(3), QString::fromUtf8("›"));
    EXPECT_EQ(TemaGlifo(7), QString::fromUtf8("→"));
    // An index on either side of the glyph table gives an empty string rather than an error.
    EXPECT_EQ(TemaGlifo(8), QString());
    EXPECT_EQ(TemaGlifo(-1), QString());
    EXPECT_EQ(Luminanza(QColor(255, 255, 255)), 255);
    EXPECT_EQ(Luminanza(QColor(200, 200, 200)), 200);
    // Green weighs 0.587 in the usual luma formula: 255 * 0.587 = 149.685, cut to 149. Equal
    // channels give back their own value, as with 200 above.
    EXPECT_EQ(Luminanza(QColor(0, 255, 0)), 149);
}

// The click handler does nothing, but its presence is what makes the generic pass treat the panel
// as a button; compare fermo, which has none and keeps its colour.
platform::Pannello* PannelloCliccabile(QWidget* genitore, const QColor& colore, const QString& caption) {
    auto* pannello = new platform::Pannello(genitore);
    pannello->ImpostaColore(colore);
    pannello->ImpostaCaption(caption);
    platform::Eventi(pannello).OnClick = [](QWidget*) {};
    return pannello;
}

// Sets the colour in the label's own palette, so the pass finds an explicit colour to translate
// instead of an inherited one.
QLabel* EtichettaColorata(QWidget* genitore, const QColor& colore) {
    auto* etichetta = new QLabel(QStringLiteral("x"), genitore);
    QPalette tavolozza = etichetta->palette();
    tavolozza.setColor(QPalette::WindowText, colore);
    etichetta->setPalette(tavolozza);
    return etichetta;
}

QColor ColoreTesto(const QWidget* controllo) { return controllo->palette().color(QPalette::WindowText); }

TEST(Tema, GenericPassBringsTheDarkLookToTheLightTheme) {
    QWidget finestra;
    auto* interno = new QWidget(&finestra);  // a plain container, visited depth first
    // The next three panels share one dark red, so only their wording can separate them: "Chiudi"
    // and "Annulla" become secondary buttons, "Salva" takes the chip colour with accent text.
    auto* chiudi = PannelloCliccabile(interno, QColor(128, 0, 0), QStringLiteral("Chiudi"));
    auto* salva = PannelloCliccabile(&finestra, QColor(128, 0, 0), QStringLiteral("Salva"));
    auto* annulla = PannelloCliccabile(&finestra, QColor(128, 0, 0), QString());
    // The panel's caption is empty, so the word that decides its style has to be found in this
    // child label.
    new QLabel(QStringLiteral("Annulla"), annulla);
    auto* primario = PannelloCliccabile(&finestra, QColor(59, 119, 183), QStringLiteral("Crea"));
    auto* fermo = new platform::Pannello(&finestra);
    fermo->ImpostaColore(QColor(59, 119, 183));

    auto* bianca = EtichettaColorata(interno, Qt::white);
    // Greys are sorted by luma: 200 becomes normal text and 180 muted text, so the dividing value
    // lies between them.
    auto* grigiaChiara = EtichettaColorata(&finestra, QColor(200, 200, 200));
    auto* grigia = EtichettaColorata(&finestra, QColor(180, 180, 180));
    auto* lime = EtichettaColorata(&finestra, QColor(0, 255, 0));
    auto* aqua = EtichettaColorata(&finestra, QColor(0, 255, 255));
    auto* verde = EtichettaColorata(&finestra, QColor(0, 250, 0));  // dark by luma, no old highlight
    auto* nera = EtichettaColorata(&finestra, Qt::black);
    // Has no palette of its own. The pass must not give it one, or the label would stop following
    // its parent's colours.
    auto* propria = new QLabel(QStringLiteral("x"), &finestra);
    // The same white as bianca, which turns dark; here it must stay white because the parent is an
    // accent-coloured button.
    auto* inPulsante = EtichettaColorata(primario, Qt::white);
    auto* casella = new QCheckBox(QStringLiteral("x"), &finestra);
    QPalette chiara = casella->palette();
    chiara.setColor(QPalette::WindowText, QColor(230, 230, 230));
    casella->setPalette(chiara);
    auto* slider = new QSlider(Qt::Horizontal, &finestra);
    slider->setTickPosition(QSlider::TicksBelow);

    TemaApplicaGenerico(&finestra);

    EXPECT_EQ(finestra.palette().color(QPalette::Window), TemaBg);
    EXPECT_EQ(chiudi->Colore(), TemaSec);
    EXPECT_EQ(ColoreTesto(chiudi), TemaTxt);
    EXPECT_EQ(salva->Colore(), TemaChip);
    EXPECT_EQ(ColoreTesto(salva), TemaAcc);
    EXPECT_EQ(annulla->Colore(), TemaSec);
    EXPECT_EQ(primario->Colore(), TemaAcc);
    EXPECT_EQ(ColoreTesto(primario), QColor(Qt::white));
    EXPECT_EQ(fermo->Colore(), QColor(59, 119, 183));  // no click handler: left as it was
    EXPECT_EQ(ColoreTesto(bianca), TemaTxt);
    EXPECT_EQ(ColoreTesto(grigiaChiara), TemaTxt);
    EXPECT_EQ(ColoreTesto(grigia), TemaMut);
    EXPECT_EQ(ColoreTesto(lime), TemaAcc);
    EXPECT_EQ(ColoreTesto(aqua), TemaAcc);
    EXPECT_EQ(ColoreTesto(verde), QColor(0, 250, 0));
    EXPECT_EQ(ColoreTesto(nera), QColor(Qt::black));
    EXPECT_FALSE(propria->testAttribute(Qt::WA_SetPalette));
    EXPECT_EQ(ColoreTesto(inPulsante), QColor(Qt::white));  // styled with its button
    EXPECT_EQ(ColoreTesto(casella), TemaTxt);
    EXPECT_EQ(slider->tickPosition(), QSlider::NoTicks);
}

TEST(Tema, BuildersShapeAndPlace) {
    QWidget finestra;
    auto* etichetta = new QLabel(&finestra);
    // The negative size means pixels, giving a 15 pixel font, and the two true flags come out as
    // bold and right-aligned.
    TemaEtichetta(etichetta, 10, 20, 300, 24, TemaMut, true, -15, true);
    EXPECT_EQ(etichetta->geometry(), QRect(10, 20, 300, 24));
    EXPECT_EQ(ColoreTesto(etichetta), TemaMut);
    EXPECT_EQ(etichetta->font().pixelSize(), 15);
    EXPECT_TRUE(etichetta->font().bold());
    EXPECT_EQ(etichetta->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    // A null label must be accepted and ignored; the test only needs the call to return.
    TemaEtichetta(nullptr, 0, 0, 0, 0, TemaMut, true, -15, true);

    QLabel* titolo = TemaTitoloSezione(&finestra, 3, 24, 100);
    // The title asked for at x 24 starts at 58, leaving 34 pixels on its left for the numbered
    // chip.
    EXPECT_EQ(titolo->geometry(), QRect(58, 100, 500, 24));
    // Must run before pulsante is created below: the search covers every Pannello under the
    // window, and that one would be counted too.
    const auto chip = finestra.findChildren<platform::Pannello*>();
    ASSERT_EQ(chip.size(), 1);
    EXPECT_EQ(chip[0]->Caption(), QStringLiteral("3"));
    EXPECT_EQ(chip[0]->Colore(), TemaChip);

    platform::Forma* forma = TemaShape(&finestra, 0, 32, 1360, 1, TemaBordo, TemaBordo);
    EXPECT_EQ(forma->geometry(), QRect(0, 32, 1360, 1));
    // Qt keeps a widget's children in stacking order, lowest first, so front() is the one drawn
    // behind.
    EXPECT_EQ(finestra.children().front(), forma);  // behind its siblings

    auto* campo = new platform::CampoFile(&finestra);
    TemaCampoFile(campo, 5, 6, 400);
    // The caller passes no height here or for the slider; the helpers set 28 and 26 themselves.
    EXPECT_EQ(campo->geometry(), QRect(5, 6, 400, 28));
    auto* slider = new QSlider(Qt::Horizontal, &finestra);
    TemaSlider(slider, 5, 40, 300);
    EXPECT_EQ(slider->geometry(), QRect(5, 40, 300, 26));

    auto* pulsante = new platform::Pannello(&finestra);
    auto* didascalia = new QLabel(QStringLiteral("Ok"), pulsante);
    TemaPulsante(pulsante, 1, 2, 100, 30, TemaAcc, Qt::white, -14);
    EXPECT_EQ(pulsante->geometry(), QRect(1, 2, 100, 30));
    // The button's colours have to reach the caption label inside it as well, both background and
    // text.
    EXPECT_EQ(didascalia->palette().color(QPalette::Window), TemaAcc);
    EXPECT_EQ(ColoreTesto(didascalia), QColor(Qt::white));
    EXPECT_EQ(finestra.children().back(), pulsante);  // in front
}

}  // namespace
