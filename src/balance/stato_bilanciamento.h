#pragma once

// Everything the balancing keeps between jobs back to the program's start: the role map,
// the volume rules and references, the loudness cache, the SFZ reference and its calibration
// hook, the last balancing decision, engine 0's start time and the registered renders. Tests
// call it between cases.
void ReimpostaStatoBilanciamento();
