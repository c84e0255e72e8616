/*
 * Turns archive entries into INI keys and values and back. A path is first shortened against
 * StatoArchivio.RadiceBrani; its lower-cased text is hashed into the key, and the value joins use
 * count, last-use date and path with "|". Reading derives the key the same way and then splits the
 * value, so a lookup must be given the path in the form PercorsoDaSalvare returns.
 * PercorsoAssoluto goes the other way and needs the root that was cut off.
 */
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "services/archivio.h"
#include "platform/md5.h"
#include "platform/testo_ascii.h"

namespace {

constexpr const char* kBrani = "Brani";

// The number must fill the whole text: "12a", " 12", an empty field or a value beyond int32_t all
// give 0, while "-3" passes as -3.
int32_t NumeroOZero(std::string_view testo) {
    int32_t valore = 0;
    const auto [fine, errore] = std::from_chars(testo.data(), testo.data() + testo.size(), valore);
    return (errore == std::errc() && fine == testo.data() + testo.size()) ? valore : 0;
}

bool Bisestile(int32_t anno) { return (anno % 4 == 0 && anno % 100 != 0) || anno % 400 == 0; }

bool DataValida(const TDataOra& d) {
    static constexpr int32_t kGiorni[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month range is tested before kGiorni[d.Mese - 1] is read; without that order a month of
    // 0 or 13 would index outside the table.
    if (d.Anno < 1 || d.Anno > 9999 || d.Mese < 1 || d.Mese > 12 || d.Giorno < 1) return false;
    const int32_t giorni = kGiorni[d.Mese - 1] + (d.Mese == 2 && Bisestile(d.Anno) ? 1 : 0);
    return d.Giorno <= giorni && d.Ora >= 0 && d.Ora <= 23 && d.Minuto >= 0 && d.Minuto <= 59 && d.Secondo >= 0 &&
           d.Secondo <= 59;
}

bool InizioSenzaMaiuscole(const std::string& testo, const std::string& inizio) {
    return testo.size() >= inizio.size() && MinuscoleAscii(testo.substr(0, inizio.size())) == MinuscoleAscii(inizio);
}

}  // namespace

std::string ChiaveVoce(const std::string& salvato) { return platform::Md5DiTesto(MinuscoleAscii(salvato)); }

// The path goes last because it may itself contain "|": DecodificaVoce cuts only at the first two.
std::string CodificaVoce(const TVoceArchivio& voce) {
    return std::to_string(voce.Utilizzi) + "|" + FormattaDataVoce(voce.UltimoUso) + "|" + voce.Percorso;
}

// "3|2024-05-01T10:20:30|a|b.mid" is cut at positions 1 and 21 and gives 3, the date and
// "a|b.mid". A missing separator or an empty path returns false with voce untouched; a bad count
// or date does not reject the entry but becomes 0 or a default date.
bool DecodificaVoce(const std::string& valore, TVoceArchivio& voce) {
    const size_t primo = valore.find('|');
    if (primo == std::string::npos) return false;
    const size_t secondo = valore.find('|', primo + 1);
    if (secondo == std::string::npos || secondo + 1 >= valore.size()) return false;
    voce.Utilizzi = NumeroOZero(std::string_view(valore).substr(0, primo));
    voce.UltimoUso = LeggiDataVoce(valore.substr(primo + 1, secondo - primo - 1));
    voce.Percorso = valore.substr(secondo + 1);
    return true;
}

std::string FormattaDataVoce(const TDataOra& d) {
    char testo[40];
    std::snprintf(testo, sizeof testo, "%04d-%02d-%02dT%02d:%02d:%02d", d.Anno, d.Mese, d.Giorno, d.Ora, d.Minuto,
                  d.Secondo);
    return testo;
}

TDataOra LeggiDataVoce(const std::string& testo) {
    // The last field starts at position 17 and takes two characters, so at least 19 are needed.
    // Separators are not checked, and text after the 19th character is ignored.
    if (testo.size() <= 18) return {};
    const auto campo = [&](size_t da, size_t quanti) { return NumeroOZero(std::string_view(testo).substr(da, quanti)); };
    const TDataOra d{campo(0, 4), campo(5, 2), campo(8, 2), campo(11, 2), campo(14, 2), campo(17, 2)};
    return DataValida(d) ? d : TDataOra{};
}

TDataOra DataOraLocale(std::time_t istante) {
    std::tm locale{};
    if (localtime_r(&istante, &locale) == nullptr) return {};
    // tm_year counts from 1900 and tm_mon from 0. A leap second of 60 is lowered to 59, since
    // DataValida would refuse it when the saved date is read back.
    return {locale.tm_year + 1900, locale.tm_mon + 1, locale.tm_mday, locale.tm_hour, locale.tm_min,
            std::min(locale.tm_sec, 59)};
}

TDataOra AdessoLocale() { return DataOraLocale(std::time(nullptr)); }

std::string PercorsoDaSalvare(const std::string& percorso) {
    // Only "/" separates folders here: a "\" is part of a Linux file name and stays.
    const std::string& radice = StatoArchivio.RadiceBrani;
    // The path must be longer than the root, so the saved form is never empty. With root
    // "/home/u/Music/", "/home/u/music/A/b.mid" is saved as "A/b.mid"; a path outside the root
    // stays whole.
    if (!radice.empty() && percorso.size() > radice.size() && InizioSenzaMaiuscole(percorso, radice)) {
        return percorso.substr(radice.size());
    }
    return percorso;
}

bool PercorsoRelativo(const std::string& salvato) {
    // A drive prefix such as "C:" also counts as absolute, and an empty text is not relative, so
    // PercorsoAssoluto hands both back unchanged.
    return !salvato.empty() && salvato[0] != '/' && salvato[0] != '\\' && !(salvato.size() >= 2 && salvato[1] == ':');
}

std::string PercorsoAssoluto(const std::string& salvato, const std::string& radice) {
    if (!PercorsoRelativo(salvato)) return salvato;
    if (radice.empty()) return {};
    return radice.back() == '/' ? radice + salvato : radice + "/" + salvato;
}

std::string LeggiRadice(const std::string& fileArchivio) {
    std::error_code errore;
    if (fileArchivio.empty() || !std::filesystem::exists(fileArchivio, errore)) return {};
    std::string radice = platform::FileIni(fileArchivio).ReadString("Config", "Radice", "");
    // With the final "/" in the root, cutting it off a path removes the separator too, and the
    // rest does not begin with "/".
    if (!radice.empty() && radice.back() != '/') radice += '/';
    return radice;
}

bool LeggiVoce(const platform::FileIni& archivio, const std::string& salvato, TVoceArchivio& voce) {
    const std::string chiave = ChiaveVoce(salvato);
    if (!archivio.ValueExists(kBrani, chiave)) return false;
    return DecodificaVoce(archivio.ReadString(kBrani, chiave, ""), voce);
}

bool AggiungiVoceSeNuova(platform::FileIni& archivio, const std::string& percorso, const TDataOra& quando) {
    const std::string salvato = PercorsoDaSalvare(percorso);
    TVoceArchivio esistente;
    // An entry that decodes is left as it is, with its count and date. One whose value cannot be
    // decoded counts as new and is overwritten with a count of 0.
    if (LeggiVoce(archivio, salvato, esistente)) return false;
    TVoceArchivio voce{salvato, quando, 0};
    archivio.WriteString(kBrani, ChiaveVoce(salvato), CodificaVoce(voce));
    return true;
}
