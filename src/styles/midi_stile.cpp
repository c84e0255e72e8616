#include "styles/midi_stile.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "midi/cammino_traccia.h"
#include "midi/chunk_midi.h"
#include "midi/quantita_vlq.h"
#include "platform/file_binario.h"
#include "platform/sostituzione_sicura.h"

namespace {

void ScriviBE32(std::vector<uint8_t>& uscita, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) uscita.push_back(static_cast<uint8_t>(v >> s));
}
void ScriviBE16(std::vector<uint8_t>& uscita, uint16_t v) {
    uscita.push_back(static_cast<uint8_t>(v >> 8));
    uscita.push_back(static_cast<uint8_t>(v));
}

// Metas and SysEx first at one tick, then note-offs, then the other channel messages, then
// note-ons.
int32_t ClasseOrdine(const TEvStile& e) {
    if (e.EMeta() || e.ESysEx()) return 0;
    if (e.ENotaOff()) return 1;
    if (e.ENotaOn()) return 3;
    return 2;
}

bool EFineTracciaStile(const TEvStile& e) {
    return e.EMeta() && e.Dato1 == 0x2F;
}

bool UnDatoSolo(uint8_t stato) {
    return (stato & 0xF0) == 0xC0 || (stato & 0xF0) == 0xD0;
}

// Quantities as LeggiVLQStile reads them; the statuses 0xF1-0xFE other than 0xF7 and 0xFF are
// taken as two-byte messages.
constexpr TRegoleCammino kRegoleStile{.MassimoByteVLQ = 5,
                                      .DatoSenzaStato = TDatoSenzaStatoTraccia::dtTermina,
                                      .AltroSistema = TAltroSistema::asComeCanale};

}  // namespace

bool LeggiVLQStile(std::span<const uint8_t> dati, size_t& pos, uint32_t& valore) {
    return LeggiQuantitaVLQ(dati, pos, valore, 5) != TEsitoVLQ::evTroncata;
}

void ScriviVLQStile(std::vector<uint8_t>& uscita, uint32_t valore) {
    uint8_t gruppi[5];
    int n = 0;
    do {
        gruppi[n++] = static_cast<uint8_t>(valore & 0x7F);
        valore >>= 7;
    } while (valore != 0);
    while (n > 1) uscita.push_back(static_cast<uint8_t>(gruppi[--n] | 0x80));
    uscita.push_back(gruppi[0]);
}

bool LeggiTracciaStile(std::span<const uint8_t> corpo, TTracciaStile& traccia) {
    traccia.clear();
    TCamminoTraccia cammino(corpo, kRegoleStile);
    TPassoTraccia p;
    int32_t contatore = 0;
    while (cammino.Prossimo(p)) {
        TEvStile e;
        e.Tick = p.Tick;
        e.Stato = p.Stato;
        if (p.EMeta() || p.ESysEx()) {
            e.Dato1 = p.TipoMeta;
            e.Dati.assign(p.Dati.begin(), p.Dati.end());
        } else {
            e.Dato1 = p.Dato1();
            e.Dato2 = p.Dato2();
        }
        e.Ordine = contatore++;
        traccia.push_back(std::move(e));
    }
    return cammino.Fine() != TFineCammino::fcSenzaStato;
}

void ScriviTracciaStile(std::vector<uint8_t>& uscita, TTracciaStile& traccia) {
    std::stable_sort(traccia.begin(), traccia.end(), [](const TEvStile& a, const TEvStile& b) {
        if (a.Tick != b.Tick) return a.Tick < b.Tick;
        const int32_t ca = ClasseOrdine(a), cb = ClasseOrdine(b);
        if (ca != cb) return ca < cb;
        return a.Ordine < b.Ordine;
    });
    std::vector<uint8_t> corpo;
    int64_t ultimo = 0;
    int64_t fine = 0;
    for (const TEvStile& e : traccia) {
        if (e.Cancellato) continue;
        fine = std::max(fine, e.Tick);
        if (EFineTracciaStile(e)) continue;
        ScriviVLQStile(corpo, static_cast<uint32_t>(e.Tick - ultimo));
        ultimo = e.Tick;
        if (e.EMeta() || e.ESysEx()) {
            corpo.push_back(e.Stato);
            if (e.EMeta()) corpo.push_back(e.Dato1);
            ScriviVLQStile(corpo, static_cast<uint32_t>(e.Dati.size()));
            corpo.insert(corpo.end(), e.Dati.begin(), e.Dati.end());
        } else {
            corpo.push_back(e.Stato);
            corpo.push_back(e.Dato1 & 0x7F);
            if (!UnDatoSolo(e.Stato)) corpo.push_back(e.Dato2 & 0x7F);
        }
    }
    ScriviVLQStile(corpo, static_cast<uint32_t>(fine - ultimo));
    corpo.insert(corpo.end(), {0xFF, 0x2F, 0x00});
    uscita.insert(uscita.end(), {'M', 'T', 'r', 'k'});
    ScriviBE32(uscita, static_cast<uint32_t>(corpo.size()));
    uscita.insert(uscita.end(), corpo.begin(), corpo.end());
}

void AggiungiEventoStile(TTracciaStile& traccia, int64_t tick, uint8_t stato, uint8_t dato1, uint8_t dato2,
                         int32_t ordine) {
    TEvStile e;
    e.Tick = tick;
    e.Stato = stato;
    e.Dato1 = dato1;
    e.Dato2 = dato2;
    e.Ordine = ordine;
    traccia.push_back(std::move(e));
}

void AggiungiTempoStile(TTracciaStile& traccia, int64_t tick, uint32_t tempo, int32_t ordine) {
    AggiungiEventoStile(traccia, tick, 0xFF, 0x51, 0, ordine);
    traccia.back().Dati = {static_cast<uint8_t>(tempo >> 16), static_cast<uint8_t>(tempo >> 8),
                           static_cast<uint8_t>(tempo)};
}

bool LeggiMidiStile(const std::string& percorso, bool rifiutaTimecode, uint16_t& formato, uint16_t& divisione,
                    std::vector<TTracciaStile>& tracce, std::string& messaggio) {
    tracce.clear();
    std::error_code ec;
    if (!std::filesystem::exists(percorso, ec)) {
        messaggio = "File MIDI non trovato.";
        return false;
    }
    std::vector<uint8_t> file;
    if (!platform::LeggiFileBinario(percorso, file)) {
        messaggio = "Impossibile leggere il file MIDI.";
        return false;
    }
    const std::span<const uint8_t> dati(file);
    if (dati.size() < 14 || !std::equal(dati.begin(), dati.begin() + 4, "MThd")) {
        messaggio = "Il file non e' un MIDI valido.";
        return false;
    }
    formato = LeggiBE16(dati, 8);
    const uint16_t dichiarate = LeggiBE16(dati, 10);
    divisione = LeggiBE16(dati, 12);
    if (rifiutaTimecode && (divisione & 0x8000) != 0) {
        messaggio = "MIDI con tempo SMPTE: non gestito.";
        return false;
    }
    uint64_t pos = 8 + uint64_t{LeggiBE32(dati, 4)};
    while (pos + 8 <= dati.size() && tracce.size() < dichiarate) {
        const bool traccia = std::equal(dati.begin() + static_cast<std::ptrdiff_t>(pos),
                                        dati.begin() + static_cast<std::ptrdiff_t>(pos + 4), "MTrk");
        const uint64_t lunghezza = std::min<uint64_t>(LeggiBE32(dati, pos + 4), dati.size() - pos - 8);
        pos += 8;
        if (traccia) {
            tracce.emplace_back();
            if (!LeggiTracciaStile(dati.subspan(pos, lunghezza), tracce.back())) {
                tracce.clear();
                messaggio = "Errore nella lettura di una traccia MIDI.";
                return false;
            }
        }
        pos += lunghezza;
    }
    if (tracce.empty()) {
        messaggio = "Nessuna traccia nel MIDI.";
        return false;
    }
    return true;
}

bool LeggiMidiStile(const std::string& percorso, bool rifiutaTimecode, TMidiStile& midi, std::string& messaggio) {
    return LeggiMidiStile(percorso, rifiutaTimecode, midi.Formato, midi.Divisione, midi.Tracce, messaggio);
}

bool ScriviMidiStile(const std::string& percorso, uint16_t formato, uint16_t divisione,
                     std::vector<TTracciaStile>& tracce, std::string& messaggio) {
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
    ScriviBE32(file, 6);
    ScriviBE16(file, formato);
    ScriviBE16(file, static_cast<uint16_t>(tracce.size()));
    ScriviBE16(file, divisione);
    for (TTracciaStile& t : tracce) ScriviTracciaStile(file, t);
    std::string errore;
    try {
        const std::filesystem::path cartella = std::filesystem::path(percorso).parent_path();
        if (!cartella.empty()) std::filesystem::create_directories(cartella);
        const std::string_view testo(reinterpret_cast<const char*>(file.data()), file.size());
        if (platform::SostituisciFileConTesto(percorso, testo, errore)) return true;
    } catch (const std::exception& ex) {
        errore = ex.what();
    }
    messaggio = "Impossibile scrivere " + percorso + ": " + errore;
    return false;
}

bool ScriviMidiStile(const std::string& percorso, TMidiStile& midi, std::string& messaggio) {
    return ScriviMidiStile(percorso, midi.Formato, midi.Divisione, midi.Tracce, messaggio);
}
