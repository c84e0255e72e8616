#pragma once
#include <string>

// The loudness chain and stereo curve measured on the accompaniment alone, reused by the
// real mix of the same song. Mixer-internal.
struct TRiferimentoMix {
    std::string Catena;
    std::string Stereo;
};

// On the GUI thread, inside one EseguiMixingFFmpeg: waits, pumping the UI, until the
// accompaniment reference being measured on its worker is ready. True with the reference
// (both texts empty when the mix has none); false with the reason in Messaggio when its
// measure failed or was cancelled.
bool AttendiRiferimentoMix(TRiferimentoMix& Riferimento, std::string& Messaggio);
