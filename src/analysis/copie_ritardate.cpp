/*
 * Decides whether one channel repeats another after a delay. EcoPerSequenza compares two lists
 * note by note. The other tests let pairs of equal pitch vote in a histogram of onset distances,
 * take the best one from MiglioreRitardo and confirm it in both directions with ContaVicine. In
 * them x is the channel with fewer notes and the lag runs from x to y, so a positive lag makes y
 * the copy. Note lists must ascend by onset, because the searches depend on it.
 */
#include "analysis/copie_ritardate.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "analysis/gm_strumenti.h"
#include "analysis/scala_tick.h"
#include "platform/arrotonda.h"

namespace {

struct TTolleranzeEco {
    int64_t D;       // the division, at least 1
    int64_t Tol;     // a match may be this far off
    // Smallest start offset that EcoPerSequenza accepts, however dense the notes are.
    int64_t T20;
    int64_t MinLag;  // smallest lag tried
};

TTolleranzeEco Tolleranze(int32_t divisione) {
    return {std::max<int64_t>(divisione, 1), ScalaTickDa480(divisione, 15), ScalaTickDa480(divisione, 20),
            ScalaTickDa480(divisione, 30)};
}

// Share of matches asked of the denser channel, and also the least size of the sparser one
// relative to it: 41 notes give 24.6, so 25.
int64_t Arrotonda06(size_t n) { return platform::Arrotonda(static_cast<double>(0.6L * static_cast<long double>(n))); }

// Stricter share asked of the sparser channel: 24 notes need 18 matches.
int64_t Arrotonda075(size_t n) { return platform::Arrotonda(0.75f * static_cast<float>(n)); }

using TNote = std::vector<TNotaEco>;

TNote::const_iterator PrimaDa(const TNote& note, int64_t tick) {
    return std::lower_bound(note.begin(), note.end(), tick,
                            [](const TNotaEco& n, int64_t t) { return n.Inizio < t; });
}

// Walks a note list forward to the first onset at or after each tick asked, for ticks asked
// in ascending order: the same answer as a binary search, without one per note.
class TCursore {
public:
    // Keeps a reference and an iterator, so the list must outlive the cursor and not change
    // meanwhile.
    explicit TCursore(const TNote& note) : note_(note), it_(note.begin()) {}
    // The position never moves back: a smaller tick asked after a larger one would get a note that
    // is too late.
    TNote::const_iterator PrimaDa(int64_t tick) {
        // A few steps cover the usual move from one note to the next; a jump searches.
        for (int passi = 0; passi < 8 && it_ != note_.end() && it_->Inizio < tick; ++passi) ++it_;
        if (it_ != note_.end() && it_->Inizio < tick) {
            it_ = std::lower_bound(it_, note_.end(), tick, [](const TNotaEco& n, int64_t t) { return n.Inizio < t; });
        }
        return it_;
    }
    TNote::const_iterator Fine() const { return note_.end(); }

private:
    const TNote& note_;
    TNote::const_iterator it_;
};

// The notes [da, a) that have a note of their pitch in `altre` within tol of their onset
// moved by `spostamento`.
size_t ContaVicine(TNote::const_iterator da, TNote::const_iterator a, const TNote& altre, int64_t spostamento,
                   int64_t tol) {
    TCursore cursore(altre);
    size_t conto = 0;
    for (auto x = da; x != a; ++x) {
        const int64_t tick = x->Inizio + spostamento;
        // The scan runs on a copy of the cursor's position, so the next x, perhaps of the same
        // chord, can still see these notes. One note of the other list may therefore serve several
        // x.
        for (auto it = cursore.PrimaDa(tick - tol); it != cursore.Fine() && it->Inizio <= tick + tol; ++it) {
            if (it->Altezza == x->Altezza) {
                ++conto;
                break;
            }
        }
    }
    return conto;
}

// Fills the lag histogram of the notes [da, a) against Y. Only the counters that a lag of
// -R..+R can read are filled, the rest stay 0.
void RiempiIstogramma(std::vector<int32_t>& h, TNote::const_iterator da, TNote::const_iterator a, const TNote& y,
                      const TTolleranzeEco& t, int64_t R) {
    // With D 480, R 160 and Tol 15 the reach is 175, so counters 305 to 655 are cleared and
    // filled. Capping it at D keeps the indexes inside the 2D + 1 counters.
    const int64_t portata = std::min(t.D, R + t.Tol);
    std::fill(h.begin() + (t.D - portata), h.begin() + (t.D + portata) + 1, 0);
    TCursore cursore(y);
    for (auto x = da; x != a; ++x) {
        for (auto it = cursore.PrimaDa(x->Inizio - portata); it != cursore.Fine() && it->Inizio <= x->Inizio + portata; ++it) {
            // Every pair of equal pitch within reach votes, so a repeated note also votes for
            // wrong lags. That is why callers check the chosen lag with ContaVicine.
            if (it->Altezza == x->Altezza) ++h[static_cast<size_t>(it->Inizio - x->Inizio + t.D)];
        }
    }
}

// Pianos, chromatic percussion, organs and guitars of one family, both with 24 notes or more.
bool CoppiaTastiereChitarre(const TRilevamentoEco& r, int a, int b) {
    const TCanaleEco& ca = r.Canali[static_cast<size_t>(a)];
    const TCanaleEco& cb = r.Canali[static_cast<size_t>(b)];
    auto adatto = [](int32_t p) { return p >= 0 && p <= 31; };
    if (!adatto(ca.Programma) || !adatto(cb.Programma)) return false;
    if (FamigliaStrumentoGM(ca.Programma) != FamigliaStrumentoGM(cb.Programma)) return false;
    // This minimum also guarantees that EcoSfasatoPerSezioni can call back() on both lists.
    return ca.Note.size() >= 24 && cb.Note.size() >= 24;
}

void SegnaCopia(TCanaleEco& copia, int principale, int64_t ritardo) {
    copia.Copia = true;
    copia.RitardoCopia = ritardo;
    copia.Principale = principale;
}

std::string Percento(size_t parte, size_t tutto) {
    return std::to_string(platform::Arrotonda(100.0 * static_cast<double>(parte) / static_cast<double>(tutto)));
}

}  // namespace

int64_t MiglioreRitardo(const std::vector<int32_t>& istogramma, int64_t D, int64_t R, int64_t tol, int64_t minLag) {
    const int64_t primo = std::max<int64_t>(0, D - R - tol);
    const int64_t ultimo = std::min<int64_t>(2 * D, D + R + tol);
    // Running sums with a leading 0: the total of counters da to a is one subtraction, so the cost
    // per lag does not grow with tol.
    std::vector<int64_t> somme(static_cast<size_t>(ultimo - primo + 2), 0);
    for (int64_t i = primo; i <= ultimo; ++i) {
        somme[static_cast<size_t>(i - primo + 1)] = somme[static_cast<size_t>(i - primo)] + istogramma[static_cast<size_t>(i)];
    }
    int64_t migliore = 0;
    int64_t punteggioMigliore = 0;
    for (int64_t lag = -R; lag <= R; ++lag) {
        // Lags near zero are left out because notes played together would otherwise win as a
        // delay.
        if (std::llabs(lag) < minLag) continue;
        const int64_t da = std::max<int64_t>(0, D + lag - tol);
        const int64_t a = std::min<int64_t>(2 * D, D + lag + tol);
        const int64_t punteggio = somme[static_cast<size_t>(a - primo + 1)] - somme[static_cast<size_t>(da - primo)];
        // Being strict, this keeps the first lag of a plateau. If all votes sit at +60 and tol is
        // 15, lags 45 to 75 score the same and 45 is returned, so the result can differ from the
        // true delay by up to tol.
        if (punteggio > punteggioMigliore) {
            punteggioMigliore = punteggio;
            migliore = lag;
        }
    }
    return migliore;
}

bool EcoPerSequenza(const std::vector<TNotaEco>& a, const std::vector<TNotaEco>& b, int32_t divisione,
                    int32_t programmaA, int32_t programmaB) {
    const int32_t famiglia = FamigliaStrumentoGM(programmaA);
    if (famiglia == -1 || famiglia != FamigliaStrumentoGM(programmaB)) return false;
    const size_t m = std::min(a.size(), b.size());
    if (m < 8) return false;
    // The number of steps between m notes; at least 7 here, so the divisions below are never by
    // zero.
    const size_t len = m - 1;
    const TTolleranzeEco t = Tolleranze(divisione);
    size_t passiUguali = 0;
    size_t altezzeUguali = a[0].Altezza == b[0].Altezza ? 1 : 0;
    for (size_t i = 0; i + 1 < m; ++i) {
        const int64_t dA = a[i + 1].Inizio - a[i].Inizio;
        const int64_t dB = b[i + 1].Inizio - b[i].Inizio;
        // Steps match within an eighth of the longer one, or Tol if that is larger. At 480, steps
        // of 480 and 430 differ by 50 against an allowed 60 and count as equal.
        if (std::llabs(dA - dB) <= std::max(std::max(dA, dB) / 8, t.Tol)) ++passiUguali;
        if (a[i + 1].Altezza == b[i + 1].Altezza) ++altezzeUguali;
    }
    // With 8 notes this asks for 5 of 7 equal steps, and the next test for 7 of 8 equal pitches.
    if (static_cast<double>(passiUguali) / static_cast<double>(len) < 0.7) return false;
    if (static_cast<double>(altezzeUguali) / static_cast<double>(m) < 0.8) return false;
    const int64_t passoMedio = std::max<int64_t>((a[len].Inizio - a[0].Inizio) / static_cast<int64_t>(len), 1);
    // The offset must be a real delay and not loose unison: at 480, a mean step of 240 asks for 40
    // ticks. Its sign does not matter, so either list may start first.
    return std::llabs(b[0].Inizio - a[0].Inizio) >= std::max(passoMedio / 6, t.T20);
}

bool EcoSfasatoIntero(TRilevamentoEco& r, int a, int b) {
    if (!CoppiaTastiereChitarre(r, a, b)) return false;
    // On equal counts a plays the part of x.
    const bool aPiuRada = r.Canali[static_cast<size_t>(a)].Note.size() <= r.Canali[static_cast<size_t>(b)].Note.size();
    const int x = aPiuRada ? a : b;
    const int y = aPiuRada ? b : a;
    const TNote& nx = r.Canali[static_cast<size_t>(x)].Note;
    const TNote& ny = r.Canali[static_cast<size_t>(y)].Note;
    if (static_cast<int64_t>(nx.size()) < Arrotonda06(ny.size())) return false;

    const TTolleranzeEco t = Tolleranze(r.Divisione);
    std::vector<int32_t> h(static_cast<size_t>(2 * t.D + 1), 0);
    RiempiIstogramma(h, nx.begin(), nx.end(), ny, t, t.D);
    const int64_t lag = MiglioreRitardo(h, t.D, t.D, t.Tol, t.MinLag);
    // No pair of equal pitch voted for an allowed lag.
    if (lag == 0) return false;
    const size_t k = ContaVicine(nx.begin(), nx.end(), ny, lag, t.Tol);
    if (static_cast<int64_t>(k) < Arrotonda075(nx.size())) return false;
    // The check back from y uses the opposite lag. It stops a sparse part from passing merely
    // because a busy one happens to contain its pitches.
    const size_t l = ContaVicine(ny.begin(), ny.end(), nx, -lag, t.Tol);
    if (static_cast<int64_t>(l) < Arrotonda06(ny.size())) return false;

    // For example, a lag of -60 means y sounds 60 ticks before x, so x is the copy and 60 is
    // recorded as its delay.
    const int copia = lag > 0 ? y : x;
    const int principale = lag > 0 ? x : y;
    SegnaCopia(r.Canali[static_cast<size_t>(copia)], principale, std::llabs(lag));
    // k counts notes of x and l notes of y, so the two shares change places along with the roles.
    const std::string quotaCopia = lag > 0 ? Percento(l, ny.size()) : Percento(k, nx.size());
    const std::string quotaPrincipale = lag > 0 ? Percento(k, nx.size()) : Percento(l, ny.size());
    r.Rapporto += "  eco sfasato: ch" + std::to_string(copia + 1) + " e' la copia di ch" +
                  std::to_string(principale + 1) + " con ritardo di " + std::to_string(std::llabs(lag)) +
                  " tick, note con partner " + quotaCopia + "% (copia) e " + quotaPrincipale + "% (principale)\n";
    return true;
}

bool FinestraEcoSfasato(const TRilevamentoEco& r, int a, int b, int64_t inizio, int64_t fine,
                        TEsitoFinestraEco& esito) {
    // Cleared first, so a false return never leaves an earlier window's answer behind.
    esito = TEsitoFinestraEco();
    const TNote& na = r.Canali[static_cast<size_t>(a)].Note;
    const TNote& nb = r.Canali[static_cast<size_t>(b)].Note;
    const auto daA = PrimaDa(na, inizio), aA = PrimaDa(na, fine);
    const auto daB = PrimaDa(nb, inizio), aB = PrimaDa(nb, fine);
    const size_t contoA = static_cast<size_t>(aA - daA);
    const size_t contoB = static_cast<size_t>(aB - daB);
    if (contoA < 12 || contoB < 12) return false;
    const bool aPiuRada = contoA <= contoB;
    const int x = aPiuRada ? a : b;
    const int y = aPiuRada ? b : a;
    const TNote& nx = aPiuRada ? na : nb;
    const TNote& ny = aPiuRada ? nb : na;
    const auto daX = aPiuRada ? daA : daB, aX = aPiuRada ? aA : aB;
    const auto daY = aPiuRada ? daB : daA, aY = aPiuRada ? aB : aA;
    const size_t contoX = aPiuRada ? contoA : contoB;
    const size_t contoY = aPiuRada ? contoB : contoA;
    if (static_cast<int64_t>(contoX) < Arrotonda06(contoY)) return false;

    const TTolleranzeEco t = Tolleranze(r.Divisione);
    // A window tries only delays up to a third of a quarter note, 160 ticks at 480, where the
    // whole-song test goes up to a full quarter.
    const int64_t maxLag = std::max(t.D / 3, t.MinLag);
    std::vector<int32_t> h(static_cast<size_t>(2 * t.D + 1), 0);
    RiempiIstogramma(h, daX, aX, ny, t, maxLag);
    const int64_t lag = MiglioreRitardo(h, t.D, maxLag, t.Tol, t.MinLag);
    if (lag == 0) return false;
    // A part doubled in unison at the same time is a doubling, not an echo.
    if (4 * ContaVicine(daX, aX, ny, 0, t.Tol) > contoX) return false;
    // Partners are sought in the whole other list, so an echo that falls just past the window's
    // edge still counts.
    if (static_cast<int64_t>(ContaVicine(daX, aX, ny, lag, t.Tol)) < Arrotonda075(contoX)) return false;
    if (static_cast<int64_t>(ContaVicine(daY, aY, nx, -lag, t.Tol)) < Arrotonda06(contoY)) return false;
    esito.Ritardo = lag;
    esito.Copia = lag > 0 ? y : x;
    esito.Principale = lag > 0 ? x : y;
    return true;
}

bool EcoSfasatoPerSezioni(TRilevamentoEco& r, int a, int b) {
    if (!CoppiaTastiereChitarre(r, a, b)) return false;
    const TTolleranzeEco t = Tolleranze(r.Divisione);
    // Sixteen quarters, 7680 ticks at 480, moved on by half each time, so consecutive windows
    // overlap.
    const int64_t finestra = 16 * t.D;
    const int64_t passo = finestra / 2;
    if (passo < 1) return false;
    const int64_t fineBrano = std::max(r.Canali[static_cast<size_t>(a)].Note.back().Inizio,
                                       r.Canali[static_cast<size_t>(b)].Note.back().Inizio);
    std::vector<TSezEco> sezioni;
    int copia = -1;
    int principale = -1;
    for (int64_t inizio = 0; inizio <= fineBrano; inizio += passo) {
        TEsitoFinestraEco esito;
        if (!FinestraEcoSfasato(r, a, b, inizio, inizio + finestra, esito)) continue;
        // The first window that matches fixes the roles. Later windows with the roles reversed are
        // skipped, since only one of the two channels can be recorded as the copy.
        if (copia == -1) {
            copia = esito.Copia;
            principale = esito.Principale;
        } else if (esito.Copia != copia || esito.Principale != principale) {
            continue;
        }
        const int64_t ritardo = std::llabs(esito.Ritardo);
        // Windows that overlap or touch become one section while the delay stays within Tol of the
        // section's first delay, which is not updated and so cannot drift. At 480, matches at 0
        // and 7680 join even if the window at 3840 failed.
        if (!sezioni.empty() && sezioni.back().Fine >= inizio && std::llabs(ritardo - sezioni.back().Ritardo) <= t.Tol) {
            sezioni.back().Fine = inizio + finestra;
        } else {
            sezioni.push_back({inizio, inizio + finestra, ritardo});
        }
    }
    if (sezioni.empty()) return false;

    TCanaleEco& c = r.Canali[static_cast<size_t>(copia)];
    // The channel's overall delay is that of its first section; the others keep their own in
    // Sezioni.
    SegnaCopia(c, principale, sezioni.front().Ritardo);
    c.Sezioni = sezioni;
    const int64_t battuta = 4 * t.D;
    std::string riga = "  eco sfasato per sezioni: ch" + std::to_string(copia + 1) + " e' la copia di ch" +
                       std::to_string(principale + 1) + " solo in alcune parti del brano (" +
                       std::to_string(sezioni.size()) + "):";
    // Bars are counted from 1 at four quarters each: at 480, a section from 3840 to 11520 reads
    // 3-6.
    for (const TSezEco& s : sezioni) {
        riga += " battute " + std::to_string(s.Inizio / battuta + 1) + "-" + std::to_string(s.Fine / battuta) +
                " (ritardo " + std::to_string(s.Ritardo) + " tick);";
    }
    // Drops the last semicolon so that the line can end in a full stop.
    riga.pop_back();
    r.Rapporto += riga + ".\n";
    return true;
}
