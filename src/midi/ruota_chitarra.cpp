// Guitar pitch-wheel correction: every wheel gesture of a guitar channel is judged as a whole.
// A real held bend survives; wobbles, short flicks and bends that smear newly struck notes
// go. For SFZ rendering a kept whole-step bend is made exact and re-struck as real notes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "midi/contesto_bend.h"
#include "midi/correttore_tipi.h"
#include "midi/ruota_chitarra.h"
#include "midi/traccia_midi.h"
#include "platform/arrotonda.h"
#include "platform/formato_numeri.h"

namespace {

constexpr int32_t kCentroLargo = 250;
constexpr double kTenutaMinimaMs = 300.0;
constexpr int kRigheMassime = 40;

int Segno(int32_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

struct TRiarticolazione {
    int Canale;
    int Scarto;  // semitones of the bent pitch
    int64_t Salita;
    int64_t Rilascio;
};

// Everything one call works on.
struct TLavoro {
    TArrayEventi& Traccia;
    const TMappaTempo& Mappa;
    int32_t Divisione;
    bool WheelSfz;
    const std::vector<TArrayEventi>& Tracce;
    std::string& Rapporto;
    int32_t& Contatore;
    std::shared_ptr<const TArrayEventi> Contesto = ContestoBend();
    std::optional<TNoteSuonanti> Suonanti{};  // counted when first needed
    std::vector<bool> Marcati = std::vector<bool>(Traccia.size(), false);
    std::vector<TRiarticolazione> Riarticolazioni{};
    TArrayEventi Aggiunti{};  // new notes, then wheel resets
    std::vector<std::pair<int64_t, int>> Reset{};
    int Righe = 0;

    double Ms(int64_t a, int64_t b) const { return MsTraTick(Mappa, Divisione, a, b); }

    // Clashes of a pitch with what the whole song plays at the tick: the song loaded by the
    // settings, else the tracks of this run.
    int32_t Dissonanze(int canale, int64_t tick, int nota) {
        if (!Suonanti) {
            std::vector<std::span<const TEventoMidi>> liste;
            if (!Contesto->empty()) liste.emplace_back(*Contesto);
            else
                for (const TArrayEventi& t : Tracce) liste.emplace_back(t);
            Suonanti = ContaNoteSuonanti(liste);
        }
        return DissonanzeAlTick(*Suonanti, canale, tick, nota);
    }
};

// The pitch-bend events of one channel and the range they are meant for.
struct TCanaleWheel {
    int Canale = 0;
    TRangeBend Range;
    bool RangeImpostato = false;
    std::vector<size_t> Bend;      // track indices
    std::vector<int64_t> TickBend;
};

TCanaleWheel LeggiCanale(const TArrayEventi& traccia, int canale) {
    TCanaleWheel ch;
    ch.Canale = canale;
    for (size_t i = 0; i < traccia.size(); ++i) {
        const TEventoMidi& e = traccia[i];
        if (!e.DelCanale(canale)) continue;
        if (AggiornaRangeBend(ch.Range, e)) ch.RangeImpostato = true;
        if (EBend(e)) {
            ch.Bend.push_back(i);
            ch.TickBend.push_back(e.Tick);
        }
    }
    return ch;
}

struct TGestoWheel {
    size_t I = 0, J = 0;  // first bend and the bend that ends it, in the channel's list
    int32_t Picco = 0;
    int Alternanze = 0;
    int UltimaDirezione = 0;
    double TenutaMs = 0.0;
    double Cent = 0.0;
    int64_t Semitoni = 0;
    bool Intero = false;
    int Direzione = 1;
    int Migliori = 0, Peggiori = 0, Colpite = 0;
    bool NuovoAttacco = false;
    int64_t Taglio = -1;
    bool Vibrato = false;
};

// The gestures of one channel, judged one after the other.
struct TCanaleInCorso {
    TLavoro& W;
    TCanaleWheel Ch;

    void Correggi();
    TEventoMidi& Bend(size_t k) { return W.Traccia[Ch.Bend[k]]; }
    int32_t Valore(size_t k) { return ValoreBend(Bend(k)); }
    int32_t Modulo(size_t k) { return std::abs(Valore(k)); }

    // Grows the gesture up to the bend that brings the wheel back; false when none does. For
    // SFZ a vibrato may cross the centre with one quick bend inside the centre band.
    bool Estendi(TGestoWheel& g);

    // From the bend before the crossing to the bend after it, at the tempo of the crossing.
    bool AttraversaRapido(size_t j);
    bool AlPicco(const TGestoWheel& g, size_t k) { return Modulo(k) >= 0.9 * g.Picco; }
    double Tenuta(const TGestoWheel& g);

    // Whether the last bend of the gesture at or before the tick is at its peak.
    bool BendAlPicco(const TGestoWheel& g, int64_t tick);

    // The same note of the channel released at most 60 ms before the note-on.
    bool RiattaccoRecente(size_t e);

    // The notes struck under a held bend, for SFZ: does the bent pitch fit them better than
    // the written one, and does a re-attack under it call for cutting the bend there?
    void NoteColpite(TGestoWheel& g);
    void Riga(const TGestoWheel& g, bool mantenuto);
    void Centra(const TGestoWheel& g, int64_t daTick);

    // Where the bent pitch starts and ends for the re-struck notes, from the gesture's own
    // shape (taken before the snap moves its peak).
    std::optional<TRiarticolazione> Arco(const TGestoWheel& g);
    void Aggancia(const TGestoWheel& g);
    void Giudica(TGestoWheel& g);
};

void TCanaleInCorso::Correggi() {
    size_t i = 0;
    while (i < Ch.Bend.size()) {
        if (std::abs(Valore(i)) <= kCentroLargo) {
            ++i;
            continue;
        }
        TGestoWheel g;
        g.I = i;
        // A gesture still away from the centre at the channel's last bend stays as it is.
        if (!Estendi(g)) return;
        Giudica(g);
        i = g.J + 1;
    }
}

bool TCanaleInCorso::Estendi(TGestoWheel& g) {
    for (size_t j = g.I; j < Ch.Bend.size(); ++j) {
        const int32_t v = Valore(j);
        if (std::abs(v) > kCentroLargo) {
            const int d = Segno(v);
            if (g.UltimaDirezione != 0 && d != g.UltimaDirezione) ++g.Alternanze;
            g.UltimaDirezione = d;
            g.Picco = std::max(g.Picco, std::abs(v));
            continue;
        }
        if (W.WheelSfz && j + 1 < Ch.Bend.size() && Valore(j + 1) * g.UltimaDirezione < -kCentroLargo &&
            AttraversaRapido(j))
            continue;
        g.J = j;
        return true;
    }
    return false;
}

bool TCanaleInCorso::AttraversaRapido(size_t j) {
    const double ms = static_cast<double>(Ch.TickBend[j + 1] - Ch.TickBend[j - 1]) *
                      TempoAlTick(W.Mappa, Ch.TickBend[j]) / W.Divisione / 1000.0;
    return ms <= 70.0;
}

double TCanaleInCorso::Tenuta(const TGestoWheel& g) {
    double corsa = 0.0, migliore = 0.0;
    for (size_t k = g.I; k < g.J; ++k) {
        if (!AlPicco(g, k)) {
            corsa = 0.0;
            continue;
        }
        corsa += W.Ms(Ch.TickBend[k], Ch.TickBend[k + 1]);
        migliore = std::max(migliore, corsa);
    }
    return migliore;
}

bool TCanaleInCorso::BendAlPicco(const TGestoWheel& g, int64_t tick) {
    const auto inizio = Ch.TickBend.begin() + static_cast<std::ptrdiff_t>(g.I);
    const auto fine = Ch.TickBend.begin() + static_cast<std::ptrdiff_t>(g.J) + 1;
    const auto dopo = std::upper_bound(inizio, fine, tick);
    if (dopo == inizio) return false;
    return AlPicco(g, static_cast<size_t>(dopo - Ch.TickBend.begin()) - 1);
}

bool TCanaleInCorso::RiattaccoRecente(size_t e) {
    const TEventoMidi& nota = W.Traccia[e];
    for (size_t k = e; k-- > 0;) {
        const TEventoMidi& prima = W.Traccia[k];
        if (W.Ms(prima.Tick, nota.Tick) > 60.0) return false;
        if (prima.ENota() && prima.Canale == nota.Canale && prima.Dato1 == nota.Dato1)
            return prima.ENotaOff();
    }
    return false;
}

void TCanaleInCorso::NoteColpite(TGestoWheel& g) {
    g.Semitoni = platform::Arrotonda(g.Cent / 100.0);
    g.Intero = g.Semitoni >= 1 && std::abs(g.Cent - 100.0 * static_cast<double>(g.Semitoni)) <= 12.0;
    for (size_t k = g.I; k <= g.J; ++k) {
        if (Modulo(k) == g.Picco) {
            g.Direzione = Segno(Valore(k));
            break;
        }
    }
    int64_t taglio = -1;
    const int scarto = g.Direzione * static_cast<int>(g.Semitoni);
    for (size_t e = Ch.Bend[g.I] + 1; e < Ch.Bend[g.J]; ++e) {
        const TEventoMidi& nota = W.Traccia[e];
        if (!nota.DelCanale(Ch.Canale) || !nota.ENotaOn()) continue;
        const bool riattacco = RiattaccoRecente(e);
        const bool alPicco = g.Intero && BendAlPicco(g, nota.Tick);
        int confronto = 1;  // bent against written: -1 fewer clashes, 0 as many, 1 more
        if (alPicco) {
            const int32_t piegata = W.Dissonanze(Ch.Canale, nota.Tick, nota.Dato1 + scarto);
            const int32_t scritta = W.Dissonanze(Ch.Canale, nota.Tick, nota.Dato1);
            confronto = piegata < scritta ? -1 : (piegata > scritta ? 1 : 0);
        }
        if (riattacco) {
            if (alPicco && confronto > 0 && taglio < 0) taglio = nota.Tick;
            continue;
        }
        ++g.Colpite;
        if (confronto < 0) ++g.Migliori;
        else if (confronto > 0) ++g.Peggiori;
    }
    if (g.Colpite > 0) g.NuovoAttacco = !(g.Intero && g.Peggiori == 0 && g.Migliori >= 1);
    if (g.Intero && !g.NuovoAttacco) g.Taglio = taglio;
}

void TCanaleInCorso::Riga(const TGestoWheel& g, bool mantenuto) {
    if (g.Cent < 30.0 || W.Righe >= kRigheMassime) return;
    ++W.Righe;
    W.Rapporto += "\n  wheel chitarra ch" + std::to_string(Ch.Canale + 1) + " " +
                   DueDecimali(SecondiDaTick(W.Mappa, W.Divisione, Ch.TickBend[g.I])) + "-" +
                   DueDecimali(SecondiDaTick(W.Mappa, W.Divisione, Ch.TickBend[g.J])) + " s: picco " +
                   platform::FormatFloat("0", g.Cent) + " cent (range " + std::to_string(Ch.Range.Semitoni) +
                   "), tenuta " + platform::FormatFloat("0", g.TenutaMs) + " ms, alternanze " +
                   std::to_string(g.Alternanze) + ", bend sul nuovo attacco " + (g.NuovoAttacco ? "1" : "0") +
                   ", vibrato " + (g.Vibrato ? "1" : "0") + " -> " + (mantenuto ? "MANTENUTO" : "AZZERATO");
}

void TCanaleInCorso::Centra(const TGestoWheel& g, int64_t daTick) {
    for (size_t k = g.I; k <= g.J; ++k)
        if (Ch.TickBend[k] >= daTick) CentraBend(Bend(k));
}

std::optional<TRiarticolazione> TCanaleInCorso::Arco(const TGestoWheel& g) {
    std::optional<int64_t> salita;
    size_t ultimoPicco = g.I;
    for (size_t k = g.I; k <= g.J; ++k) {
        if (!salita && Modulo(k) >= 0.5 * g.Picco) salita = Ch.TickBend[k];
        if (AlPicco(g, k)) ultimoPicco = k;
    }
    int64_t rilascio = Ch.TickBend[g.J];
    for (size_t k = ultimoPicco + 1; k <= g.J; ++k) {
        if (Modulo(k) < 0.5 * g.Picco) {
            rilascio = Ch.TickBend[k];
            break;
        }
    }
    if (g.Taglio >= 0 && g.Taglio < rilascio) rilascio = g.Taglio;
    if (!salita || rilascio <= *salita) return std::nullopt;
    return TRiarticolazione{Ch.Canale, g.Direzione * static_cast<int>(g.Semitoni), *salita, rilascio};
}

void TCanaleInCorso::Aggancia(const TGestoWheel& g) {
    const int32_t altezza = static_cast<int32_t>(g.Semitoni * 8192 / Ch.Range.Semitoni);
    for (size_t k = g.I; k <= g.J; ++k) {
        if (!AlPicco(g, k) || (g.Taglio >= 0 && Ch.TickBend[k] >= g.Taglio)) continue;
        ScriviValoreBend(Bend(k), std::clamp(kCentroBend + Segno(Valore(k)) * altezza, 0, 16383));
    }
}

void TCanaleInCorso::Giudica(TGestoWheel& g) {
    g.TenutaMs = Tenuta(g);
    g.Cent = static_cast<float>(g.Picco) * static_cast<float>(Ch.Range.Semitoni) * 100.0f / 8192.0f;
    const bool tenuto = g.TenutaMs >= kTenutaMinimaMs;
    if (W.WheelSfz && tenuto) NoteColpite(g);
    g.Vibrato = W.WheelSfz && g.Alternanze >= 3 && g.Cent <= 18.0;
    const bool mantenuto = g.Vibrato || (g.Cent >= 65.0 && tenuto && !g.NuovoAttacco);
    Riga(g, mantenuto);
    if (!mantenuto) {
        if (W.WheelSfz) Centra(g, INT64_MIN);
        else
            for (size_t k = g.I; k <= g.J; ++k) W.Marcati[Ch.Bend[k]] = true;
        ++W.Contatore;
        return;
    }
    if (!W.WheelSfz) return;
    if (g.Taglio >= 0) {
        Centra(g, g.Taglio);
        W.Reset.emplace_back(g.Taglio - 1, Ch.Canale);
        ++W.Contatore;
    }
    if (!(tenuto && g.Cent >= 65.0 && g.Intero && !g.Vibrato && !g.NuovoAttacco)) return;
    const std::optional<TRiarticolazione> arco = Arco(g);
    Aggancia(g);
    if (kRiarticolaBendAttivo && arco) {
        W.Riarticolazioni.push_back(*arco);
        Centra(g, INT64_MIN);
    }
}

// A note-on of a channel and the first later note-off of its number.
struct TNotaWheel {
    size_t Accesa;
    size_t Spenta;
};

std::vector<TNotaWheel> NoteConFine(const TArrayEventi& traccia, int canale) {
    std::vector<TNotaWheel> note;
    std::array<std::vector<size_t>, 128> inAttesa;  // indices into note
    for (size_t i = 0; i < traccia.size(); ++i) {
        const TEventoMidi& e = traccia[i];
        if (!e.DelCanale(canale)) continue;
        if (e.ENotaOn()) {
            inAttesa[e.Dato1 & 0x7F].push_back(note.size());
            note.push_back({i, SIZE_MAX});
        } else if (e.ENotaOff()) {
            for (size_t n : inAttesa[e.Dato1 & 0x7F]) note[n].Spenta = i;
            inAttesa[e.Dato1 & 0x7F].clear();
        }
    }
    std::erase_if(note, [](const TNotaWheel& n) { return n.Spenta == SIZE_MAX; });
    return note;
}

void AccodaNotaWheel(TLavoro& w, int canale, int nota, int velocita, int64_t a, int64_t b) {
    const auto c = static_cast<uint8_t>(canale);
    const auto n = static_cast<uint8_t>(nota);
    w.Aggiunti.push_back(EventoNota(a, c, n, static_cast<uint8_t>(velocita), kOrdineNotaWheel));
    w.Aggiunti.push_back(EventoNotaOff(b, c, n, 0, kOrdineNotaWheel));
}

// The notes under a re-articulated bend: the part under the bent pitch is played as a note
// of that pitch, and the note comes back at its own pitch after the release.
void Riarticola(TLavoro& w) {
    std::array<std::optional<std::vector<TNotaWheel>>, 16> note;
    std::array<size_t, 16> primaUtile{};  // notes before it ended before every later rise
    for (const TRiarticolazione& r : w.Riarticolazioni) {
        if (!note[r.Canale]) note[r.Canale] = NoteConFine(w.Traccia, r.Canale);
        const std::vector<TNotaWheel>& elenco = *note[r.Canale];
        size_t& primo = primaUtile[r.Canale];
        while (primo < elenco.size() && w.Traccia[elenco[primo].Spenta].Tick <= r.Salita) ++primo;
        const float spazio = static_cast<float>(w.Divisione) * 12000.0f /
                             static_cast<float>(TempoAlTick(w.Mappa, r.Salita));
        const int64_t gap = std::max<int64_t>(1, platform::Arrotonda(spazio));
        for (size_t q = primo; q < elenco.size() && w.Traccia[elenco[q].Accesa].Tick < r.Rilascio; ++q) {
            TEventoMidi& accesa = w.Traccia[elenco[q].Accesa];
            TEventoMidi& spenta = w.Traccia[elenco[q].Spenta];
            const int64_t inizio = accesa.Tick, fine = spenta.Tick;
            const int scritta = accesa.Dato1, piegata = scritta + r.Scarto;
            if (fine <= r.Salita || piegata < 0 || piegata > 127) continue;
            const int velocita = static_cast<int>(
                std::max<int64_t>(1, platform::Arrotonda(accesa.Dato2 * kVelocitaRiarticolazione / 100.0)));
            if (inizio < r.Salita) {
                if (r.Salita + gap >= fine) continue;
                spenta.Tick = r.Salita + gap;
                AccodaNotaWheel(w, r.Canale, piegata, velocita, r.Salita, r.Rilascio < fine ? r.Rilascio + gap : fine);
            } else {
                accesa.Dato1 = spenta.Dato1 = static_cast<uint8_t>(piegata);
                if (r.Rilascio < fine) spenta.Tick = r.Rilascio;
            }
            if (r.Rilascio < fine) AccodaNotaWheel(w, r.Canale, scritta, velocita, r.Rilascio, fine);
        }
    }
}

void Ricostruisci(TLavoro& w) {
    for (const auto& [tick, canale] : w.Reset) {
        w.Aggiunti.push_back(EventoBend(tick, static_cast<uint8_t>(canale), kCentroBend, kOrdineResetWheel));
    }
    const bool aggiunti = !w.Aggiunti.empty();
    if (!aggiunti && std::find(w.Marcati.begin(), w.Marcati.end(), true) == w.Marcati.end()) return;
    TArrayEventi nuova;
    nuova.reserve(w.Traccia.size() + w.Aggiunti.size());
    for (size_t i = 0; i < w.Traccia.size(); ++i)
        if (!w.Marcati[i]) nuova.push_back(std::move(w.Traccia[i]));
    for (TEventoMidi& e : w.Aggiunti) nuova.push_back(std::move(e));
    if (aggiunti) OrdinaEventi(nuova);
    w.Traccia = std::move(nuova);
}

}  // namespace

void CorreggiWheelChitarra(TArrayEventi& traccia, const TCanaliPasso& canali, const TMappaTempo& mappa,
                           int32_t divisione, int32_t& contatore, bool wheelSfz,
                           const std::vector<TArrayEventi>& tracce, std::string& rapporto) {
    rapporto += "\n  wheel chitarra ingresso: " + std::to_string(traccia.size()) +
                " eventi nella traccia, canali attivi:";
    for (int c = 0; c < 16; ++c)
        if (canali[c] && c != kCanaleBatteria) rapporto += " ch" + std::to_string(c + 1);
    OrdinaEventi(traccia);
    TLavoro w{traccia, mappa, divisione > 0 ? divisione : 480, wheelSfz, tracce, rapporto, contatore};
    for (int c = 0; c < 16; ++c) {
        if (!canali[c] || c == kCanaleBatteria) continue;
        TCanaleWheel ch = LeggiCanale(traccia, c);
        if (wheelSfz && ch.RangeImpostato) continue;
        TCanaleInCorso{w, std::move(ch)}.Correggi();
    }
    Riarticola(w);
    Ricostruisci(w);
}
