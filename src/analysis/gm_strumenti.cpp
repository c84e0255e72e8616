/*
 * Gives General MIDI programs their Italian display names and a family number, and derives a
 * volume gain from average polyphony. The functions keep no state and accept out-of-range input.
 */
#include "analysis/gm_strumenti.h"

#include <algorithm>
#include <cmath>

// The position is the zero-based program number, so the order must not change. A dropped entry
// would still compile: it would shift the names after it and leave the last one empty.
const std::array<std::string_view, 128> GMInstrumentNames = {
    "Piano acustico a coda", "Piano acustico brillante", "Piano elettrico a coda", "Piano Honky-tonk",
    "Piano elettrico 1", "Piano elettrico 2", "Clavicembalo", "Clavinet",
    "Celesta", "Glockenspiel", "Carillon", "Vibrafono",
    "Marimba", "Xilofono", "Campane tubolari", "Dulcimer",
    "Organo Drawbar", "Organo percussivo", "Organo rock", "Organo da chiesa",
    "Organo a bocchette (reed)", "Fisarmonica", "Armonica", "Fisarmonica tango",
    "Chitarra acustica (nylon)", "Chitarra acustica (acciaio)", "Chitarra elettrica (jazz)",
    "Chitarra elettrica (pulita)", "Chitarra elettrica (muta)", "Chitarra overdrive", "Chitarra distorta",
    "Armonici di chitarra",
    "Basso acustico", "Basso elettrico (dita)", "Basso elettrico (plettro)", "Basso fretless",
    "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2",
    "Violino", "Viola", "Violoncello", "Contrabbasso",
    "Archi tremolo", "Archi pizzicato", "Arpa orchestrale", "Timpani",
    "Sezione archi 1", "Sezione archi 2", "Synth Strings 1", "Synth Strings 2",
    "Coro \"Aah\"", "Coro \"Ooh\"", "Voce sintetica", "Orchestra Hit",
    "Tromba", "Trombone", "Tuba", "Tromba con sordina",
    "Corno francese", "Sezione ottoni", "Synth Brass 1", "Synth Brass 2",
    "Sax soprano", "Sax contralto", "Sax tenore", "Sax baritono",
    "Oboe", "Corno inglese", "Fagotto", "Clarinetto",
    "Ottavino", "Flauto", "Flauto dolce", "Flauto di Pan",
    "Bottiglia soffiata", "Shakuhachi", "Fischietto", "Ocarina",
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)",
    "Lead 5 (charang)", "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass+lead)",
    "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)", "Pad 4 (choir)",
    "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
    "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)",
    "FX 5 (brightness)", "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)",
    "Sitar", "Banjo", "Shamisen", "Koto",
    "Kalimba", "Cornamusa", "Fiddle", "Shanai",
    "Campanellino", "Agogo", "Steel Drums", "Woodblock",
    "Tamburo Taiko", "Tom melodico", "Synth Drum", "Piatto inverso",
    "Rumore tasti chitarra", "Rumore di respiro", "Risacca", "Cinguettio uccelli",
    "Squillo telefono", "Elicottero", "Applausi", "Sparo",
};

std::string NomeStrumentoGM(int32_t programma) {
    // The test must precede the cast, which would turn a negative program into a huge index.
    if (programma < 0 || programma > 127) return "";
    return std::string(GMInstrumentNames[static_cast<size_t>(programma)]);
}

int32_t FamigliaStrumentoGM(int32_t programma) {
    if (programma < 0 || programma > 127) return -1;
    // Families are blocks of eight programs, except that 64-79 share family 8, so later blocks
    // move down by one: 72 gives min(9, 8) = 8, 80 gives 10 - 1 = 9 and 127 gives 15 - 1 = 14.
    return programma < 80 ? std::min(programma / 8, 8) : programma / 8 - 1;
}

double GainDaPolifonia(double polifoniaMedia) {
    constexpr double kSoglia = 1.3;
    // NaN needs its own test: it fails the comparison and would pass through the clamp into the
    // gain.
    if (std::isnan(polifoniaMedia) || polifoniaMedia <= kSoglia) return 1.0;
    // Each extra voice above 1.3 costs 0.05, down to a floor of 0.9: a polyphony of 2.3 gives
    // 0.95, and from 3.3 upwards the gain stays at 0.9.
    return std::clamp(1.0 - (polifoniaMedia - kSoglia) * 0.05, 0.9, 1.0);
}
