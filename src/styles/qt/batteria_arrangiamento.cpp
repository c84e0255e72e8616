#include "styles/qt/batteria_arrangiamento.h"

#include <QCheckBox>
#include <QSignalBlocker>

#include <exception>
#include <filesystem>

#include "analysis/stato_proteggi_canto.h"
#include "platform/file_ini.h"
#include "services/sidecar.h"
#include "ui/brevinto.h"

namespace {

bool BatteriaAsciuttaBrano(const std::string& brano) {
    if (brano.empty()) return false;
    const std::string ini = PercorsoSidecar(brano);
    std::error_code ec;
    if (!std::filesystem::exists(ini, ec)) return false;
    try {
        return platform::FileIni(ini).ReadBool("Arrangiamento", "BatteriaAsciutta", false);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void CaricaBatteriaArrangiamento(TFbrevinto& finestra, TMemoriaBatteriaArrangiamento& memoria) {
    std::string brano = finestra.f_midikar->FileName();
    std::error_code ec;
    if (!brano.empty()) brano = std::filesystem::absolute(brano, ec).lexically_normal().string();
    if (brano == memoria.Brano) return;
    memoria.Brano = brano;
    const bool asciutta = BatteriaAsciuttaBrano(brano);
    if (asciutta && !memoria.Attiva) {
        memoria.Kit = finestra.KitBatteriaScelto();
        memoria.Riverbero = !finestra.BatteriaSenzaRiverberoScelta();
    }
    if (asciutta || memoria.Attiva) {
        finestra.Suono->ImpostaKitBatteria(asciutta ? 0 : memoria.Kit);
        if (finestra.Suono->cb_riverbatt) {
            const QSignalBlocker blocco(finestra.Suono->cb_riverbatt);
            finestra.Suono->cb_riverbatt->setChecked(asciutta ? false : memoria.Riverbero);
        }
        StatoProteggiCanto().BatteriaSenzaRiverbero = finestra.BatteriaSenzaRiverberoScelta();
    }
    memoria.Attiva = asciutta;
}
