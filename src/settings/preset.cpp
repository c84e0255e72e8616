#include "settings/impostazioni_globali.h"

namespace {

struct TPresetGenere {
    const char* CorrezioniFamiglia;
    int32_t EcoFiati;
    const char* Riverbero;
};

constexpr TPresetGenere kPresetGenere[] = {
    {"FAVMBCPRGYK", 0, "ruby room"},
    {"FAVMBCPR", 1, "hall"},
    {"FAVMBCPRGYK", 0, "studio"},
    {"FAVMBCPRY", 1, "ruby room"},
    {"FAVMBCPRGYK", 0, "studio"},
};

void ImpostaTutteLeOpzioni(TImpostazioniGlobali& s, bool valore) {
    for (bool* campo : {&s.UsaUmanizzazione, &s.UsaRiverbero, &s.UsaMastering, &s.UsaAntiMollaPiano, &s.RespiroFiati,
                        &s.RaddoppioStrumenti, &s.TrasformaCoriInArchi, &s.BilanciaVolumi, &s.UsaValvola,
                        &s.UsaBassiMulti, &s.RaddoppiSimultanei, &s.LivelloPianoforti}) {
        *campo = valore;
    }
}

}  // namespace

bool ModificaImpostazioniPerPreset(int32_t preset, TImpostazioniGlobali& s, std::string& riverbero) {
    riverbero.clear();
    if (preset < 1 || preset > 5) return false;
    const TPresetGenere& genere = kPresetGenere[preset - 1];
    s.CorrezioniFamiglia = genere.CorrezioniFamiglia;
    s.EcoFiati = genere.EcoFiati;
    riverbero = genere.Riverbero;
    s.UsaUmanizzazione = s.UsaRiverbero = s.UsaMastering = true;
    s.UsaChorus = s.UsaStereoWiden = s.UsaBassBoost = s.UsaTrebleBoost = s.ProteggiCanto = false;
    s.Motore = 1;
    return true;
}

bool ModificaImpostazioniPerPresetOpzioni(int32_t preset, TImpostazioniGlobali& s) {
    if (preset < 1 || preset > 3) return false;
    const bool acceso = preset != 1;
    ImpostaTutteLeOpzioni(s, acceso);
    s.UsaChorus = s.UsaBassBoost = s.UsaTrebleBoost = s.ProteggiCanto = false;
    s.UsaStereoWiden = preset == 2;
    if (preset == 1) {
        s.LivellaStrumenti = false;
        s.CorrezioniFamiglia = "-";
        s.EcoFiati = 0;
        s.RegoleVolume = "-";
    } else {
        s.RegoleVolume = "BGIRQ";
        s.CorrezioniFamiglia = preset == 2 ? "FAVMBCPRX" : "FAVMBCPRGXYK";
        s.EcoFiati = preset == 2 ? 1 : 0;
    }
    return true;
}
