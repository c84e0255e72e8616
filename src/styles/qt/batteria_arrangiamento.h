#pragma once
#include <cstdint>
#include <string>

class TFbrevinto;

// What the window remembers of the rock-blues dry drums: the song they were last switched
// for, whether they are on and the kit and drum reverb to give back when they end.
struct TMemoriaBatteriaArrangiamento {
    std::string Brano;
    bool Attiva = false;
    int32_t Kit = -1;
    bool Riverbero = true;
};

// Once per loaded song: a version whose [Arrangiamento] asks for dry drums gets the
// Standard kit and no drum reverb; the next song gets back what was set before.
void CaricaBatteriaArrangiamento(TFbrevinto& finestra, TMemoriaBatteriaArrangiamento& memoria);
