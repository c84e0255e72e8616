#include "pipeline/opzioni_brano.h"

#include <filesystem>

#include "settings/impostazioni_effettive.h"

TImpostazioniGlobali OpzioniBranoDefault() {
    TImpostazioniGlobali o = ImpostazioniDiDefault();
    o.UsaUmanizzazione = true;
    o.UsaRiverbero = true;
    o.UsaMastering = false;
    o.UsaAntiMollaPiano = true;
    o.SogliaAntiMollaPiano = 15;
    o.UsaChorus = true;
    o.UsaStereoWiden = true;
    o.IntensitaStereoWiden = 1.5;
    o.UsaBassBoost = false;
    o.IntensitaBassBoost = 5.0;
    o.UsaTrebleBoost = false;
    o.IntensitaTrebleBoost = 5.0;
    o.CorrezioniFamiglia = "FAVMBCPRG";
    o.EcoFiati = 0;
    o.EcoSfasato = 0;
    o.RaddoppiSimultanei = false;
    o.LivelloPianoforti = false;
    o.ControlloIntonazione = true;
    o.CorrezioneArmonica = true;
    o.CalibraLivelliSfz = true;
    o.AttaccoSfzAccorcia = true;
    o.RespiroFiati = true;
    o.RaddoppioStrumenti = true;
    o.TrasformaCoriInArchi = true;
    o.BilanciaVolumi = false;
    o.LivellaStrumenti = false;
    o.RegoleVolume = "-";
    o.ProteggiCanto = false;
    o.UsaValvola = true;
    o.UsaBassiMulti = true;
    return o;
}

void ImpostaOpzioniBranoDefault(const std::string& Midi) {
    std::error_code ec;
    if (Midi.empty() || !std::filesystem::is_regular_file(Midi, ec)) return;
    if (SidecarHaOverrideOpzioni(Midi)) return;
    SalvaSidecarOpzioni(Midi, OpzioniBranoDefault());
}
