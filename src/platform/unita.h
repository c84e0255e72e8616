#pragma once

namespace platform {

// Conversions between the units of levels and pitch. They carry no guard: log10 of 0 gives
// -inf and of a negative value NaN, so each caller keeps its own floor for silence where its
// rule names one.

// Amplitude: 10^(db/20) and 20 log10(guadagno).
double GuadagnoDaDb(double db);
double DbDaGuadagno(double guadagno);

// Power (energy sums, mean squares): 10^(db/10) and 10 log10(potenza).
double PotenzaDaDb(double db);
double DbDaPotenza(double potenza);

// The General MIDI volume law for velocities and controller values: a gain in dB is 40 log10
// of the ratio of two values, so a value ratio is 10^(db/40).
double RapportoMidiDaDb(double db);
double DbDaRapportoMidi(double rapporto);

// Frequency ratio of a pitch offset in cents: 2^(centesimi/1200).
double RapportoDaCentesimi(double centesimi);

}  // namespace platform
