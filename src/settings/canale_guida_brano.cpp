#include <filesystem>
#include <system_error>

#include "analysis/canale_guida.h"
#include "midi/evento_midi.h"
#include "settings/impostazioni_effettive.h"
#include "services/salva_ini.h"
#include "platform/file_ini.h"
#include "platform/md5.h"

namespace {

constexpr const char* kSezioneGuide = "GuidaLivelli";

// 1-based choice of the user and 0-based remembered channel: channel 10 carries the drums.
bool SceltaValida(int32_t canale) { return canale >= 1 && canale <= 16 && canale != 10; }
bool GuidaValida(int32_t canale) { return canale >= 0 && canale <= 15 && canale != kCanaleBatteria; }

// The same song reached through another relative path or a "." or ".." keeps its key.
std::string ChiaveBrano(const std::string& midi) {
    std::error_code ec;
    std::filesystem::path assoluto = std::filesystem::absolute(midi, ec);
    if (ec) assoluto = midi;
    return platform::Md5DiTesto(assoluto.lexically_normal().string());
}

}  // namespace

int32_t CanaleGuidaBrano(const std::string& percorsoIni, const std::string& midi, int32_t canaleScelto) {
    std::error_code ec;
    if (midi.empty() || !std::filesystem::is_regular_file(midi, ec)) return -1;
    const std::string chiave = ChiaveBrano(midi);
    platform::FileIni ini(percorsoIni);
    const int32_t memorizzato = ini.ReadInteger(kSezioneGuide, chiave, -1);
    if (SceltaValida(canaleScelto)) {
        const int32_t guida = canaleScelto - 1;
        if (guida != memorizzato && !percorsoIni.empty()) {
            ini.WriteInteger(kSezioneGuide, chiave, guida);
            SalvaIni(ini);
        }
        return guida;
    }
    if (GuidaValida(memorizzato)) return memorizzato;
    return TrovaCanaleGuida(midi);
}
