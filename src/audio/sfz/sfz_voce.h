#pragma once
#include <cstdint>

#include "audio/sfz/sfz_campione.h"
#include "audio/sfz/sfz_filtro.h"
#include "audio/sfz/sfz_inviluppo.h"
#include "audio/sfz/sfz_regione.h"

// One sounding region: its sample read at the note's pitch through a four-point Hermite
// interpolation, the amplitude envelope, the low-pass filter with its envelope, the pitch
// envelope, and the stereo gains, which glide towards their target so that a controller
// step does not click.

// Shortest amplitude release, so that a note end never clicks.
constexpr double kRilascioMinimoSfz = 0.001;
// Length of the fade of a voice cut short by a choke group or all sound off.
constexpr double kRilascioRapidoSfz = 0.006;

struct TVoceSfz {
    bool Attiva = false;
    const TRegioneSfz* R = nullptr;
    const TCampioneSfz* Campione = nullptr;
    uint8_t Canale = 0, Nota = 0;
    bool Rilasciata = false;       // note off (and pedal up) reached it
    bool TenutaDalPedale = false;  // note off came while the sustain pedal was down
    bool IgnoraNoteOff = false;    // one_shot and release-triggered voices
    bool Fermata = false;          // cut short by a choke group or all sound off
    uint64_t Ordine = 0;           // start order, for stealing
    double Posizione = 0.0;        // sample frames
    double PassoBase = 0.0;        // sample frames per output frame at the note's pitch
    bool Loop = false;
    bool LoopSoloTenuta = false;  // loop_sustain: no more looping once released
    int64_t LoopInizio = 0, LoopFine = 0;
    TStatoInviluppoSfz Amp, Fil, Pitch;
    bool ConFiltro = false;
    TFiltroVoceSfz Filtro;
    double GuadagnoVelocita = 1.0;  // the velocity curve and the region's volume
    double Sinistro = 0.0, Destro = 0.0;
    double ObiettivoSinistro = 0.0, ObiettivoDestro = 0.0;
};

struct TAvvioVoceSfz {
    const TRegioneSfz* Regione = nullptr;
    const TCampioneSfz* Campione = nullptr;
    uint8_t Canale = 0, Nota = 0, Velocita = 0;
    bool DaRilascio = false;  // started by a note off (trigger=release)
    uint64_t Ordine = 0;
};

// Velocity gain of amp_veltrack (-1..1) on the square law curve.
double GuadagnoVelocitaSfz(double veltrack, int velocita);

// False when the region's offset lies past the sample's end (nothing to play).
bool AvviaVoceSfz(TVoceSfz& v, const TAvvioVoceSfz& a, double frequenza);
// Gain targets from the channel's gain and pan (-1..1); `subito` skips the glide.
void GuadagniVoceSfz(TVoceSfz& v, double guadagnoCanale, double panCanale, bool subito);
void RilasciaVoceSfz(TVoceSfz& v);
void FermaVoceSfz(TVoceSfz& v, double frequenza);

// Adds `frame` frames of the voice to the buffers, `centesimi` being the channel's pitch
// bend and tuning. False once the voice has ended (it is then inactive).
bool RenderVoceSfz(TVoceSfz& v, double centesimi, float* sinistro, float* destro, int frame, double frequenza);
