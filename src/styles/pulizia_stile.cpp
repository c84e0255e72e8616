#include "styles/pulizia_stile.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "midi/traccia_midi.h"
#include "platform/arrotonda.h"
#include "platform/sostituzione_sicura.h"

namespace {

constexpr int64_t kNessunaNota = std::numeric_limits<int64_t>::max();

bool ETempoPulizia(const TEventoMidi& e) {
    return e.EMeta(0x51) && e.Dati.size() == 3;
}
bool EBend(const TEventoMidi& e) {
    return e.EMessaggioCanale() && e.Tipo == 0xE0;
}
bool Coro(int32_t p) {
    return p >= 52 && p <= 54;
}

// Milliseconds from tick 0 at every tempo change, so that any span costs a search.
class TMappaDurata {
public:
    TMappaDurata(const TArrayEventi& eventi, const std::vector<int32_t>& tempi, int32_t divisione) : div_(divisione) {
        for (int32_t i : tempi) {
            const TEventoMidi& e = eventi[static_cast<size_t>(i)];
            const uint32_t t = e.MicrosecondiQuarto();
            const double ms = Ms(e.Tick);
            if (!tick_.empty() && tick_.back() == e.Tick)
                tempo_.back() = t > 0 ? t : 500000;
            else {
                tick_.push_back(e.Tick);
                ms_.push_back(ms);
                tempo_.push_back(t > 0 ? t : 500000);
            }
        }
    }
    double Durata(int64_t da, int64_t a) const {
        if (div_ <= 0 || a <= da) return 0.0;
        return Ms(a) - Ms(da);
    }

private:
    double Ms(int64_t tick) const {
        const auto it = std::upper_bound(tick_.begin(), tick_.end(), tick);
        if (it == tick_.begin()) return Span(tick, 500000);
        const size_t k = static_cast<size_t>(it - tick_.begin()) - 1;
        return ms_[k] + Span(tick - tick_[k], tempo_[k]);
    }
    double Span(int64_t ticks, uint32_t tempo) const {
        return static_cast<double>(ticks) * tempo / (static_cast<double>(div_) * 1000.0);
    }
    int32_t div_;
    std::vector<int64_t> tick_;
    std::vector<double> ms_;
    std::vector<uint32_t> tempo_;
};

std::vector<int32_t> IndiciTempo(const TArrayEventi& eventi) {
    std::vector<int32_t> tempi;
    for (size_t i = 0; i < eventi.size(); ++i)
        if (ETempoPulizia(eventi[i])) tempi.push_back(static_cast<int32_t>(i));
    return tempi;
}

// Per channel the indices of its bends and note-ons in list order, for the predicates.
struct TIndice {
    TIndice(const TArrayEventi& e, const std::vector<int32_t>& off, int32_t ultimo, const std::vector<int32_t>& tempi,
            int32_t div)
        : Eventi(e), Off(off), Ultimo(ultimo), Div(div), Mappa(e, tempi, div) {
        for (size_t i = 0; i < e.size(); ++i) {
            const TEventoMidi& x = e[i];
            if (!x.EMessaggioCanale()) continue;
            TCanale& c = Canali[x.Canale];
            if (EBend(x))
                c.Bend.push_back(static_cast<int32_t>(i));
            else if (x.ENotaOn()) {
                c.NoteOn.push_back(static_cast<int32_t>(i));
                if (Accoppiata(static_cast<int32_t>(i)))
                    c.DurataMassima = std::max(c.DurataMassima, Fine(static_cast<int32_t>(i)) - x.Tick);
            } else if (x.EControllo(6) || x.EControllo(38) || x.EControllo(100) || x.EControllo(101))
                c.Registro = true;
        }
    }
    bool Accoppiata(int32_t i) const {
        return i >= 0 && i <= Ultimo && static_cast<size_t>(i) < Off.size() && Off[static_cast<size_t>(i)] >= 0;
    }
    int64_t Fine(int32_t i) const { return Eventi[static_cast<size_t>(Off[static_cast<size_t>(i)])].Tick; }
    int64_t Tick(int32_t i) const { return Eventi[static_cast<size_t>(i)].Tick; }

    struct TCanale {
        std::vector<int32_t> Bend, NoteOn;
        int64_t DurataMassima = 0;
        bool Registro = false;  // a bend-range controller somewhere on the channel
    };
    const TArrayEventi& Eventi;
    const std::vector<int32_t>& Off;
    int32_t Ultimo;
    int32_t Div;
    TMappaDurata Mappa;
    std::array<TCanale, 16> Canali;
};

bool Staccata(const TIndice& x, int32_t i, int32_t programma) {
    if (i < 0 || static_cast<size_t>(i) >= x.Eventi.size() || x.Div <= 0) return false;
    const TEventoMidi& e = x.Eventi[static_cast<size_t>(i)];
    if (!e.ENotaOn() || !x.Accoppiata(i) || !(programma == 28 || (programma >= 55 && programma <= 63))) return false;
    if (x.Mappa.Durata(e.Tick, x.Fine(i)) >= 150.0) return false;
    const std::vector<int32_t>& note = x.Canali[e.Canale].NoteOn;
    const int64_t raggio = 2 * int64_t{x.Div};
    auto it = std::lower_bound(note.begin(), note.end(), e.Tick - raggio,
                               [&](int32_t n, int64_t t) { return x.Tick(n) < t; });
    int32_t attacchi = 0, brevi = 0;
    int64_t tickAttacco = -1;
    bool breve = true;
    for (; it != note.end() && x.Tick(*it) <= e.Tick + raggio; ++it) {
        if (!x.Accoppiata(*it)) continue;
        const int64_t t = x.Tick(*it);
        if (t != tickAttacco) {
            if (tickAttacco >= 0) brevi += breve;
            ++attacchi;
            tickAttacco = t;
            breve = true;
        }
        breve = breve && x.Mappa.Durata(t, x.Fine(*it)) < 150.0;
    }
    if (tickAttacco >= 0) brevi += breve;
    return attacchi >= 3 && 2 * brevi > attacchi;
}

bool Impulso(const TIndice& x, int32_t i) {
    if (i < 0 || static_cast<size_t>(i) >= x.Eventi.size()) return false;
    const TEventoMidi& e = x.Eventi[static_cast<size_t>(i)];
    if (!EBend(e) || std::abs(ValorePitchBend(e) - 8192) <= 2048) return false;
    const TIndice::TCanale& c = x.Canali[e.Canale];
    if (c.Registro) return false;
    const auto pos = std::lower_bound(c.Bend.begin(), c.Bend.end(), i);
    if (pos == c.Bend.end() || std::next(pos) == c.Bend.end()) return false;
    const TEventoMidi& dopo = x.Eventi[static_cast<size_t>(*std::next(pos))];
    if (std::abs(ValorePitchBend(dopo) - 8192) > 128) return false;
    if (pos != c.Bend.begin()) {
        const TEventoMidi& prima = x.Eventi[static_cast<size_t>(*std::prev(pos))];
        if (std::abs(ValorePitchBend(prima) - 8192) > 128 || e.Tick - prima.Tick < x.Div) return false;
    }
    if (std::next(pos, 2) != c.Bend.end() && x.Tick(*std::next(pos, 2)) - dopo.Tick < x.Div) return false;
    if (dopo.Tick <= e.Tick || x.Mappa.Durata(e.Tick, dopo.Tick) > 80.0) return false;
    auto it = std::upper_bound(c.NoteOn.begin(), c.NoteOn.end(), dopo.Tick,
                               [&](int64_t t, int32_t n) { return t < x.Tick(n); });
    int32_t tenute = 0;
    while (it != c.NoteOn.begin()) {
        --it;
        const int64_t inizio = x.Tick(*it);
        if (inizio >= e.Tick || x.Mappa.Durata(inizio, e.Tick) < 80.0) return false;
        if (inizio < e.Tick - c.DurataMassima) break;
        tenute += x.Accoppiata(*it) && x.Fine(*it) > dopo.Tick;
    }
    return tenute == 1;
}

struct TCanalePulizia {
    int32_t Note = 0;
    int64_t Somma = 0;
    int32_t Programma = -1;
    bool Tolto = false;
    double Gain = 1.0;
};

std::string C(int32_t canale) {
    return std::to_string(canale + 1);
}

bool Chitarra(const TCanalePulizia& c, int32_t n) {
    return n != 9 && !c.Tolto && c.Note > 0 && c.Programma >= 24 && c.Programma <= 31;
}

void Contorni(std::array<TCanalePulizia, 16>& ch, std::string& r) {
    int32_t principale = -1;
    for (int32_t n = 0; n < 16; ++n)
        if (Chitarra(ch[n], n) && (principale < 0 || ch[n].Note > ch[principale].Note)) principale = n;
    if (principale < 0) return;
    for (int32_t n = 0; n < 16; ++n)
        if (n != principale && Chitarra(ch[n], n) && ch[n].Programma != ch[principale].Programma &&
            int64_t{ch[n].Note} * 100 < int64_t{ch[principale].Note} * 15) {
            ch[n].Tolto = true;
            r += "Pulizia: tolta la chitarra di contorno del canale " + C(n) +
                 " (pochi accenti, in conflitto con l'accompagnamento).\n";
        }
}

void Ombre(const TArrayEventi& eventi, int32_t q, std::array<TCanalePulizia, 16>& ch, std::string& r) {
    std::array<std::vector<int64_t>, 16> chiavi;
    for (const TEventoMidi& e : eventi)
        if (e.ENotaOn() && Chitarra(ch[e.Canale], e.Canale)) chiavi[e.Canale].push_back((e.Tick / q) * 128 + e.Dato1);
    for (auto& k : chiavi) {
        std::sort(k.begin(), k.end());
        k.erase(std::unique(k.begin(), k.end()), k.end());
    }
    for (int32_t a = 0; a < 16; ++a)
        for (int32_t b = 0; b < 16; ++b) {
            if (a == b || !Chitarra(ch[a], a) || !Chitarra(ch[b], b) || ch[a].Programma != ch[b].Programma) continue;
            if (!(ch[a].Note < ch[b].Note || (ch[a].Note == ch[b].Note && a > b)) || ch[a].Gain != 1.0) continue;
            if (chiavi[a].empty()) continue;
            size_t trovate = 0;
            for (int64_t k : chiavi[a]) trovate += std::binary_search(chiavi[b].begin(), chiavi[b].end(), k);
            ch[a].Gain = 0.6;
            r += "Pulizia: chitarra del canale " + C(a) + " affianca quella del canale " + C(b) + " (" +
                 std::to_string(trovate * 100 / chiavi[a].size()) +
                 "% di note uguali, stesso strumento): fa da ombra, "
                 "volume al 60%.\n";
        }
}

struct TLavoroPulizia {
    TArrayEventi Eventi;
    uint16_t Divisione = 0;
    std::array<TCanalePulizia, 16> Canali;
    std::vector<int32_t> Off;
    std::vector<int64_t> ProssimaNota;
    std::vector<int32_t> Tempi;
    std::vector<bool> Scarta;
    bool CoriSistemati = false;
    bool RiverberiLimitati = false;
};

void Accoppia(TLavoroPulizia& l) {
    const size_t n = l.Eventi.size();
    l.Off.assign(n, -1);
    l.ProssimaNota.assign(n, kNessunaNota);
    std::array<std::array<int32_t, 128>, 16> aperta;
    for (auto& a : aperta) a.fill(-1);
    for (size_t i = 0; i < n; ++i) {
        const TEventoMidi& e = l.Eventi[i];
        if (e.ENotaOn())
            aperta[e.Canale][e.Dato1 & 0x7F] = static_cast<int32_t>(i);
        else if (e.ENotaOff()) {
            int32_t& a = aperta[e.Canale][e.Dato1 & 0x7F];
            if (a >= 0) l.Off[static_cast<size_t>(a)] = static_cast<int32_t>(i);
            a = -1;
        }
    }
    std::array<std::array<int64_t, 128>, 16> prossima;
    for (auto& p : prossima) p.fill(kNessunaNota);
    for (size_t i = n; i-- > 0;) {
        const TEventoMidi& e = l.Eventi[i];
        if (!e.ENotaOn()) continue;
        l.ProssimaNota[i] = prossima[e.Canale][e.Dato1 & 0x7F];
        prossima[e.Canale][e.Dato1 & 0x7F] = e.Tick;
    }
    l.Tempi = IndiciTempo(l.Eventi);
}

double TempoNota(const TLavoroPulizia& l, int64_t tick) {
    const auto it = std::upper_bound(l.Tempi.begin(), l.Tempi.end(), tick,
                                     [&](int64_t t, int32_t i) { return t < l.Eventi[static_cast<size_t>(i)].Tick; });
    if (it == l.Tempi.begin()) return 500000;
    const double tempo = l.Eventi[static_cast<size_t>(*std::prev(it))].MicrosecondiQuarto();
    return tempo > 0 ? tempo : 500000;
}

// Judged on the notes as read, before any of them is lengthened.
std::vector<bool> NoteStaccate(const TLavoroPulizia& l) {
    const TIndice x(l.Eventi, l.Off, static_cast<int32_t>(l.Eventi.size()) - 1, l.Tempi, l.Divisione);
    std::vector<bool> staccate(l.Eventi.size(), false);
    for (size_t i = 0; i < l.Eventi.size(); ++i) {
        const TEventoMidi& e = l.Eventi[i];
        if (e.EMessaggioCanale()) staccate[i] = Staccata(x, static_cast<int32_t>(i), l.Canali[e.Canale].Programma);
    }
    return staccate;
}

int32_t Allunga(TLavoroPulizia& l) {
    const std::vector<bool> staccate = NoteStaccate(l);
    int32_t contate = 0;
    for (size_t i = 0; i < l.Eventi.size(); ++i) {
        const TEventoMidi& e = l.Eventi[i];
        if (!e.ENotaOn() || l.Off[i] < 0 || e.Canale == 9) continue;
        const TCanalePulizia& c = l.Canali[e.Canale];
        const int32_t p = c.Programma;
        if (c.Tolto || p < 0 || Coro(p) || !((p >= 24 && p <= 31) || (p >= 40 && p <= 95))) continue;
        const double ms = staccate[i] ? 70.0 : 180.0;
        int64_t fine = e.Tick + platform::Arrotonda(l.Divisione * ms * 1000.0 / TempoNota(l, e.Tick));
        if (l.ProssimaNota[i] != kNessunaNota) fine = std::min(fine, l.ProssimaNota[i] - 1);
        TEventoMidi& off = l.Eventi[static_cast<size_t>(l.Off[i])];
        if (off.Tick < fine) {
            off.Tick = fine;
            ++contate;
        }
    }
    return contate;
}

bool CanaleCoro(const TCanalePulizia& c, int32_t n) {
    return n != 9 && !c.Tolto && c.Note >= 10 && Coro(c.Programma);
}

int32_t NoteBreviCori(TLavoroPulizia& l) {
    int32_t contate = 0;
    for (size_t i = 0; i < l.Eventi.size(); ++i) {
        const TEventoMidi& e = l.Eventi[i];
        if (!e.ENotaOn() || l.Off[i] < 0 || !CanaleCoro(l.Canali[e.Canale], e.Canale)) continue;
        const int64_t minimo = platform::Arrotonda(l.Divisione * 260000.0 / TempoNota(l, e.Tick));
        if (l.Eventi[static_cast<size_t>(l.Off[i])].Tick - e.Tick < minimo) {
            l.Scarta[i] = true;
            l.Scarta[static_cast<size_t>(l.Off[i])] = true;
            ++contate;
        }
    }
    return contate;
}

void CoriPiatti(TLavoroPulizia& l, std::string& r) {
    for (int32_t n = 0; n < 16; ++n) {
        TCanalePulizia& c = l.Canali[n];
        if (CanaleCoro(c, n) && c.Somma >= int64_t{c.Note} * 100 && c.Gain == 1.0) {
            c.Gain = 0.75;
            r += "Pulizia: coro del canale " + C(n) + " con velocity piatta e alta: volume al 75%.\n";
        }
    }
}

int32_t ContaEventi(const TLavoroPulizia& l, bool (*regola)(const TEventoMidi&, const TCanalePulizia&)) {
    int32_t n = 0;
    for (const TEventoMidi& e : l.Eventi)
        if (e.EMessaggioCanale() && e.Canale != 9 && regola(e, l.Canali[e.Canale])) ++n;
    return n;
}

bool PedaleOAcuta(const TEventoMidi& e, const TCanalePulizia& c) {
    return CanaleCoro(c, e.Canale) && (e.EControllo(64) || (e.ENota() && e.Dato1 > 79));
}

bool Stacco(const TCanalePulizia& c) {
    return !c.Tolto && c.Note > 0 && (c.Programma == 55 || (c.Programma >= 61 && c.Programma <= 63));
}

bool RiverberoStacco(const TEventoMidi& e, const TCanalePulizia& c) {
    return Stacco(c) && e.EControllo(91) && e.Dato2 > 60;
}

int32_t Impulsi(TLavoroPulizia& l) {
    const TIndice x(l.Eventi, l.Off, static_cast<int32_t>(l.Eventi.size()) - 1, l.Tempi, l.Divisione);
    int32_t contati = 0;
    for (size_t i = 0; i < l.Eventi.size(); ++i) {
        const TEventoMidi& e = l.Eventi[i];
        if (!EBend(e) || e.Canale == 9) continue;
        const TCanalePulizia& c = l.Canali[e.Canale];
        if (c.Tolto || c.Note == 0 || c.Programma < 56 || c.Programma > 79) continue;
        if (Impulso(x, static_cast<int32_t>(i))) {
            l.Scarta[i] = true;
            ++contati;
        }
    }
    return contati;
}

TArrayEventi NuovaLista(const TLavoroPulizia& l) {
    TArrayEventi nuova;
    int32_t ordine = 0;
    for (size_t i = 0; i < l.Eventi.size(); ++i) {
        TEventoMidi e = l.Eventi[i];
        if (l.Scarta[i] || EFineTraccia(e)) continue;
        if (e.EMessaggioCanale()) {
            const TCanalePulizia& c = l.Canali[e.Canale];
            if (e.ENota() && c.Tolto) continue;
            if (e.ENotaOn() && c.Gain < 1.0)
                e.Dato2 = static_cast<uint8_t>(std::clamp<int64_t>(platform::Arrotonda(e.Dato2 * c.Gain), 1, 127));
            const bool coro = e.Canale != 9 && c.Note >= 10 && Coro(c.Programma);
            if (l.CoriSistemati && coro) {
                if (e.EControllo(64)) continue;
                if (e.ENota() && e.Dato1 > 79) e.Dato1 = static_cast<uint8_t>(e.Dato1 - 12);
            }
            if (l.RiverberiLimitati && e.Canale != 9 && RiverberoStacco(e, c)) e.Dato2 = 60;
        }
        ordine = std::max(ordine, e.Ordine);
        nuova.push_back(std::move(e));
    }
    TEventoMidi fine = EventoFineTraccia(0, ordine + 1);
    for (const TEventoMidi& e : nuova) fine.Tick = std::max(fine.Tick, e.Tick);
    nuova.push_back(std::move(fine));
    return nuova;
}

void ScriviFormatoZero(const std::string& percorso, TArrayEventi& lista, uint16_t divisione) {
    std::vector<uint8_t> file = {'M',
                                 'T',
                                 'h',
                                 'd',
                                 0,
                                 0,
                                 0,
                                 6,
                                 0,
                                 0,
                                 0,
                                 1,
                                 static_cast<uint8_t>(divisione >> 8),
                                 static_cast<uint8_t>(divisione)};
    ScriviChunkTraccia(file, lista);
    std::string messaggio;
    const std::string_view testo(reinterpret_cast<const char*>(file.data()), file.size());
    if (!platform::SostituisciFileConTesto(percorso, testo, messaggio)) throw std::runtime_error(messaggio);
}

}  // namespace

int32_t ValorePitchBend(const TEventoMidi& e) {
    return e.Dato2 * 128 + e.Dato1;
}

double DurataMs(const TArrayEventi& eventi, int64_t da, int64_t a, int32_t divisione) {
    return TMappaDurata(eventi, IndiciTempo(eventi), divisione).Durata(da, a);
}

bool NotaStaccataLocale(const TArrayEventi& eventi, const std::vector<int32_t>& indiciOff, int32_t ultimoValido,
                        const std::vector<int32_t>& tempi, int32_t indice, int32_t divisione, int32_t programma) {
    const TIndice x(eventi, indiciOff, ultimoValido, tempi, divisione);
    return Staccata(x, indice, programma);
}

bool BendImpulsivoAnomalo(const TArrayEventi& eventi, const std::vector<int32_t>& indiciOff, int32_t ultimoValido,
                          int32_t indice, int32_t divisione) {
    const TIndice x(eventi, indiciOff, ultimoValido, IndiciTempo(eventi), divisione);
    return Impulso(x, indice);
}

bool PuliziaStile(const std::string& percorso, const TCanaliInfoArray& canali, std::string& rapporto) {
    rapporto.clear();
    TLavoroPulizia l;
    if (!LeggiTutteTracceMidiOrdinate(percorso, l.Divisione, l.Eventi)) return false;
    const int32_t q = std::max(1, l.Divisione / 4);
    for (int32_t n = 0; n < 16; ++n) l.Canali[n].Programma = canali[n].Programma;
    for (const TEventoMidi& e : l.Eventi)
        if (e.ENotaOn()) {
            ++l.Canali[e.Canale].Note;
            l.Canali[e.Canale].Somma += e.Dato2;
        }
    std::string& r = rapporto;
    for (int32_t n = 0; n < 16; ++n) {
        TCanalePulizia& c = l.Canali[n];
        if (n != 9 && c.Note >= 10 && c.Somma < int64_t{c.Note} * 5) {
            c.Tolto = true;
            r += "Pulizia: tolto il canale " + C(n) + " (muto nel MIDI originale, velocity media < 5).\n";
        }
    }
    Contorni(l.Canali, r);
    Ombre(l.Eventi, q, l.Canali, r);
    Accoppia(l);
    l.Scarta.assign(l.Eventi.size(), false);
    const int32_t allungate = Allunga(l);
    if (allungate > 0)
        r += "Pulizia: allungate " + std::to_string(allungate) +
             " note troppo corte (minimo 180 ms) di chitarre, archi, cori e fiati; i canali staccati (chitarra muta, "
             "fiati) mantengono la durata originale.\n";
    const int32_t brevi = NoteBreviCori(l);
    if (brevi > 0)
        r += "Pulizia: tolte " + std::to_string(brevi) +
             " note brevi dei cori (sotto 260 ms: passaggi da tastiera, non cantabili).\n";
    CoriPiatti(l, r);
    const int32_t pedali = ContaEventi(l, PedaleOAcuta);
    l.CoriSistemati = pedali > 0;
    if (pedali > 0)
        r += "Pulizia: cori senza pedale di sustain e note acute oltre il Sol5 riportate un'ottava sotto (" +
             std::to_string(pedali) + " eventi).\n";
    const int32_t riverberi = ContaEventi(l, RiverberoStacco);
    l.RiverberiLimitati = riverberi > 0;
    if (riverberi > 0)
        r += "Pulizia: riverbero (CC91) dei canali di stacco (Orchestra Hit, ottoni) limitato a 60 (" +
             std::to_string(riverberi) + " eventi).\n";
    const int32_t impulsi = Impulsi(l);
    if (impulsi > 0)
        r += "Pulizia: tolti " + std::to_string(impulsi) +
             " impulsi anomali di pitch bend dei fiati (rapido ritorno al centro su nota tenuta).\n";
    const bool canaliCambiati =
        std::any_of(l.Canali.begin(), l.Canali.end(), [](const TCanalePulizia& c) { return c.Tolto || c.Gain < 1.0; });
    if (!canaliCambiati && allungate == 0 && brevi == 0 && pedali == 0 && riverberi == 0 && impulsi == 0) {
        rapporto.clear();
        return false;
    }
    TArrayEventi nuova = NuovaLista(l);
    ScriviFormatoZero(percorso, nuova, l.Divisione);
    return true;
}
