#pragma once

// A rational approximation of tanh that reaches exactly +-1 at +-3 and stays there.
double SaturazioneMorbida(double x);
// The tube curve: the soft curve biased to 0.3 so that it bends positive and negative halves
// differently (even harmonics), shifted back through 0 and scaled to a slope of about 1 there.
double SaturazioneValvola(double x);

extern const double ValvolaT0;  // tanh(0.3)
extern const double ValvolaG;   // 1 / (0.8 x (1 - ValvolaT0^2))
