#include "styles/timbro_adatto.h"

#include <filesystem>
#include <initializer_list>

#include "platform/file_semplici.h"
#include "platform/testo_ascii.h"
#include "soundfonts/info_sf2.h"
#include "soundfonts/sf2_preset.h"

namespace {

using TParole = std::initializer_list<const char*>;

bool Contiene(const std::string& nome, TParole parole) {
    for (const char* parola : parole)
        if (nome.find(parola) != std::string::npos) return true;
    return false;
}

enum class TNome { Rifiutato, Adatto, Neutro };

TNome Giudica(bool rifiutato, bool adatto) {
    return rifiutato ? TNome::Rifiutato : adatto ? TNome::Adatto : TNome::Neutro;
}

// What the name says of the program: a rejection word refuses the file whatever it holds.
TNome NomeAdatto(const std::string& nome, int32_t programma) {
    if (programma == 26 || programma == 27) {
        return Giudica(
            Contiene(nome, {"distort", "overdrive", "drive", "fuzz", "crunch", "metal", "power", "dist", "acoust"}),
            Contiene(nome, {"clean", "jazz", "strat", "tele", "electric", "elettric", "semi"}));
    }
    if (programma == 32) {
        return Giudica(Contiene(nome, {"electric", "elettric", "fretless", "slap", "finger", "pick", "synth", "fender",
                                       "precision", "funk"}),
                       Contiene(nome, {"acoust", "acustic", "upright", "double", "contrab", "standup", "stand up"}));
    }
    return Giudica(Contiene(nome, {"distort", "overdrive", "drive", "electric", "elettric", "strat", "les paul",
                                   "lespaul", "tele", "jazz", "clean", "mute", "power", "metal", "rock", "fuzz",
                                   "crunch", "lead"}),
                   Contiene(nome, {"acoust", "nylon", "steel", "folk", "classic", "spanish", "acustic",
                                   "chitarra acustica"}));
}

}  // namespace

bool Sf2HaPresetProprio(const std::string& file, int32_t banco, int32_t programma) {
    int32_t unicoBanco = 0;
    int32_t unicoProgramma = 0;
    if (Sf2PresetUnico(file, unicoBanco, unicoProgramma)) return unicoBanco == banco && unicoProgramma == programma;
    return Sf2HaPreset(file, banco, programma) == 1;
}

bool SFAdattoAlTimbro(const std::string& file, int32_t programma) {
    if (file.empty() || !platform::FileEsiste(file)) return false;
    const std::string nome = MinuscoleAscii(std::filesystem::path(file).filename().string());
    const TNome giudizio = NomeAdatto(nome, programma);
    if (giudizio == TNome::Rifiutato) return false;
    const bool adatto = giudizio == TNome::Adatto;
    if (EstensioneMinuscola(file) != ".sf2") return adatto;
    TInfoSF2 info;
    if (!info.Carica(file)) return false;
    if (info.NumPreset() > 1) return Sf2HaPreset(file, 0, programma) == 1;
    return adatto;
}
