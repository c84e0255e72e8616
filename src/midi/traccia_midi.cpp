#include "midi/traccia_midi.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "midi/chunk_midi.h"
#include "platform/file_binario.h"

namespace {

constexpr int32_t kPassoOrdineTraccia = 1'000'000;
constexpr uint32_t kMassimoVLQ = 0x0FFFFFFF;

bool EStatoCanaleConUnSoloDato(uint8_t stato) {
    const uint8_t alto = stato & 0xF0;
    return alto == 0xC0 || alto == 0xD0;
}

bool LeggiByte(std::span<const uint8_t> dati, size_t& pos, uint8_t& valore) {
    if (pos >= dati.size()) return false;
    valore = dati[pos++];
    return true;
}

// A declared payload longer than what is left is a cut track: nothing is allocated for it.
bool LeggiCarico(std::span<const uint8_t> dati, size_t& pos, std::vector<uint8_t>& carico) {
    uint32_t lunghezza = 0;
    if (!LeggiVLQ(dati, pos, lunghezza)) return false;
    if (lunghezza > dati.size() - pos) return false;
    carico.assign(dati.begin() + static_cast<std::ptrdiff_t>(pos),
                  dati.begin() + static_cast<std::ptrdiff_t>(pos + lunghezza));
    pos += lunghezza;
    return true;
}

// Reads the rest of the event whose status (or first data byte) is primo. False on a cut.
bool LeggiCorpoEvento(std::span<const uint8_t> dati, size_t& pos, uint8_t primo, uint8_t& stato,
                      TEventoMidi& e) {
    if (primo == 0xFF) {
        e.Tipo = 0xFF;
        return LeggiByte(dati, pos, e.TipoMeta) && LeggiCarico(dati, pos, e.Dati);
    }
    if (primo >= 0xF0) {
        // System statuses never change the running status.
        e.Tipo = primo;
        return LeggiCarico(dati, pos, e.Dati);
    }
    uint8_t dato1 = primo;
    if (primo >= 0x80) {
        stato = primo;
        if (!LeggiByte(dati, pos, dato1)) return false;
    }
    e.Tipo = stato & 0xF0;
    e.Canale = stato & 0x0F;
    e.Dato1 = dato1;
    if (!EStatoCanaleConUnSoloDato(stato)) return LeggiByte(dati, pos, e.Dato2);
    return true;
}

void ScriviEvento(std::vector<uint8_t>& uscita, const TEventoMidi& e) {
    if (e.Tipo == 0xFF) {
        uscita.push_back(0xFF);
        uscita.push_back(e.TipoMeta);
    } else if (e.Tipo >= 0xF0) {
        // Every system event is read with a length and a payload, so it is written back so.
        uscita.push_back(e.Tipo);
    } else {
        uscita.push_back(static_cast<uint8_t>(e.Tipo | (e.Canale & 0x0F)));
        uscita.push_back(e.Dato1);
        if (e.Tipo != 0xC0 && e.Tipo != 0xD0) uscita.push_back(e.Dato2);
        return;
    }
    const size_t lunghezza = std::min<size_t>(e.Dati.size(), kMassimoVLQ);
    ScriviVLQ(uscita, static_cast<uint32_t>(lunghezza));
    uscita.insert(uscita.end(), e.Dati.begin(), e.Dati.begin() + static_cast<std::ptrdiff_t>(lunghezza));
}

bool PrimaDi(const TEventoMidi& a, const TEventoMidi& b) {
    return a.Tick != b.Tick ? a.Tick < b.Tick : a.Ordine < b.Ordine;
}

}  // namespace

bool LeggiVLQ(std::span<const uint8_t> dati, size_t& pos, uint32_t& valore) {
    valore = 0;
    uint8_t b = 0;
    while (LeggiByte(dati, pos, b)) {
        valore = (valore << 7) | (b & 0x7Fu);
        if (b < 0x80) return true;
    }
    return false;
}

void ScriviVLQ(std::vector<uint8_t>& uscita, uint32_t valore) {
    valore = std::min(valore, kMassimoVLQ);
    uint8_t gruppi[4];
    int n = 0;
    do {
        gruppi[n++] = static_cast<uint8_t>(valore & 0x7F);
        valore >>= 7;
    } while (valore != 0);
    while (n > 1) uscita.push_back(static_cast<uint8_t>(gruppi[--n] | 0x80));
    uscita.push_back(gruppi[0]);
}

bool LeggiTraccia(std::span<const uint8_t> corpo, TArrayEventi& lista) {
    lista.clear();
    size_t pos = 0;
    int64_t tick = 0;
    uint8_t stato = 0;
    while (pos < corpo.size() && lista.size() < static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        uint32_t delta = 0;
        uint8_t primo = 0;
        if (!LeggiVLQ(corpo, pos, delta) || !LeggiByte(corpo, pos, primo)) break;
        tick += delta;
        TEventoMidi e;
        e.Tick = tick;
        e.Ordine = static_cast<int32_t>(lista.size());
        if (!LeggiCorpoEvento(corpo, pos, primo, stato, e)) break;
        // A data byte before any status byte has no meaning: the event is dropped.
        if (stato == 0 && primo < 0x80) continue;
        lista.push_back(std::move(e));
    }
    return true;
}

void ScriviTraccia(std::vector<uint8_t>& uscita, TArrayEventi& lista) {
    OrdinaEventi(lista);
    auto ultimaFine = std::find_if(lista.rbegin(), lista.rend(), EFineTraccia);
    if (ultimaFine != lista.rend() && ultimaFine != lista.rbegin()) {
        auto it = std::prev(ultimaFine.base());
        std::rotate(it, it + 1, lista.end());
    }
    int64_t precedente = 0;
    for (const TEventoMidi& e : lista) {
        // The moved end of track may lie before the events it now follows: delta 0.
        const int64_t delta = std::clamp<int64_t>(e.Tick - precedente, 0, kMassimoVLQ);
        ScriviVLQ(uscita, static_cast<uint32_t>(delta));
        ScriviEvento(uscita, e);
        precedente = e.Tick;
    }
}

void ScriviChunkTraccia(std::vector<uint8_t>& uscita, TArrayEventi& lista) {
    const size_t inizio = uscita.size();
    uscita.insert(uscita.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
    ScriviTraccia(uscita, lista);
    const auto lunghezza = static_cast<uint32_t>(uscita.size() - inizio - 8);
    for (int i = 0; i < 4; ++i) uscita[inizio + 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(lunghezza >> (24 - 8 * i));
}

bool LeggiTutteTracceMidi(const std::string& nomeFile, uint16_t& divisione, TArrayEventi& lista) {
    lista.clear();
    divisione = kDivisioneMidiDiRiserva;
    if (nomeFile.empty()) return false;
    try {
        std::vector<uint8_t> contenuto;
        if (!platform::LeggiFileBinario(nomeFile, contenuto)) return false;
        const std::span<const uint8_t> dati(contenuto);
        if (!HaIntestazioneMidi(dati)) return false;
        divisione = DivisioneIntestazione(dati);
        TArrayEventi traccia;
        int32_t i = 0;
        for (const TChunkTraccia& chunk : ElencaChunkTracce(dati)) {
            LeggiTraccia(chunk.Corpo, traccia);
            // Order keys are 32-bit: a track whose keys would not fit ends the reading.
            const int64_t ultimaChiave = int64_t{i} * kPassoOrdineTraccia + static_cast<int64_t>(traccia.size()) - 1;
            if (ultimaChiave > std::numeric_limits<int32_t>::max()) break;
            for (TEventoMidi& e : traccia) {
                e.Ordine += i * kPassoOrdineTraccia;
                lista.push_back(std::move(e));
            }
            ++i;
        }
        return true;
    } catch (...) {
        return false;
    }
}

void OrdinaEventi(TArrayEventi& lista) {
    // Lists read from a file are mostly sorted already; stable sorting keeps equal keys in
    // list order and never recurses deeply, whatever the input.
    if (std::is_sorted(lista.begin(), lista.end(), PrimaDi)) return;
    std::stable_sort(lista.begin(), lista.end(), PrimaDi);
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
