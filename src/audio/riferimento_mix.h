#pragma once
#include <string>

// The loudness chain and stereo curve measured on the accompaniment alone, reused by the
// real mix of the same song. Set only while one EseguiMixingFFmpeg runs; mixer-internal.
struct TRiferimentoMix {
    std::string Catena;
    std::string Stereo;
};

TRiferimentoMix& RiferimentoMixInCorso();
