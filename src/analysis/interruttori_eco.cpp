/*
 * Hands out one function-local static by reference, so changes made through it persist.
 */
#include "analysis/interruttori_eco.h"

TInterruttoriEco& InterruttoriEco() {
    static TInterruttoriEco interruttori;
    return interruttori;
}
