#pragma once

// Every switch, hook and analysis the song passes keep between jobs back to the program's
// start: the processor, cut, doubling, musical-role, echo and sung-line states, the level
// balancing, the minimal choirs, and the peak limiter's report emptied. Tests call it between cases.
void ReimpostaStatoAnalisi();
