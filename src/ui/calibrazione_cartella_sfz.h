#pragma once
#include <cstdint>

// "Calibra tutti i banchi SFZ..." of the options window: every .sfz bank of the folder last
// searched (or one chosen) is measured in advance, 4 at a time, so that later previews and
// exports find their levels in the calibration cache. Needs the Brevinto window.
void CalibraCartellaSfz();

// The folder calibration's progress: the Brevinto window's cancel flag raises the stop
// request; the status label shows the count.
void AvanzamentoCalibrazioneSfz(int32_t fatti, int32_t totale);
