#include "midi/batteria.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "midi/nome_temp_casuale.h"
#include "midi/passo_midi.h"
#include "midi/scala_velocita.h"
#include "midi/tracce_dichiarate.h"
#include "platform/cede_ui.h"

namespace {





bool CorreggiStereoTraccia(TArrayEventi& traccia) {
    struct TUltimoColpo {
        int64_t Tick = -1;
        int64_t Indice = -1;
        int SpegnimentiDaTogliere = 0;
    };
    std::array<TUltimoColpo, 128> colpi{};
    std::vector<bool> togli(traccia.size(), false);
    bool cambiato = false;
    for (size_t i = 0; i < traccia.size(); ++i) {
        CedeUI();
        TEventoMidi& e = traccia[i];
        if (!e.DelCanale(kCanaleBatteria)) continue;
        TUltimoColpo& colpo = colpi[e.Dato1 & 0x7F];
        if (e.EControllo(8)) {
            togli[i] = true;
            cambiato = true;
        } else if (e.EControllo(10)) {
            if (e.Dato2 < 44 || e.Dato2 > 84) {
                e.Dato2 = 64;
                cambiato = true;
            }
        } else if (e.ENotaOn()) {
            if (colpo.Indice >= 0 && colpo.Tick == e.Tick) {
                TEventoMidi& tenuto = traccia[static_cast<size_t>(colpo.Indice)];
                tenuto.Dato2 = std::max(tenuto.Dato2, e.Dato2);
                togli[i] = true;
                ++colpo.SpegnimentiDaTogliere;
                cambiato = true;
            } else {
                colpo.Tick = e.Tick;
                colpo.Indice = static_cast<int64_t>(i);
            }
        } else if (e.ENotaOff() && colpo.SpegnimentiDaTogliere > 0) {
            togli[i] = true;
            --colpo.SpegnimentiDaTogliere;
        }
    }
    if (!cambiato) return false;
    TArrayEventi tenuti;
    tenuti.reserve(traccia.size());
    for (size_t i = 0; i < traccia.size(); ++i) {
        if (!togli[i]) tenuti.push_back(std::move(traccia[i]));
    }
    traccia = std::move(tenuti);
    return true;
}

// Scales the velocity of the given drum notes (never below 1, so a small factor cannot turn a
// hit into a note-off).
bool ScalaVelocitaNote(TFileMidiTracce& file, std::initializer_list<uint8_t> note, double fattore) {
    bool cambiato = false;
    for (TArrayEventi& traccia : file.Tracce) {
        CedeUI();
        for (TEventoMidi& e : traccia) {
            if (!e.DelCanale(kCanaleBatteria) || !e.ENotaOn() || std::find(note.begin(), note.end(), e.Dato1) == note.end())
                continue;
            const uint8_t nuova = ScalaVelocita(e.Dato2, fattore);
            cambiato = cambiato || nuova != e.Dato2;
            e.Dato2 = nuova;
        }
    }
    return cambiato;
}

bool PassoBatteria(const std::string& prefisso, const std::string& nomeIngresso, std::string& nomeUscita,
                   const std::function<bool(TFileMidiTracce&)>& modifica) {
    return EseguiPassoMidiNomeCasuale(prefisso, nomeUscita, [&](std::vector<uint8_t>& uscita) {
        return ModificaTracce(nomeIngresso, TChunkOltreFine::cfTaglia, modifica, uscita);
    });
}

}  // namespace

bool CorreggiStereoBatteria(const std::string& nomeIngresso, std::string& nomeUscita) {
    return PassoBatteria("batteria_", nomeIngresso, nomeUscita, [](TFileMidiTracce& file) {
        bool cambiato = false;
        for (TArrayEventi& traccia : file.Tracce) {
            CedeUI();
            cambiato = CorreggiStereoTraccia(traccia) || cambiato;
        }
        return cambiato;
    });
}

bool RinforzaCassaMidi(const std::string& nomeIngresso, std::string& nomeUscita, double fattore) {
    return PassoBatteria("cassa_", nomeIngresso, nomeUscita,
                         [&](TFileMidiTracce& file) { return ScalaVelocitaNote(file, {35, 36}, fattore); });
}

bool AbbassaCastanetsMidi(const std::string& nomeIngresso, std::string& nomeUscita, double fattore) {
    return PassoBatteria("castanets_", nomeIngresso, nomeUscita,
                         [&](TFileMidiTracce& file) { return ScalaVelocitaNote(file, {85, 37}, fattore); });
}
