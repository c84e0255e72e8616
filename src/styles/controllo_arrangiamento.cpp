#include "styles/controllo_arrangiamento.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <span>

#include "analysis/isola_canale.h"
#include "analysis/midi_modificato.h"
#include "midi/cammino_traccia.h"
#include "midi/chunk_midi.h"
#include "platform/arrotonda.h"
#include "platform/file_binario.h"

namespace {

const char* const kClassi[12] = {"Do", "Do#", "Re", "Re#", "Mi", "Fa", "Fa#", "Sol", "Sol#", "La", "La#", "Si"};

std::string NomeClasse(int32_t altezza) {
    return kClassi[((altezza % 12) + 12) % 12];
}

// Quantities of at most 4 bytes: a longer one ends the track, as a data byte before any
// status does. The statuses 0xF1-0xFE other than 0xF7 and 0xFF are taken as two-byte
// messages, and skipped.
constexpr TRegoleCammino kRegoleControllo{.MassimoByteVLQ = kByteVLQ,
                                          .QuantitaLunga = TQuantitaLunga::qlTermina,
                                          .DatoSenzaStato = TDatoSenzaStatoTraccia::dtTermina,
                                          .AltroSistema = TAltroSistema::asComeCanale};

// One track's notes with its own running status.
void LeggiTracciaControllo(std::span<const uint8_t> corpo, int32_t filtro, int32_t trasposizione, int32_t divisione,
                           std::vector<TNotaControllo>& note, TFattiControllo* fatti) {
    std::array<std::array<int64_t, 128>, 16> aperta;
    for (auto& a : aperta) a.fill(-1);
    TCamminoTraccia cammino(corpo, kRegoleControllo);
    TPassoTraccia p;
    while (cammino.Prossimo(p)) {
        const int64_t tick = p.Tick;
        if (p.EMeta() || p.ESysEx()) {
            if (fatti && p.EMeta() && p.TipoMeta == 0x51 && p.Dati.size() == 3)
                fatti->Tempi.push_back({tick, (uint32_t{p.Dati[0]} << 16) | (uint32_t{p.Dati[1]} << 8) | p.Dati[2]});
            continue;
        }
        const uint8_t tipo = p.Stato & 0xF0;
        const uint8_t d1 = p.Dato1() & 0x7F, d2 = p.Dato2();
        const int32_t c = p.Stato & 0x0F;
        if (p.Stato >= 0xF0 || (filtro >= 0 && c != filtro)) continue;
        if (fatti && tipo == 0xC0) fatti->Programmi[c] = d1;
        if (tipo == 0x90 && d2 > 0) {
            aperta[c][d1] = static_cast<int64_t>(note.size());
            note.push_back({tick, tick + divisione, c, d1 + trasposizione, false});
        } else if ((tipo == 0x80 || tipo == 0x90) && aperta[c][d1] >= 0) {
            note[static_cast<size_t>(aperta[c][d1])].Fine = tick;
            aperta[c][d1] = -1;
        }
    }
}

struct TPunti {
    std::vector<std::string> Voci;
    const TFattiControllo* Fatti = nullptr;

    double Secondi(int64_t tick) const {
        double s = 0.0, tempo = 500000.0;
        int64_t da = 0;
        for (const auto& [t, v] : Fatti->Tempi) {
            if (t >= tick) break;
            s += static_cast<double>(t - da) * tempo / (Fatti->Divisione * 1e6);
            da = t;
            tempo = v;
        }
        return s + static_cast<double>(tick - da) * tempo / (Fatti->Divisione * 1e6);
    }
    void Aggiungi(int64_t tick, int32_t canale, const std::string& messaggio) {
        const double s = Secondi(tick);
        const int64_t decimi = static_cast<int64_t>(std::floor(s * 10.0 + 0.5));
        char testo[64];
        std::snprintf(testo, sizeof testo, "%012lld\t%02lld:%02lld.%lld  ch%d  ", static_cast<long long>(tick),
                      static_cast<long long>(decimi / 600), static_cast<long long>(decimi % 600 / 10),
                      static_cast<long long>(decimi % 10), canale + 1);
        Voci.push_back(testo + messaggio);
    }
};

std::string Formato(const char* modello, int32_t a, int32_t b) {
    char testo[160];
    std::snprintf(testo, sizeof testo, modello, a, b);
    return testo;
}

void ControllaBasso(const std::vector<TNotaControllo>& note, int32_t c, TPunti& punti) {
    int32_t n = 0, sotto = 0;
    for (const TNotaControllo& x : note) {
        if (x.Canale != c) continue;
        ++n;
        sotto += x.Altezza < 36;
        if (x.Altezza < 28) punti.Aggiungi(x.Inizio, c, "basso sotto il Mi1: " + NomeNota(x.Altezza));
    }
    if (n > 0 && n < 2 * sotto)
        punti.Aggiungi(0, c, Formato("basso: %d note su %d sotto il Do2 (troppo grave)", sotto, n));
}

struct TControlloChitarra {
    const std::vector<TNotaControllo>& Stile;
    const std::vector<TNotaControllo>& Sorgente;
    int64_t W;
    int64_t DurataMassima;
    TPunti& Punti;
    int32_t Accordi = 0;
    int32_t SecondeDiverse = 0;
};

std::array<bool, 12> ClassiAccompagnamento(const TControlloChitarra& g, int32_t c, int64_t t) {
    std::array<bool, 12> classi{};
    const auto fine = std::upper_bound(g.Stile.begin(), g.Stile.end(), t + g.W,
                                       [](int64_t x, const TNotaControllo& n) { return x < n.Inizio; });
    for (auto it = fine; it != g.Stile.begin();) {
        --it;
        if (it->Inizio < t - g.DurataMassima) break;
        if (it->Canale != c && it->Canale != 9 && it->Accordo && it->Fine > t)
            classi[((it->Altezza % 12) + 12) % 12] = true;
    }
    return classi;
}

void Semitoni(const TControlloChitarra& g, int32_t c, const std::vector<const TNotaControllo*>& attacco, int64_t t) {
    const std::array<bool, 12> acc = ClassiAccompagnamento(g, c, t);
    std::array<bool, 12> accordo{};
    int32_t alta = attacco.front()->Altezza;
    for (const TNotaControllo* n : attacco) {
        accordo[((n->Altezza % 12) + 12) % 12] = true;
        alta = std::max(alta, n->Altezza);
    }
    for (int32_t k = 0; k < 12; ++k) {
        if (!accordo[k] || acc[k]) continue;
        const int32_t su = (k + 1) % 12, giu = (k + 11) % 12;
        if (!((acc[su] && !accordo[su]) || (acc[giu] && !accordo[giu]))) continue;
        std::vector<const TNotaControllo*> classe;
        for (const TNotaControllo* n : attacco)
            if (((n->Altezza % 12) + 12) % 12 == k) classe.push_back(n);
        if (classe.size() >= 2)
            g.Punti.Aggiungi(
                t, c, "semitono contro l'accompagnamento: " + NomeNota(classe.back()->Altezza) + " (raddoppiata)");
        else if (classe.front()->Altezza != alta)
            g.Punti.Aggiungi(t, c, "semitono contro l'accompagnamento: " + NomeNota(classe.front()->Altezza));
    }
}

void BassoDelPiano(TControlloChitarra& g, int32_t c, int64_t t, int32_t lo, int32_t lo2) {
    int32_t p1 = -1000, p2 = -1000;
    const auto da = std::lower_bound(g.Sorgente.begin(), g.Sorgente.end(), t - g.W,
                                     [](const TNotaControllo& n, int64_t x) { return n.Inizio < x; });
    for (auto it = da; it != g.Sorgente.end() && it->Inizio <= t + g.W; ++it)
        if (it->Canale == c && (p1 == -1000 || it->Altezza < p1)) p1 = it->Altezza;
    if (p1 == -1000) return;
    for (auto it = da; it != g.Sorgente.end() && it->Inizio <= t + g.W; ++it)
        if (it->Canale == c && (it->Altezza - p1) % 12 != 0 && (p2 == -1000 || it->Altezza < p2)) p2 = it->Altezza;
    if (p2 == -1000) return;
    if (NomeClasse(p1) != NomeClasse(lo))
        g.Punti.Aggiungi(
            t, c, "basso dell'accordo diverso dal piano: piano " + NomeClasse(p1) + ", chitarra " + NomeClasse(lo));
    else if (lo2 != -1000 && NomeClasse(p2) != NomeClasse(lo2))
        ++g.SecondeDiverse;
}

void Buco(TControlloChitarra& g, int32_t c, int64_t e, int64_t s) {
    if (!(e < s) || g.Punti.Secondi(s) - g.Punti.Secondi(e) <= 0.15) return;
    const auto fine = std::lower_bound(g.Sorgente.begin(), g.Sorgente.end(), s,
                                       [](const TNotaControllo& n, int64_t x) { return n.Inizio < x; });
    bool suona = false;
    for (auto it = g.Sorgente.begin(); it != fine && !suona; ++it) suona = it->Canale == c && it->Fine > e + g.W;
    if (suona)
        g.Punti.Aggiungi(
            e, c,
            Formato("buco di %d ms prima dell'accordo seguente (il piano suona ancora)",
                    static_cast<int32_t>(platform::Arrotonda((g.Punti.Secondi(s) - g.Punti.Secondi(e)) * 1000.0)), 0));
}

void ControllaChitarra(TControlloChitarra& g, int32_t c) {
    std::vector<const TNotaControllo*> note;
    for (const TNotaControllo& n : g.Stile)
        if (n.Canale == c) note.push_back(&n);
    for (size_t i = 0; i < note.size();) {
        size_t j = i + 1;
        while (j < note.size() && note[j]->Inizio - note[j - 1]->Inizio <= g.W) ++j;
        const std::vector<const TNotaControllo*> attacco(note.begin() + static_cast<std::ptrdiff_t>(i),
                                                         note.begin() + static_cast<std::ptrdiff_t>(j));
        const int64_t t = attacco.front()->Inizio;
        for (const TNotaControllo* n : attacco)
            if (n->Altezza < 40) g.Punti.Aggiungi(n->Inizio, c, "chitarra sotto il Mi2: " + NomeNota(n->Altezza));
        if (attacco.size() >= 3) {
            ++g.Accordi;
            int32_t lo = attacco.front()->Altezza, lo2 = -1000;
            for (const TNotaControllo* n : attacco) lo = std::min(lo, n->Altezza);
            for (const TNotaControllo* n : attacco)
                if (n->Altezza > lo && (lo2 == -1000 || n->Altezza < lo2)) lo2 = n->Altezza;
            if (lo2 != -1000 && ((lo2 - lo == 3 && lo < 48) || (lo2 - lo == 4 && lo < 46)))
                g.Punti.Aggiungi(t, c, "terza grave " + NomeNota(lo) + "-" + NomeNota(lo2));
            Semitoni(g, c, attacco, t);
            BassoDelPiano(g, c, t, lo, lo2);
            int64_t e = t;
            for (const TNotaControllo* n : attacco) e = std::max(e, n->Fine);
            if (j < note.size()) Buco(g, c, e, note[j]->Inizio);
        }
        i = j;
    }
}

void SegnaAccordi(std::vector<TNotaControllo>& note, int64_t W) {
    for (size_t i = 0; i < note.size(); ++i) {
        for (size_t j = i; j-- > 0 && note[i].Inizio - note[j].Inizio <= W && !note[i].Accordo;)
            note[i].Accordo = note[j].Canale == note[i].Canale;
        for (size_t j = i + 1; j < note.size() && note[j].Inizio - note[i].Inizio <= W && !note[i].Accordo; ++j)
            note[i].Accordo = note[j].Canale == note[i].Canale;
    }
}

int32_t Trasposizione(std::span<const int32_t> t, int32_t c) {
    return static_cast<size_t>(c) < t.size() ? t[static_cast<size_t>(c)] : 0;
}

// The styled channel as the render prepares it: isolated, then transposed.
void NoteComeRenderizzate(const std::string& stile, int32_t c, int32_t trasposizione,
                          std::vector<TNotaControllo>& note) {
    std::string isolato, modificato;
    std::error_code ec;
    if (IsolaCanaleMidi(stile, c, isolato) && CreaMidiModificato(isolato, {}, trasposizione, modificato, false))
        LettoreNoteControllo(modificato, c, 0, note);
    if (!isolato.empty()) std::filesystem::remove(isolato, ec);
    if (!modificato.empty()) std::filesystem::remove(modificato, ec);
}

void OrdinaPerInizio(std::vector<TNotaControllo>& note) {
    std::stable_sort(note.begin(), note.end(),
                     [](const TNotaControllo& a, const TNotaControllo& b) { return a.Inizio < b.Inizio; });
}

}  // namespace

std::string NomeNota(int32_t altezza) {
    return NomeClasse(altezza) + std::to_string(altezza / 12 - 1);
}

bool LettoreNoteControllo(const std::string& percorso, int32_t canale, int32_t trasposizione,
                          std::vector<TNotaControllo>& note, TFattiControllo* fatti) {
    std::vector<uint8_t> file;
    if (!platform::LeggiFileBinario(percorso, file)) return false;
    const std::span<const uint8_t> dati(file);
    if (dati.size() < 14 || !std::equal(dati.begin(), dati.begin() + 4, "MThd")) return false;
    int32_t divisione = LeggiBE16(dati, 12);
    if (divisione < 1 || divisione > 32767) divisione = 480;
    if (fatti) {
        *fatti = TFattiControllo{};
        fatti->Divisione = divisione;
        fatti->Programmi.fill(-1);
    }
    const uint16_t tracce = LeggiBE16(dati, 10);
    uint64_t pos = 8 + uint64_t{LeggiBE32(dati, 4)};
    for (uint16_t n = 0; n < tracce && pos + 8 <= dati.size(); ++n) {
        const bool traccia = std::equal(dati.begin() + static_cast<std::ptrdiff_t>(pos),
                                        dati.begin() + static_cast<std::ptrdiff_t>(pos + 4), "MTrk");
        const uint64_t lunghezza = std::min<uint64_t>(LeggiBE32(dati, pos + 4), dati.size() - pos - 8);
        if (traccia)
            LeggiTracciaControllo(dati.subspan(pos + 8, lunghezza), canale, trasposizione, divisione, note, fatti);
        pos += 8 + lunghezza;
    }
    return true;
}

int32_t ControllaArrangiamento(const std::string& sorgente, const std::string& stile,
                               std::span<const int32_t> trasposizioni, std::vector<std::string>& righe) {
    TFattiControllo fatti;
    std::vector<TNotaControllo> scartate;
    if (!LettoreNoteControllo(stile, -1, 0, scartate, &fatti)) return 0;
    std::vector<TNotaControllo> notaStile, notaSorgente;
    for (int32_t c = 0; c < 16; ++c) {
        if (c == 9) continue;
        NoteComeRenderizzate(stile, c, Trasposizione(trasposizioni, c), notaStile);
        LettoreNoteControllo(sorgente, c, Trasposizione(trasposizioni, c), notaSorgente);
    }
    OrdinaPerInizio(notaStile);
    OrdinaPerInizio(notaSorgente);
    const int64_t W = fatti.Divisione / 16;
    SegnaAccordi(notaStile, W);
    int64_t durata = 0;
    for (const TNotaControllo& n : notaStile) durata = std::max(durata, n.Fine - n.Inizio);
    TPunti punti;
    punti.Fatti = &fatti;
    TControlloChitarra chitarre{notaStile, notaSorgente, W, durata, punti};
    for (int32_t c = 0; c < 16; ++c) {
        const int32_t p = fatti.Programmi[c];
        if (c == 9 || p < 24 || p > 39) continue;
        if (p >= 32)
            ControllaBasso(notaStile, c, punti);
        else
            ControllaChitarra(chitarre, c);
    }
    std::sort(punti.Voci.begin(), punti.Voci.end());
    const size_t mostrate = std::min<size_t>(punti.Voci.size(), 300);
    for (size_t i = 0; i < mostrate; ++i) righe.push_back("  " + punti.Voci[i].substr(punti.Voci[i].find('\t') + 1));
    if (punti.Voci.size() > 300)
        righe.push_back(Formato("  ... altri %d punti", static_cast<int32_t>(punti.Voci.size() - 300), 0));
    if (chitarre.Accordi > 0)
        righe.push_back(
            Formato("  (accordi di chitarra: %d; con la seconda nota diversa dal piano: %d, solo conteggio)",
                    chitarre.Accordi, chitarre.SecondeDiverse));
    return static_cast<int32_t>(punti.Voci.size());
}
