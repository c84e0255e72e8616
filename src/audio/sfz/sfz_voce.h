#pragma once
#include <array>
#include <cstdint>

#include "audio/sfz/sfz_campione.h"
#include "audio/sfz/sfz_filtro.h"
#include "audio/sfz/sfz_inviluppo.h"
#include "audio/sfz/sfz_lfo.h"
#include "audio/sfz/sfz_regione.h"

// One sounding region, rendered in control blocks through named stages: the control values
// (pitch envelope, LFOs, controllers), the sample read at the note's pitch through a
// four-point Hermite interpolation, the amplitude envelope, and one pass of the low-pass
// filter with the stereo gains, which glide towards their target so that a controller step
// does not click.

// Shortest amplitude release, so that a note end never clicks.
constexpr double kRilascioMinimoSfz = 0.001;
// Length of the fade of a voice cut short by a choke group or all sound off.
constexpr double kRilascioRapidoSfz = 0.006;
// A voice past its attack whose output falls below this gain (-90 dB) is over.
constexpr double kSogliaSilenzioSfz = 3.1622776601683795e-5;

// The controller values of a channel as the modulations read them, 0-127.
using TControlliSfz = std::array<uint8_t, 128>;

// Where a voice is in its life. A voice cut short before its note off stays Fermata only
// until that note off, which still releases its filter and pitch envelopes and ends a
// loop_sustain as for a sounding voice; a held or released voice that is cut short keeps its
// state, the short fade running on its amplitude envelope.
enum class TVitaVoceSfz : uint8_t {
    Libera,           // plays nothing, ready for a new note
    Suona,            // started, its note off not come yet
    TenutaDalPedale,  // note off came while the sustain pedal was down
    Rilasciata,       // note off (and pedal up) reached it
    Fermata,          // cut short by a choke group or all sound off while sounding
};

struct TVoceSfz {
    TVitaVoceSfz Vita = TVitaVoceSfz::Libera;
    const TRegioneSfz* R = nullptr;
    const TCampioneSfz* Campione = nullptr;
    uint8_t Canale = 0, Nota = 0, Velocita = 0;
    bool IgnoraNoteOff = false;    // one_shot and release-triggered voices
    uint64_t Ordine = 0;           // start order, for stealing
    double Posizione = 0.0;        // sample frames
    double PassoBase = 0.0;        // sample frames per output frame at the note's pitch
    int64_t Inizio = 0, Fine = 0;  // where a count restarts; one past the last frame played
    int64_t Ripetizioni = 0;       // restarts of count still to come
    bool Loop = false;
    bool LoopSoloTenuta = false;  // loop_sustain: no more looping once released
    int64_t LoopInizio = 0, LoopFine = 0;
    int64_t GiriLoop = 0;  // rounds of loop_count still to play; 0 endless
    TStatoInviluppoSfz Amp, Fil, Pitch;
    bool ConFiltro = false;
    TFiltroVoceSfz Filtro;
    std::array<TStatoLfoSfz, kLfoV1 + kMassimoLfoV2> Lfo{};
    int NumLfo = 0;
    double GuadagnoLfo = 1.0;  // the volume LFOs' gain at the end of the last block
    // The controllers' share: pitch and cutoff in cents, volume in dB, pan -2..2.
    double CentesimiCc = 0.0, CutoffCc = 0.0, VolumeCc = 0.0, PanCc = 0.0;
    double GuadagnoVelocita = 1.0;  // the velocity curve and the region's volume
    double Sinistro = 0.0, Destro = 0.0;
    double ObiettivoSinistro = 0.0, ObiettivoDestro = 0.0;

    bool Attiva() const { return Vita != TVitaVoceSfz::Libera; }
    bool Rilasciata() const { return Vita == TVitaVoceSfz::Rilasciata; }
};

struct TAvvioVoceSfz {
    const TRegioneSfz* Regione = nullptr;
    const TCampioneSfz* Campione = nullptr;
    uint8_t Canale = 0, Nota = 0, Velocita = 0;
    bool DaRilascio = false;  // started by a note off (trigger=release)
    uint64_t Ordine = 0;
    const TControlliSfz* Controlli = nullptr;  // the channel's, at the note-on
    double Caso = 0.5;  // 0-1, the draw of pitch_random
};

// Velocity gain of amp_veltrack (-1..1) on the square law curve.
double GuadagnoVelocitaSfz(double veltrack, int velocita);

// False when the region plays nothing (its offset past the sample's end, end=-1).
bool AvviaVoceSfz(TVoceSfz& v, const TAvvioVoceSfz& a, double frequenza);
// The controllers' share of pitch, cutoff, volume, pan and LFO depths, from the channel's
// values now.
void ModulaVoceSfz(TVoceSfz& v, const TControlliSfz& controlli);
// Gain targets from the channel's gain and pan (-1..1); `subito` skips the glide.
void GuadagniVoceSfz(TVoceSfz& v, double guadagnoCanale, double panCanale, bool subito);
void RilasciaVoceSfz(TVoceSfz& v);
void FermaVoceSfz(TVoceSfz& v, double frequenza);

// Adds `frame` frames of the voice to the buffers, `centesimi` being the channel's pitch
// bend and tuning. False once the voice has ended (it is then inactive).
bool RenderVoceSfz(TVoceSfz& v, double centesimi, float* sinistro, float* destro, int frame, double frequenza);
