/*
 * Finds notes that clash with other channels and proposes moving them by a semitone.
 * AnalizzaArmonia converts ticks to seconds, settles each note's sounding pitch, weighs the twelve
 * pitch classes by duration and hands over to TAnalisiArmonica. There a first pass moves the clear
 * cases, a second lets nearby notes follow, channels with too many moves are dropped and the rest
 * become byte patches. The steps share two parallel vectors, the candidates and their moves, so
 * their order is fixed. Overlap searches go through TIndiceSovrapposte.
 */
#include "analysis/stonature_analisi.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <utility>

#include "midi/evento_midi.h"
#include "platform/arrotonda.h"
#include "platform/formato_numeri.h"

namespace {

constexpr double kDurataSonante = 0.05;     // shorter notes are not heard against others
constexpr double kDurataCandidata = 0.1;
constexpr double kPesoRaro = 0.05;          // a pitch class below this share of the song is rare
// Least share of the song that the target pitch class must have, in both passes.
constexpr double kPesoAccettato = 0.04;
constexpr double kFinestraVicini = 0.6;     // seconds to a neighbour whose move is followed
// Largest gap in seconds between the end of one note and the start of another that counts as a
// re-strike.
constexpr double kRibattuta = 0.05;
constexpr int kPatchNelLog = 80;

// The remainder keeps the sign of a negative number in C++, so 12 is added before the second one:
// -1 gives 11. Conflitti passes differences, which are often negative.
int ClasseAltezza(int32_t altezza) { return ((altezza % 12) + 12) % 12; }

// Whether a pitch bend holds steady near a whole semitone over the note, and that semitone.
void ControllaBend(TNotaSt& n, const std::vector<TBendSt>& bend, const TSecondiTempo& tempo) {
    n.BendStabile = true;
    n.AltezzaEffettiva = n.Nota;
    if (bend.empty()) return;
    // Finds the first bend after the start tick. The entry before it, even one on the start tick
    // itself, is in force when the note begins; with none, the bend is 0.
    auto dopo = std::upper_bound(bend.begin(), bend.end(), n.InizioTick,
                                 [](int64_t t, const TBendSt& b) { return t < b.Tick; });
    int32_t valore = dopo == bend.begin() ? 0 : std::prev(dopo)->Valore;
    for (; dopo != bend.end() && dopo->Tick <= n.FineTick; ++dopo) {
        // A bend in the first 0.1 s still counts as setting the pitch. A later one, up to and
        // including the end tick, makes the note unstable even if it repeats the same value.
        if (SecondiAlTick(tempo, dopo->Tick) - n.Inizio > 0.1) {
            n.BendStabile = false;
            return;
        }
        valore = dopo->Valore;
    }
    // Takes the bend range as two semitones, 200 cents for 8192. A value of 4096 gives 100 cents,
    // a steady semitone up; 2048 gives 50 cents, more than 25 from a whole semitone, so the note
    // is unstable.
    const double cent = valore / 8192.0 * 200.0;
    const int64_t semitoni = platform::Arrotonda(cent / 100.0);
    n.BendStabile = std::fabs(cent - static_cast<double>(semitoni) * 100.0) <= 25.0;
    if (n.BendStabile) n.AltezzaEffettiva = n.Nota + static_cast<int32_t>(semitoni);
}

// Finds the entries of a list of notes that may overlap a time span. Long notes (a note held
// to the end of its track, say) are kept apart so that they do not make every later search
// start at them.
class TIndiceSovrapposte {
public:
    TIndiceSovrapposte(const std::vector<TNotaSt>& note, std::vector<size_t> indici) : note_(note) {
        // Both lists inherit this order by start, which is what lets Visita stop at the first
        // entry that begins too late.
        std::stable_sort(indici.begin(), indici.end(),
                         [&](size_t a, size_t b) { return note[a].InizioTick < note[b].InizioTick; });
        for (size_t i : indici) (note[i].Fine - note[i].Inizio > kLunga ? lunghe_ : brevi_).push_back(i);
        // Ends do not follow the order of starts, so their running maximum is stored: ends 2, 1.5
        // and 3 give 2, 2 and 3, a rising list that can be searched by halves.
        double massimo = -1e300;
        for (size_t i : brevi_) {
            massimo = std::max(massimo, note[i].Fine);
            fineMassima_.push_back(massimo);
        }
    }

    // Calls f for every entry that starts before `fine` and ends after `inizio`, and for some
    // entries near them that do not overlap; the caller tests the overlap itself.
    template <class F>
    void Visita(double inizio, double fine, F&& f) const {
        // Everything before this point has ended by `inizio`. With maxima 2, 2 and 3 and a start
        // of 1.8 the visit begins at the first entry and also passes the second, which ended at
        // 1.5.
        const auto primo = std::upper_bound(fineMassima_.begin(), fineMassima_.end(), inizio);
        for (size_t k = static_cast<size_t>(primo - fineMassima_.begin()); k < brevi_.size(); ++k) {
            if (note_[brevi_[k]].Inizio >= fine) break;
            f(brevi_[k]);
        }
        for (size_t i : lunghe_) {
            if (note_[i].Inizio >= fine) break;
            f(i);
        }
    }

private:
    static constexpr double kLunga = 4.0;
    // A reference, and the lists hold indices into it: the note vector must outlive the index and
    // must not be reordered.
    const std::vector<TNotaSt>& note_;
    std::vector<size_t> brevi_;
    std::vector<size_t> lunghe_;
    std::vector<double> fineMassima_;
};

// Bit n stands for channel n, so several notes of one channel count once: channels 2 and 5 give
// 0x24, a popcount of 2.
struct TConflitti {
    uint16_t Semitono = 0;  // channels a semitone away
    uint16_t Unisono = 0;   // channels on the same pitch class
};

class TAnalisiArmonica {
public:
    // The indices are built here from the notes' seconds, so AnalizzaArmonia must have filled
    // those in beforehand.
    TAnalisiArmonica(TBranoSt& brano, const std::function<void(const std::string&)>& log)
        : note_(brano.Note), log_(log), sonanti_(brano.Note, Sonanti(brano.Note)), perCanale_(PerCanale(brano.Note)) {}

    static std::vector<size_t> Sonanti(const std::vector<TNotaSt>& note);
    static std::array<std::vector<size_t>, 16> IndiciPerCanale(const std::vector<TNotaSt>& note);
    static std::vector<TIndiceSovrapposte> PerCanale(const std::vector<TNotaSt>& note);
    std::vector<TPatchSt> Esegui(const std::array<double, 12>& pesi);

private:
    void Candidate();
    TConflitti Conflitti(size_t c, int32_t altezza) const;

    // Another note of the channel already sounds that pitch while the note plays.
    bool Doppione(size_t c, int32_t altezza) const;
    double Peso(int32_t altezza) const { return pesi_[static_cast<size_t>(ClasseAltezza(altezza))]; }
    void PrimoPasso();

    // The first-pass move of the nearest candidate of the same channel within the window,
    // looking back first and then forward; 0 when there is none.
    int SpostamentoVicino(size_t k) const;
    void SecondoPasso();
    void ScartaCanaliTroppoToccati();

    // Notes by channel and by the key they will have after the moves.
    std::map<std::pair<int, int32_t>, std::vector<size_t>> NoteDopoSpostamenti() const;
    std::vector<TPatchSt> Patch() const;

    // A note of the same channel on the new pitch ends right before or starts right after:
    // the moved note would re-strike it.
    bool Ribattuta(const std::vector<size_t>& stessaAltezza, size_t c) const;

    std::vector<TNotaSt>& note_;
    const std::function<void(const std::string&)>& log_;
    TIndiceSovrapposte sonanti_;
    std::vector<TIndiceSovrapposte> perCanale_;
    std::array<double, 12> pesi_{};
    std::vector<size_t> candidate_;  // sounding notes that may move, by start tick
    std::vector<int> spostamento_;   // per candidate
};

// Drum notes are left out because their numbers select instruments, not pitches.
std::vector<size_t> TAnalisiArmonica::Sonanti(const std::vector<TNotaSt>& note) {
    std::vector<size_t> s;
    for (size_t i = 0; i < note.size(); ++i) {
        if (note[i].Canale != kCanaleBatteria && note[i].Fine - note[i].Inizio >= kDurataSonante) s.push_back(i);
    }
    return s;
}

// The channel is used as an index without a check, so it must be 0-15.
std::array<std::vector<size_t>, 16> TAnalisiArmonica::IndiciPerCanale(const std::vector<TNotaSt>& note) {
    std::array<std::vector<size_t>, 16> c;
    for (size_t i = 0; i < note.size(); ++i) c[note[i].Canale].push_back(i);
    return c;
}

std::vector<TIndiceSovrapposte> TAnalisiArmonica::PerCanale(const std::vector<TNotaSt>& note) {
    std::vector<TIndiceSovrapposte> indici;
    // Empty channels get an index too, so that position in the list equals channel number.
    for (std::vector<size_t>& c : IndiciPerCanale(note)) indici.emplace_back(note, std::move(c));
    return indici;
}

// Channels are discarded after both passes so that followers count as moves too, and Patch comes
// last because it tests re-strikes against the final moves. Meant for one run per object:
// Candidate appends to its list without clearing it.
std::vector<TPatchSt> TAnalisiArmonica::Esegui(const std::array<double, 12>& pesi) {
    pesi_ = pesi;
    Candidate();
    PrimoPasso();
    SecondoPasso();
    ScartaCanaliTroppoToccati();
    return Patch();
}

void TAnalisiArmonica::Candidate() {
    std::vector<size_t> ordinate = Sonanti(note_);
    std::stable_sort(ordinate.begin(), ordinate.end(),
                     [&](size_t a, size_t b) { return note_[a].InizioTick < note_[b].InizioTick; });
    for (size_t i : ordinate) {
        const TNotaSt& n = note_[i];
        // A patch needs the position of a note-off to rewrite, so notes without one cannot move.
        if (n.NonChiusa || n.PosizioneOff < 0 || n.Fine - n.Inizio < kDurataCandidata) continue;
        if (n.AltezzaEffettiva < 48 || n.AltezzaEffettiva > 100 || !n.BendStabile) continue;
        candidate_.push_back(i);
    }
    spostamento_.assign(candidate_.size(), 0);
}

TConflitti TAnalisiArmonica::Conflitti(size_t c, int32_t altezza) const {
    const TNotaSt& n = note_[c];
    // Brief overlaps are ignored: a 0.1 s note needs 0.05 s in common, and any note of 0.16 s or
    // more needs 0.08 s.
    const double tolleranza = std::min((n.Fine - n.Inizio) / 2.0, 0.08);
    TConflitti esito;
    sonanti_.Visita(n.Inizio, n.Fine, [&](size_t f) {
        const TNotaSt& altra = note_[f];
        if (altra.Canale == n.Canale) return;
        if (std::min(n.Fine, altra.Fine) - std::max(n.Inizio, altra.Inizio) < tolleranza) return;
        // Octaves are folded away, so a semitone shows up as 1 or 11: 60 against 71 is -11, which
        // becomes 1.
        const int intervallo = ClasseAltezza(altezza - altra.AltezzaEffettiva);
        if (intervallo == 1 || intervallo == 11) esito.Semitono |= static_cast<uint16_t>(1u << altra.Canale);
        if (intervallo == 0) esito.Unisono |= static_cast<uint16_t>(1u << altra.Canale);
    });
    return esito;
}

bool TAnalisiArmonica::Doppione(size_t c, int32_t altezza) const {
    const TNotaSt& n = note_[c];
    bool trovato = false;
    perCanale_[n.Canale].Visita(n.Inizio, n.Fine, [&](size_t f) {
        const TNotaSt& altra = note_[f];
        // Compares the exact pitch, not its class, and the strict bounds leave out notes that
        // merely touch; Ribattuta deals with those.
        if (f != c && altra.AltezzaEffettiva == altezza && altra.Inizio < n.Fine && altra.Fine > n.Inizio) {
            trovato = true;
        }
    });
    return trovato;
}

void TAnalisiArmonica::PrimoPasso() {
    for (size_t k = 0; k < candidate_.size(); ++k) {
        const size_t c = candidate_[k];
        const int32_t altezza = note_[c].AltezzaEffettiva;
        // Only a pitch that clashes with at least two channels and is rare in the song starts a
        // move. Conflicts are measured on the pitches before any move, so the order of the
        // candidates does not affect the outcome.
        if (std::popcount(Conflitti(c, altezza).Semitono) < 2 || Peso(altezza) >= kPesoRaro) continue;
        int migliore = 0;
        int unisoniMigliori = -1;
        for (int prova : {-1, +1}) {
            const int32_t nuova = altezza + prova;
            const TConflitti conflitti = Conflitti(c, nuova);
            const int unisoni = std::popcount(conflitti.Unisono);
            if (conflitti.Semitono != 0 || unisoni < 2) continue;
            // The target must reach 0.04 of the song and three times the old share: from 0.02 it
            // needs 0.06, from 0.01 the floor of 0.04 decides.
            if (Peso(nuova) < kPesoAccettato || Peso(nuova) < 3.0 * Peso(altezza) || Doppione(c, nuova)) continue;
            // Strictly greater, so when both directions agree with equally many channels the move
            // down, tried first, is kept.
            if (unisoni > unisoniMigliori) {
                migliore = prova;
                unisoniMigliori = unisoni;
            }
        }
        spostamento_[k] = migliore;
    }
}

int TAnalisiArmonica::SpostamentoVicino(size_t k) const {
    const TNotaSt& n = note_[candidate_[k]];
    // The decrement happens inside the test, so the body starts at k - 1 and the loop ends at 0
    // without reading before the list. The window test can stop the search because candidates are
    // sorted by start.
    for (size_t j = k; j-- > 0 && n.Inizio - note_[candidate_[j]].Inizio <= kFinestraVicini;) {
        if (note_[candidate_[j]].Canale == n.Canale && spostamento_[j] != 0) return spostamento_[j];
    }
    for (size_t j = k + 1; j < candidate_.size() && note_[candidate_[j]].Inizio - n.Inizio <= kFinestraVicini; ++j) {
        if (note_[candidate_[j]].Canale == n.Canale && spostamento_[j] != 0) return spostamento_[j];
    }
    return 0;
}

void TAnalisiArmonica::SecondoPasso() {
    // Moves found in this pass are held back until it ends. Written at once, they would be seen by
    // SpostamentoVicino and a move could spread from follower to follower beyond the window.
    std::vector<int> inSospeso(candidate_.size(), 0);
    for (size_t k = 0; k < candidate_.size(); ++k) {
        if (spostamento_[k] != 0) continue;
        const int d = SpostamentoVicino(k);
        if (d == 0) continue;
        const size_t c = candidate_[k];
        const int32_t altezza = note_[c].AltezzaEffettiva;
        // Looser than the first pass: one clashing channel is enough, and neither rarity nor
        // agreement with other channels is required. The new pitch must still be free of semitone
        // clashes.
        if (Conflitti(c, altezza).Semitono == 0 || Conflitti(c, altezza + d).Semitono != 0) continue;
        if (Peso(altezza + d) < kPesoAccettato || Doppione(c, altezza + d)) continue;
        inSospeso[k] = d;
    }
    for (size_t k = 0; k < candidate_.size(); ++k) {
        if (inSospeso[k] != 0) spostamento_[k] = inSospeso[k];
    }
}

void TAnalisiArmonica::ScartaCanaliTroppoToccati() {
    std::array<int, 16> candidatePerCanale{};
    std::array<int, 16> spostatePerCanale{};
    for (size_t k = 0; k < candidate_.size(); ++k) {
        const uint8_t canale = note_[candidate_[k]].Canale;
        ++candidatePerCanale[canale];
        if (spostamento_[k] != 0) ++spostatePerCanale[canale];
    }
    for (size_t canale = 0; canale < 16; ++canale) {
        const int spostate = spostatePerCanale[canale];
        // Above 8% the whole channel is left alone: 50 candidates allow 4 moves, and a fifth
        // cancels all of them. With 12 candidates or fewer even a single move is too many.
        if (spostate == 0 || spostate <= 0.08 * candidatePerCanale[canale]) continue;
        for (size_t k = 0; k < candidate_.size(); ++k) {
            if (note_[candidate_[k]].Canale == canale) spostamento_[k] = 0;
        }
        log_("canale " + std::to_string(canale + 1) + ": " + std::to_string(spostate) + " note su " +
             std::to_string(candidatePerCanale[canale]) + " da spostare, troppe: canale non toccato");
    }
}

std::map<std::pair<int, int32_t>, std::vector<size_t>> TAnalisiArmonica::NoteDopoSpostamenti() const {
    std::vector<int> spostamentoNota(note_.size(), 0);
    for (size_t k = 0; k < candidate_.size(); ++k) spostamentoNota[candidate_[k]] = spostamento_[k];
    std::map<std::pair<int, int32_t>, std::vector<size_t>> gruppi;
    for (size_t i = 0; i < note_.size(); ++i) {
        // Grouped by the written key, not the bent pitch, because re-striking concerns the key
        // itself. Notes that are not candidates are included with a move of 0.
        gruppi[{note_[i].Canale, note_[i].Nota + spostamentoNota[i]}].push_back(i);
    }
    return gruppi;
}

std::vector<TPatchSt> TAnalisiArmonica::Patch() const {
    const auto gruppi = NoteDopoSpostamenti();
    std::vector<TPatchSt> patch;
    for (size_t k = 0; k < candidate_.size(); ++k) {
        if (spostamento_[k] == 0) continue;
        const size_t c = candidate_[k];
        const TNotaSt& n = note_[c];
        const int32_t nuova = n.Nota + spostamento_[k];
        const std::string inizio = platform::FormatFloat("0.00", n.Inizio);
        // The lookup cannot fail, since note c was itself filed under its new key; Ribattuta skips
        // it there.
        if (Ribattuta(gruppi.at({n.Canale, nuova}), c)) {
            log_("ch" + std::to_string(n.Canale + 1) + " a " + inizio + " s nota " + std::to_string(n.Nota) +
                 ": spostamento annullato (ribattuta della nota vicina)");
            continue;
        }
        // The move is applied to the written key. A sounding pitch of 48-100 with a bend of at
        // most two semitones puts it at 45-103, inside the MIDI range.
        patch.push_back({n.Canale, n.PosizioneOn, n.PosizioneOff, static_cast<uint8_t>(nuova)});
        // Only the first 80 moves get their own log line; the others are still returned and are
        // counted in one closing line.
        if (patch.size() <= kPatchNelLog) {
            log_("ch" + std::to_string(n.Canale + 1) + " a " + inizio + " s nota " + std::to_string(n.Nota) +
                 " -> " + std::to_string(nuova));
        }
    }
    if (patch.size() > kPatchNelLog) log_("... e altre " + std::to_string(patch.size() - kPatchNelLog) + " note");
    log_(patch.empty() ? std::string("nessuna nota fuori armonia")
                       : std::to_string(patch.size()) + " note spostate di un semitono (armonia)");
    return patch;
}

bool TAnalisiArmonica::Ribattuta(const std::vector<size_t>& stessaAltezza, size_t c) const {
    const TNotaSt& n = note_[c];
    for (size_t f : stessaAltezza) {
        if (f == c) continue;
        // If another note on the key ends at 1.98 s and this one starts at 2.00 s, the gap of 0.02
        // s counts. The absolute value also catches a slight overlap.
        if (std::fabs(note_[f].Fine - n.Inizio) <= kRibattuta || std::fabs(note_[f].Inizio - n.Fine) <= kRibattuta) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<TPatchSt> AnalizzaArmonia(TBranoSt& brano, const std::function<void(const std::string&)>& log) {
    const TSecondiTempo tempo = SecondiStonature(brano);
    // Seconds and sounding pitch are stored in the notes themselves and must be ready before the
    // weights and indices, which read them.
    for (TNotaSt& n : brano.Note) {
        n.Inizio = SecondiAlTick(tempo, n.InizioTick);
        n.Fine = SecondiAlTick(tempo, n.FineTick);
        ControllaBend(n, brano.Bend[n.Canale], tempo);
    }
    std::array<double, 12> pesi{};
    double totale = 0.0;
    for (const TNotaSt& n : brano.Note) {
        const double durata = n.Fine - n.Inizio;
        if (n.Canale == kCanaleBatteria || durata <= 0.0) continue;
        // Weighted by time rather than by number of notes: one note of 2 s counts as much as four
        // of 0.5 s.
        pesi[static_cast<size_t>(ClasseAltezza(n.AltezzaEffettiva))] += durata;
        totale += durata;
    }
    // Guards the division below when no pitched note has any length.
    if (totale == 0.0) return {};
    for (double& p : pesi) p /= totale;
    // With fewer than 20 sounding notes nothing is moved, and the closing log line of Patch is not
    // written either.
    if (TAnalisiArmonica::Sonanti(brano.Note).size() < 20) return {};
    return TAnalisiArmonica(brano, log).Esegui(pesi);
}
