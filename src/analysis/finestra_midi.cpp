#include "analysis/midi_taglio.h"
#include "analysis/midi_taglio_tempi.h"

using namespace midi_taglio;

namespace {

// Before the window only what shapes the sound at its start is kept: channel state,
// tempo and signatures, and SysEx.
bool EStatoDaRiportare(const TEvT& e) {
    const uint8_t stato = e.Dati[0];
    if (stato < 0xF0) return true;
    if (stato == 0xFF) return e.Dati.size() >= 2 && (e.Dati[1] == 0x51 || e.Dati[1] == 0x58 || e.Dati[1] == 0x59);
    return stato == 0xF0;
}

bool ENota(const TEvT& e) { return ENotaOn(e) || ENotaOff(e); }

// The notes still sounding when the window opens are counted; the state events in force
// there are written at time 0 of the copy. Returns the index of the first event of the window.
size_t RiportaStato(const TArrEvT& eventi, int64_t inizio, TContatoriNote& primaFinestra, TTracciaScritta& uscita) {
    size_t i = 0;
    for (; i < eventi.size() && eventi[i].Tick < inizio; ++i) {
        const TEvT& e = eventi[i];
        if (e.Dati.empty()) continue;
        if (ENota(e)) {
            if (ENotaOn(e)) ++Contatore(primaFinestra, e);
            else if (ENotaOff(e) && Contatore(primaFinestra, e) > 0) --Contatore(primaFinestra, e);
        } else if (EStatoDaRiportare(e)) {
            ScriviEvento(uscita, 0, e.Dati);
        }
    }
    return i;
}

TTracciaScritta TagliaTraccia(const TTraccia& traccia, int64_t inizio, int64_t fine) {
    TTracciaScritta uscita;
    TContatoriNote primaFinestra{}, inFinestra{};
    const TArrEvT& eventi = traccia.Eventi;
    for (size_t i = RiportaStato(eventi, inizio, primaFinestra, uscita); i < eventi.size(); ++i) {
        const TEvT& e = eventi[i];
        if (e.Tick > fine) break;
        if (e.Dati.empty() || EFineTracciaGrezza(e)) continue;
        if (ENotaOff(e)) {
            // A note that began before the window does not sound in the copy: neither does its end.
            if (Contatore(primaFinestra, e) > 0) {
                --Contatore(primaFinestra, e);
                continue;
            }
            if (Contatore(inFinestra, e) > 0) --Contatore(inFinestra, e);
        } else if (ENotaOn(e)) {
            ++Contatore(inFinestra, e);
        }
        ScriviEvento(uscita, e.Tick - inizio, e.Dati);
    }
    ChiudiNoteContate(uscita, inFinestra, fine - inizio);
    ScriviFineTraccia(uscita, fine - inizio);
    return uscita;
}

}  // namespace

bool TagliaMidiFinestra(const std::string& origine, const std::string& destinazione, double inizioSecondi,
                        double durataSecondi) {
    try {
        if (!(durataSecondi > 0) || !(inizioSecondi >= 0)) return false;
        TFileTempi file;
        if (!LeggiFileTempi(origine, file)) return false;
        const int64_t inizio = SecondiATick(file.Tempi, file.Divisione, file.UltimoTick, inizioSecondi);
        const int64_t fine = SecondiATick(file.Tempi, file.Divisione, file.UltimoTick, inizioSecondi + durataSecondi);
        if (inizio >= file.UltimoTick || fine <= inizio) return false;
        std::vector<TTracciaScritta> tracce;
        tracce.reserve(file.Tracce.size());
        for (const TTraccia& t : file.Tracce) tracce.push_back(TagliaTraccia(t, inizio, fine));
        return SalvaMidiFile(destinazione, file.Formato, file.Divisione, tracce);
    } catch (...) {
        return false;
    }
}
