/*
 * Reads a Standard MIDI File from front to back and reports its header, tracks and events through
 * the callbacks the caller has set. ScansionaMidi checks the header, ScansionaTracce loads one
 * chunk at a time into a reused buffer, and ScansionaTraccia walks that buffer event by event. An
 * event's payload is a view that owns no bytes, so a callback that needs it later must copy it.
 */
#include "analysis/scansione_midi.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <vector>

#include "midi/cammino_traccia.h"
#include "midi/chunk_midi.h"

namespace {

// Quantities of any length; a payload past the body is cut to what is left and still given.
TRegoleCammino RegoleScansione(TDatoSenzaStato datoSenzaStato) {
    TRegoleCammino r;
    r.CaricoOltre = TCaricoOltre::coTaglia;
    r.DatoSenzaStato = datoSenzaStato == TDatoSenzaStato::dsTermina ? TDatoSenzaStatoTraccia::dtTermina
                                                                      : TDatoSenzaStatoTraccia::dtSaltaCoppia;
    return r;
}

// Hands every event of one track body to the scan's callback, up to its end-of-track event.
void ScansionaTraccia(std::span<const uint8_t> corpo, int32_t traccia, const TScansioneMidi& s) {
    TCamminoTraccia cammino(corpo, RegoleScansione(s.DatoSenzaStato));
    TPassoTraccia p;
    TEventoScansione e;
    e.Traccia = traccia;
    while (cammino.Prossimo(p)) {
        if (s.SuEvento) {
            e.Tick = p.Tick;
            e.Stato = p.Stato;
            // From 0xF0 up an event carries a payload instead of data bytes. The unused group is
            // reset each time, because e is reused and would otherwise keep values from the event
            // before.
            const bool messaggio = p.Stato < 0xF0;
            e.Dato1 = messaggio ? p.Dato1() : 0;
            e.Dato2 = messaggio ? p.Dato2() : 0;
            e.TipoMeta = p.TipoMeta;
            e.Dati = messaggio ? std::span<const uint8_t>() : p.Dati;
            s.SuEvento(e);
        }
        // Tested after the callback, so the end-of-track event is itself reported.
        if (p.EMeta() && p.TipoMeta == kMetaFineTraccia) return;
    }
}

bool Leggi(std::ifstream& f, uint8_t* dove, size_t quanti) {
    f.read(reinterpret_cast<char*>(dove), static_cast<std::streamsize>(quanti));
    return static_cast<size_t>(f.gcount()) == quanti;
}

void ScansionaTracce(std::ifstream& f, uint64_t dimensione, uint64_t pos, uint16_t tracce,
                     const TScansioneMidi& s) {
    std::vector<uint8_t> corpo;
    for (int32_t t = 0; t < tracce; ++t) {
        std::array<uint8_t, 8> testa{};
        // The size test comes first: it ensures that pos is within the file after the 8 header
        // bytes, so the subtraction below cannot wrap around.
        if (pos + 8 > dimensione || !f.seekg(static_cast<std::streamoff>(pos)) || !Leggi(f, testa.data(), 8) ||
            !std::equal(testa.begin(), testa.begin() + 4, "MTrk"))
            return;
        pos += 8;
        // A declared length of 1000 with 600 bytes left gives a body of 600, which is still
        // scanned. The cut also keeps a corrupt length from allocating more than the file holds.
        const uint64_t lunghezza = std::min<uint64_t>(LeggiBE32(testa, 4), dimensione - pos);
        corpo.resize(lunghezza);
        if (!Leggi(f, corpo.data(), corpo.size())) return;
        pos += lunghezza;
        if (s.SuTraccia) s.SuTraccia(t);
        ScansionaTraccia(corpo, t, s);
    }
}

}  // namespace

bool ScansionaMidi(const std::string& nomeFile, const TScansioneMidi& scansione) {
    if (nomeFile.empty()) return false;
    try {
        // Opened at its end so that tellg gives the file size; the seek back to 0 must come before
        // the first read.
        std::ifstream f(nomeFile, std::ios::binary | std::ios::ate);
        if (!f) return false;
        const auto fine = f.tellg();
        if (fine < 0) return false;
        const auto dimensione = static_cast<uint64_t>(fine);
        std::array<uint8_t, 14> testa{};
        if (!f.seekg(0) || !Leggi(f, testa.data(), testa.size()) || !HaIntestazioneMidi(testa)) return false;
        const TIntestazioneScansione intestazione{LeggiBE16(testa, 8), NumeroTracceIntestazione(testa),
                                               LeggiBE16(testa, 12)};
        if (scansione.SuIntestazione) scansione.SuIntestazione(intestazione);
        // A header chunk longer than the usual six bytes is skipped as a whole.
        const uint64_t primaTraccia = 8 + uint64_t{LeggiBE32(testa, 4)};
        ScansionaTracce(f, dimensione, primaTraccia, intestazione.Tracce, scansione);
        return true;
    } catch (...) {
        // Callbacks may already have run by this point, so a caller that gets false can be holding
        // partial results.
        return false;
    }
}
