#include "soundfonts/sysex_intonazione.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "soundfonts/log_intonazione.h"
#include "soundfonts/midi_intonazione.h"

namespace {

using TDati = std::vector<uint8_t>;

std::string Esadecimale(uint8_t b) {
    char testo[3];
    std::snprintf(testo, sizeof testo, "%02X", b);
    return testo;
}

bool SoloFuoriDalleNote(const TEventoMidi& e, bool prima, int64_t ultima, const char* durante, std::string& motivo) {
    if (FuoriDalleNote(e, prima, ultima)) return true;
    motivo = durante;
    return false;
}

// Roland GS data set (41 dev 42 12 addr3 data... checksum F7), more than 9 bytes.
bool GsCompatibile(const TEventoMidi& e, bool prima, int64_t ultima, std::string& motivo) {
    const TDati& p = e.Dati;
    int32_t somma = 0;
    for (size_t i = 4; i + 1 < p.size(); ++i) somma += p[i];
    if (somma % 128 != 0) {
        motivo = "checksum Roland non valido";
        return false;
    }
    const size_t lunghezza = p.size() - 9;
    const auto dato = [&p](size_t k) { return p[7 + k]; };
    if (p[4] == 0x40 && p[5] == 0x00 && p[6] == 0x7F && lunghezza == 1 && (dato(0) == 0x00 || dato(0) == 0x7F)) {
        motivo = "reset/uscita modo GS";
        return SoloFuoriDalleNote(e, prima, ultima, "reset/uscita modo GS durante le note", motivo);
    }
    if (p[4] == 0x40 && p[5] == 0x00 && p[6] == 0x04 && lunghezza == 1) {
        motivo = "volume generale GS";
        return true;
    }
    if (p[4] != 0x40 || p[5] != 0x01) {
        motivo = "parametro Roland non autorizzato per la calibrazione";
        return false;
    }
    const uint8_t a = p[6];
    const auto tutti = [&](auto prova) {
        for (size_t k = 0; k < lunghezza; ++k)
            if (!prova(dato(k))) return false;
        return true;
    };
    if (a == 0x00 && lunghezza == 16) {
        if (!tutti([](uint8_t b) { return b >= 32 && b <= 126; })) return false;
        motivo = "testo GS, nessuna accordatura nei renderer ZOR";
        return true;
    }
    if (a == 0x10 && lunghezza == 16) {
        if (!tutti([](uint8_t b) { return b <= 64; })) return false;
        motivo = "riserva voci GS";
        return true;
    }
    if (((a >= 0x30 && a <= 0x35) || (a >= 0x38 && a <= 0x3F)) && lunghezza == 1) {
        const bool limitato = a == 0x30 || a == 0x31 || a == 0x32 || a == 0x38 || a == 0x39;
        if (limitato && dato(0) > 7) return false;
        motivo = "effetti GS (riverbero/chorus)";
        return true;
    }
    motivo = "parametro Roland non autorizzato per la calibrazione";
    return false;
}

std::string PrimiByte(const TDati& p) {
    std::string testo;
    for (size_t i = 0; i < std::min<size_t>(24, p.size()); ++i) testo += (i > 0 ? " " : "") + Esadecimale(p[i]);
    return testo;
}

}  // namespace

bool FuoriDalleNote(const TEventoMidi& evento, bool primaDelleNote, int64_t ultimaNota) {
    return primaDelleNote || evento.Tick > ultimaNota;
}

bool SysExCompatibileIntonazione(const TEventoMidi& evento, bool primaDelleNote, int64_t ultimaNota,
                                 std::string& motivo) {
    motivo = "SysEx non riconosciuto";
    const TDati& p = evento.Dati;
    if (evento.Tipo != 0xF0 || p.size() < 2 || p.back() != 0xF7) {
        motivo = "SysEx frammentato o incompleto";
        return false;
    }
    if (std::any_of(p.begin(), p.end() - 1, [](uint8_t b) { return (b & 0x80) != 0; })) {
        motivo = "SysEx con dati non validi";
        return false;
    }
    const size_t n = p.size();
    const bool universale = p[0] == 0x7E || p[0] == 0x7F;
    if (n == 5 && p[0] == 0x7E && p[2] == 0x09 && p[3] >= 1 && p[3] <= 3) {
        motivo = "reset GM/GM2 (on/off)";
        return SoloFuoriDalleNote(evento, primaDelleNote, ultimaNota, "reset GM/GM2 durante le note", motivo);
    }
    if (universale && n > 3 && p[2] == 0x08) {
        motivo = "MIDI Tuning Standard";
        return false;
    }
    if (n >= 5 && p[0] == 0x00 && p[1] == 0x00 && p[2] == 0x0B) {
        motivo = "produttore 00 00 0B non gestito dai renderer ZOR";
        return true;
    }
    if (n == 7 && p[0] == 0x7F && p[2] == 0x04 && (p[3] == 1 || p[3] == 2)) {
        motivo = "volume/bilanciamento master universale";
        return true;
    }
    if (!universale && p[0] != 0x41) {
        motivo = "SysEx produttore " + Esadecimale(p[0]) + " ignorato dai renderer ZOR";
        return true;
    }
    if (universale && n > 3 && (p[2] == 1 || p[2] == 2 || p[2] == 6)) {
        motivo = "SysEx universale senza effetto sull'accordatura";
        return true;
    }
    if (n > 9 && p[0] == 0x41 && p[2] == 0x42 && p[3] == 0x12) return GsCompatibile(evento, primaDelleNote, ultimaNota, motivo);
    if (universale) motivo = "SysEx non riconosciuto [" + PrimiByte(p) + "]";
    return false;
}

void DiagnosiIntonazioneMidi(const std::string& midi) {
    uint16_t divisione = 0;
    TArrayEventi eventi;
    if (!LeggiMidiSicuro(midi, divisione, eventi)) {
        LogIntonazione("MIDI non leggibile");
        return;
    }
    int32_t bend = 0, parametri = 0, sysex = 0;
    for (const TEventoMidi& e : eventi) {
        if (e.EMessaggioCanale() && e.Tipo == 0xE0 && e.Dato2 * 128 + e.Dato1 != 8192) ++bend;
        if (e.EMessaggioCanale() && e.Tipo == 0xB0 && (e.Dato1 == 6 || e.Dato1 == 38 || (e.Dato1 >= 96 && e.Dato1 <= 101)))
            ++parametri;
        if (e.Tipo == 0xF0 || e.Tipo == 0xF7) ++sysex;
    }
    LogIntonazione("MIDI: " + std::to_string(bend) + " bend fuori centro, " + std::to_string(parametri) +
                   " eventi RPN/NRPN/data entry, " + std::to_string(sysex) +
                   " SysEx; conservati, non sono da soli prova di stonatura");
}
