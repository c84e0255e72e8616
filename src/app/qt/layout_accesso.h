#pragma once
#include <cstdint>

// The launcher's geometry, worked out from the screen width and its dots per inch (sizes are
// designed at 96 dpi).
struct TLayoutAccesso {
    int32_t W = 0;   // content width
    int32_t M = 0;   // margin
    int32_t H = 0;   // header height
    int32_t G = 0;   // gap between cards
    int32_t CH = 0;  // card height
    int32_t Colonne = 5;
    int32_t CW = 0;  // card width
    int32_t Y0 = 0;  // top of the first card row
    int32_t AltezzaClient = 0;
};

// Five columns when Sc(1120) fits in the content width, else three with the second row of
// two cards centred.
TLayoutAccesso CalcolaLayoutAccesso(int32_t larghezzaSchermo, int32_t dpi);

struct TRettangolo {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// The bounds of card i (0..4).
TRettangolo RettangoloScheda(const TLayoutAccesso& layout, int32_t i);

// Where a window of the given size goes: dx, dy away from the screen's centre, kept inside
// the screen (never at a negative position).
void PosizioneCentro(int32_t larghezzaSchermo, int32_t altezzaSchermo, int32_t larghezza, int32_t altezza,
                     int32_t dx, int32_t dy, int32_t& left, int32_t& top);
