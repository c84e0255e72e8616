#include "lyrics/stato_testi_srt.h"

TStatoLyricsSrt& StatoLyricsSrt() {
    static TStatoLyricsSrt stato;
    return stato;
}

void AzzeraStatoLyricsSrt() { StatoLyricsSrt() = TStatoLyricsSrt(); }
