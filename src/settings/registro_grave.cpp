#include <filesystem>
#include <system_error>

#include "analysis/midi_taglio.h"
#include "midi/evento_midi.h"
#include "settings/famiglie_banchi.h"

namespace {

constexpr int32_t kDo3 = 48;

}  // namespace

void AggiornaRegistroGraveMidi(const std::string& midi) {
    RegistroGraveCanale.fill(false);
    std::error_code errore;
    if (midi.empty() || !std::filesystem::exists(midi, errore)) return;
    TMedianeNote mediane{};
    if (!MedianeNoteCanaliMidi(midi, mediane)) return;
    ImpostaRegistroGrave(mediane);
}

void ImpostaRegistroGrave(const TMedianeNote& mediane) {
    for (size_t c = 0; c < RegistroGraveCanale.size(); ++c) {
        RegistroGraveCanale[c] = c != kCanaleBatteria && mediane[c] >= 0 && mediane[c] < kDo3;
    }
}
