#include <algorithm>
#include <array>
#include <deque>

#include "platform/arrotonda.h"
#include "styles/contesto_ballad.h"
#include "styles/stato_stili.h"
#include "styles/trasforma_stile.h"
#include "styles/voicing_chitarra.h"

namespace {

// A note of the other parts, for the harmony a chord meets.
struct TNotaBrano {
    int64_t Inizio = 0;
    int64_t Fine = 0;
    int32_t Classe = 0;
    int32_t Canale = 0;
    size_t Traccia = 0;
    bool Accordo = false;
};

struct TBrano {
    std::vector<TNotaBrano> Note;  // by start
    int64_t DurataMassima = 0;
};

struct TContatori {
    int32_t Pennati = 0, Aperti = 0, Tolti = 0, Chiuse = 0, Terze = 0, Appoggiature = 0;
};

struct TChitarra {
    TChitarra(TLavoroStile& lavoro, const TContestoBallad& contesto, const TBrano& brano)
        : Lavoro(lavoro), Contesto(contesto), Brano(brano) {}
    TLavoroStile& Lavoro;
    const TContestoBallad& Contesto;
    const TBrano& Brano;
    int32_t Canale = 0;
    int32_t Programma = 25;
    size_t Traccia = 0;
    int64_t Finestra = 0;  // division / 16: notes this close form one chord
    TContatori Conta;
    // Per track: the last strummed chord's pitch classes and the off-beat accumulator.
    std::array<bool, 12> UltimaPennata{};
    bool CePennata = false;
    double Accumulo = 0.0;
    int32_t Gruppo = 0;
    std::vector<TNotaOut> Uscita;
};

TBrano NoteBrano(const TLavoroStile& lavoro) {
    TBrano b;
    const int64_t d = lavoro.Midi.Divisione;
    for (size_t n = 0; n < lavoro.Midi.Tracce.size(); ++n) {
        const TTracciaStile& t = lavoro.Midi.Tracce[n];
        std::array<std::array<int64_t, 128>, 16> aperta;
        for (auto& a : aperta) a.fill(-1);
        for (const TEvStile& e : t) {
            if (e.Cancellato || e.EMeta() || e.ESysEx() || e.Canale() == 9) continue;
            int64_t& indice = aperta[e.Canale()][e.Dato1 & 0x7F];
            if (e.ENotaOn()) {
                indice = static_cast<int64_t>(b.Note.size());
                b.Note.push_back({e.Tick, e.Tick + d, e.Dato1 % 12, e.Canale(), n, false});
            } else if (e.ENotaOff() && indice >= 0) {
                b.Note[static_cast<size_t>(indice)].Fine = e.Tick;
                indice = -1;
            }
        }
    }
    std::stable_sort(b.Note.begin(), b.Note.end(),
                     [](const TNotaBrano& x, const TNotaBrano& y) { return x.Inizio < y.Inizio; });
    const int64_t finestra = d / 16;
    for (size_t i = 0; i < b.Note.size(); ++i) {
        TNotaBrano& n = b.Note[i];
        b.DurataMassima = std::max(b.DurataMassima, n.Fine - n.Inizio);
        for (size_t j = i; j-- > 0 && n.Inizio - b.Note[j].Inizio <= finestra && !n.Accordo;)
            n.Accordo = b.Note[j].Canale == n.Canale;
        for (size_t j = i + 1; j < b.Note.size() && b.Note[j].Inizio - n.Inizio <= finestra && !n.Accordo; ++j)
            n.Accordo = b.Note[j].Canale == n.Canale;
    }
    return b;
}

// Calls f for every note of another channel that sounds at the tick (starts no later than
// the chord window after it and ends after it).
template <typename Fn>
void SuonanoA(const TChitarra& g, int64_t tick, Fn f) {
    const std::vector<TNotaBrano>& note = g.Brano.Note;
    const auto fine = std::upper_bound(note.begin(), note.end(), tick + g.Finestra,
                                       [](int64_t t, const TNotaBrano& n) { return t < n.Inizio; });
    for (auto it = fine; it != note.begin();) {
        --it;
        if (it->Inizio < tick - g.Brano.DurataMassima) break;
        if (it->Canale != g.Canale && it->Fine > tick) f(*it);
    }
}

std::array<bool, 12> Classi(const std::vector<TNotaStile>& note) {
    std::array<bool, 12> c{};
    for (const TNotaStile& n : note) c[n.Altezza % 12] = true;
    return c;
}

bool IntervalloDiTerza(int32_t a, int32_t b) {
    const int32_t d = ((a - b) % 12 + 12) % 12;
    return d == 3 || d == 4 || d == 8 || d == 9;
}

// A chord of root, fourth and fifth alone gets its third back: minor, or major when the
// other parts play the major third around it and not the minor.
void RicostruisciTerza(TChitarra& g, std::vector<TNotaStile>& accordo) {
    const std::array<bool, 12> c = Classi(accordo);
    std::vector<int32_t> presenti;
    for (int32_t k = 0; k < 12; ++k)
        if (c[k]) presenti.push_back(k);
    if (presenti.size() != 3) return;
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = i + 1; j < 3; ++j)
            if (IntervalloDiTerza(presenti[i], presenti[j])) return;
    int32_t radice = -1;
    for (int32_t r : presenti)
        if (c[(r + 5) % 12] && c[(r + 7) % 12]) {
            radice = r;
            break;
        }
    if (radice < 0) return;
    const int32_t quarta = (radice + 5) % 12;
    const int64_t t = accordo.front().Inizio;
    bool quartaAltrove = false;
    SuonanoA(g, t, [&](const TNotaBrano& n) { quartaAltrove |= n.Classe == quarta; });
    if (quartaAltrove) return;
    bool maggiore = false, minore = false;
    const int64_t d = g.Lavoro.Midi.Divisione;
    const std::vector<TNotaBrano>& note = g.Brano.Note;
    auto da =
        std::lower_bound(note.begin(), note.end(), t - d, [](const TNotaBrano& n, int64_t x) { return n.Inizio < x; });
    for (auto it = da; it != note.end() && it->Inizio <= t + d; ++it) {
        const TNotaBrano& n = *it;
        if (n.Canale == g.Canale && n.Traccia <= g.Traccia) continue;
        maggiore |= n.Classe == (radice + 4) % 12;
        minore |= n.Classe == (radice + 3) % 12;
    }
    const int32_t scendi = maggiore && !minore ? 1 : 2;
    for (TNotaStile& n : accordo)
        if (n.Altezza % 12 == quarta) n.Altezza -= scendi;
    ++g.Conta.Terze;
}

std::vector<TNotaStile> Piega(const std::vector<TNotaStile>& accordo) {
    std::vector<TNotaStile> piegate;
    for (TNotaStile n : accordo) {
        while (n.Altezza < 40) n.Altezza += 12;
        while (n.Altezza > 79) n.Altezza -= 12;
        if (std::none_of(piegate.begin(), piegate.end(), [&](const TNotaStile& p) { return p.Altezza == n.Altezza; }))
            piegate.push_back(n);
    }
    std::stable_sort(piegate.begin(), piegate.end(),
                     [](const TNotaStile& a, const TNotaStile& b) { return a.Altezza < b.Altezza; });
    if (piegate.size() > 6) piegate.erase(piegate.begin() + 1, piegate.end() - 5);
    return piegate;
}

std::vector<int32_t> Tensioni(const TChitarra& g, const std::vector<TNotaStile>& accordo) {
    std::array<bool, 12> armonia{};
    bool vuota = true;
    SuonanoA(g, accordo.front().Inizio, [&](const TNotaBrano& n) {
        if (!n.Accordo) return;
        armonia[n.Classe] = true;
        vuota = false;
    });
    std::vector<int32_t> tensioni;
    if (vuota) return tensioni;
    const std::array<bool, 12> c = Classi(accordo);
    int32_t classi = 0;
    for (int32_t k = 0; k < 12; ++k) {
        if (!c[k]) continue;
        ++classi;
        const int32_t su = (k + 1) % 12, giu = (k + 11) % 12;
        if (!armonia[k] && ((armonia[su] && !c[su]) || (armonia[giu] && !c[giu]))) tensioni.push_back(k);
    }
    if (static_cast<int32_t>(tensioni.size()) == classi) tensioni.clear();
    return tensioni;
}

void TogliTensioniDoppie(std::vector<TNotaStile>& piegate, const std::vector<int32_t>& tensioni) {
    for (size_t i = 0; i < piegate.size();) {
        const int32_t k = piegate[i].Altezza % 12;
        const bool tensione = std::find(tensioni.begin(), tensioni.end(), k) != tensioni.end();
        const bool dopo = std::any_of(piegate.begin() + static_cast<std::ptrdiff_t>(i) + 1, piegate.end(),
                                      [&](const TNotaStile& n) { return n.Altezza % 12 == k; });
        if (tensione && dopo)
            piegate.erase(piegate.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void Pennata(TChitarra& g, const std::vector<TNotaStile>& note) {
    const int32_t gruppo = g.Gruppo++;
    if (note.size() <= 2) {
        for (const TNotaStile& n : note)
            g.Uscita.push_back({n.Inizio, std::max(n.Fine, n.Inizio + 1), n.Altezza, n.Velocity, gruppo, false});
        return;
    }
    const int64_t d = g.Lavoro.Midi.Divisione;
    const double posizione = static_cast<double>(note.front().Inizio % d) / static_cast<double>(d);
    const bool suGiu = posizione > 0.4 && posizione < 0.6;
    const std::array<bool, 12> classi = Classi(note);
    if (suGiu && g.CePennata && classi == g.UltimaPennata) {
        g.Accumulo += std::min(0.5 * g.Lavoro.F, 1.0);
        if (g.Accumulo >= 1.0) {
            g.Accumulo -= 1.0;
            ++g.Conta.Tolti;
            return;
        }
    }
    g.UltimaPennata = classi;
    g.CePennata = true;
    ++g.Conta.Pennati;
    const bool nylon = g.Programma == 24;
    const double k = (suGiu ? 0.7 : 1.0) * (nylon ? 1.3 : 1.0);
    for (size_t i = 0; i < note.size(); ++i) {
        const TNotaStile& n = suGiu ? note[note.size() - 1 - i] : note[i];
        const double nn = static_cast<double>(i);
        const int64_t inizio = n.Inizio + MsInTick(g.Lavoro, n.Inizio, nn * 14.0 * k);
        const double v =
            n.Velocity * (1.0 - 0.03 * nn) * (nylon ? 0.92 : 1.0) * (suGiu ? 0.8 : 1.0) * (1.0 - 0.08 * g.Lavoro.I);
        g.Uscita.push_back({inizio, std::max(n.Fine, inizio + 1), n.Altezza, VelocitaStile(v), gruppo, true});
    }
}

void SuonaAccordo(TChitarra& g, std::vector<TNotaStile> accordo) {
    RicostruisciTerza(g, accordo);
    std::vector<TNotaStile> lista = Piega(accordo);
    const std::vector<int32_t> tensioni = Tensioni(g, accordo);
    if (!tensioni.empty()) {
        ++g.Conta.Appoggiature;
        TogliTensioniDoppie(lista, tensioni);
    }
    if (lista.size() > 2) {
        std::vector<TNotaStile> aperto;
        if (VoicingAperto(accordo, tensioni, aperto)) {
            lista = std::move(aperto);
            ++g.Conta.Aperti;
        }
    }
    bool basso = false;
    if (SpazioBallad(g.Contesto, accordo.front().Inizio, basso)) {
        if (basso && lista.size() > 2)
            for (TNotaStile& n : lista)
                if (n.Altezza < 48) n.Altezza += 12;
        std::vector<TNotaStile> una;
        for (const TNotaStile& n : lista)
            if (std::none_of(una.begin(), una.end(),
                             [&](const TNotaStile& u) { return u.Altezza % 12 == n.Altezza % 12; }))
                una.push_back(n);
        std::stable_sort(una.begin(), una.end(),
                         [](const TNotaStile& a, const TNotaStile& b) { return a.Altezza < b.Altezza; });
        lista = std::move(una);
    }
    Pennata(g, lista);
}

// Strummed notes ring until the next chord's strum (2.5 s at most, 180 ms at least, 900 ms
// in busy beats); one note per string.
void LasciaSuonare(TChitarra& g) {
    std::vector<TNotaOut>& u = g.Uscita;
    const TLavoroStile& l = g.Lavoro;
    for (TNotaOut& n : u) n.Fine = std::min(n.Fine, n.Inizio + MsInTick(l, n.Inizio, 2500));
    std::stable_sort(u.begin(), u.end(), [](const TNotaOut& a, const TNotaOut& b) { return a.Inizio < b.Inizio; });
    int64_t vicina = -1, altra = -1;  // next strummed note, next one of another chord than it
    for (size_t i = u.size(); i-- > 0;) {
        TNotaOut& n = u[i];
        if (n.Pennata) {
            const int64_t prossima = vicina >= 0 && u[static_cast<size_t>(vicina)].Gruppo != n.Gruppo ? vicina : altra;
            const int64_t lungo = n.Inizio + MsInTick(l, n.Inizio, 2500);
            int64_t obiettivo = lungo;
            if (prossima >= 0 && u[static_cast<size_t>(prossima)].Inizio - n.Inizio <= MsInTick(l, n.Inizio, 4000))
                obiettivo = u[static_cast<size_t>(prossima)].Inizio;
            if (n.Altezza < 48) obiettivo = std::min(obiettivo, lungo);
            n.Fine = std::max(n.Fine, obiettivo);
            if (vicina < 0 || u[static_cast<size_t>(vicina)].Gruppo != n.Gruppo) altra = vicina;
            vicina = static_cast<int64_t>(i);
        }
    }
    for (TNotaOut& n : u) {
        bool basso = false;
        if (SpazioBallad(g.Contesto, n.Inizio, basso)) n.Fine = std::min(n.Fine, n.Inizio + MsInTick(l, n.Inizio, 900));
        n.Fine = std::max(n.Fine, n.Inizio + MsInTick(l, n.Inizio, 180));
    }
    for (size_t i = 0; i < u.size(); ++i)
        for (size_t j = i + 1; j < u.size() && u[j].Inizio < u[i].Fine; ++j) {
            if (u[j].Gruppo == u[i].Gruppo) continue;
            const int32_t distanza = std::abs(u[j].Altezza - u[i].Altezza);
            if (distanza == 0) {
                u[i].Fine = std::max(u[j].Inizio, u[i].Inizio + 1);
            } else if (distanza <= 2) {
                const int64_t fine = std::max(u[j].Inizio + MsInTick(l, u[j].Inizio, 10), u[i].Inizio + 1);
                if (fine < u[i].Fine) {
                    u[i].Fine = fine;
                    ++g.Conta.Chiuse;
                }
            }
        }
}

void ChitarraTraccia(TChitarra& g, TTracciaStile& traccia, bool senzaProgramma) {
    const int64_t d = g.Lavoro.Midi.Divisione;
    std::vector<TNotaStile> note;
    std::array<std::deque<size_t>, 128> aperte;
    for (TEvStile& e : traccia) {
        if (e.Cancellato || e.EMeta() || e.ESysEx() || e.Canale() != g.Canale) continue;
        if (e.ENotaOn()) {
            aperte[e.Dato1 & 0x7F].push_back(note.size());
            note.push_back({e.Tick, e.Tick + d, e.Dato1 & 0x7F, e.Dato2});
            e.Cancellato = true;
        } else if (e.ENotaOff()) {
            std::deque<size_t>& coda = aperte[e.Dato1 & 0x7F];
            if (!coda.empty()) {
                note[coda.front()].Fine = e.Tick;
                coda.pop_front();
            }
            e.Cancellato = true;
        } else if (e.ETipo(0xC0)) {
            e.Dato1 = static_cast<uint8_t>(g.Programma);
        }
    }
    if (note.empty()) return;
    if (senzaProgramma)
        AggiungiEventoStile(traccia, 0, static_cast<uint8_t>(0xC0 | g.Canale), static_cast<uint8_t>(g.Programma), 0,
                            -1);
    std::stable_sort(note.begin(), note.end(),
                     [](const TNotaStile& a, const TNotaStile& b) { return a.Inizio < b.Inizio; });
    g.CePennata = false;
    g.Accumulo = 0.0;
    g.Uscita.clear();
    for (size_t i = 0; i < note.size();) {
        size_t j = i + 1;
        while (j < note.size() && note[j].Inizio - note[i].Inizio <= g.Finestra) ++j;
        SuonaAccordo(g, std::vector<TNotaStile>(note.begin() + static_cast<std::ptrdiff_t>(i),
                                                note.begin() + static_cast<std::ptrdiff_t>(j)));
        i = j;
    }
    LasciaSuonare(g);
    for (const TNotaOut& n : g.Uscita) {
        AggiungiEventoStile(traccia, n.Inizio, static_cast<uint8_t>(0x90 | g.Canale), static_cast<uint8_t>(n.Altezza),
                            static_cast<uint8_t>(n.Velocity), g.Lavoro.ProssimoOrdine++);
        AggiungiEventoStile(traccia, n.Fine, static_cast<uint8_t>(0x80 | g.Canale), static_cast<uint8_t>(n.Altezza), 0,
                            g.Lavoro.ProssimoOrdine++);
    }
}

void PanChitarra(TLavoroStile& l, int32_t canale, uint8_t pan) {
    bool trovato = false;
    size_t ultima = 0;
    for (size_t n = 0; n < l.Midi.Tracce.size(); ++n)
        for (TEvStile& e : l.Midi.Tracce[n]) {
            if (e.Cancellato || e.Canale() != canale || e.EMeta() || e.ESysEx()) continue;
            if (e.ETipo(0xB0) && e.Dato1 == 10) {
                e.Dato2 = pan;
                trovato = true;
            } else if (e.ENotaOn()) {
                ultima = n;
            }
        }
    if (!trovato) AggiungiEventoStile(l.Midi.Tracce[ultima], 0, static_cast<uint8_t>(0xB0 | canale), 10, pan, -1);
}

std::string BassoAcustico(TLavoroStile& l, TProgrammiCanali& programmi) {
    std::string righe;
    for (int32_t c = 0; c < 16; ++c) {
        if (c == 9 || !l.Usato[c] || l.PrimoProgramma[c] < 33 || l.PrimoProgramma[c] > 39) continue;
        programmi[c] = 32;
        for (TTracciaStile& t : l.Midi.Tracce)
            for (TEvStile& e : t)
                if (e.EProgrammaDi(c)) e.Dato1 = 32;
        righe += "- Canale " + std::to_string(c + 1) + ": basso -> basso acustico\n";
    }
    return righe;
}

std::string KitSpazzole(TLavoroStile& l, TProgrammiCanali& programmi) {
    if (!StatoStili.StileKitSpazzole || !l.Usato[9]) return {};
    programmi[9] = 40;
    bool trovato = false;
    size_t ultima = 0;
    for (size_t n = 0; n < l.Midi.Tracce.size(); ++n)
        for (TEvStile& e : l.Midi.Tracce[n]) {
            if (e.Stato == 0xC9) {
                e.Dato1 = 40;
                trovato = true;
            }
            if (e.Stato == 0x99) ultima = n;
        }
    if (!trovato) AggiungiEventoStile(l.Midi.Tracce[ultima], 0, 0xC9, 40, 0, -1);
    return "- Canale 10: batteria -> kit a spazzole\n";
}

std::string TestoArrangiamento(const TContatori& c, int32_t canale, int32_t programma) {
    return "Arrangiamento:\n- Canale " + std::to_string(canale + 1) +
           (programma == 24 ? ": piano elettrico -> chitarra acustica nylon"
                            : ": pianoforte -> chitarra acustica steel") +
           "\n  " + std::to_string(c.Pennati) + " accordi pennellati (" + std::to_string(c.Aperti) +
           " in posizione aperta), corde che risuonano fino alla pennata successiva, " + std::to_string(c.Tolti) +
           " pennate ripetute in controtempo tolte, " + std::to_string(c.Chiuse) +
           " note chiuse (una nota per corda), " + std::to_string(c.Terze) +
           " terze mancanti ricostruite (accordi solo di quarte/quinte), " + std::to_string(c.Appoggiature) +
           " accordi con appoggiature (nota di tensione una volta sola, in alto), chitarra contestuale fuori centro, "
           "senza aumento del riverbero.\n";
}

}  // namespace

std::string ArrangiamentoBallad(TLavoroStile& lavoro, const std::string& sorgente, TProgrammiCanali& programmi,
                                bool& riuscito) {
    TContestoBallad contesto;
    std::string analisi;
    riuscito = AnalizzaBallad(sorgente, contesto, analisi);
    if (!riuscito) return {};
    std::string testoContesto = analisi + "\n";
    const int32_t c = contesto.Canale;
    const int32_t primo = c >= 0 ? std::max(0, lavoro.PrimoProgramma[c]) : 99;
    std::string testo;
    if (c >= 0 && c != 9 && lavoro.Usato[c] && primo <= 5) {
        const TBrano brano = NoteBrano(lavoro);
        TChitarra g(lavoro, contesto, brano);
        g.Canale = c;
        g.Programma = primo < 4 ? 25 : 24;
        g.Finestra = lavoro.Midi.Divisione / 16;
        programmi[c] = g.Programma;
        for (size_t n = 0; n < lavoro.Midi.Tracce.size(); ++n) {
            g.Traccia = n;
            ChitarraTraccia(g, lavoro.Midi.Tracce[n], lavoro.PrimoProgramma[c] < 0);
        }
        PanChitarra(lavoro, c, g.Programma == 24 ? 84 : 39);
        testo = TestoArrangiamento(g.Conta, c, g.Programma);
    } else {
        testo = "Arrangiamento: nessun accompagnamento pianistico chiaramente adatto alla trasformazione.\n";
    }
    testoContesto += BassoAcustico(lavoro, programmi);
    testoContesto += KitSpazzole(lavoro, programmi);
    return testo + testoContesto;
}
