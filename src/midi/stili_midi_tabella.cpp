/*
 * Holds the style presets and the lookups by index. The table, the list of names and the
 * TStileMidi values share one order, so a new style must take the same position in all three.
 * CountStili follows the table's size, and both lookups use it as their bound.
 */
#include "midi/stili_midi.h"

namespace {

// Short names that keep the flag columns of the table narrow.
constexpr bool no = false;
constexpr bool si = true;

}  // namespace

// Visible to other files through the extern declaration in the header; a const at namespace scope
// would otherwise be local to this one. Factors above 1 make a role louder.
const std::array<TPresetStileMidi, 14> TabellaStiliMidi = {{
    {34, 30, 16, 16, 1.05, 0.5, 1.3, no, no},   // stRock
    {36, 28, 17, 8, 1.1, 0.8, 1.1, si, si},     // stFunk
    {33, 0, 50, 0, 1, 1, 1, no, no},            // stPop
    {32, 0, 11, 32, 0.95, 0.9, 0.8, no, no},    // stJazz
    {33, 0, 48, 0, 0.9, 1.05, 0.7, no, no},     // stBallad
    {38, 89, 89, 25, 1, 1, 1, si, si},          // stElettronica
    {32, 4, 16, 40, 0.9, 0.85, 0.9, no, no},    // stBlues
    {33, 28, 50, 0, 1, 0.95, 1.1, si, si},      // stDisco
    {32, 24, 4, 0, 0.95, 0.9, 0.85, no, no},    // stLatin
    {32, 25, 21, 0, 0.95, 0.9, 0.8, no, no},    // stCountry
    {33, 28, 16, 0, 1.2, 0.9, 0.85, no, no},    // stReggae
    {39, 5, 88, 25, 1.1, 0.9, 1.35, si, si},    // stHouse
    {38, 4, 89, 8, 1.2, 0.85, 1.4, si, si},     // stHipHop
    {39, 4, 5, 0, 1.1, 0.85, 1.25, no, si},     // stRnB
}};

int32_t CountStili() { return static_cast<int32_t>(TabellaStiliMidi.size()); }

std::string NomeStile(TStileMidi stile) {
    static const char* const nomi[] = {"Rock",  "Funk",          "Pop",           "Jazz",           "Ballad",
                                       "Elettronica", "Blues",   "Disco / Dance", "Latin / Bossa",  "Country / Folk",
                                       "Reggae / Ska", "House",  "Hip Hop",       "R&B"};
    const auto indice = static_cast<int32_t>(stile);
    // Needs a name for each row of the table, as the bound comes from the table and not from this
    // list.
    return indice >= 0 && indice < CountStili() ? nomi[indice] : "Originale";
}

TStileMidi StileDaIndice(int32_t indice) {
    return indice >= 0 && indice < CountStili() ? static_cast<TStileMidi>(indice) : stPop;
}
