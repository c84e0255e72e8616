/*
 * Sets two environment entries in the caller's options and keeps the rest.
 */
#include "services/ambiente_render.h"

platform::OpzioniProcesso OpzioniRenderSuFile(platform::OpzioniProcesso opzioni) {
    opzioni.imposta["SDL_AUDIODRIVER"] = "dummy";
    opzioni.imposta["OMP_NUM_THREADS"] = "1";
    return opzioni;
}
