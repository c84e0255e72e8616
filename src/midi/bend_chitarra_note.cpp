// The guitar bend passes that move or cut the wheel against the notes: ramps leading into a
// note, wheel movements in silence, bends under chords and bends left over when a chord or
// legato note starts.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "midi/correttore_tipi.h"
#include "midi/tempo_bend.h"
#include "platform/arrotonda.h"

namespace {


constexpr int32_t kCentroLargo = 250;   // still counts as the centre
constexpr int32_t kBendTenuto = 1000;   // a bend that clearly holds a pitch

// Milliseconds between two ticks, from the earlier to the later.
double Distanza(const TMappaTempo& mappa, int32_t divisione, int64_t a, int64_t b) {
    return a <= b ? MsTraTick(mappa, divisione, a, b) : MsTraTick(mappa, divisione, b, a);
}

struct TContesto {
    TArrayEventi& Traccia;
    const TMappaTempo& Mappa;
    int32_t Divisione;
    std::vector<bool> Marcati;
    TArrayEventi Aggiunti;
};

TEventoMidi CopiaPrima(const TEventoMidi& originale, const TEventoMidi& nota, int32_t scarto) {
    TEventoMidi copia = originale;
    copia.Tick = nota.Tick;
    copia.Ordine = nota.Ordine - scarto;
    return copia;
}

// First walk: modulation and sustain tamed; a ramp of the wheel that starts shortly before a
// note and peaks at it becomes one jump at the note.
void RampeVersoNote(TContesto& x, int canale) {
    std::vector<size_t> bend;
    // The latest listed bend that is marked or near the centre, where a backward walk stops.
    std::ptrdiff_t fermata = -1;
    for (size_t i = 0; i < x.Traccia.size(); ++i) {
        TEventoMidi& e = x.Traccia[i];
        if (!e.DelCanale(canale)) continue;
        if (e.EControllo(1)) {
            e.Dato2 = static_cast<uint8_t>(std::clamp<int64_t>(platform::Arrotonda(e.Dato2 * 0.35), 0, 127));
        } else if (e.EControllo(64)) {
            e.Dato2 = 0;
        } else if (EBend(e)) {
            if (std::abs(ValoreBend(e)) <= kCentroLargo) fermata = static_cast<std::ptrdiff_t>(bend.size());
            bend.push_back(i);
        } else if (e.ENotaOn() && !bend.empty()) {
            const size_t ultimo = bend.back();
            if (x.Marcati[ultimo] || std::abs(ValoreBend(x.Traccia[ultimo])) <= kBendTenuto) continue;
            // Marked bends are always above the centre band, so the stop is one or the other.
            if (fermata < 0 || x.Marcati[bend[static_cast<size_t>(fermata)]]) continue;
            const size_t inizio = static_cast<size_t>(fermata) + 1;
            if (inizio + 1 >= bend.size()) continue;  // a single bend is no ramp
            if (MsTraTick(x.Mappa, x.Divisione, x.Traccia[bend[inizio]].Tick, e.Tick) > 300) continue;
            for (size_t k = inizio; k < bend.size(); ++k) x.Marcati[bend[k]] = true;
            fermata = static_cast<std::ptrdiff_t>(bend.size()) - 1;
            x.Aggiunti.push_back(CopiaPrima(x.Traccia[ultimo], e, 1));
        }
    }
}

// Second walk: a wheel movement made while nothing sounds moves to the next note; a clear
// bend under a strummed chord goes back to the centre.
void BendInSilenzioEAccordi(TContesto& x, int canale) {
    std::array<int32_t, 128> suonano{};
    std::array<int64_t, 128> ultimoAttacco{};
    int32_t totale = 0;
    const TEventoMidi* sospeso = nullptr;
    // Whether two sounding notes were struck together; only note events change it.
    bool accordoNoto = false, accordo = false;
    const auto eAccordo = [&] {
        if (accordoNoto) return accordo;
        std::vector<int64_t> attacchi;
        for (int n = 0; n < 128 && attacchi.size() < 16; ++n)
            if (suonano[n] > 0) attacchi.push_back(ultimoAttacco[n]);
        accordo = false;
        for (size_t a = 0; a < attacchi.size() && !accordo; ++a)
            for (size_t b = a + 1; b < attacchi.size() && !accordo; ++b)
                accordo = Distanza(x.Mappa, x.Divisione, attacchi[a], attacchi[b]) <= 30;
        accordoNoto = true;
        return accordo;
    };
    for (size_t i = 0; i < x.Traccia.size(); ++i) {
        TEventoMidi& e = x.Traccia[i];
        if (!e.DelCanale(canale)) continue;
        if (e.ENotaOn()) {
            if (sospeso) x.Aggiunti.push_back(CopiaPrima(*sospeso, e, 2));
            sospeso = nullptr;
            ++suonano[e.Dato1 & 0x7F];
            ++totale;
            ultimoAttacco[e.Dato1 & 0x7F] = e.Tick;
            accordoNoto = false;
        } else if (e.ENotaOff()) {
            if (suonano[e.Dato1 & 0x7F] == 0) continue;
            --suonano[e.Dato1 & 0x7F];
            --totale;
            accordoNoto = false;
        } else if (EBend(e) && !x.Marcati[i]) {
            if (totale == 0) {
                x.Marcati[i] = true;
                sospeso = &e;
            } else if (totale >= 2 && std::abs(ValoreBend(e)) > kCentroLargo && eAccordo()) {
                CentraBend(e);
            }
        }
    }
}

struct TNota {
    size_t Indice;  // of the note-on in the track
    int64_t Inizio;
    int64_t Fine = -1;  // -1 while open
};

bool Accordo(const TContesto& x, const std::vector<TNota>& note, size_t n) {
    const size_t da = n >= 6 ? n - 6 : 0;
    for (size_t k = da; k <= n + 6 && k < note.size(); ++k)
        if (k != n && Distanza(x.Mappa, x.Divisione, note[k].Inizio, note[n].Inizio) <= 30) return true;
    return false;
}

bool Legato(const TContesto& x, const std::vector<TNota>& note, size_t n) {
    const int64_t inizio = note[n].Inizio;
    for (size_t k = n >= 16 ? n - 16 : 0; k < n; ++k) {
        const int64_t fine = note[k].Fine;
        if (fine < 0) continue;
        if (fine > inizio || MsTraTick(x.Mappa, x.Divisione, fine, inizio) <= 400) return true;
    }
    return false;
}

// A bend still held when a chord or a legato note starts, and released within 300 ms of it,
// is cut there: the held stretch goes and the wheel is centred at the note.
void RilasciaResidui(TContesto& x, int canale) {
    std::vector<TNota> note;
    std::array<std::vector<size_t>, 128> aperte;
    std::vector<size_t> bend;
    for (size_t i = 0; i < x.Traccia.size(); ++i) {
        const TEventoMidi& e = x.Traccia[i];
        if (!e.DelCanale(canale)) continue;
        if (e.ENotaOn()) {
            aperte[e.Dato1 & 0x7F].push_back(note.size());
            note.push_back({i, e.Tick});
        } else if (e.ENotaOff()) {
            auto& pila = aperte[e.Dato1 & 0x7F];
            if (pila.empty()) continue;
            note[pila.back()].Fine = e.Tick;
            pila.pop_back();
        } else if (EBend(e)) {
            bend.push_back(i);
        }
    }
    if (bend.empty()) return;
    const auto modulo = [&](size_t b) { return std::abs(ValoreBend(x.Traccia[bend[b]])); };
    // Values do not change in this pass: for each bend, the start of its held stretch (the
    // run of bends beyond the centre band) and the next bend near the centre and held firm.
    const size_t nb = bend.size();
    std::vector<size_t> inizioTratto(nb), prossimoCentro(nb + 1, nb), prossimoTenuto(nb + 1, nb);
    for (size_t b = 0; b < nb; ++b)
        inizioTratto[b] = b > 0 && modulo(b - 1) > kCentroLargo && modulo(b) > kCentroLargo ? inizioTratto[b - 1] : b;
    for (size_t b = nb; b-- > 0;) {
        prossimoCentro[b] = modulo(b) <= kCentroLargo ? b : prossimoCentro[b + 1];
        prossimoTenuto[b] = modulo(b) > kBendTenuto ? b : prossimoTenuto[b + 1];
    }
    const auto msDa = [&](int64_t n, size_t b) { return MsTraTick(x.Mappa, x.Divisione, n, x.Traccia[bend[b]].Tick); };

    size_t primoDopo = 0;  // first bend placed after the current note-on
    for (size_t n = 0; n < note.size(); ++n) {
        while (primoDopo < nb && bend[primoDopo] < note[n].Indice) ++primoDopo;
        if (!Accordo(x, note, n) && !Legato(x, note, n)) continue;
        if (primoDopo == 0) continue;
        const int64_t attacco = note[n].Inizio;
        size_t r = primoDopo - 1;
        if (modulo(r) <= kBendTenuto) {
            // Bends come in track order, so the first beyond 20 ms ends the look.
            const size_t tenuto = prossimoTenuto[r + 1];
            if (tenuto < nb && msDa(attacco, tenuto) <= 20) r = tenuto;
        }
        if (x.Marcati[bend[r]] || modulo(r) <= kBendTenuto) continue;
        const size_t s = prossimoCentro[r + 1];
        if (s >= nb || msDa(attacco, s) > 300) continue;
        // Marks always cover a whole held stretch, so a marked bend before r would have
        // marked r too: the walk back to the stretch's start is never abandoned here.
        const size_t c = inizioTratto[r];
        if (MsTraTick(x.Mappa, x.Divisione, x.Traccia[bend[c]].Tick, attacco) > 300) continue;
        for (size_t k = c; k < s; ++k) x.Marcati[bend[k]] = true;
        TEventoMidi centro = x.Traccia[bend[r]];
        CentraBend(centro);
        x.Aggiunti.push_back(CopiaPrima(centro, x.Traccia[note[n].Indice], 1));
    }
}

template <class F>
void PerCanale(TArrayEventi& traccia, const TCanaliPasso& canali, const TMappaTempo& mappa, int32_t divisione,
               F&& passo) {
    RinumeraOrdine(traccia);
    TContesto x{traccia, mappa, divisione, std::vector<bool>(traccia.size(), false), {}};
    for (int c = 0; c < 16; ++c)
        if (canali[c] && c != kCanaleBatteria) passo(x, c);
    if (!x.Aggiunti.empty()) RicostruisciTraccia(traccia, x.Marcati, std::move(x.Aggiunti));
}

}  // namespace

void RiordinaBendChitarra(TArrayEventi& traccia, const TCanaliPasso& canali, const TMappaTempo& mappa,
                          int32_t divisione) {
    PerCanale(traccia, canali, mappa, divisione, [](TContesto& x, int c) {
        RampeVersoNote(x, c);
        BendInSilenzioEAccordi(x, c);
    });
}

void RilasciaBendResiduiChitarra(TArrayEventi& traccia, const TCanaliPasso& canali, const TMappaTempo& mappa,
                                 int32_t divisione) {
    PerCanale(traccia, canali, mappa, divisione, RilasciaResidui);
}
