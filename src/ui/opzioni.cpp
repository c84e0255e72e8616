#include "ui/opzioni.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSlider>

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/arrotonda.h"
#include "platform/dialoghi.h"
#include "platform/qt/apertura_finestra.h"
#include "platform/qt/controlli.h"
#include "platform/qt/tema.h"
#include "services/aiuto.h"
#include "services/lingua.h"
#include "settings/opzioni_finestra.h"
#include "ui/dialogo_sf_famiglie.h"
#include "ui/opzioni_testi.h"
#include "ui/regole_audio_dialogo.h"
#include "ui/schede_opzioni.h"
#include "platform/qt/chiamate_accodate.h"

Tf_opzioni* F_opzioni = nullptr;
std::function<void()> OpzioniCalibraBanchiSfz;

namespace {

// Where a control keeps its Italian hint once the window has been re-texted.
constexpr const char* kParolaChiaveAiuto = "HelpKeyword";

// The boxes whose hint is written in the current language each time.
bool SuggerimentoDiretto(const char* nome) {
    for (const char* n : {"CB_IntonaSfz", "CB_CorrezioneArmonica", "CB_CalibraSfz", "CB_AttaccoSfz"})
        if (std::strcmp(n, nome) == 0) return true;
    return false;
}

QCheckBox* NuovaCasella(QWidget* finestra, const char* nome) {
    auto* casella = new QCheckBox(finestra);
    casella->setObjectName(QString::fromLatin1(nome));
    return casella;
}

QSlider* NuovoSlider(QWidget* finestra, const char* nome, int minimo, int massimo, int tacche, int posizione) {
    auto* slider = new QSlider(Qt::Horizontal, finestra);
    slider->setObjectName(QString::fromLatin1(nome));
    slider->setRange(minimo, massimo);
    slider->setTickInterval(tacche);
    slider->setValue(posizione);
    return slider;
}

QLabel* NuovaEtichetta(QWidget* finestra, const char* nome) {
    auto* etichetta = new QLabel(finestra);
    etichetta->setObjectName(QString::fromLatin1(nome));
    return etichetta;
}

platform::Pannello* NuovoPulsante(QWidget* finestra, const char* nome) {
    auto* pannello = new platform::Pannello(finestra);
    pannello->setObjectName(QString::fromLatin1(nome));
    return pannello;
}

QString Decibel(int posizione) { return QStringLiteral("+") + QString::number(posizione / 100.0, 'f', 1) + " dB"; }

double Intensita(const QSlider* slider) { return slider->value() / 100.0; }

int Posizione(double intensita) { return static_cast<int>(platform::Arrotonda(intensita * 100.0)); }

}  // namespace

Tf_opzioni::Tf_opzioni(QWidget* genitore) : Tf_opzioni(AreaLavoroSchermo(), genitore) {}

Tf_opzioni::Tf_opzioni(const QRect& areaLavoro, QWidget* genitore)
    : QDialog(genitore), PopupMenu1(new QMenu(this)), AiutoMenu(new QAction(this)) {
    FormCreate(areaLavoro);
}

Tf_opzioni::~Tf_opzioni() {
    if (F_opzioni == this) F_opzioni = nullptr;
}

void Tf_opzioni::FormCreate(const QRect& areaLavoro) {
    setObjectName(QStringLiteral("F_opzioni"));
    platform::ApriNelloSchermo(this);
    setModal(true);
    CreaControlli();
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    AiutoMenu->setObjectName(QStringLiteral("AiutoMenu"));
    // "Aiuto" in both languages.
    AiutoMenu->setText(QStringLiteral("Aiuto"));
    PopupMenu1->addAction(AiutoMenu);
    connect(AiutoMenu, &QAction::triggered, this, platform::Protetto([this] { AiutoClick(); }));
    AggiornaTestiForm();
    TemaApplicaGenerico(this);
    ApplicaLayoutOpzioni(areaLavoro);
}

void Tf_opzioni::CreaControlli() {
    CB_Umanizzazione = NuovaCasella(this, "CB_Umanizzazione");
    CB_Riverbero = NuovaCasella(this, "CB_Riverbero");
    CB_Chorus = NuovaCasella(this, "CB_Chorus");
    TB_SogliaMolla = NuovoSlider(this, "TB_SogliaMolla", 0, 40, 5, 15);
    CB_AntiMolla = NuovaCasella(this, "CB_AntiMolla");
    CB_RespiroFiati = NuovaCasella(this, "CB_RespiroFiati");
    CB_Raddoppio = NuovaCasella(this, "CB_Raddoppio");
    CB_ProteggiCanto = NuovaCasella(this, "CB_ProteggiCanto");
    CB_CoriInArchi = NuovaCasella(this, "CB_CoriInArchi");
    CB_LivellaStrumenti = NuovaCasella(this, "CB_LivellaStrumenti");
    CB_BilanciaVolumi = NuovaCasella(this, "CB_BilanciaVolumi");
    CB_IntonaSfz = NuovaCasella(this, "CB_IntonaSfz");
    CB_CorrezioneArmonica = NuovaCasella(this, "CB_CorrezioneArmonica");
    CB_CalibraSfz = NuovaCasella(this, "CB_CalibraSfz");
    CB_AttaccoSfz = NuovaCasella(this, "CB_AttaccoSfz");
    CB_StereoWiden = NuovaCasella(this, "CB_StereoWiden");
    TB_StereoWiden = NuovoSlider(this, "TB_StereoWiden", 10, 300, 25, 150);
    CB_BassBoost = NuovaCasella(this, "CB_BassBoost");
    TB_BassBoost = NuovoSlider(this, "TB_BassBoost", 0, 1200, 100, 500);
    CB_TrebleBoost = NuovaCasella(this, "CB_TrebleBoost");
    TB_TrebleBoost = NuovoSlider(this, "TB_TrebleBoost", 0, 1200, 100, 500);
    CB_Valvola = NuovaCasella(this, "CB_Valvola");
    CB_BassiMulti = NuovaCasella(this, "CB_BassiMulti");
    CB_Mastering = NuovaCasella(this, "CB_Mastering");
    CB_SoloBrano = NuovaCasella(this, "CB_SoloBrano");
    LB_SogliaMolla = NuovaEtichetta(this, "LB_SogliaMolla");
    LB_StereoWiden = NuovaEtichetta(this, "LB_StereoWiden");
    LB_BassBoost = NuovaEtichetta(this, "LB_BassBoost");
    LB_TrebleBoost = NuovaEtichetta(this, "LB_TrebleBoost");
    LB_StatoMastering = NuovaEtichetta(this, "LB_StatoMastering");
    BT_SfFamiglie = NuovoPulsante(this, "BT_SfFamiglie");
    BT_CalibraTutti = NuovoPulsante(this, "BT_CalibraTutti");
    BT_CorrFamiglie = NuovoPulsante(this, "BT_CorrFamiglie");
    BT_AscoltaOpzioni = NuovoPulsante(this, "BT_AscoltaOpzioni");
    BT_SalvaOpzioni = NuovoPulsante(this, "BT_SalvaOpzioni");
    BT_ChiudiOpzioni = NuovoPulsante(this, "BT_ChiudiOpzioni");
    CB_Umanizzazione->hide();

    for (const TTestiControlloOpzioni& t : TestiControlliOpzioni()) {
        auto* controllo = findChild<QWidget*>(QString::fromLatin1(t.Nome));
        if (controllo == nullptr) continue;
        if (auto* casella = qobject_cast<QCheckBox*>(controllo); casella != nullptr && t.Caption != nullptr)
            casella->setText(QString::fromUtf8(t.Caption));
        if (t.Hint != nullptr) controllo->setToolTip(QString::fromUtf8(t.Hint));
    }

    connect(CB_BassiMulti, &QCheckBox::toggled, this, platform::Protetto([this] { CB_BassiConflittoChange(CB_BassiMulti); }));
    connect(TB_SogliaMolla, &QSlider::valueChanged, this, platform::Protetto([this] { TB_SogliaMollaChange(); }));
    connect(TB_StereoWiden, &QSlider::valueChanged, this, platform::Protetto([this] { TB_StereoWidenChange(); }));
    connect(TB_BassBoost, &QSlider::valueChanged, this, platform::Protetto([this] { TB_BassBoostChange(); }));
    connect(TB_TrebleBoost, &QSlider::valueChanged, this, platform::Protetto([this] { TB_TrebleBoostChange(); }));
    platform::Eventi(BT_SfFamiglie).OnClick = [this](QWidget*) { BT_SfFamiglieClick(); };
    platform::Eventi(BT_CalibraTutti).OnClick = [this](QWidget*) { BT_CalibraTuttiClick(); };
    platform::Eventi(BT_CorrFamiglie).OnClick = [this](QWidget*) { BT_CorrFamiglieClick(); };
    platform::Eventi(BT_AscoltaOpzioni).OnClick = [this](QWidget*) { BT_AscoltaOpzioniClick(); };
    platform::Eventi(BT_SalvaOpzioni).OnClick = [this](QWidget*) { BT_SalvaOpzioniClick(); };
    platform::Eventi(BT_ChiudiOpzioni).OnClick = [this](QWidget*) { BT_ChiudiOpzioniClick(); };

    CorrezioniFamiglia = "FAVMBCPRG";
    RegoleVolume.clear();
    EcoFiati = 0;
    EcoSfasato = 0;
    RaddoppiSimultanei = true;
    LivelloPianoforti = true;
}

void Tf_opzioni::ApplicaLayoutOpzioni(const QRect& areaLavoro) {
    const int larghezza = std::min(Sc(1080), areaLavoro.width() - Sc(28));
    const int m = Sc(20);
    const int g = Sc(16);
    const int w = (larghezza - 2 * m - g) / 2;
    // The scroll box's height is known only once the cards are placed; it starts tall enough.
    ScrollBox = ScrollBoxSchede(this, QRect(0, 0, larghezza, Sc(2000)), Sc(2000));
    QWidget* c = ScrollBox->widget();
    EtichettaScheda(c, "LB_TitoloOpzioni", QRect(m, Sc(16), larghezza - 2 * m, Sc(32)), TemaTxt, true, Sc(26));
    EtichettaScheda(c, "LB_SottotitoloOpzioni", QRect(m, Sc(50), larghezza - 2 * m, Sc(20)), TemaMut, false, Sc(14));

    int altoColonna[2] = {Sc(86), Sc(86)};
    int x = 0;
    int interno = 0;
    int innerW = 0;
    int alto = 0;
    const auto scheda = [&](int colonna, int altezza, int glifo, const char* nomeTitolo) {
        alto = altoColonna[colonna];
        x = colonna * (w + g) + m;
        interno = x + Sc(16);
        innerW = w - Sc(32);
        RettangoloScheda(c, QRect(x, alto, w, Sc(altezza)));
        FormaArrotondata(c, QRect(interno, alto + Sc(14), Sc(26), Sc(26)), TemaChip, TemaChip);
        QLabel* segno = EtichettaScheda(c, nullptr, QRect(interno, alto + Sc(14), Sc(26), Sc(26)), TemaAcc, false, Sc(14));
        segno->setAlignment(Qt::AlignCenter);
        segno->setText(TemaGlifo(glifo));
        EtichettaScheda(c, nomeTitolo, QRect(interno + Sc(36), alto + Sc(14), w - Sc(80), Sc(26)), TemaTxt, true,
                        Sc(16));
        altoColonna[colonna] = alto + Sc(altezza) + Sc(14);
    };
    const auto casella = [&](QCheckBox* box, int scarto, bool sottotitolo) {
        CasellaScheda(box, c, QRect(interno, alto + Sc(scarto), innerW, Sc(22)), Sc(15));
        if (!sottotitolo) return;
        const QByteArray nome = box->objectName().toLatin1() + "_Sotto";
        EtichettaScheda(c, nome.constData(), QRect(interno + Sc(26), alto + Sc(scarto + 22), innerW - Sc(26), Sc(18)),
                        TemaMut, false, Sc(12));
    };
    const auto divisore = [&](int scarto) {
        TemaShape(c, interno, alto + Sc(scarto), innerW, 1, TemaBordo, TemaBordo)->raise();
    };
    const auto slider = [&](QSlider* s, int scarto) {
        s->setParent(c);
        TemaSlider(s, interno, alto + Sc(scarto), innerW);
        s->show();
    };
    const auto valore = [&](QLabel* etichetta, int scarto) {
        etichetta->setParent(c);
        TemaEtichetta(etichetta, interno, alto + Sc(scarto), innerW, Sc(22), TemaAcc, true, Sc(13), true);
        etichetta->show();
    };

    scheda(0, 196, 0, "LB_Scheda1");
    casella(CB_Riverbero, 52, true);
    casella(CB_Chorus, 96, false);
    divisore(121);
    EtichettaScheda(c, "LB_TitoloSogliaMolla", QRect(interno, alto + Sc(128), Sc(180), Sc(22)), TemaTxt, false, Sc(14));
    LB_SogliaMolla->setParent(c);
    TemaEtichetta(LB_SogliaMolla, interno + Sc(186), alto + Sc(128), Sc(70), Sc(22), TemaAcc, true, Sc(13), false);
    LB_SogliaMolla->show();
    slider(TB_SogliaMolla, 152);

    scheda(0, 404, 5, "LB_Scheda3");
    divisore(49);
    casella(CB_StereoWiden, 55, false);
    valore(LB_StereoWiden, 57);
    slider(TB_StereoWiden, 80);
    divisore(110);
    casella(CB_BassBoost, 116, false);
    valore(LB_BassBoost, 118);
    slider(TB_BassBoost, 141);
    divisore(171);
    casella(CB_TrebleBoost, 177, false);
    valore(LB_TrebleBoost, 179);
    slider(TB_TrebleBoost, 202);
    divisore(232);
    casella(CB_Valvola, 238, true);
    divisore(286);
    casella(CB_BassiMulti, 292, true);
    divisore(338);
    casella(CB_Mastering, 344, true);
    valore(LB_StatoMastering, 346);

    scheda(1, 617, 4, "LB_Scheda2");
    casella(CB_AntiMolla, 52, true);
    casella(CB_RespiroFiati, 96, true);
    casella(CB_Raddoppio, 140, true);
    casella(CB_CoriInArchi, 184, true);
    PulsanteScheda(BT_CorrFamiglie, c, QRect(interno + Sc(16), alto + Sc(228), innerW - Sc(32), Sc(36)), TemaSec,
                   TemaTxt, Sc(14));
    casella(CB_IntonaSfz, 300, true);
    casella(CB_CorrezioneArmonica, 346, true);
    casella(CB_CalibraSfz, 392, true);
    casella(CB_AttaccoSfz, 438, true);
    TemaShape(c, interno, alto + Sc(484), innerW, Sc(60), QColor(242, 245, 243), TemaBordo)->raise();
    EtichettaScheda(c, "LB_FamiglieSf", QRect(interno + Sc(16), alto + Sc(494), innerW - Sc(150), Sc(22)), TemaTxt,
                    true, Sc(15));
    EtichettaScheda(c, "LB_FamiglieSf_Sotto", QRect(interno + Sc(16), alto + Sc(517), innerW - Sc(150), Sc(18)),
                    TemaMut, false, Sc(12));
    const int destra = interno + innerW;
    FormaArrotondata(c, QRect(destra - Sc(16) - Sc(104), alto + Sc(496), Sc(104), Sc(36)), Qt::white, TemaAcc);
    PulsanteScheda(BT_SfFamiglie, c, QRect(destra - Sc(16) - Sc(102), alto + Sc(498), Sc(100), Sc(32)), Qt::white,
                   TemaAcc, Sc(13));
    PulsanteScheda(BT_CalibraTutti, c, QRect(interno + Sc(16), alto + Sc(552), innerW - Sc(32), Sc(34)), TemaSec,
                   TemaTxt, Sc(14));

    scheda(1, 108, 6, "LB_Scheda4");
    casella(CB_SoloBrano, 52, true);

    const int fondo = std::max(altoColonna[0], altoColonna[1]);
    int altezza = fondo + Sc(2) + Sc(68);
    altezza = std::min(altezza, areaLavoro.height() - Sc(60));
    setFixedSize(larghezza, altezza);
    ScrollBox->setGeometry(0, 0, larghezza, altezza - Sc(68));
    c->resize(larghezza, fondo + Sc(2));
    const int pulsanti = ScrollBox->height() + Sc(16);
    PulsanteScheda(BT_AscoltaOpzioni, this, QRect(m, pulsanti, Sc(170), Sc(36)), TemaChip, TemaAcc, Sc(13));
    PulsanteScheda(BT_ChiudiOpzioni, this, QRect(larghezza - m - Sc(210), pulsanti, Sc(100), Sc(36)), TemaSec, TemaTxt,
                   Sc(13));
    PulsanteScheda(BT_SalvaOpzioni, this, QRect(larghezza - m - Sc(100), pulsanti, Sc(100), Sc(36)), TemaAcc,
                   Qt::white, Sc(13));

    for (QCheckBox* nascosta : {CB_Umanizzazione, CB_ProteggiCanto, CB_LivellaStrumenti, CB_BilanciaVolumi})
        nascosta->hide();
    CB_ProteggiCanto->setChecked(false);
    connect(CB_Mastering, &QCheckBox::toggled, this, platform::Protetto([this] { CB_MasteringChange(); }));
    connect(CB_BassBoost, &QCheckBox::toggled, this, platform::Protetto([this] { CB_BassiConflittoChange(CB_BassBoost); }));
    layoutCreato_ = true;
    AggiornaTestiLayoutOpz();
}

void Tf_opzioni::AggiornaTestiForm() {
    setWindowTitle(TestoInLingua("Opzioni Selezionabili", "Selectable Options"));
    for (const TTestiControlloOpzioni& t : TestiControlliOpzioni()) {
        auto* pannello = findChild<platform::Pannello*>(QString::fromLatin1(t.Nome));
        if (pannello != nullptr) pannello->ImpostaCaption(TestoInLingua(t.Caption, t.CaptionEn));
    }
    BT_SfFamiglie->ImpostaCaption(BT_SfFamiglie->Caption() + TemaGlifo(7));
    if (layoutCreato_) AggiornaTestiLayoutOpz();
}

void Tf_opzioni::AggiornaTestiLayoutOpz() {
    const bool inglese = GetLanguage() == langEN;
    for (const TTestiControlloOpzioni& t : TestiControlliOpzioni()) {
        const QString nome = QString::fromLatin1(t.Nome);
        auto* controllo = findChild<QWidget*>(nome);
        if (controllo == nullptr) continue;
        if (t.Caption != nullptr) {
            if (auto* casella = qobject_cast<QCheckBox*>(controllo)) casella->setText(TestoInLingua(t.Caption, t.CaptionEn));
            if (auto* etichetta = qobject_cast<QLabel*>(controllo)) etichetta->setText(TestoInLingua(t.Caption, t.CaptionEn));
        }
        if (t.Sotto != nullptr) {
            if (auto* sotto = findChild<QLabel*>(nome + QStringLiteral("_Sotto"))) sotto->setText(TestoInLingua(t.Sotto, t.SottoEn));
        }
        if (t.Hint == nullptr) continue;
        if (SuggerimentoDiretto(t.Nome)) {
            controllo->setToolTip(TestoInLingua(t.Hint, t.HintEn));
            continue;
        }
        if (controllo->property(kParolaChiaveAiuto).toString().isEmpty())
            controllo->setProperty(kParolaChiaveAiuto, controllo->toolTip());
        controllo->setToolTip(inglese ? QString::fromUtf8(t.HintEn) : controllo->property(kParolaChiaveAiuto).toString());
    }
    TB_SogliaMollaChange();
    TB_StereoWidenChange();
    TB_BassBoostChange();
    TB_TrebleBoostChange();
    CB_MasteringChange();
    BT_SfFamiglie->raise();
    BT_CalibraTutti->raise();
}

void Tf_opzioni::TB_SogliaMollaChange() { LB_SogliaMolla->setText(QString::number(TB_SogliaMolla->value())); }

void Tf_opzioni::TB_StereoWidenChange() {
    LB_StereoWiden->setText(QString::number(TB_StereoWiden->value() / 100.0, 'f', 2));
}

void Tf_opzioni::TB_BassBoostChange() { LB_BassBoost->setText(Decibel(TB_BassBoost->value())); }

void Tf_opzioni::TB_TrebleBoostChange() { LB_TrebleBoost->setText(Decibel(TB_TrebleBoost->value())); }

void Tf_opzioni::CB_MasteringChange() {
    LB_StatoMastering->setText(CB_Mastering->isChecked() ? TestoInLingua("Attivo", "On") : TestoInLingua("Disattivo", "Off"));
}

void Tf_opzioni::CB_BassiConflittoChange(QCheckBox* mittente) {
    if (inConflittoBassi_ || CB_BassiMulti == nullptr || CB_BassBoost == nullptr) return;
    inConflittoBassi_ = true;
    struct Sblocca {
        bool& guardia;
        ~Sblocca() { guardia = false; }
    } sblocca{inConflittoBassi_};
    if (mittente == CB_BassiMulti && CB_BassiMulti->isChecked()) CB_BassBoost->setChecked(false);
    if (mittente == CB_BassBoost && CB_BassBoost->isChecked()) CB_BassiMulti->setChecked(false);
}

void Tf_opzioni::MostraOpzioni(const TImpostazioniGlobali& o) {
    CB_Umanizzazione->setChecked(o.UsaUmanizzazione);
    CB_Riverbero->setChecked(o.UsaRiverbero);
    CB_Mastering->setChecked(o.UsaMastering);
    CB_AntiMolla->setChecked(o.UsaAntiMollaPiano);
    CB_Chorus->setChecked(o.UsaChorus);
    CB_IntonaSfz->setChecked(o.ControlloIntonazione);
    CB_CorrezioneArmonica->setChecked(o.CorrezioneArmonica);
    CB_CalibraSfz->setChecked(o.CalibraLivelliSfz);
    CB_AttaccoSfz->setChecked(o.AttaccoSfzAccorcia);
    CB_RespiroFiati->setChecked(o.RespiroFiati);
    CB_Raddoppio->setChecked(o.RaddoppioStrumenti);
    CB_CoriInArchi->setChecked(o.TrasformaCoriInArchi);
    CB_LivellaStrumenti->setChecked(o.LivellaStrumenti);
    CB_BilanciaVolumi->setChecked(o.BilanciaVolumi);
    CB_ProteggiCanto->setChecked(false);
    CB_Valvola->setChecked(o.UsaValvola);
    CB_BassiMulti->setChecked(o.UsaBassiMulti);
    TB_SogliaMolla->setValue(o.SogliaAntiMollaPiano);
    TB_SogliaMollaChange();
    CB_StereoWiden->setChecked(o.UsaStereoWiden);
    TB_StereoWiden->setValue(Posizione(o.IntensitaStereoWiden));
    TB_StereoWidenChange();
    CB_BassBoost->setChecked(o.UsaBassBoost);
    TB_BassBoost->setValue(Posizione(o.IntensitaBassBoost));
    TB_BassBoostChange();
    CB_TrebleBoost->setChecked(o.UsaTrebleBoost);
    TB_TrebleBoost->setValue(Posizione(o.IntensitaTrebleBoost));
    TB_TrebleBoostChange();
    CorrezioniFamiglia = o.CorrezioniFamiglia;
    RegoleVolume = o.RegoleVolume;
    EcoFiati = o.EcoFiati;
    EcoSfasato = o.EcoSfasato;
    RaddoppiSimultanei = o.RaddoppiSimultanei;
    LivelloPianoforti = o.LivelloPianoforti;
}

void Tf_opzioni::CaricaOpzioni() {
    if (FileIniGlobale.empty()) return;
    const TOpzioniDaMostrare d = OpzioniDaMostrare(FileIniGlobale, FileMidiBrano);
    MostraOpzioni(d.Valori);
    CB_SoloBrano->setEnabled(d.SoloBranoAbilitato);
    CB_SoloBrano->setChecked(d.SoloBranoSpuntato);
}

TImpostazioniGlobali Tf_opzioni::OpzioniDaiControlli() const {
    TImpostazioniGlobali o = ImpostazioniDiDefault();
    o.UsaUmanizzazione = CB_Umanizzazione->isChecked();
    o.UsaRiverbero = CB_Riverbero->isChecked();
    o.UsaMastering = CB_Mastering->isChecked();
    o.UsaAntiMollaPiano = CB_AntiMolla->isChecked();
    o.SogliaAntiMollaPiano = TB_SogliaMolla->value();
    o.UsaChorus = CB_Chorus->isChecked();
    o.UsaStereoWiden = CB_StereoWiden->isChecked();
    o.IntensitaStereoWiden = Intensita(TB_StereoWiden);
    o.UsaBassBoost = CB_BassBoost->isChecked();
    o.IntensitaBassBoost = Intensita(TB_BassBoost);
    o.UsaTrebleBoost = CB_TrebleBoost->isChecked();
    o.IntensitaTrebleBoost = Intensita(TB_TrebleBoost);
    o.CorrezioniFamiglia = CorrezioniFamiglia;
    o.EcoFiati = EcoFiati;
    o.EcoSfasato = EcoSfasato;
    o.RaddoppiSimultanei = RaddoppiSimultanei;
    o.LivelloPianoforti = LivelloPianoforti;
    o.ControlloIntonazione = CB_IntonaSfz->isChecked();
    o.CorrezioneArmonica = CB_CorrezioneArmonica->isChecked();
    o.CalibraLivelliSfz = CB_CalibraSfz->isChecked();
    o.AttaccoSfzAccorcia = CB_AttaccoSfz->isChecked();
    o.RespiroFiati = CB_RespiroFiati->isChecked();
    o.RaddoppioStrumenti = CB_Raddoppio->isChecked();
    o.TrasformaCoriInArchi = CB_CoriInArchi->isChecked();
    o.LivellaStrumenti = CB_LivellaStrumenti->isChecked();
    o.BilanciaVolumi = CB_BilanciaVolumi->isChecked();
    o.RegoleVolume = RegoleVolume;
    o.ProteggiCanto = false;
    o.UsaValvola = CB_Valvola->isChecked();
    o.UsaBassiMulti = CB_BassiMulti->isChecked();
    return o;
}

bool Tf_opzioni::SalvaSuDisco() {
    if (FileIniGlobale.empty()) return false;
    try {
        SalvaOpzioniFinestra(FileIniGlobale, FileMidiBrano, CB_SoloBrano->isChecked(), OpzioniDaiControlli());
    } catch (const std::exception& e) {
        // The window stays open so that the user's choices are not lost with the failed file.
        platform::MostraMessaggio(e.what(), platform::TipoMessaggio::tmErrore);
        return false;
    }
    return true;
}

void Tf_opzioni::BT_SalvaOpzioniClick() {
    if (SalvaSuDisco()) done(kSalvato);
}

void Tf_opzioni::BT_AscoltaOpzioniClick() {
    if (SalvaSuDisco()) done(kSalvatoEAscolta);
}

void Tf_opzioni::BT_ChiudiOpzioniClick() { done(kChiuso); }

void Tf_opzioni::BT_CorrFamiglieClick() {
    bool bilancia = CB_BilanciaVolumi->isChecked();
    bool livella = CB_LivellaStrumenti->isChecked();
    bool umanizzazione = CB_Umanizzazione->isChecked();
    if (!DialogoCorrezioniFamiglia(CorrezioniFamiglia, EcoFiati, EcoSfasato, RaddoppiSimultanei, LivelloPianoforti,
                                   bilancia, livella, umanizzazione, RegoleVolume, ""))
        return;
    CB_BilanciaVolumi->setChecked(bilancia);
    CB_LivellaStrumenti->setChecked(livella);
    CB_Umanizzazione->setChecked(umanizzazione);
}

void Tf_opzioni::BT_SfFamiglieClick() {
    if (FileIniGlobale.empty()) return;
    TDlgSFFamiglie dialogo(FileIniGlobale);
    dialogo.Esegui();
}

void Tf_opzioni::BT_CalibraTuttiClick() {
    if (OpzioniCalibraBanchiSfz) OpzioniCalibraBanchiSfz();
}

void Tf_opzioni::contextMenuEvent(QContextMenuEvent* evento) { PopupMenu1->exec(evento->globalPos()); }

void Tf_opzioni::AiutoClick() { ApriHelp("brevinto.html", "opzioni"); }
