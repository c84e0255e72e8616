#include <algorithm>
#include <array>

#include "midi/passo_midi.h"
#include "midi/riverbero_volumi.h"
#include "midi/tracce_dichiarate.h"
#include "platform/arrotonda.h"
#include "platform/cede_ui.h"

namespace {

constexpr int kSogliaAccento = 100;
constexpr double kCompressioneAccento = 0.65;

// The last program change of each channel in file order, 0 when none.
std::array<uint8_t, 16> UltimiProgrammi(const TFileMidiTracce& file) {
    std::array<uint8_t, 16> programmi{};
    for (const TArrayEventi& traccia : file.Tracce) {
        for (const TEventoMidi& e : traccia) {
            if (e.Tipo == 0xC0) programmi[e.Canale & 0x0F] = e.Dato1;
        }
    }
    return programmi;
}

bool AmmorbidisciAccenti(TFileMidiTracce& file) {
    const std::array<uint8_t, 16> programmi = UltimiProgrammi(file);
    bool cambiato = false;
    for (TArrayEventi& traccia : file.Tracce) {
        CedeUI();
        for (TEventoMidi& e : traccia) {
            if (!e.ENotaOn() || e.Dato2 <= kSogliaAccento || e.Canale == kCanaleBatteria || programmi[e.Canale & 0x0F] > 7) continue;
            const int64_t nuova =
                kSogliaAccento + platform::Arrotonda((e.Dato2 - kSogliaAccento) * kCompressioneAccento);
            if (nuova >= e.Dato2) continue;
            e.Dato2 = static_cast<uint8_t>(std::clamp<int64_t>(nuova, 1, 127));
            cambiato = true;
        }
    }
    return cambiato;
}

}  // namespace

bool AmmorbidisciAccentiPianoforte(const std::string& nomeIngresso, std::string& nomeUscita) {
    return EseguiPassoMidi("zor_piano_accents_", nomeUscita, [&](std::vector<uint8_t>& uscita) {
        return ModificaTracce(nomeIngresso, TChunkOltreFine::cfErrore, AmmorbidisciAccenti, uscita);
    });
}
