#include "midi/traccia_midi.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "midi/chunk_midi.h"
#include "midi/quantita_vlq.h"
#include "platform/file_binario.h"

namespace {

constexpr int32_t kPassoOrdineTraccia = 1'000'000;
constexpr uint32_t kMassimoVLQ = 0x0FFFFFFF;
// Above this many runs merging them costs more than sorting.
constexpr size_t kMassimoRunDaFondere = 1024;

bool EStatoCanaleConUnSoloDato(uint8_t stato) {
    const uint8_t alto = TipoStato(stato);
    return alto == 0xC0 || alto == 0xD0;
}

bool LeggiByte(std::span<const uint8_t> dati, size_t& pos, uint8_t& valore) {
    if (pos >= dati.size()) return false;
    valore = dati[pos++];
    return true;
}

// A declared payload longer than what is left is a cut track: nothing is allocated for it.
// Without kTieni the payload is only skipped.
template <bool kTieni>
bool LeggiCarico(std::span<const uint8_t> dati, size_t& pos, std::vector<uint8_t>& carico) {
    uint32_t lunghezza = 0;
    if (!LeggiVLQ(dati, pos, lunghezza)) return false;
    if (lunghezza > dati.size() - pos) return false;
    if constexpr (kTieni) {
        carico.assign(dati.begin() + static_cast<std::ptrdiff_t>(pos),
                      dati.begin() + static_cast<std::ptrdiff_t>(pos + lunghezza));
    }
    pos += lunghezza;
    return true;
}

// Reads the rest of a system or meta event (status primo). False on a cut. Without kTieni
// the event is only walked past (e is left alone), which is all that counting a track's
// events needs.
template <bool kTieni>
[[gnu::noinline]] bool LeggiCorpoSistema(std::span<const uint8_t> dati, size_t& pos, uint8_t primo, TEventoMidi& e) {
    if constexpr (kTieni) e.Tipo = primo;
    uint8_t tipoMeta = 0;
    if (primo == 0xFF && !LeggiByte(dati, pos, tipoMeta)) return false;
    if constexpr (kTieni) e.TipoMeta = tipoMeta;
    return LeggiCarico<kTieni>(dati, pos, e.Dati);
}

// Reads the rest of the event whose status (or first data byte) is primo. False on a cut.
// Channel messages, nearly every event, are read here inline; system and meta events, rarer
// and with a payload, out of line.
template <bool kTieni>
[[gnu::always_inline]] inline bool LeggiCorpoEvento(std::span<const uint8_t> dati, size_t& pos, uint8_t primo,
                                                   uint8_t& stato, TEventoMidi& e) {
    // System statuses never change the running status.
    if (primo >= 0xF0) return LeggiCorpoSistema<kTieni>(dati, pos, primo, e);
    uint8_t dato1 = primo;
    if (primo >= 0x80) {
        stato = primo;
        if (!LeggiByte(dati, pos, dato1)) return false;
    }
    uint8_t dato2 = 0;
    if (!EStatoCanaleConUnSoloDato(stato) && !LeggiByte(dati, pos, dato2)) return false;
    if constexpr (kTieni) {
        e.Tipo = TipoStato(stato);
        e.Canale = CanaleStato(stato);
        e.Dato1 = dato1;
        e.Dato2 = dato2;
    }
    return true;
}

// Walks a track body event by event.
struct TLettoreTraccia {
    std::span<const uint8_t> corpo;
    size_t pos = 0;
    int64_t tick = 0;
    uint8_t stato = 0;

    // Reads the next event's delta and first byte, which make its tick known; LeggiCorpo reads
    // the rest. False at the end of the body and at a cut, which ends the track.
    bool LeggiTesta(uint8_t& primo) {
        for (;;) {
            uint32_t delta = 0;
            if (pos >= corpo.size()) return false;
            // Most deltas are one byte.
            if (corpo[pos] < 0x80) {
                delta = corpo[pos++];
            } else if (!LeggiVLQ(corpo, pos, delta)) {
                return false;
            }
            if (!LeggiByte(corpo, pos, primo)) return false;
            tick += delta;
            if (primo >= 0x80 || stato != 0) return true;
            // A data byte before any status byte has no meaning: it is dropped together with
            // the data byte a two-byte message would have after it.
            uint8_t scarto = 0;
            if (!LeggiByte(corpo, pos, scarto)) return false;
        }
    }

    // Fills e, an all-zero event, with the event whose first byte LeggiTesta gave (all but
    // Ordine). False at a cut or malformed event, which ends the track.
    bool LeggiCorpo(uint8_t primo, TEventoMidi& e) {
        e.Tick = tick;
        return LeggiCorpoEvento<true>(corpo, pos, primo, stato, e);
    }

    bool Leggi(TEventoMidi& e) {
        uint8_t primo = 0;
        return LeggiTesta(primo) && LeggiCorpo(primo, e);
    }

    // Moves past the next event as Leggi would read it; false where Leggi would be.
    bool Salta() {
        uint8_t primo = 0;
        TEventoMidi nessuno;  // never written
        return LeggiTesta(primo) && LeggiCorpoEvento<false>(corpo, pos, primo, stato, nessuno);
    }
};

constexpr int32_t kMassimoIndiceTraccia = std::numeric_limits<int32_t>::max();

size_t ContaEventiTraccia(std::span<const uint8_t> corpo) {
    TLettoreTraccia lettore{corpo};
    size_t n = 0;
    while (n < kMassimoIndiceTraccia && lettore.Salta()) ++n;
    return n;
}

// Appends the first n events of a track body (n from ContaEventiTraccia) with Ordine =
// base + their index in the track. Each event is filled where it lies in the list: building
// it elsewhere and moving it in costs more than reading it.
void AggiungiEventiTraccia(std::span<const uint8_t> corpo, size_t n, int32_t base, TArrayEventi& lista) {
    TLettoreTraccia lettore{corpo};
    for (size_t indice = 0; indice < n; ++indice) {
        TEventoMidi& e = lista.emplace_back();
        if (!lettore.Leggi(e)) {
            lista.pop_back();
            return;
        }
        e.Ordine = base + static_cast<int32_t>(indice);
    }
}

// Puts the quantity (at most 0x0FFFFFFF) in 1 to 4 bytes at uscita; returns how many.
size_t CodificaVLQLunga(uint8_t* uscita, uint32_t valore) {
    valore = std::min(valore, kMassimoVLQ);
    size_t n = 1;
    while (n < 4 && (valore >> (7 * n)) != 0) ++n;
    for (size_t i = 0; i < n; ++i) {
        const auto gruppo = static_cast<uint8_t>((valore >> (7 * (n - 1 - i))) & 0x7F);
        uscita[i] = i + 1 < n ? static_cast<uint8_t>(gruppo | 0x80) : gruppo;
    }
    return n;
}

// The same, with the one-byte quantities of most deltas and lengths written in place.
[[gnu::always_inline]] inline size_t CodificaVLQ(uint8_t* uscita, uint32_t valore) {
    if (valore >= 0x80) return CodificaVLQLunga(uscita, valore);
    uscita[0] = static_cast<uint8_t>(valore);
    return 1;
}

// The bytes of one event written at uscita, which has room for kMassimoTesta bytes and the
// payload; returns how many. Writing through a pointer spares the vector a size check and an
// end reload for every byte.
constexpr size_t kMassimoTesta = 4 + 2 + 4;  // delta, status and meta type, length
constexpr size_t kMassimoMessaggio = 4 + 3;    // a channel message: delta, status, two data

size_t LunghezzaCarico(const TEventoMidi& e) {
    return e.Tipo < 0xF0 ? 0 : std::min<size_t>(e.Dati.size(), kMassimoVLQ);
}

size_t ScriviEvento(uint8_t* uscita, uint32_t delta, const TEventoMidi& e) {
    size_t n = CodificaVLQ(uscita, delta);
    if (e.Tipo < 0xF0) {
        uscita[n++] = static_cast<uint8_t>(e.Tipo | (e.Canale & 0x0F));
        uscita[n++] = e.Dato1;
        if (e.Tipo != 0xC0 && e.Tipo != 0xD0) uscita[n++] = e.Dato2;
        return n;
    }
    uscita[n++] = e.Tipo;
    if (e.Tipo == 0xFF) uscita[n++] = e.TipoMeta;
    // Every system event is read with a length and a payload, so it is written back so.
    const size_t lunghezza = LunghezzaCarico(e);
    n += CodificaVLQ(uscita + n, static_cast<uint32_t>(lunghezza));
    std::copy_n(e.Dati.data(), lunghezza, uscita + n);
    return n + lunghezza;
}

bool PrimaDi(const TEventoMidi& a, const TEventoMidi& b) {
    return a.Tick != b.Tick ? a.Tick < b.Tick : a.Ordine < b.Ordine;
}

// Appends the events in list order. With inOrdine, stops at the first event that sorts
// before the one ahead of it, cuts uscita back to where it was and returns false.
bool ScriviEventi(std::vector<uint8_t>& uscita, const TArrayEventi& lista, bool inOrdine) {
    int64_t precedente = 0;
    const TEventoMidi* ultimo = nullptr;
    // The output is made as large as the events can fill, once, and cut to what was written:
    // grown along the way, one large event (a huge text) would be copied, and doubled, as
    // the writing goes on.
    const size_t inizio = uscita.size();
    size_t massimo = 0;
    for (const TEventoMidi& e : lista) massimo += e.Tipo < 0xF0 ? kMassimoMessaggio : kMassimoTesta + LunghezzaCarico(e);
    uscita.resize(inizio + massimo);
    size_t scritti = inizio;
    for (const TEventoMidi& e : lista) {
        if (inOrdine && ultimo != nullptr && PrimaDi(e, *ultimo)) {
            uscita.resize(inizio);
            return false;
        }
        // The moved end of track may lie before the events it now follows: delta 0. Ticks of
        // corrupt input can lie so far apart that their signed difference would overflow.
        const uint64_t distanza = static_cast<uint64_t>(e.Tick) - static_cast<uint64_t>(precedente);
        const uint32_t delta =
            e.Tick <= precedente ? 0 : static_cast<uint32_t>(std::min<uint64_t>(distanza, kMassimoVLQ));
        scritti += ScriviEvento(uscita.data() + scritti, delta, e);
        precedente = e.Tick;
        ultimo = &e;
    }
    uscita.resize(scritti);
    return true;
}

// Where each stretch of the list that is already in order begins; the count stops one past
// kMassimoRunDaFondere.
std::vector<size_t> InizioRun(const TArrayEventi& lista) {
    std::vector<size_t> inizi;
    for (size_t i = 0; i < lista.size() && inizi.size() <= kMassimoRunDaFondere; ++i)
        if (i == 0 || PrimaDi(lista[i], lista[i - 1])) inizi.push_back(i);
    return inizi;
}

// The key of a run's first event not yet merged; on equal keys the earlier run goes first.
// Tick, order key and run are packed into two unsigned words compared without branches: the
// merge's comparisons are where it spends its time, and their outcome cannot be guessed.
struct TTestaRun {
    uint64_t Tick;    // the tick with its sign bit flipped, so unsigned order is signed order
    uint64_t Ordine;  // the order key likewise in the high half, the run in the low half

    TTestaRun(int64_t tick, int32_t ordine, uint32_t run)
        : Tick(static_cast<uint64_t>(tick) ^ (uint64_t{1} << 63)),
          Ordine((uint64_t{static_cast<uint32_t>(ordine) ^ (uint32_t{1} << 31)} << 32) | run) {}
    // The key of a run with nothing left: all ones, after every real key (whose run is never
    // all ones).
    static TTestaRun Esaurita() {
        TTestaRun chiave(0, 0, 0);
        chiave.Tick = ~uint64_t{0};
        chiave.Ordine = ~uint64_t{0};
        return chiave;
    }
    bool EEsaurita() const { return Run() == ~uint32_t{0}; }
    uint32_t Run() const { return static_cast<uint32_t>(Ordine); }
};

// Compared as one 128-bit number: a subtraction with borrow, no branch.
__extension__ using TParola128 = unsigned __int128;

bool TestaPrima(const TTestaRun& a, const TTestaRun& b) {
    return ((TParola128{a.Tick} << 64) | a.Ordine) < ((TParola128{b.Tick} << 64) | b.Ordine);
}

// A tournament over the runs' first events: each inner node keeps the key that lost the match
// there, so a run's new key plays only the matches on its own way to the root, one per level,
// against keys that lie in the node itself (a heap compares twice per level). The keys are
// all different, so the least one comes first whatever the shape: the order is the heap's.
struct TTorneo {
    size_t Foglie;
    std::vector<TTestaRun> Nodi;  // 1 .. Foglie - 1 the losers, 0 the winner

    explicit TTorneo(const std::vector<TTestaRun>& chiavi)
        : Foglie(std::bit_ceil(std::max<size_t>(1, chiavi.size()))), Nodi(Foglie, TTestaRun::Esaurita()) {
        std::vector<TTestaRun> vincitori(2 * Foglie, TTestaRun::Esaurita());
        std::copy(chiavi.begin(), chiavi.end(), vincitori.begin() + static_cast<std::ptrdiff_t>(Foglie));
        for (size_t nodo = Foglie - 1; nodo >= 1; --nodo) {
            const TTestaRun& a = vincitori[2 * nodo];
            const TTestaRun& b = vincitori[2 * nodo + 1];
            const bool vinceB = TestaPrima(b, a);
            Nodi[nodo] = vinceB ? a : b;
            vincitori[nodo] = vinceB ? b : a;
        }
        Nodi[0] = vincitori[1];
    }

    // The least key of all; EEsaurita when every run is done.
    const TTestaRun& Vincitore() const { return Nodi[0]; }

    // The winner's run moves on to `nuova` (its next key, or Esaurita).
    void Sostituisci(TTestaRun nuova) {
        for (size_t nodo = (Foglie + Nodi[0].Run()) >> 1; nodo > 0; nodo >>= 1) {
            // The two keys swap when the one kept here wins: masks, as a branch would be
            // mispredicted half the time.
            TTestaRun& perdente = Nodi[nodo];
            const uint64_t maschera = 0 - static_cast<uint64_t>(TestaPrima(perdente, nuova));
            const uint64_t tick = (perdente.Tick ^ nuova.Tick) & maschera;
            const uint64_t ordine = (perdente.Ordine ^ nuova.Ordine) & maschera;
            perdente.Tick ^= tick;
            perdente.Ordine ^= ordine;
            nuova.Tick ^= tick;
            nuova.Ordine ^= ordine;
        }
        Nodi[0] = nuova;
    }
};

// Merges the runs through a tournament of their first events; every event moves once.
void FondiRun(TArrayEventi& lista, const std::vector<size_t>& inizi) {
    std::vector<size_t> testa = inizi;
    std::vector<size_t> fine(inizi.begin() + 1, inizi.end());
    fine.push_back(lista.size());
    const auto chiave = [&](uint32_t run) { return TTestaRun{lista[testa[run]].Tick, lista[testa[run]].Ordine, run}; };
    std::vector<TTestaRun> chiavi;
    for (uint32_t r = 0; r < inizi.size(); ++r) chiavi.push_back(chiave(r));
    TTorneo torneo(chiavi);
    TArrayEventi fusa;
    fusa.reserve(lista.size());
    while (!torneo.Vincitore().EEsaurita()) {
        const uint32_t r = torneo.Vincitore().Run();
        fusa.push_back(std::move(lista[testa[r]++]));
        torneo.Sostituisci(testa[r] < fine[r] ? chiave(r) : TTestaRun::Esaurita());
    }
    lista.swap(fusa);
}

// The tracks of a file, counted first: that sizes the list once (a song's list is large, and
// growing it step by step would move and touch every event several times).
struct TTracceContate {
    std::vector<TChunkTraccia> Chunk;
    std::vector<size_t> Eventi;  // events to read per track; tracks past the last one are left out
    size_t Totale = 0;
};

TTracceContate ContaTracce(std::span<const uint8_t> dati) {
    TTracceContate t;
    t.Chunk = ElencaChunkTracce(dati);
    for (const TChunkTraccia& c : t.Chunk) {
        const size_t n = ContaEventiTraccia(c.Corpo);
        // Order keys are 32-bit: a track whose keys would not fit ends the reading.
        const int64_t ultimaChiave =
            static_cast<int64_t>(t.Eventi.size()) * kPassoOrdineTraccia + static_cast<int64_t>(n) - 1;
        if (ultimaChiave > std::numeric_limits<int32_t>::max()) break;
        t.Eventi.push_back(n);
        t.Totale += n;
    }
    return t;
}

// One track being merged: its reader, the events left and the first byte of the next event,
// whose tick is read ahead. The rest of an event is read only once it is its turn, straight
// into its place in the list.
struct TTracciaInFusione {
    TLettoreTraccia Lettore;
    size_t Restanti = 0;
    int32_t Ordine = 0;
    uint8_t Primo = 0;

    bool HaProssimo() { return Restanti > 0 && Lettore.LeggiTesta(Primo); }
    TTestaRun Chiave(uint32_t indice) const { return TTestaRun{Lettore.tick, Ordine, indice}; }
};

// Reads the tracks straight into their sorted order: each track is in order already, so a
// tournament of the tracks' next events gives the list OrdinaEventi would make of the merged
// one (ties by track, as its stable order), without building the unsorted list first.
void AggiungiTracceOrdinate(const TTracceContate& t, TArrayEventi& lista) {
    std::vector<TTracciaInFusione> tracce(t.Eventi.size());
    std::vector<TTestaRun> chiavi;
    for (size_t i = 0; i < tracce.size(); ++i) {
        tracce[i].Lettore = TLettoreTraccia{t.Chunk[i].Corpo};
        tracce[i].Restanti = t.Eventi[i];
        tracce[i].Ordine = static_cast<int32_t>(i) * kPassoOrdineTraccia;
        const auto indice = static_cast<uint32_t>(i);
        chiavi.push_back(tracce[i].HaProssimo() ? tracce[i].Chiave(indice) : TTestaRun::Esaurita());
    }
    TTorneo torneo(chiavi);
    while (!torneo.Vincitore().EEsaurita()) {
        const uint32_t indice = torneo.Vincitore().Run();
        TTracciaInFusione& traccia = tracce[indice];
        TEventoMidi& e = lista.emplace_back();
        // The counted events all read whole; a cut would only end the track.
        if (!traccia.Lettore.LeggiCorpo(traccia.Primo, e)) {
            lista.pop_back();
            torneo.Sostituisci(TTestaRun::Esaurita());
            continue;
        }
        e.Ordine = traccia.Ordine++;
        --traccia.Restanti;
        torneo.Sostituisci(traccia.HaProssimo() ? traccia.Chiave(indice) : TTestaRun::Esaurita());
    }
}

bool LeggiTracceFile(const std::string& nomeFile, uint16_t& divisione, TArrayEventi& lista, bool ordinate) {
    lista.clear();
    divisione = kDivisioneMidiDiRiserva;
    if (nomeFile.empty()) return false;
    try {
        std::vector<uint8_t> contenuto;
        if (!platform::LeggiFileBinario(nomeFile, contenuto)) return false;
        const std::span<const uint8_t> dati(contenuto);
        if (!HaIntestazioneMidi(dati)) return false;
        divisione = DivisioneIntestazione(dati);
        const TTracceContate tracce = ContaTracce(dati);
        lista.reserve(tracce.Totale);
        if (ordinate) {
            AggiungiTracceOrdinate(tracce, lista);
            return true;
        }
        for (size_t i = 0; i < tracce.Eventi.size(); ++i) {
            AggiungiEventiTraccia(tracce.Chunk[i].Corpo, tracce.Eventi[i], static_cast<int32_t>(i) * kPassoOrdineTraccia,
                                  lista);
        }
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

bool LeggiVLQ(std::span<const uint8_t> dati, size_t& pos, uint32_t& valore) {
    return LeggiQuantitaVLQ(dati, pos, valore, kVLQSenzaLimite) == TEsitoVLQ::evLetta;
}

void ScriviVLQ(std::vector<uint8_t>& uscita, uint32_t valore) {
    uint8_t byte[4];
    uscita.insert(uscita.end(), byte, byte + CodificaVLQ(byte, valore));
}

bool LeggiTraccia(std::span<const uint8_t> corpo, TArrayEventi& lista) {
    lista.clear();
    const size_t n = ContaEventiTraccia(corpo);
    lista.reserve(n);
    AggiungiEventiTraccia(corpo, n, 0, lista);
    return true;
}

void ScriviTraccia(std::vector<uint8_t>& uscita, TArrayEventi& lista) {
    // Most lists come in order with their end of track last (the sorted read, most passes):
    // they are written as they are, their order checked along the writing instead of in a
    // pass of its own over the whole list. A list found out of order is sorted and written
    // again.
    const auto ultimaFine = std::find_if(lista.rbegin(), lista.rend(), EFineTraccia);
    if ((ultimaFine == lista.rend() || ultimaFine == lista.rbegin()) && ScriviEventi(uscita, lista, true)) return;
    OrdinaEventi(lista);
    const auto fine = std::find_if(lista.rbegin(), lista.rend(), EFineTraccia);
    if (fine != lista.rend() && fine != lista.rbegin()) {
        auto it = std::prev(fine.base());
        std::rotate(it, it + 1, lista.end());
    }
    ScriviEventi(uscita, lista, false);
}

void ScriviChunkTraccia(std::vector<uint8_t>& uscita, TArrayEventi& lista) {
    const size_t inizio = uscita.size();
    uscita.insert(uscita.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
    ScriviTraccia(uscita, lista);
    const auto lunghezza = static_cast<uint32_t>(uscita.size() - inizio - 8);
    for (int i = 0; i < 4; ++i) uscita[inizio + 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(lunghezza >> (24 - 8 * i));
}

bool LeggiTutteTracceMidi(const std::string& nomeFile, uint16_t& divisione, TArrayEventi& lista) {
    return LeggiTracceFile(nomeFile, divisione, lista, false);
}

bool LeggiTutteTracceMidiOrdinate(const std::string& nomeFile, uint16_t& divisione, TArrayEventi& lista) {
    return LeggiTracceFile(nomeFile, divisione, lista, true);
}

void OrdinaEventi(TArrayEventi& lista) {
    // Lists are mostly runs already in order (one per track in a merged file, a few inserted
    // events in a pass), so the runs are merged: every event moves once. Equal keys keep
    // their list order, as in a stable sort. Many short runs go to a plain stable sort.
    const std::vector<size_t> inizi = InizioRun(lista);
    if (inizi.size() <= 1) return;
    if (inizi.size() > kMassimoRunDaFondere) {
        std::stable_sort(lista.begin(), lista.end(), PrimaDi);
        return;
    }
    FondiRun(lista, inizi);
}

void RiscalaTickEventi(TArrayEventi& lista, uint16_t divisioneOrigine, uint16_t divisioneDestinazione) {
    if (divisioneOrigine == 0 || divisioneOrigine == divisioneDestinazione) return;
    const double fattore = static_cast<double>(divisioneDestinazione) / divisioneOrigine;
    // Corrupt input can carry ticks so large that the product leaves the 64-bit range.
    constexpr double kLimite = 9.2e18;
    for (TEventoMidi& e : lista) {
        const double scalato = std::nearbyint(fattore * static_cast<double>(e.Tick));
        e.Tick = static_cast<int64_t>(std::clamp(scalato, -kLimite, kLimite));
    }
}

TArrayEventi FondiEventiMidi(const TArrayEventi& prima, const TArrayEventi& seconda) {
    TArrayEventi risultato;
    risultato.reserve(prima.size() + seconda.size());
    risultato.insert(risultato.end(), prima.begin(), prima.end());
    std::copy_if(seconda.begin(), seconda.end(), std::back_inserter(risultato),
                 [](const TEventoMidi& e) { return !EFineTraccia(e); });
    return risultato;
}
