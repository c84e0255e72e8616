/*
 * Sets the gain of solo phrases and makes room for certain instrumental solos. Segments are
 * handled by group: short answering voices are first evened out, then the group's summed power is
 * measured against the local accompaniment, turned into one gain and limited. Results gather in
 * rialzi, by segment, and in TFinestreGruppi, by window; the curves change only after the last
 * group, because the measurements read them. Then the accompaniment around certain solos is
 * lowered and the report written.
 */
#include <algorithm>
#include <cmath>

#include "balance/curve_ruoli.h"
#include "balance/regole_contesto.h"
#include "midi/evento_midi.h"
#include "platform/unita.h"

namespace {

// About +0.83 dB.
const double kPiccoObiettivo = platform::DbDaGuadagno(1.1);  // 110 % in amplitude
constexpr double kSopraAccompagnamento = 1.6;
constexpr double kSopraChitarra = 7.9;
constexpr int32_t kMembroBreve = 25;
// Groups past this number are still treated; they are just left out of the diagnosis text.
constexpr int32_t kGruppiDescritti = 60;

// Indexed by window over the whole song and shared by the groups in turn. Relativo and
// RiferimentoManuale belong to the group at hand and are cleared at its end; the other three
// accumulate, and where groups share a measured window the later one overwrites Guadagno.
struct TFinestreGruppi {
    std::vector<double> Guadagno;
    std::vector<double> Relativo;  // NaN: not measured
    std::vector<bool> SoloCerto;
    std::vector<bool> GruppoCerto;
    std::vector<bool> RiferimentoManuale;

    explicit TFinestreGruppi(size_t n)
        : Guadagno(n, 0.0), Relativo(n, std::nan("")), SoloCerto(n), GruppoCerto(n), RiferimentoManuale(n) {}
};

struct TConteggiG {
    int32_t Misurate = 0;
    int32_t Gruppi = 0;
    int32_t Riequilibrate = 0;
    int32_t LimitiRialzo = 0;
    int32_t LimitiTaglio = 0;
    int32_t Riferiti = 0;
    int32_t GruppiCerti = 0;
    int32_t GruppiAbbellimento = 0;
    int32_t Descritti = 0;
    std::string Diagnosi;
};

// Contate counts marked windows with a known role, Relativi holds just those with both a level and
// a reference, so it can be empty while Contate is not.
struct TMisuraMembro {
    int32_t Contate = 0;
    int32_t Risposte = 0;
    bool NonBreve = false;
    TProfiloLoudness Relativi;
};

bool EChitarraStem(const TContestoRuoli& x, int32_t i) {
    int32_t programma = -1;
    return ProgrammaStem(x, i, programma) && EChitarra(programma);
}

// A window outside the mask counts as unmarked, so the mask may be shorter than the curve.
bool Segnata(const TContestoRuoli& x, int32_t s, int32_t w) {
    const std::vector<bool>& maschera = x.Maschera[static_cast<size_t>(s)];
    return w >= 0 && static_cast<size_t>(w) < maschera.size() && maschera[static_cast<size_t>(w)];
}

// The member's marked windows against the local accompaniment, with the stem's gains.
TMisuraMembro MisuraMembro(const TContestoRuoli& x, const TSegmentoSolo& seg) {
    TMisuraMembro m;
    const TProfiloLoudness& curva = x.Inviluppi[static_cast<size_t>(seg.Stem)];
    for (int32_t w = seg.PrimaFinestra; w <= seg.UltimaFinestra; ++w) {
        const TRuoloLocale* r = SecondoStem(x, seg.Stem, w);
        if (!Segnata(x, seg.Stem, w) || r == nullptr) continue;
        ++m.Contate;
        m.Risposte += r->RispostaGuida || r->Abbellimento;
        m.NonBreve = m.NonBreve || r->SoloStrumentaleCerto || r->CandidatoLungoIncerto;
        double livello = 0.0;
        double riferimento = 0.0;
        if (LivelloStem(x, seg.Stem, w, livello) && RiferimentoAccompagnamento(x, w, riferimento)) {
            m.Relativi.push_back(livello + GuadagnoStaticoOZero(x, seg.Stem) + curva[static_cast<size_t>(w)] - riferimento);
        }
    }
    return m;
}

// Short groups of answers and embellishments: every voice brought near the group's typical
// sustained peak, at most 6 dB up.
void RiequilibraBreve(const TContestoRuoli& x, const std::vector<int32_t>& membri, std::vector<double>& rialzi,
                      TConteggiG& k) {
    // Stays true only if every member is short, has no manual reference, holds no certain solo or
    // uncertain long candidate, and is at least 80 % answers or embellishments. One failing member
    // leaves the whole group as it is.
    bool breve = true;
    bool riferito = false;
    std::vector<double> picchi;
    for (int32_t m : membri) {
        const TSegmentoSolo& seg = x.Segmenti[static_cast<size_t>(m)];
        if (seg.UltimaFinestra - seg.PrimaFinestra + 1 > kMembroBreve) breve = false;
        if (RiferimentoManualeAttivo(x.Canali[static_cast<size_t>(seg.Stem)])) {
            breve = false;
            riferito = true;
        }
        const TMisuraMembro misura = MisuraMembro(x, seg);
        if (misura.NonBreve) breve = false;
        // In whole numbers: 4 answers in 5 windows compare 400 with 400 and pass.
        if (misura.Contate == 0 || 100 * misura.Risposte < 80 * misura.Contate || misura.Relativi.empty()) {
            breve = false;
            continue;
        }
        picchi.push_back(P90Sostenuto(misura.Relativi));
    }
    // picchi has one entry per member only when none was skipped above; a skip clears breve, so
    // past this return the index m fits both lists.
    if (!breve || riferito || membri.size() < 2) return;
    const double obiettivo = MedianaInviluppo(picchi);
    for (size_t m = 0; m < membri.size(); ++m) {
        // Peaks of 4, 0 and -5 have median 0: the third voice rises by 0 + 5 - 2 = 3 dB and the
        // others stay. A voice is brought to 2 dB under the median, not onto it, and louder voices
        // are not lowered.
        const double rialzo = std::min(6.0, std::max(0.0, obiettivo - picchi[m] - 2.0));
        if (rialzo <= 0.05) continue;
        rialzi[static_cast<size_t>(membri[m])] = rialzo;
        ++k.Riequilibrate;
    }
}

struct TLivelloGruppo {
    int32_t Totale = 0;
    int32_t Certe = 0;
    int32_t Risposte = 0;
};

// Totale, Certe and Risposte count member windows, so two voices sounding in one window count
// twice, and the percentages in Rialzi are weighted by voices.
TLivelloGruppo LivelloGruppo(const TContestoRuoli& x, const std::vector<int32_t>& membri, const std::vector<double>& rialzi,
                             int32_t inizio, int32_t fine, TFinestreGruppi& f) {
    TLivelloGruppo n;
    for (int32_t w = inizio; w <= fine; ++w) {
        double somma = 0.0;
        bool termini = false;
        for (int32_t m : membri) {
            const TSegmentoSolo& seg = x.Segmenti[static_cast<size_t>(m)];
            const TRuoloLocale* r = SecondoStem(x, seg.Stem, w);
            double livello = 0.0;
            if (w < seg.PrimaFinestra || w > seg.UltimaFinestra || !Segnata(x, seg.Stem, w) || r == nullptr || !r->Attivo ||
                !LivelloStem(x, seg.Stem, w, livello)) {
                continue;
            }
            const double curva = x.Inviluppi[static_cast<size_t>(seg.Stem)][static_cast<size_t>(w)];
            // Voices add as power: two at -3 dB give about 0. The raise from RiequilibraBreve is
            // part of the sum, so it must be set before the group is measured.
            somma += platform::PotenzaDaDb(livello + GuadagnoStaticoOZero(x, seg.Stem) + curva + rialzi[static_cast<size_t>(m)]);
            termini = true;
            ++n.Totale;
            if (r->SoloStrumentaleCerto) {
                ++n.Certe;
                f.SoloCerto[static_cast<size_t>(w)] = true;
            }
            n.Risposte += r->RispostaGuida || r->Abbellimento;
            if (RiferimentoManualeAttivo(x.Canali[static_cast<size_t>(seg.Stem)])) f.RiferimentoManuale[static_cast<size_t>(w)] = true;
        }
        // A window where no member sounds, or without a reference, stays NaN and takes part in
        // neither the median nor the gain.
        double riferimento = 0.0;
        if (termini && RiferimentoAccompagnamento(x, w, riferimento)) {
            f.Relativo[static_cast<size_t>(w)] = platform::DbDaPotenza(somma) - riferimento;
        }
    }
    return n;
}

struct TRialzo {
    double Guadagno = 0.0;
    double Ultimo = 0.0;  // the raise of the last raise step that ran
    bool Alzato = false;  // raised as embellishment or guitar: may reach +12 dB
    bool Certo = false;   // at least 30 % of certain solo windows
};

// The raises that let certain solos and embellishments stand 1.6 dB over the accompaniment,
// and guitar solos 7.9 dB.
TRialzo Rialzi(const TLivelloGruppo& n, bool chitarra, double med, double guadagno, TConteggiG& k) {
    TRialzo r;
    r.Guadagno = guadagno;
    r.Certo = n.Totale > 0 && 100 * n.Certe >= 30 * n.Totale;
    const bool abbellimenti = n.Totale > 0 && 100 * n.Risposte >= 80 * n.Totale;
    if (r.Certo || abbellimenti) {
        // With med -3 and a starting gain of -1.17 the raise is 1.6 + 4.17 = 5.77 dB, the gain
        // becomes 4.6 and the median ends at 1.6. A group already higher is not lowered, as the
        // raise stops at 0.
        r.Ultimo = std::max(0.0, kSopraAccompagnamento - (med + r.Guadagno));
        if (r.Ultimo > 0.05) {
            r.Guadagno += r.Ultimo;
            // A certain solo raised here keeps the +6 dB ceiling in Limita; a group that is only
            // embellishment gets +12.
            r.Alzato = !r.Certo;
            ++(r.Certo ? k.GruppiCerti : k.GruppiAbbellimento);
        }
    }
    if (chitarra && n.Totale > 0 && n.Certe + n.Risposte > 0) {
        // Starts from the gain already raised above: from 1.6 over the accompaniment another 6.3
        // dB are added. Ultimo is replaced even when this step raises nothing.
        r.Ultimo = std::max(0.0, kSopraChitarra - (med + r.Guadagno));
        if (r.Ultimo > 0.05) {
            r.Guadagno += r.Ultimo;
            r.Alzato = true;
        }
    }
    return r;
}

// The technical limits: no raise against a manual reference, +6 dB (+12 once raised as
// embellishment or guitar), -36 dB.
double Limita(const TRialzo& r, bool riferito, TConteggiG& k) {
    double guadagno = r.Guadagno;
    const double tetto = r.Alzato ? 12.0 : 6.0;
    if (guadagno > 0.0 && riferito) {
        guadagno = 0.0;
        ++k.Riferiti;
    } else if (guadagno > tetto) {
        guadagno = tetto;
        ++k.LimitiRialzo;
    }
    if (guadagno < -36.0) {
        guadagno = -36.0;
        ++k.LimitiTaglio;
    }
    return guadagno;
}

// The gain of one group: its sustained peak to 110 % of its median over the accompaniment,
// then the raises and the limits.
void GuadagnoGruppo(const TContestoRuoli& x, const TGruppoSegmenti& g, const std::vector<double>& rialzi,
                    TFinestreGruppi& f, TConteggiG& k) {
    // Fills f.Relativo and the manual-reference marks that the next loop reads, so it must come
    // first.
    const TLivelloGruppo n = LivelloGruppo(x, g.Membri, rialzi, g.Inizio, g.Fine, f);
    TProfiloLoudness valori;
    bool riferito = false;
    for (int32_t w = g.Inizio; w <= g.Fine; ++w) {
        if (!std::isnan(f.Relativo[static_cast<size_t>(w)])) valori.push_back(f.Relativo[static_cast<size_t>(w)]);
        riferito = riferito || f.RiferimentoManuale[static_cast<size_t>(w)];
    }
    if (!valori.empty()) {
        const int32_t stemRadice = x.Segmenti[static_cast<size_t>(g.Radice)].Stem;
        const bool chitarra = EChitarraStem(x, stemRadice);
        const double med = MedianaInviluppo(valori);
        // With med -3 and a sustained peak of -1 the start is -3 + 0.83 + 1 = -1.17, which puts
        // the peak at -0.17. When the root segment's stem is a guitar, med cancels out and the
        // start is 0.83 whatever the peaks.
        const TRialzo r = Rialzi(n, chitarra, med, med + kPiccoObiettivo - (chitarra ? med : P90Sostenuto(valori)), k);
        if (r.Certo) {
            // These marks tell AbbassaAccompagnamento where to make room: windows with a certain
            // solo, in groups where such windows reach 30 %.
            for (int32_t w = g.Inizio; w <= g.Fine; ++w) {
                if (f.SoloCerto[static_cast<size_t>(w)]) f.GruppoCerto[static_cast<size_t>(w)] = true;
            }
        }
        if (n.Totale > 0 && k.Descritti < kGruppiDescritti) {
            ++k.Descritti;
            // The total raise shown is the value before Limita, so it can exceed the gain applied.
            k.Diagnosi += " [gruppo ch" + std::to_string(x.Canali[static_cast<size_t>(stemRadice)] + 1) +
                          ": finestre solo certo " + std::to_string(n.Certe) + "/" + std::to_string(n.Totale) + " (" +
                          std::to_string(100 * n.Certe / n.Totale) + "%), livello vs accomp. " + Decimali(med, 1) +
                          " dB, rialzo solo " + Decimali(r.Ultimo, 1) + " dB, rialzo totale " + Decimali(r.Guadagno, 1) +
                          " dB]";
        }
        const double guadagno = Limita(r, riferito, k);
        for (int32_t w = g.Inizio; w <= g.Fine; ++w) {
            // Unmeasured windows of the group keep what they had: 0, or the gain of an earlier
            // group.
            if (!std::isnan(f.Relativo[static_cast<size_t>(w)])) f.Guadagno[static_cast<size_t>(w)] = guadagno;
        }
        ++k.Gruppi;
        k.Misurate += static_cast<int32_t>(valori.size());
    }
    // Also after a group without values: its manual-reference marks must not reach the next
    // group that overlaps these windows.
    for (int32_t w = g.Inizio; w <= g.Fine; ++w) {
        f.Relativo[static_cast<size_t>(w)] = std::nan("");
        f.RiferimentoManuale[static_cast<size_t>(w)] = false;
    }
}

bool StemConFrasi(const TContestoRuoli& x, int32_t i) {
    const int32_t c = x.Canali[static_cast<size_t>(i)];
    int32_t programma = 0;
    // A stem without a known program gets no phrase gain.
    return c >= 0 && c != kCanaleBatteria && c != x.CanaleGuida && ProgrammaStem(x, i, programma) && programma < 120;
}

void ApplicaGuadagni(TContestoRuoli& x, const std::vector<double>& rialzi, const TFinestreGruppi& f) {
    for (int32_t i = 0; i < NumeroStem(x); ++i) {
        if (!StemConFrasi(x, i)) continue;
        TProfiloLoudness& curva = x.Inviluppi[static_cast<size_t>(i)];
        const size_t n = std::min(curva.size(), f.Guadagno.size());
        size_t seg = 0;
        for (size_t w = 0; w < n; ++w) {
            const TRuoloLocale* r = SecondoStem(x, i, static_cast<int32_t>(w));
            if (r == nullptr || !r->Attivo || !Segnata(x, i, static_cast<int32_t>(w))) continue;
            // seg only moves forward, so this relies on a stem's segments being listed in window
            // order; otherwise a window could take the raise of the wrong segment.
            while (seg < x.Segmenti.size() &&
                   (x.Segmenti[seg].Stem != i || x.Segmenti[seg].UltimaFinestra < static_cast<int32_t>(w))) {
                ++seg;
            }
            const double rialzo = seg < x.Segmenti.size() ? rialzi[seg] : 0.0;
            // rialzo belongs to this voice alone, f.Guadagno to all marked voices in the window: a
            // curve at -2 with 3 and 4.6 ends at 5.6.
            curva[w] = std::clamp(curva[w] + rialzo + f.Guadagno[w], -36.0, 15.0);
        }
    }
}

int32_t AbbassaAccompagnamento(TContestoRuoli& x, const TFinestreGruppi& f) {
    int32_t abbassate = 0;
    for (int32_t i = 0; i < NumeroStem(x); ++i) {
        const int32_t c = x.Canali[static_cast<size_t>(i)];
        int32_t programma = 0;
        // An unknown program does not exclude a stem here, unlike in StemConFrasi.
        const bool escluso = ProgrammaStem(x, i, programma) && (EBasso(programma) || programma >= 120);
        if (c < 0 || c > 15 || c == kCanaleBatteria || c == x.CanaleGuida || escluso || RiferimentoManualeAttivo(c)) continue;
        TProfiloLoudness& curva = x.Inviluppi[static_cast<size_t>(i)];
        const size_t marcate = f.GruppoCerto.size();
        for (size_t w = 0; w < curva.size(); ++w) {
            const TRuoloLocale* r = SecondoCanale(x, c, static_cast<int32_t>(w));
            if (r == nullptr || !r->Attivo || (r->Ruolo != rmIncerto && r->Ruolo != rmAccompagnamento) ||
                r->SoloStrumentaleCerto) {
                continue;
            }
            const bool qui = w < marcate && f.GruppoCerto[w];
            // With certain windows 10 to 20, windows 9 and 21 take the half step of 1.25 dB, so
            // the accompaniment does not drop in one jump. The bounds tests keep the index inside
            // GruppoCerto.
            const bool accanto = (w > 0 && w - 1 < marcate && f.GruppoCerto[w - 1]) || (w + 1 < marcate && f.GruppoCerto[w + 1]);
            if (!qui && !accanto) continue;
            curva[w] = std::clamp(curva[w] - (qui ? 2.5 : 1.25), -36.0, 6.0);
            ++abbassate;
        }
    }
    return abbassate;
}

void Righe(TContestoRuoli& x, const TConteggiG& k, int32_t abbassate) {
    if (abbassate > 0) {
        x.Rapporto += " accompagnamento abbassato di 2.5 dB sotto i soli strumentali certi (" + std::to_string(abbassate) +
                      " finestre canale);";
    }
    if (!k.Diagnosi.empty()) x.Rapporto += " diagnosi soli (soglia 30% solo certo):" + k.Diagnosi + ";";
    if (k.GruppiAbbellimento > 0) {
        x.Rapporto += " abbellimenti/risposte certi: " + std::to_string(k.GruppiAbbellimento) +
                      " gruppi alzati fino a +1.6 dB sopra l accompagnamento (tetto +12 dB);";
    }
    if (k.GruppiCerti > 0) {
        x.Rapporto += " soli strumentali certi: " + std::to_string(k.GruppiCerti) +
                      " gruppi alzati fino a +1.6 dB sopra l accompagnamento (emergono);";
    }
    if (k.Gruppi == 0) return;
    x.Rapporto +=
        " frasi solistiche: P90 della mediana mobile 500 ms con obiettivo 110% rispetto alla mediana originale della "
        "singola frase (il livello medio previsto dall autore resta il riferimento); la mediana degli accompagnamenti "
        "udibili sopra il 32% della batteria, o la batteria come ripiego, serve per misurare il contesto; " +
        std::to_string(k.Misurate) + " finestre in " + std::to_string(k.Gruppi) +
        " gruppi sovrapposti, guadagno fisso sulle frasi MIDI complete; accompagnamenti adiacenti esclusi; riequilibrate " +
        std::to_string(k.Riequilibrate) +
        " voci in risposte/abbellimenti brevi certi (massimo +6 dB); frasi incerte e soli strumentali esclusi dal rialzo; "
        "limiti tecnici boost " +
        std::to_string(k.LimitiRialzo) + ", taglio " + std::to_string(k.LimitiTaglio) + ", riferimenti manuali " +
        std::to_string(k.Riferiti) + ";";
}

}  // namespace

void GuadagniFrasiSoliste(TContestoRuoli& x) {
    size_t finestre = 0;
    // Segment windows index these arrays directly, so a segment must end inside the longest curve.
    for (const TProfiloLoudness& curva : x.Inviluppi) finestre = std::max(finestre, curva.size());
    TFinestreGruppi f(finestre);
    std::vector<double> rialzi(x.Segmenti.size(), 0.0);
    TConteggiG k;
    for (const TGruppoSegmenti& g : GruppiSegmenti(x.Segmenti)) {
        RiequilibraBreve(x, g.Membri, rialzi, k);
        GuadagnoGruppo(x, g, rialzi, f, k);
    }
    ApplicaGuadagni(x, rialzi, f);
    // As an argument, AbbassaAccompagnamento runs before Righe writes anything, and after the
    // phrase gains are in the curves.
    Righe(x, k, AbbassaAccompagnamento(x, f));
}
