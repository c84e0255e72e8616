#include "settings/opzioni_finestra.h"

#include "settings/chiavi_impostazioni.h"
#include "settings/impostazioni_effettive.h"

void ApplicaInsiemeInizialeBrano(TImpostazioniGlobali& o) {
    for (bool* acceso : {&o.UsaUmanizzazione, &o.UsaRiverbero, &o.UsaAntiMollaPiano, &o.UsaChorus,
                         &o.ControlloIntonazione, &o.CorrezioneArmonica, &o.CalibraLivelliSfz, &o.AttaccoSfzAccorcia,
                         &o.RespiroFiati, &o.RaddoppioStrumenti, &o.TrasformaCoriInArchi, &o.UsaValvola,
                         &o.UsaBassiMulti, &o.UsaStereoWiden})
        *acceso = true;
    for (bool* spento : {&o.UsaMastering, &o.LivellaStrumenti, &o.BilanciaVolumi, &o.ProteggiCanto, &o.UsaBassBoost,
                         &o.UsaTrebleBoost, &o.RaddoppiSimultanei, &o.LivelloPianoforti})
        *spento = false;
    o.EcoFiati = 0;
    o.EcoSfasato = 0;
    o.RegoleVolume.assign(1, '-');  // not = "-", which g++ 12 -O2 misreads as an overlapping copy
}

TOpzioniDaMostrare OpzioniDaMostrare(const std::string& percorsoIni, const std::string& midi) {
    TOpzioniDaMostrare d;
    const bool proprie = !midi.empty() && SidecarHaOverrideOpzioni(midi);
    d.Valori = CaricaImpostazioniEffettive(percorsoIni, midi, false);
    d.Valori.ProteggiCanto = false;
    d.SoloBranoAbilitato = !midi.empty();
    d.SoloBranoSpuntato = proprie;
    if (!midi.empty() && !proprie) {
        ApplicaInsiemeInizialeBrano(d.Valori);
        d.SoloBranoSpuntato = true;
    }
    return d;
}

void SalvaOpzioniFinestra(const std::string& percorsoIni, const std::string& midi, bool soloBrano,
                          const TImpostazioniGlobali& valori) {
    if (soloBrano && !midi.empty()) {
        TImpostazioniGlobali brano = ImpostazioniDiDefault();
        CopiaChiaviOpzioni(valori, brano);
        brano.ProteggiCanto = false;
        SalvaSidecarOpzioni(midi, brano);
        return;
    }
    TImpostazioniGlobali globali = CaricaImpostazioniGlobali(percorsoIni, false);
    CopiaChiaviOpzioni(valori, globali);
    globali.ProteggiCanto = false;
    SalvaImpostazioniGlobali(percorsoIni, globali);
    if (!midi.empty()) SalvaSidecarOpzioni(midi, globali);
}
