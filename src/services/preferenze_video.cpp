#include "services/preferenze_video.h"

#include <filesystem>
#include <system_error>

#include "services/salva_ini.h"
#include "platform/file_ini.h"

namespace {

constexpr const char* kSezione = "CreazioneVideo";

}  // namespace

void LeggiPreferenzeVideo(const std::string& percorsoIni, TPreferenzeVideo& preferenze) {
    std::error_code errore;
    if (percorsoIni.empty() || !std::filesystem::exists(percorsoIni, errore)) return;
    const platform::FileIni ini(percorsoIni);
    preferenze.FontNome = ini.ReadString(kSezione, "FontNome", preferenze.FontNome);
    const int32_t misura = ini.ReadInteger(kSezione, "FontMisura", preferenze.FontMisura);
    if (misura >= 1 && misura <= 1000) preferenze.FontMisura = misura;
    preferenze.FontStile = ini.ReadInteger(kSezione, "FontStile", preferenze.FontStile) & 0x0F;
    preferenze.FontColore = ini.ReadInteger(kSezione, "FontColore", preferenze.FontColore);
    const std::string sfondi = ini.ReadString(kSezione, "UltimaCartellaSfondi", preferenze.UltimaCartellaSfondi);
    if (!sfondi.empty() && std::filesystem::is_directory(sfondi, errore)) preferenze.UltimaCartellaSfondi = sfondi;
}

void ScriviPreferenzeVideo(const std::string& percorsoIni, const TPreferenzeVideo& preferenze) {
    if (percorsoIni.empty()) return;
    platform::FileIni ini(percorsoIni);
    ini.WriteString(kSezione, "FontNome", preferenze.FontNome);
    ini.WriteInteger(kSezione, "FontMisura", preferenze.FontMisura);
    ini.WriteInteger(kSezione, "FontStile", preferenze.FontStile);
    ini.WriteInteger(kSezione, "FontColore", preferenze.FontColore);
    ini.WriteString(kSezione, "UltimaCartellaSfondi", preferenze.UltimaCartellaSfondi);
    SalvaIni(ini);
}
