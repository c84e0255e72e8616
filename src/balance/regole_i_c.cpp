/*
 * Reshapes gain curves for long uncertain solo candidates and for guitars. RegolaCandidatiIncerti
 * collects long candidate runs, widens them to MIDI phrases, sets them to 0 dB and then lets
 * TaglioGruppo lower each group by one shared amount if it is too loud against the accompaniment.
 * RegolaChitarre replaces the moving gain of a guitar stretch with its median.
 * CandidatiLunghiAZero repeats the candidate search and returns the flagged windows to 0 dB,
 * discarding what the curve held there.
 */
#include <algorithm>
#include <cmath>

#include "balance/curve_ruoli.h"
#include "balance/regole_contesto.h"
#include "midi/evento_midi.h"
#include "platform/unita.h"

namespace {

const double kTettoPicco = platform::DbDaGuadagno(1.1);  // 110 % of the local reference
constexpr int32_t kCandidatiMinimi = 25;
constexpr int32_t kMisureGruppo = 25;
constexpr double kCodaFrase = 0.25;

bool FinestraCandidata(const TContestoRuoli& x, int32_t i, int32_t w) {
    const TRuoloLocale* r = SecondoStem(x, i, w);
    double livello = 0.0;
    return r != nullptr && r->Attivo && r->CandidatoLungoIncerto && LivelloStem(x, i, w, livello);
}

// The run widened to every MIDI phrase of the channel it touches.
void EstendiAlleFrasi(const TContestoRuoli& x, int32_t c, int32_t ultimaCurva, TSequenzaFinestre& seq) {
    for (const TIntervalloFrase& f : x.Frasi[static_cast<size_t>(c)]) {
        const double da = f.Inizio * 10.0;
        const double a = (f.Fine + kCodaFrase) * 10.0;
        // seq grows inside the loop, so later phrases are tested against the widened run and can
        // extend it further. A run of 50 to 80 touching a phrase from 4.0 to 6.0 s becomes 40 to
        // 80, since the phrase with its tail ends at window 62.
        if (seq.Ultima < da || seq.Prima > a) continue;
        seq.Prima = std::clamp(std::min(seq.Prima, static_cast<int32_t>(std::trunc(da))), 0, ultimaCurva);
        seq.Ultima = std::clamp(std::max(seq.Ultima, static_cast<int32_t>(std::trunc(a))), 0, ultimaCurva);
    }
}

struct TConteggiI {
    int32_t Frasi = 0;
    int32_t Attenuati = 0;
    int32_t Miste = 0;
};

void SegmentiCandidati(TContestoRuoli& x, int32_t i, std::vector<TSegmentoSolo>& segmenti, TConteggiI& k) {
    const int32_t c = x.Canali[static_cast<size_t>(i)];
    TProfiloLoudness& curva = x.Inviluppi[static_cast<size_t>(i)];
    const int32_t n = static_cast<int32_t>(curva.size());
    TSequenzaFinestre seq;
    // The next search starts after seq.Ultima as widened, so windows taken in by a phrase are not
    // examined again as a new run.
    for (int32_t da = 0; ProssimaSequenza(n, da, [&](int32_t w) { return FinestraCandidata(x, i, w); }, seq);
         da = seq.Ultima + 1) {
        if (seq.Conteggio < kCandidatiMinimi) continue;
        EstendiAlleFrasi(x, c, n - 1, seq);
        int32_t accompagnamento = 0;
        for (int32_t w = seq.Prima; w <= seq.Ultima; ++w) {
            const TRuoloLocale* r = SecondoCanale(x, c, w);
            accompagnamento += r != nullptr && r->Attivo && AccompagnamentoCerto(*r);
        }
        // A mixed stretch is dropped whole: it yields no segment and its curve stays as it was.
        if (accompagnamento >= 5) {
            ++k.Miste;
            continue;
        }
        segmenti.push_back({i, seq.Prima, seq.Ultima, static_cast<int32_t>(segmenti.size())});
        ++k.Frasi;
        // The whole widened segment goes to 0 dB, not just the candidate windows, so a later cut
        // is an equal offset on a flat line.
        std::fill(curva.begin() + seq.Prima, curva.begin() + seq.Ultima + 1, 0.0);
    }
}

// A common cut for a group whose sustained peak stands above 110 % of the local reference.
void TaglioGruppo(TContestoRuoli& x, const std::vector<TSegmentoSolo>& segmenti, const TGruppoSegmenti& g,
                  TConteggiI& k) {
    const std::vector<int32_t>& membri = g.Membri;
    TProfiloLoudness relativi;
    for (int32_t w = g.Inizio; w <= g.Fine; ++w) {
        double riferimento = 0.0;
        // Windows without a reference cannot be compared and do not count towards the 25
        // measurements required below.
        if (!RiferimentoAccompagnamento(x, w, riferimento)) continue;
        double somma = 0.0;
        bool termini = false;
        for (int32_t m : membri) {
            const TSegmentoSolo& seg = segmenti[static_cast<size_t>(m)];
            double livello = 0.0;
            if (w < seg.PrimaFinestra || w > seg.UltimaFinestra || !LivelloStem(x, seg.Stem, w, livello)) continue;
            const double curva = x.Inviluppi[static_cast<size_t>(seg.Stem)][static_cast<size_t>(w)];
            // Levels are added as power, with static gain and curve included: two members at -20
            // dB make about -17 dB together.
            somma += platform::PotenzaDaDb(livello + GuadagnoStaticoOZero(x, seg.Stem) + curva);
            termini = true;
        }
        if (termini) relativi.push_back(platform::DbDaPotenza(somma) - riferimento);
    }
    // Too few measurements mean no cut, but the segments keep the 0 dB set by SegmentiCandidati.
    if (static_cast<int32_t>(relativi.size()) < kMisureGruppo) return;
    // P90Sostenuto works on running medians of five values, so a lone spike of one or two
    // measurements does not set the peak. A peak 3 dB over kTettoPicco gives -3 dB; one below it
    // gives 0, never a raise.
    const double taglio = std::max(-36.0, std::min(0.0, kTettoPicco - P90Sostenuto(relativi)));
    if (taglio >= -0.05) return;
    for (int32_t m : membri) {
        const TSegmentoSolo& seg = segmenti[static_cast<size_t>(m)];
        TProfiloLoudness& curva = x.Inviluppi[static_cast<size_t>(seg.Stem)];
        for (int32_t w = seg.PrimaFinestra; w <= seg.UltimaFinestra; ++w) {
            double livello = 0.0;
            if (LivelloStem(x, seg.Stem, w, livello)) {
                curva[static_cast<size_t>(w)] = std::clamp(curva[static_cast<size_t>(w)] + taglio, -36.0, 6.0);
            }
        }
    }
    ++k.Attenuati;
}

// One steady gain for every stretch of 3 seconds or more in which the guitar plays.
void ChitarraStem(TContestoRuoli& x, int32_t i, int32_t& frasi, int32_t& finestre) {
    const int32_t c = x.Canali[static_cast<size_t>(i)];
    const TRuoliCanale& ruoli = x.Mappa[static_cast<size_t>(c)];
    TProfiloLoudness& curva = x.Inviluppi[static_cast<size_t>(i)];
    const int32_t ultima = static_cast<int32_t>(curva.size()) - 1;
    size_t s = 0;
    while (s < ruoli.size()) {
        if (!ruoli[s].Attivo) {
            ++s;
            continue;
        }
        size_t s1 = s;
        while (s1 + 1 < ruoli.size() && ruoli[s1 + 1].Attivo) ++s1;
        if (s1 - s + 1 >= 3) {
            std::vector<int32_t> udibili;
            TProfiloLoudness valori;
            // Seconds 4 to 7 cover windows 40 to 79, cut at the end of the curve.
            for (int32_t w = static_cast<int32_t>(s) * 10; w <= std::min(static_cast<int32_t>(s1) * 10 + 9, ultima); ++w) {
                double livello = 0.0;
                // Windows without a level are left out of the median and keep their own gain, so
                // silence cannot pull the common value.
                if (!LivelloStem(x, i, w, livello)) continue;
                udibili.push_back(w);
                valori.push_back(curva[static_cast<size_t>(w)]);
            }
            // At least ten audible windows, one second in total, are needed before the median
            // replaces the curve.
            if (valori.size() >= 10) {
                const double m = MedianaInviluppo(valori);
                for (int32_t w : udibili) curva[static_cast<size_t>(w)] = m;
                ++frasi;
                finestre += static_cast<int32_t>(udibili.size());
            }
        }
        s = s1 + 1;
    }
}

}  // namespace

void RegolaCandidatiIncerti(TContestoRuoli& x) {
    std::vector<TSegmentoSolo> segmenti;
    TConteggiI k;
    for (int32_t i = 0; i < NumeroStem(x); ++i) {
        const int32_t c = x.Canali[static_cast<size_t>(i)];
        // Channels with a manual reference are left alone; the 0..15 check also protects the later
        // use of c as an index into x.Frasi.
        if (c < 0 || c > 15 || c == kCanaleBatteria || static_cast<size_t>(i) >= x.Profili.size() ||
            x.Inviluppi[static_cast<size_t>(i)].empty() || RiferimentoManualeAttivo(c)) {
            continue;
        }
        SegmentiCandidati(x, i, segmenti, k);
    }
    // Grouping waits until every stem has been scanned, since a group's level is summed over its
    // members' curves and these must already be at 0 dB.
    RaggruppaSegmenti(segmenti);
    for (const TGruppoSegmenti& g : GruppiSegmenti(segmenti)) TaglioGruppo(x, segmenti, g, k);
    if (k.Frasi > 0) {
        x.Rapporto += " candidati solistici incerti lunghi: " + std::to_string(k.Frasi) + " frasi in " +
                      std::to_string(k.Attenuati) +
                      " gruppi, solo attenuazione comune se il picco sostenuto supera 110% del riferimento locale "
                      "(accompagnamento/batteria); nessun rialzo; inviluppo originale stabile nella frase;";
    }
    if (k.Miste > 0) {
        x.Rapporto += "frasi MIDI incerte miste con accompagnamento certo escluse dal tetto I: " + std::to_string(k.Miste) + "; ";
    }
}

void RegolaChitarre(TContestoRuoli& x) {
    int32_t frasi = 0;
    int32_t finestre = 0;
    for (int32_t i = 0; i < NumeroStem(x); ++i) {
        const int32_t c = x.Canali[static_cast<size_t>(i)];
        int32_t programma = -1;
        if (!ProgrammaStem(x, i, programma) || !EChitarra(programma) || c < 0 || c > 15 || RiferimentoManualeAttivo(c) ||
            x.Inviluppi[static_cast<size_t>(i)].empty()) {
            continue;
        }
        ChitarraStem(x, i, frasi, finestre);
    }
    if (frasi > 0) {
        x.Rapporto += " accompagnamento chitarre: offset stabile in " + std::to_string(frasi) + " frasi/" +
                      std::to_string(finestre) + " finestre; ";
    }
}

void CandidatiLunghiAZero(TContestoRuoli& x) {
    for (int32_t i = 0; i < NumeroStem(x); ++i) {
        const int32_t c = x.Canali[static_cast<size_t>(i)];
        if (c < 0 || c > 15 || RiferimentoManualeAttivo(c)) continue;
        TProfiloLoudness& curva = x.Inviluppi[static_cast<size_t>(i)];
        const int32_t n = static_cast<int32_t>(curva.size());
        TSequenzaFinestre seq;
        for (int32_t da = 0; ProssimaSequenza(n, da, [&](int32_t w) { return FinestraCandidata(x, i, w); }, seq);
             da = seq.Ultima + 1) {
            if (seq.Conteggio < kCandidatiMinimi) continue;
            // There is no phrase widening here, unlike SegmentiCandidati, and windows of the run
            // whose second lacks the flag keep their gain.
            for (int32_t w = seq.Prima; w <= seq.Ultima; ++w) {
                const TRuoloLocale* r = SecondoCanale(x, c, w);
                if (r != nullptr && r->CandidatoLungoIncerto) curva[static_cast<size_t>(w)] = 0.0;
            }
        }
    }
}
