#include "analysis/midi_taglio_file.h"

#include <algorithm>
#include <filesystem>

#include "midi/chunk_midi.h"
#include "midi/evento_midi.h"
#include "midi/quantita_vlq.h"
#include "midi/traccia_midi.h"
#include "platform/file_binario.h"

namespace midi_taglio {
namespace {

constexpr int64_t kMassimoDelta = 0x0FFFFFFF;

size_t DatiDelloStato(uint8_t stato) {
    const uint8_t alto = TipoStato(stato);
    return alto == 0xC0 || alto == 0xD0 ? 1 : 2;
}

void AggiungiBE(std::vector<uint8_t>& uscita, uint32_t valore, int byte) {
    for (int i = byte - 1; i >= 0; --i) uscita.push_back(static_cast<uint8_t>(valore >> (8 * i)));
}

// A quantity that does not end within 4 bytes, or runs past fine, ends the track.
bool LeggiVLQ(std::span<const uint8_t> dati, size_t& pos, size_t fine, uint32_t& valore) {
    return LeggiQuantitaVLQ(dati.first(fine), pos, valore, kByteVLQ) == TEsitoVLQ::evLetta;
}

}  // namespace

bool LeggiEventiTraccia(std::span<const uint8_t> dati, size_t inizio, size_t fine, TArrEvT& eventi) {
    eventi.clear();
    size_t pos = inizio;
    int64_t tick = 0;
    uint8_t corrente = 0;  // running status, 0 while there is none
    while (pos < fine) {
        uint32_t delta = 0;
        if (!LeggiVLQ(dati, pos, fine, delta) || pos >= fine) break;
        tick += delta;
        uint8_t stato = dati[pos];
        if (stato >= 0x80) ++pos;
        else if (corrente == 0) return false;
        else stato = corrente;
        const size_t inizioCorpo = pos;
        if (stato < 0xF0) {
            corrente = stato;
            const size_t n = DatiDelloStato(stato);
            if (fine - pos < n) break;
            pos += n;
        } else {
            if (stato == 0xFF) {  // the meta type byte
                if (pos >= fine) break;
                ++pos;
            }
            uint32_t lunghezza = 0;
            if (!LeggiVLQ(dati, pos, fine, lunghezza) || lunghezza > fine - pos) break;
            pos += lunghezza;
        }
        TEvT& e = eventi.emplace_back();
        e.Tick = tick;
        e.Dati.reserve(1 + pos - inizioCorpo);
        e.Dati.push_back(stato);
        e.Dati.insert(e.Dati.end(), dati.begin() + static_cast<std::ptrdiff_t>(inizioCorpo),
                      dati.begin() + static_cast<std::ptrdiff_t>(pos));
    }
    eventi.shrink_to_fit();
    return true;
}

bool LeggiMidiFile(const std::string& nomeFile, uint16_t& formato, uint16_t& divisione, TArrTracce& tracce) {
    formato = 1;
    divisione = 480;
    tracce.clear();
    std::vector<uint8_t> contenuto;
    if (nomeFile.empty() || !platform::LeggiFileBinario(nomeFile, contenuto)) return false;
    const std::span<const uint8_t> dati(contenuto);
    if (!HaIntestazioneMidi(dati)) return false;
    formato = LeggiBE16(dati, 8);
    const uint16_t dichiarate = NumeroTracceIntestazione(dati);
    divisione = LeggiBE16(dati, 12);
    if (divisione == 0 || (divisione & 0x8000) != 0) return false;
    size_t pos = 14;
    for (uint16_t i = 0; i < dichiarate; ++i) {
        if (dati.size() - pos < 8 || LeggiBE32(dati, pos) != 0x4D54726B) break;  // "MTrk"
        const size_t fine = pos + 8 + std::min<size_t>(LeggiBE32(dati, pos + 4), dati.size() - pos - 8);
        if (!LeggiEventiTraccia(dati, pos + 8, fine, tracce.emplace_back().Eventi)) return false;
        pos = fine;
    }
    return !tracce.empty();
}

void ScriviEvento(TTracciaScritta& traccia, int64_t tick, std::span<const uint8_t> evento) {
    // Kept events never go back in time; a gap wider than a delta can say is written as the
    // widest delta.
    const int64_t delta = std::clamp<int64_t>(tick - traccia.UltimoTick, 0, kMassimoDelta);
    ScriviVLQ(traccia.Dati, static_cast<uint32_t>(delta));
    traccia.Dati.insert(traccia.Dati.end(), evento.begin(), evento.end());
    traccia.UltimoTick = tick;
}

void ScriviFineTraccia(TTracciaScritta& traccia, int64_t tick) {
    static constexpr uint8_t kFine[] = {0xFF, 0x2F, 0x00};
    ScriviEvento(traccia, tick, kFine);
}

bool SalvaMidiFile(const std::string& destinazione, uint16_t formato, uint16_t divisione,
                   const std::vector<TTracciaScritta>& tracce) {
    size_t totale = 14;
    for (const TTracciaScritta& t : tracce) totale += 8 + t.Dati.size();
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    file.reserve(totale);
    AggiungiBE(file, formato, 2);
    AggiungiBE(file, static_cast<uint32_t>(tracce.size()), 2);
    AggiungiBE(file, divisione, 2);
    for (const TTracciaScritta& t : tracce) {
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        AggiungiBE(file, static_cast<uint32_t>(t.Dati.size()), 4);
        file.insert(file.end(), t.Dati.begin(), t.Dati.end());
    }
    std::error_code ec;
    return platform::ScriviFileBinario(destinazione, file) && std::filesystem::exists(destinazione, ec);
}

bool EMessaggioCanale(const TEvT& e) { return e.Dati.size() >= 3 && EStatoCanale(e.Dati[0]); }

bool ENotaOn(const TEvT& e) { return EMessaggioCanale(e) && EStatoNotaOn(e.Dati[0], e.Dati[2]); }

bool ENotaOff(const TEvT& e) { return EMessaggioCanale(e) && EStatoNotaOff(e.Dati[0], e.Dati[2]); }

bool EFineTracciaGrezza(const TEvT& e) { return e.Dati.size() >= 2 && e.Dati[0] == 0xFF && e.Dati[1] == kMetaFineTraccia; }

void ChiudiNoteContate(TTracciaScritta& traccia, const TContatoriNote& contatori, int64_t tick) {
    for (uint8_t c = 0; c < 16; ++c) {
        for (uint8_t nota = 0; nota < 128; ++nota) {
            const uint8_t spenta[] = {static_cast<uint8_t>(0x80 + c), nota, 0};
            for (int32_t n = 0; n < contatori[c][nota]; ++n) ScriviEvento(traccia, tick, spenta);
        }
    }
}

}  // namespace midi_taglio
