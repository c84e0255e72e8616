/*
 * Works out the launcher's measures and window positions as plain arithmetic, with no widgets
 * involved. CalcolaLayoutAccesso picks five columns or three, and RettangoloScheda turns that
 * result and a card number into a rectangle.
 */
#include "app/qt/layout_accesso.h"

#include <algorithm>

#include "platform/qt/tema.h"

TLayoutAccesso CalcolaLayoutAccesso(int32_t larghezzaSchermo, int32_t dpi) {
    TLayoutAccesso l;
    l.W = ScalaDpi(1360, dpi);
    if (larghezzaSchermo < l.W) l.W = larghezzaSchermo - ScalaDpi(48, dpi);
    l.M = ScalaDpi(24, dpi);
    l.H = ScalaDpi(32, dpi);
    l.G = ScalaDpi(12, dpi);
    l.CH = ScalaDpi(74, dpi);
    l.Colonne = ScalaDpi(1120, dpi) <= l.W ? 5 : 3;
    // What is left after margins and gaps is shared out, rounding down: with W 1360, M 24 and G
    // 12, five columns get 1264 / 5 = 252 each.
    l.CW = (l.W - 2 * l.M - (l.Colonne - 1) * l.G) / l.Colonne;
    l.Y0 = l.H + ScalaDpi(6, dpi);
    l.AltezzaClient = l.Colonne == 5 ? l.Y0 + l.CH + ScalaDpi(6, dpi) : l.Y0 + 2 * l.CH + l.G + ScalaDpi(6, dpi);
    return l;
}

TRettangolo RettangoloScheda(const TLayoutAccesso& l, int32_t i) {
    const int32_t riga = i / l.Colonne;
    int32_t colonna = i % l.Colonne;
    int32_t x0 = l.M;
    // With three columns the second row holds only cards 3 and 4, centred as a pair. For W 1000,
    // CW 309 and G 12, x0 is (1000 - 630) / 2 = 185, and card 4 starts at 506.
    if (l.Colonne == 3 && riga == 1) {
        x0 = (l.W - (2 * l.CW + l.G)) / 2;
        colonna = i - 3;
    }
    return {x0 + colonna * (l.CW + l.G), l.Y0 + riga * (l.CH + l.G), l.CW, l.CH};
}

// Centres with an offset, then pulls the window back on screen: width 800 on 1920 with dx 700
// gives 1260, cut to 1120. For a window larger than the screen the upper limit is skipped, so a
// centred one starts at 0.
void PosizioneCentro(int32_t larghezzaSchermo, int32_t altezzaSchermo, int32_t larghezza, int32_t altezza,
                     int32_t dx, int32_t dy, int32_t& left, int32_t& top) {
    left = dx + (larghezzaSchermo - larghezza) / 2;
    top = dy + (altezzaSchermo - altezza) / 2;
    left = std::max(left, 0);
    top = std::max(top, 0);
    if (larghezzaSchermo - larghezza >= 0 && left > larghezzaSchermo - larghezza) left = larghezzaSchermo - larghezza;
    if (altezzaSchermo - altezza >= 0 && top > altezzaSchermo - altezza) top = altezzaSchermo - altezza;
}
