#include "ui/regole_audio_dialogo.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>

#include <algorithm>

#include "platform/qt/apertura_finestra.h"
#include "platform/qt/controlli.h"
#include "platform/qt/tema.h"
#include "ui/schede_opzioni.h"
#include "platform/qt/chiamate_accodate.h"

namespace {

struct TVoceRegola {
    const char* Titolo;
    const char* Title;
    const char* Suggerimento;
    const char* Hint;
};

const std::array<TVoceRegola, kLettereFamiglie.size()> kFamiglie = {{
    {"Fiati e synth solisti", "Solo winds and synths",
     "Fiati e synth solisti (legato, scivolate, vibrato da sax, espressione)",
     "Solo winds and synths (legato, slides, sax vibrato, expression)"},
    {"Archi tenuti", "Sustained strings", "Archi tenuti (legato leggero, vibrato, espressione)",
     "Sustained strings (light legato, vibrato, expression)"},
    {"Voci e cori", "Voices and choirs", "Voci e cori (legato leggero, vibrato, espressione)",
     "Voices and choirs (light legato, vibrato, expression)"},
    {"Fisarmonica e armonica", "Accordion and harmonica", "Fisarmonica e armonica (vibrato, espressione)",
     "Accordion and harmonica (vibrato, expression)"},
    {"Basso", "Bass", "Basso (coda minima alle note brevissime)", "Bass (minimal tail on very short notes)"},
    {"Chitarre", "Guitars", "Chitarre (coda minima, piegate sulla nota, vibrato, doppie notine)",
     "Guitars (minimal tail, bent into the note, vibrato, double stops)"},
    {"Pad", "Pads", "Pad (rilascio piu' morbido, senza scivolate di pitch bend)",
     "Pads (softer release, no pitch-bend slides)"},
    {"Note ribattute sovrapposte", "Overlapping repeated notes",
     "Tutti: note ribattute sovrapposte (note che si spengono di colpo)",
     "All: overlapping repeated notes (notes cut off abruptly)"},
    {"Groove per canali meccanici", "Groove for mechanical channels",
     "Groove per canali meccanici (disco, dance: accenti, tasca ritmica)",
     "Groove for mechanical channels (disco, dance: accents, rhythmic pocket)"},
    {"Presenza nel mix", "Mix presence", "Mastering: presenza (+4 dB a 2,5 kHz: chitarre, fiati, archi piu' avanti)",
     "Mastering: presence (+4 dB at 2.5 kHz: guitars, winds, strings more forward)"},
    {"Colla del mix", "Mix glue", "Mastering: colla del mix (compressore leggero, suono piu' compatto)",
     "Mastering: mix glue (light compressor, more compact sound)"},
    {"Espressione a scatti", "Jittery expression",
     "Tutti: espressione a scatti (CC11 a zig-zag, es. chitarra che \"saltella\")",
     "All: jittery expression (CC11 zig-zag, e.g. a guitar that \"jumps\")"},
    {"Note tenute (chitarre)", "Held notes (guitars)",
     "Chitarre e pizzicati: note tenute a lungo (compensa il decadimento del campione)",
     "Guitars and plucked: long held notes (compensates the sample decay)"},
}};

const std::array<TVoceRegola, kLettereRegole.size()> kRegole = {{
    {"Decisione base per ruolo", "Core role decision",
     "Decide per ogni istante il ruolo musicale di ogni parte (protagonista, accompagnamento, risposta, "
     "abbellimento, incerto) e da questo il guadagno di base. Se e' spenta il bilanciamento per ruolo non corregge "
     "nulla.",
     "Decides at every moment the musical role of each part (lead, accompaniment, reply, ornament, uncertain) and "
     "from it the base gain. If off, role balancing corrects nothing."},
    {"Riduci scarto del primo piano", "Reduce foreground spread",
     "Riduce la distanza tra il primo piano (voce o solista) e la base quando lo scarto e' eccessivo.",
     "Reduces the distance between the foreground (voice or soloist) and the backing when the gap is too large."},
    {"Sostieni accompagnamenti", "Support accompaniment",
     "Sostiene gli accompagnamenti: evita che il loro livello cali troppo durante il brano.",
     "Sustains accompaniment: keeps its level from dropping too much during the song."},
    {"Colma buchi brevi", "Fill short gaps",
     "Colma i buchi brevi della curva di guadagno, evitando scalini e sbalzi di volume.",
     "Fills short gaps in the gain curve, avoiding steps and volume jumps."},
    {"Limita fascia accompagnamento/incerto", "Limit accompaniment/uncertain range",
     "Tiene ogni accompagnamento (o ruolo incerto) in una fascia stretta attorno al suo livello tipico: al massimo "
     "4 dB sotto e 3 dB sopra. Evita sbalzi di 10-15 dB tra le sezioni.",
     "Keeps each accompaniment (or uncertain role) in a narrow band around its typical level: at most 4 dB below "
     "and 3 dB above. Avoids 10-15 dB swings between sections."},
    {"Sostieni parte armonica isolata", "Support isolated harmonic part",
     "Una parte armonica che suona da sola (per esempio un piano elettrico in intro a velocity bassa) e che e' sotto "
     "il suo livello tipico viene riportata a quel livello, al massimo +6 dB.",
     "A harmonic part playing alone (for example an electric piano intro at low velocity) that sits below its "
     "typical level is brought back to that level, at most +6 dB."},
    {"Limita archi, cori e pad rispetto alla batteria", "Limit strings, choir and pads against drums",
     "Archi, cori e pad non superano il livello mediano della batteria meno 3 dB; se lo superano scendono dello "
     "scarto (massimo 12 dB). Serve la batteria sul canale 10.",
     "Strings, choirs and pads do not exceed the drums' median level minus 3 dB; if they do, they drop by the "
     "difference (max 12 dB). Needs drums on channel 10."},
    {"Riferimenti di volume manuali", "Manual volume references",
     "Applica i riferimenti di volume impostati a mano per singoli canali.",
     "Applies the volume references set by hand for single channels."},
    {"Limita la pendenza del guadagno", "Limit gain slope",
     "Limita la pendenza del guadagno: non scende piu' di 3 dB al secondo ne' sale piu' di 1,5 (archi, cori e pad "
     "la meta'). Elimina gli scalini udibili durante le frasi.",
     "Limits the gain slope: it does not fall more than 3 dB per second nor rise more than 1.5 (strings, choirs and "
     "pads half of that). Removes audible steps within phrases."},
    {"Copia inviluppo sui canali eco", "Copy envelope to echo channels",
     "Il canale eco (copia ritardata di un altro) segue l'andamento del volume del canale principale, ritardato.",
     "The echo channel (a delayed copy of another) follows the volume of the main channel, delayed."},
    {"Correzione frase solista: obiettivo 110%", "Solo phrase correction: 110% target",
     "Frasi soliste: porta il picco sostenuto al 110% del livello locale scritto dall'autore e azzera le correzioni "
     "da accompagnamento durante l'assolo.",
     "Solo phrases: brings the sustained peak to 110% of the local level written by the author and clears "
     "accompaniment corrections during the solo."},
    {"Mantieni il volume originale dei soli lunghi incerti", "Preserve original level of uncertain long solos",
     "Soli lunghi dal ruolo incerto: nessun rialzo; solo una attenuazione comune se il picco sostenuto supera il "
     "110% del riferimento locale (accompagnamento o batteria).",
     "Long solos with an uncertain role: no boost; only a common attenuation if the sustained peak exceeds 110% of "
     "the local reference (accompaniment or drums)."},
    {"Offset stabile chitarra", "Stable guitar offset",
     "Chitarra d'accompagnamento: un solo offset stabile per ogni frase continua, senza pompaggio dei CC7 secondo "
     "per secondo e mantenendo la dinamica delle note.",
     "Accompaniment guitar: one steady offset per continuous phrase, with no second-by-second CC7 pumping and "
     "keeping the note dynamics."},
    {"Bilanciamento iniziale della base", "Initial backing balance",
     "Bilanciamento iniziale della base: applica gli offset di partenza di ogni strumento. E' la fase che avvia il "
     "bilanciamento; modifica i livelli solo con Bilancia i volumi attivo.",
     "Initial backing balance: applies each instrument's starting offset. It is the phase that starts the "
     "balancing; it changes levels only with Balance volumes on."},
    {"Recupero cali audio", "Recover audio dips",
     "Rileva nel rendering i cali improvvisi di livello di una parte e li recupera.",
     "Detects sudden level dips of a part in the render and recovers them."},
    {"Controllo piatti contestuale", "Contextual cymbal control",
     "Controllo contestuale dei piatti della batteria: regola il loro livello in base al contesto del brano.",
     "Contextual control of the drum cymbals: adjusts their level according to the song context."},
    {"Limita picchi canali (idx1/idx2, 110% batteria)", "Limit channel peaks (idx1/idx2, 110% drums)",
     "Porta ogni strumento, batteria esclusa, al massimo al 110% della batteria (=100%). Solo motori 1 e 2. "
     "Limitatore dinamico ogni 100 ms, senza rialzi e senza sommare i canali.",
     "Brings every instrument, drums excluded, to at most 110% of the drums (=100%). Engines 1 and 2 only. Dynamic "
     "limiter every 100 ms, no boosts and no summing of channels."},
}};

const std::array<TVoceRegola, 3> kEco = {{
    {"Mantieni come nel MIDI", "Keep as in the MIDI",
     "Le copie ritardate (eco scritto nel MIDI) di fiati, chitarre e tastiere restano come scritte, con il loro pan, "
     "suono e livello.",
     "Delayed copies (echo written in the MIDI) of winds, guitars and keyboards stay exactly as written, with their "
     "own pan, sound and level."},
    {"Attenua eco (circa -9 dB)", "Attenuate echoes (about -9 dB)",
     "Le copie ritardate di fiati, chitarre e tastiere vengono abbassate di circa 9 dB e il canale principale va al "
     "centro.",
     "Delayed copies of winds, guitars and keyboards are lowered by about 9 dB and the main channel is centered."},
    {"Elimina eco", "Remove echoes",
     "Fiati: la copia ritardata viene eliminata. Chitarre e tastiere: dalla copia si tolgono solo le note che sono "
     "eco del canale principale, le sue note proprie restano.",
     "Winds: the delayed copy is removed. Guitars and keyboards: only the copy's notes that echo the main channel "
     "are removed, its own notes stay."},
}};

// "Basso (B1)" for a family, "Recupero cali audio (W0)" for a rule.
QString Didascalia(const TVoceRegola& voce, char lettera, char segno) {
    return TestoInLingua(voce.Titolo, voce.Title) + QStringLiteral(" (") + QLatin1Char(lettera) + QLatin1Char(segno) +
           QLatin1Char(')');
}

template <typename Casella>
Casella* NuovaCasella(QDialog* form, const QString& nome, const QString& testo, const QString& suggerimento) {
    // The columns have the dialog's fixed width: a longer caption ends in "…" and heads the hint.
    auto* casella = new Casella(form);
    casella->setObjectName(nome);
    platform::TestoAdattato(casella, testo, suggerimento);
    return casella;
}

QCheckBox* Casella(QDialog* form, const char* nome, const QString& testo, const QString& suggerimento) {
    return NuovaCasella<QCheckBox>(form, QString::fromLatin1(nome), testo, suggerimento);
}

platform::Pannello* Pulsante(QDialog* form, const char* nome, const QString& testo) {
    auto* pannello = new platform::Pannello(form);
    pannello->setObjectName(QString::fromLatin1(nome));
    pannello->ImpostaCaption(testo);
    return pannello;
}

}  // namespace

TDlgHelperCF::TDlgHelperCF(QDialog* form, const TValoriRegoleAudio& valori, const std::string& nomeBrano)
    : Form(form), stato_(AperturaRegoleAudio(valori)) {
    const QString ambito = QString::fromStdString(nomeBrano);
    Form->setObjectName(QStringLiteral("DlgCorrezioniFamiglia"));
    Form->setWindowTitle(TestoInLingua("Regole audio", "Audio rules") +
                         (ambito.isEmpty() ? QString() : QStringLiteral(" (") + ambito + QLatin1Char(')')));
    Form->setModal(true);
    CreaCaselle();
    MostraStato();
    TemaApplicaGenerico(Form);
    Collega();
    Impagina(AreaLavoroSchermo(), ambito.isEmpty() ? TestoInLingua("TUTTI I BRANI", "ALL SONGS") : ambito.toUpper());
}

void TDlgHelperCF::CreaCaselle() {
    CbUmanizzazione = Casella(Form, "cbUmanizzazione",
                              TestoInLingua("Umanizzazione MIDI (abilita le regole di famiglia)",
                                    "MIDI humanization (enables the family rules)"),
                              TestoInLingua("Piccole variazioni di velocity e dinamica delle note. Le regole di famiglia F-X "
                                    "la richiedono: accendendone una si attiva, spegnendola si disattivano.",
                                    "Small variations of velocity and note dynamics. Family rules F-X need it: "
                                    "turning one on enables it, turning it off disables them."));
    QFont grassetto = CbUmanizzazione->font();
    grassetto.setBold(true);
    CbUmanizzazione->setFont(grassetto);
    for (size_t i = 0; i < kLettereFamiglie.size(); ++i)
        CbFamiglie[i] = NuovaCasella<QCheckBox>(Form, QStringLiteral("cbFamiglia") + QLatin1Char(kLettereFamiglie[i]),
                                                Didascalia(kFamiglie[i], kLettereFamiglie[i], '1'),
                                                TestoInLingua(kFamiglie[i].Suggerimento, kFamiglie[i].Hint));
    for (size_t i = 0; i < RbEco.size(); ++i)
        RbEco[i] = NuovaCasella<QRadioButton>(Form, QStringLiteral("rbEco") + QString::number(i),
                                              TestoInLingua(kEco[i].Titolo, kEco[i].Title),
                                              TestoInLingua(kEco[i].Suggerimento, kEco[i].Hint));
    CbRaddoppi = Casella(
        Form, "cbRaddoppiSimultanei", TestoInLingua("Raddoppi simultanei", "Simultaneous doublings"),
        TestoInLingua("Se un canale suona almeno l'80% delle stesse note di un altro nello stesso istante\n(all'unisono o "
              "all'ottava), la copia viene abbassata di circa 7 dB: i volumi non si sommano piu'.\nResta pieno il "
              "canale con piu' note (a parita' il pianoforte).",
              "If a channel plays at least 80% of the same notes as another at the same instant\n(unison or octave), "
              "the copy is lowered by about 7 dB: the volumes no longer add up.\nThe channel with more notes stays "
              "full (piano wins ties)."));
    CbPianoforti = Casella(
        Form, "cbLivelloPianoforti", TestoInLingua("Pianoforti secondari", "Secondary pianos"),
        TestoInLingua("Se un altro canale di pianoforte suona molto piu' forte del principale (quello con piu' note:\nvelocity "
              "tipica oltre 10 punti sopra), viene abbassato come se suonasse alla velocity del principale.",
              "If another piano channel plays much louder than the main one (the one with more notes:\ntypical "
              "velocity more than 10 points above), it is lowered as if it played at the main channel's velocity."));
    CbBilancia = Casella(Form, "cbBilanciaVolumi", TestoInLingua("Bilancia i volumi (generale)", "Balance volumes (master)"),
                         TestoInLingua("Interruttore generale del bilanciamento per ruolo. Le singole regole B, D, S, A, P, M, "
                               "G, I, C, W, Y lo richiedono, e R modifica i livelli solo con questo attivo.",
                               "Master switch of role-based balancing. The individual rules B, D, S, A, P, M, G, I, "
                               "C, W, Y need it, and R changes levels only with it on."));
    CbLivella = Casella(Form, "cbLivellaStrumenti",
                        TestoInLingua("Livella Strumenti (generale)", "Level accompaniment (master)"),
                        TestoInLingua("Interruttore generale del livellamento degli accompagnamenti (CC7). Le regole H, F, T, "
                              "E e R possono girare anche con questo; i solisti sono esclusi.",
                              "Master switch of accompaniment leveling (CC7). Rules H, F, T, E and R can also run "
                              "with it; soloists are excluded."));
    BtOk = Pulsante(Form, "btOk", QStringLiteral("OK"));
    BtAnnulla = Pulsante(Form, "btAnnulla", TestoInLingua("Annulla", "Cancel"));
    BtTutti = Pulsante(Form, "btTutti", TestoInLingua("Tutti", "All"));
    BtNessuno = Pulsante(Form, "btNessuno", TestoInLingua("Nessuno", "None"));
}

void TDlgHelperCF::Collega() {
    QObject::connect(CbUmanizzazione, &QCheckBox::clicked, Form, platform::Protetto([this] { UmanClick(); }));
    for (size_t i = 0; i < CbFamiglie.size(); ++i)
        QObject::connect(CbFamiglie[i], &QCheckBox::clicked, Form, platform::Protetto([this, i] { FamClick(i); }));
    QObject::connect(CbBilancia, &QCheckBox::clicked, Form, platform::Protetto([this] { MasterChange(true); }));
    QObject::connect(CbLivella, &QCheckBox::clicked, Form, platform::Protetto([this] { MasterChange(false); }));
    platform::Eventi(BtOk).OnClick = [this](QWidget*) { ClickOk(); };
    platform::Eventi(BtAnnulla).OnClick = [this](QWidget*) { ClickAnn(); };
    platform::Eventi(BtTutti).OnClick = [this](QWidget*) { SelezionaTutto(); };
    platform::Eventi(BtNessuno).OnClick = [this](QWidget*) { DeselezionaTutto(); };
}

void TDlgHelperCF::LeggiCaselle() {
    stato_.Umanizzazione = CbUmanizzazione->isChecked();
    for (size_t i = 0; i < CbFamiglie.size(); ++i) stato_.Famiglie[i] = CbFamiglie[i]->isChecked();
    stato_.Eco = 0;
    for (size_t i = 0; i < RbEco.size(); ++i)
        if (RbEco[i]->isChecked()) stato_.Eco = static_cast<int32_t>(i);
    stato_.RaddoppiSimultanei = CbRaddoppi->isChecked();
    stato_.LivelloPianoforti = CbPianoforti->isChecked();
    stato_.BilanciaVolumi = CbBilancia->isChecked();
    stato_.LivellaStrumenti = CbLivella->isChecked();
    for (size_t i = 0; i < CbRegole.size(); ++i)
        if (CbRegole[i] != nullptr) stato_.Regole[i] = CbRegole[i]->isChecked();
}

void TDlgHelperCF::MostraStato() {
    CbUmanizzazione->setChecked(stato_.Umanizzazione);
    for (size_t i = 0; i < CbFamiglie.size(); ++i) CbFamiglie[i]->setChecked(stato_.Famiglie[i]);
    RbEco[static_cast<size_t>(stato_.Eco)]->setChecked(true);
    CbRaddoppi->setChecked(stato_.RaddoppiSimultanei);
    CbPianoforti->setChecked(stato_.LivelloPianoforti);
    CbBilancia->setChecked(stato_.BilanciaVolumi);
    CbLivella->setChecked(stato_.LivellaStrumenti);
    for (size_t i = 0; i < CbRegole.size(); ++i) {
        if (CbRegole[i] == nullptr) continue;
        CbRegole[i]->setEnabled(stato_.RegoleAbilitate[i]);
        CbRegole[i]->setChecked(stato_.Regole[i]);
    }
}

void TDlgHelperCF::UmanClick() {
    LeggiCaselle();
    ::UmanClick(stato_);
    MostraStato();
}

void TDlgHelperCF::FamClick(size_t famiglia) {
    LeggiCaselle();
    ::FamClick(stato_, famiglia);
    MostraStato();
}

void TDlgHelperCF::MasterChange(bool bilancia) {
    LeggiCaselle();
    ::MasterChange(stato_, bilancia);
    MostraStato();
}

void TDlgHelperCF::RegolaChange() {
    LeggiCaselle();
    ::RegolaChange(stato_);
    MostraStato();
}

void TDlgHelperCF::MemorizzaRegoleVisibili() {
    LeggiCaselle();
    ::MemorizzaRegoleVisibili(stato_);
}

void TDlgHelperCF::AggiornaDisponibilitaRegole() {
    LeggiCaselle();
    ::AggiornaDisponibilitaRegole(stato_);
    MostraStato();
}

void TDlgHelperCF::ClickOk() {
    LeggiCaselle();
    risultato_ = RisultatoRegoleAudio(stato_);
    Form->done(1);
}

void TDlgHelperCF::ClickAnn() { Form->done(2); }

void TDlgHelperCF::SelezionaTutto() {
    LeggiCaselle();
    ::SelezionaTutto(stato_);
    MostraStato();
}

void TDlgHelperCF::DeselezionaTutto() {
    LeggiCaselle();
    ::DeselezionaTutto(stato_);
    MostraStato();
}

void TDlgHelperCF::Impagina(const QRect& area, const QString& badge) {
    const int larghezza = std::min(Sc(1080), area.width() - Sc(28));
    const int m = Sc(20);
    const int interna = larghezza - 2 * m - Sc(24);
    const int spazio = Sc(12);
    const int colonna = (interna - 2 * spazio) / 3;
    const int riga = Sc(28);
    const auto altezzaScheda = [&](int righe) { return righe * riga + Sc(58) + Sc(10); };
    const int sinistra[3] = {m, m + colonna + spazio, m + 2 * (colonna + spazio)};
    const int alto = Sc(100);
    const int alto4 = alto + altezzaScheda(9) + Sc(10);
    const int fondo = std::max({alto + altezzaScheda(14), alto + altezzaScheda(10), alto4 + altezzaScheda(5)}) + Sc(12);
    const int altezza = std::min(fondo + Sc(68), area.height() - Sc(60));
    Form->setFixedSize(larghezza, altezza);
    platform::ApriNelloSchermo(Form);
    QScrollArea* box = ScrollBoxSchede(Form, QRect(0, 0, larghezza, altezza - Sc(68)), fondo);
    QWidget* c = box->widget();

    EtichettaScheda(c, "lblTitolo", QRect(m, Sc(12), interna, Sc(28)), TemaTxt, true, Sc(23))
        ->setText(TestoInLingua("Quali regole audio vuoi applicare?", "Which audio rules do you want to apply?"));
    EtichettaScheda(c, "lblSottotitolo", QRect(m, Sc(40), interna, Sc(18)), TemaMut, false, Sc(12))
        ->setText(TestoInLingua("Seleziona gruppi di regole o singole fasi di volume.",
                        "Select rule groups or individual volume stages."));
    QLabel* ambito = EtichettaScheda(c, "lblAmbito", QRect(), TemaAcc, true, Sc(12));
    ambito->setText(badge);
    const int larghezzaBadge = ambito->sizeHint().width();
    FormaArrotondata(c, QRect(m, Sc(66), larghezzaBadge + Sc(32), Sc(24)), TemaChip, TemaChip);
    ambito->setGeometry(m + Sc(16), Sc(66), larghezzaBadge, Sc(24));
    ambito->raise();

    const auto scheda = [&](int col, int top, int righe, const char* titolo, const char* title, const char* sotto,
                            const char* sub) {
        RettangoloScheda(c, QRect(sinistra[col], top, colonna, altezzaScheda(righe)));
        EtichettaScheda(c, nullptr, QRect(sinistra[col] + Sc(12), top + Sc(10), colonna - Sc(24), Sc(22)), TemaTxt,
                        true, Sc(15))
            ->setText(TestoInLingua(titolo, title));
        EtichettaScheda(c, nullptr, QRect(sinistra[col] + Sc(12), top + Sc(32), colonna - Sc(24), Sc(18)), TemaMut,
                        false, Sc(12))
            ->setText(TestoInLingua(sotto, sub));
    };
    const auto posa = [&](QAbstractButton* casella, int col, int top, int k) {
        CasellaScheda(casella, c, QRect(sinistra[col] + Sc(10), top + Sc(58) + k * riga, colonna - Sc(20), riga),
                      Sc(12));
    };
    scheda(0, alto, 14, "Famiglie e mix", "Family and mix rules", "Espressione, ritmo e mastering",
           "Articulation, rhythm and mastering");
    scheda(1, alto, 10, "Regole volume (1/2)", "Volume rules (1/2)", "Interruttori generali e ruolo",
           "Master switches and role processing");
    scheda(2, alto, 9, "Regole volume (2/2)", "Volume rules (2/2)", "Picchi, solisti, frasi incerte e recupero audio",
           "Peaks, solo, uncertain phrases and audio recovery");
    scheda(2, alto4, 5, "Parti duplicate", "Duplicate parts", "Eco (fiati, chitarre) e copie simultanee",
           "Wind echoes and simultaneous copies");
    posa(CbUmanizzazione, 0, alto, 0);
    for (size_t i = 0; i < CbFamiglie.size(); ++i) posa(CbFamiglie[i], 0, alto, static_cast<int>(i) + 1);
    posa(CbBilancia, 1, alto, 0);
    posa(CbLivella, 1, alto, 1);
    for (size_t i = 0; i < CbRegole.size(); ++i) {
        CbRegole[i] = NuovaCasella<QCheckBox>(Form, QStringLiteral("cbRegola") + QLatin1Char(kLettereRegole[i]),
                                              Didascalia(kRegole[i], kLettereRegole[i], '0'),
                                              TestoInLingua(kRegole[i].Suggerimento, kRegole[i].Hint));
        const int k = static_cast<int>(i);
        if (k < 8)
            posa(CbRegole[i], 1, alto, k + 2);
        else
            posa(CbRegole[i], 2, alto, k - 8);
        QObject::connect(CbRegole[i], &QCheckBox::clicked, Form, platform::Protetto([this] { RegolaChange(); }));
    }
    for (size_t i = 0; i < RbEco.size(); ++i) posa(RbEco[i], 2, alto4, static_cast<int>(i));
    posa(CbRaddoppi, 2, alto4, 3);
    posa(CbPianoforti, 2, alto4, 4);
    MostraStato();

    const int pulsanti = box->height() + Sc(16);
    PulsanteScheda(BtOk, Form, QRect(larghezza - m - Sc(110), pulsanti, Sc(110), Sc(36)), TemaAcc, Qt::white, Sc(13));
    PulsanteScheda(BtAnnulla, Form, QRect(larghezza - m - Sc(230), pulsanti, Sc(110), Sc(36)), TemaSec, TemaTxt,
                   Sc(13));
    PulsanteScheda(BtTutti, Form, QRect(m, pulsanti, Sc(100), Sc(36)), TemaSec, TemaTxt, Sc(13));
    PulsanteScheda(BtNessuno, Form, QRect(m + Sc(108), pulsanti, Sc(100), Sc(36)), TemaSec, TemaTxt, Sc(13));
}

bool DialogoCorrezioniFamiglia(std::string& CorrezioniFamiglia, int32_t& EcoFiati, int32_t& EcoSfasato,
                               bool& RaddoppiSimultanei, bool& LivelloPianoforti, bool& BilanciaVolumi,
                               bool& LivellaStrumenti, bool& Umanizzazione, std::string& RegoleVolume,
                               const std::string& NomeBrano) {
    QDialog form;
    TDlgHelperCF helper(&form,
                        {CorrezioniFamiglia, EcoFiati, EcoSfasato, RaddoppiSimultanei, LivelloPianoforti,
                         BilanciaVolumi, LivellaStrumenti, Umanizzazione, RegoleVolume},
                        NomeBrano);
    if (form.exec() != 1) return false;
    const TValoriRegoleAudio& r = helper.Risultato();
    CorrezioniFamiglia = r.CorrezioniFamiglia;
    EcoFiati = r.EcoFiati;
    EcoSfasato = r.EcoSfasato;
    RaddoppiSimultanei = r.RaddoppiSimultanei;
    LivelloPianoforti = r.LivelloPianoforti;
    BilanciaVolumi = r.BilanciaVolumi;
    LivellaStrumenti = r.LivellaStrumenti;
    Umanizzazione = r.Umanizzazione;
    RegoleVolume = r.RegoleVolume;
    return true;
}
