#include <QSlider>

#include "pipeline/controllo_stile_log.h"
#include "ui/brevinto.h"
#include "ui/brevinto/pannello_canali.h"

void TFbrevinto::ControllaStileNelLog() {
    ::ControllaStileNelLog(f_midikar->FileName(), P_sf2->TestiGriglia(), tb_tonalita ? tb_tonalita->value() : 0,
                           firmaControlloStile_);
}
