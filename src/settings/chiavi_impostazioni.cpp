#include "settings/chiavi_impostazioni.h"

#include <variant>

namespace {

using T = TImpostazioniGlobali;
using TCampo = std::variant<std::string T::*, int32_t T::*, bool T::*, double T::*>;

struct TChiave {
    std::string_view Nome;  // the key, which is also the field's name
    TCampo Campo;
};

struct TChiaveInSezione {
    std::string_view Sezione;
    TChiave Chiave;
};

// File order: the record's order, except that BilanciaVolumi comes before LivellaStrumenti.
const TChiaveInSezione kChiaviFileImpostazioni[] = {
    {"File", {"UltimoMidi", &T::UltimoMidi}},
    {"File", {"UltimoSf2", &T::UltimoSf2}},
    {"Impostazioni", {"Motore", &T::Motore}},
    {"Impostazioni", {"Volume", &T::Volume}},
    {"Impostazioni", {"DrumIntens", &T::DrumIntens}},
    {"Impostazioni", {"DrumKit", &T::DrumKit}},
    {"Impostazioni", {"RiverberoBatteria", &T::RiverberoBatteria}},
    {"Impostazioni", {"Tonalita", &T::Tonalita}},
    {"Impostazioni", {"ChMute", &T::ChMute}},
    {"Impostazioni", {"ChMute2", &T::ChMute2}},
    {"Impostazioni", {"RiverberoIR", &T::RiverberoIR}},
};

const TChiave kChiaviOpzioni[] = {
    {"UsaUmanizzazione", &T::UsaUmanizzazione},
    {"UsaRiverbero", &T::UsaRiverbero},
    {"UsaMastering", &T::UsaMastering},
    {"UsaAntiMollaPiano", &T::UsaAntiMollaPiano},
    {"SogliaAntiMollaPiano", &T::SogliaAntiMollaPiano},
    {"UsaChorus", &T::UsaChorus},
    {"UsaStereoWiden", &T::UsaStereoWiden},
    {"IntensitaStereoWiden", &T::IntensitaStereoWiden},
    {"UsaBassBoost", &T::UsaBassBoost},
    {"IntensitaBassBoost", &T::IntensitaBassBoost},
    {"UsaTrebleBoost", &T::UsaTrebleBoost},
    {"IntensitaTrebleBoost", &T::IntensitaTrebleBoost},
    {"CorrezioniFamiglia", &T::CorrezioniFamiglia},
    {"EcoFiati", &T::EcoFiati},
    {"EcoSfasato", &T::EcoSfasato},
    {"RaddoppiSimultanei", &T::RaddoppiSimultanei},
    {"LivelloPianoforti", &T::LivelloPianoforti},
    {"ControlloIntonazione", &T::ControlloIntonazione},
    {"CorrezioneArmonica", &T::CorrezioneArmonica},
    {"CalibraLivelliSfz", &T::CalibraLivelliSfz},
    {"AttaccoSfzAccorcia", &T::AttaccoSfzAccorcia},
    {"RespiroFiati", &T::RespiroFiati},
    {"RaddoppioStrumenti", &T::RaddoppioStrumenti},
    {"TrasformaCoriInArchi", &T::TrasformaCoriInArchi},
    {"BilanciaVolumi", &T::BilanciaVolumi},
    {"LivellaStrumenti", &T::LivellaStrumenti},
    {"RegoleVolume", &T::RegoleVolume},
    {"ProteggiCanto", &T::ProteggiCanto},
    {"UsaValvola", &T::UsaValvola},
    {"UsaBassiMulti", &T::UsaBassiMulti},
};

void LeggiValore(const platform::FileIni& ini, std::string_view s, std::string_view k, std::string& v) {
    v = ini.ReadString(s, k, v);
}
void LeggiValore(const platform::FileIni& ini, std::string_view s, std::string_view k, int32_t& v) {
    v = ini.ReadInteger(s, k, v);
}
void LeggiValore(const platform::FileIni& ini, std::string_view s, std::string_view k, bool& v) {
    v = ini.ReadBool(s, k, v);
}
void LeggiValore(const platform::FileIni& ini, std::string_view s, std::string_view k, double& v) {
    v = ini.ReadFloat(s, k, v);
}

void ScriviValore(platform::FileIni& ini, std::string_view s, std::string_view k, const std::string& v) {
    ini.WriteString(s, k, v);
}
void ScriviValore(platform::FileIni& ini, std::string_view s, std::string_view k, int32_t v) {
    ini.WriteInteger(s, k, v);
}
void ScriviValore(platform::FileIni& ini, std::string_view s, std::string_view k, bool v) { ini.WriteBool(s, k, v); }
void ScriviValore(platform::FileIni& ini, std::string_view s, std::string_view k, double v) {
    ini.WriteFloat(s, k, v);
}

void Leggi(const platform::FileIni& ini, std::string_view sezione, const TChiave& chiave, T& impostazioni) {
    std::visit([&](auto campo) { LeggiValore(ini, sezione, chiave.Nome, impostazioni.*campo); }, chiave.Campo);
}

void Scrivi(platform::FileIni& ini, std::string_view sezione, const TChiave& chiave, const T& impostazioni) {
    std::visit([&](auto campo) { ScriviValore(ini, sezione, chiave.Nome, impostazioni.*campo); }, chiave.Campo);
}

}  // namespace

void LeggiChiaviFileImpostazioni(const platform::FileIni& ini, TImpostazioniGlobali& impostazioni) {
    for (const TChiaveInSezione& voce : kChiaviFileImpostazioni) Leggi(ini, voce.Sezione, voce.Chiave, impostazioni);
}

void ScriviChiaviFileImpostazioni(platform::FileIni& ini, const TImpostazioniGlobali& impostazioni) {
    for (const TChiaveInSezione& voce : kChiaviFileImpostazioni) Scrivi(ini, voce.Sezione, voce.Chiave, impostazioni);
}

void LeggiChiaviOpzioni(const platform::FileIni& ini, std::string_view sezione, TImpostazioniGlobali& impostazioni) {
    for (const TChiave& chiave : kChiaviOpzioni) {
        if (chiave.Nome != "ProteggiCanto") Leggi(ini, sezione, chiave, impostazioni);
    }
    if (impostazioni.CorrezioniFamiglia.empty()) impostazioni.CorrezioniFamiglia = "FAVMBCPRG";
    if (!ini.ValueExists(sezione, "CorrezioneArmonica") && ini.ValueExists(sezione, "ControlloIntonazione")) {
        impostazioni.CorrezioneArmonica = impostazioni.ControlloIntonazione;
    }
    impostazioni.ProteggiCanto = false;
}

void ScriviChiaviOpzioni(platform::FileIni& ini, std::string_view sezione, const TImpostazioniGlobali& impostazioni) {
    for (const TChiave& chiave : kChiaviOpzioni) Scrivi(ini, sezione, chiave, impostazioni);
}

void CopiaChiaviOpzioni(const TImpostazioniGlobali& da, TImpostazioniGlobali& a) {
    for (const TChiave& chiave : kChiaviOpzioni) std::visit([&](auto campo) { a.*campo = da.*campo; }, chiave.Campo);
}
