/*
 * Converts levels and pitch with closed formulas; the two functions of each decibel pair undo each
 * other.
 */
#include "platform/unita.h"

#include <cmath>

namespace platform {

// 6 dB gives about 1.995, -20 dB gives 0.1.
double GuadagnoDaDb(double db) { return std::pow(10.0, db / 20.0); }

double DbDaGuadagno(double guadagno) { return 20.0 * std::log10(guadagno); }

double PotenzaDaDb(double db) { return std::pow(10.0, db / 10.0); }

double DbDaPotenza(double potenza) { return 10.0 * std::log10(potenza); }

double RapportoMidiDaDb(double db) { return std::pow(10.0, db / 40.0); }

double DbDaRapportoMidi(double rapporto) { return 40.0 * std::log10(rapporto); }

// 1200 cents give 2, 100 cents about 1.0595.
double RapportoDaCentesimi(double centesimi) { return std::exp2(centesimi / 1200.0); }

}  // namespace platform
