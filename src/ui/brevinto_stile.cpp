#include <QSlider>

#include "pipeline/controllo_stile_log.h"
#include "ui/brevinto.h"

void TFbrevinto::ControllaStileNelLog() {
    ::ControllaStileNelLog(f_midikar->FileName(), TestiGriglia(), tb_tonalita ? tb_tonalita->value() : 0,
                           firmaControlloStile_);
}
