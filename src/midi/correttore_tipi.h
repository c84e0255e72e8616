#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "midi/evento_midi.h"
#include "midi/tempo_bend.h"

// Data of one run of the expression corrector (CorreggiEspressioneFiati) and the passes it
// calls. Every pass works in memory on the tracks the driver read; the driver alone reads
// and writes files. The passes of the instrument groups are declared here so that the pass
// order (correttore_ordine.cpp) can call each one as soon as it exists.

// One flag per channel 0-15: the channels a pass works on.
using TCanaliPasso = std::array<bool, 16>;

// One value per channel 0-15.
using TValoriCanale = std::array<int32_t, 16>;

// Deletion marks of a track, one per event (true: remove the event when the track is
// rebuilt).
using TMarcheEventi = std::vector<bool>;

// How the corrector treats a channel, from its first program. Lengths in 1/480 of a quarter
// note (TickDaUnita turns them into ticks).
struct TProfiloCorrezione {
    bool Legato = false;
    int32_t SogliaLegato = 0;
    int32_t DurataMinimaLegato = 0;
    int32_t DurataMinima = 0;
    int32_t CodaRilascio = 0;
    bool VibratoBend = false;
    bool LimitaCaduteCC11 = false;
    bool Chitarra = false;
};

// Counts of one channel, taken before and after the correction for the report.
struct TStatisticheCanale {
    int32_t NumCC11 = 0;
    int32_t NumCC1 = 0;
    int32_t NumBend = 0;
    int32_t NumNote = 0;
    int32_t SommaVelocity = 0;
    int64_t SommaCC11 = 0;
    int64_t EscursioneCC11 = 0;
    int64_t SommaDurate = 0;
};

using TStatisticheCanali = std::array<TStatisticheCanale, 16>;

// Everything one run works on. Tracce are changed in place by the passes.
struct TCorsaCorrettore {
    std::vector<TArrayEventi> Tracce;
    int32_t Divisione = 480;
    TMappaTempo MappaTempo;
    TValoriCanale PrimoProgramma{};  // 0-127 once the song facts are taken
    TCanaliPasso NonBatteria{};      // every channel but 9
    std::array<TProfiloCorrezione, 16> Profili{};
    bool WheelSfz = false;
    // The group letters as they were when the run started.
    std::string Gruppi;
    // Lines of this run's report; the driver appends them to ChiusureFiatiRapporto in one
    // piece, so runs on different threads never interleave their lines.
    std::string Rapporto;

    // Work of the in-line passes on the track being corrected: deletion marks (one per event)
    // and the events the vibrato pass queues in front of the kept ones.
    TMarcheEventi Marche;
    TArrayEventi Accodati;
};

// True when the letter occurs in the run's group letters (case-sensitive).
bool LetteraAttiva(const TCorsaCorrettore& corsa, char lettera);

// Units of 1/480 of a quarter note in ticks: units x divisione div 480, at least 1 for a
// positive number of units.
int64_t TickDaUnita(int32_t unita, int32_t divisione);

// ---------------------------------------------------------------------------------------
// Channel selections the driver hands to the passes (never channel 9).

// Channels whose profile has Chitarra.
TCanaliPasso CanaliChitarra(const TCorsaCorrettore& corsa);
// Channels whose first program lies in da..a while the letter is on.
TCanaliPasso CanaliProgramma(const TCorsaCorrettore& corsa, int32_t da, int32_t a, char lettera);
// The guitar pitch-wheel selection: Chitarra and first program 24-31.
TCanaliPasso CanaliWheelChitarra(const TCorsaCorrettore& corsa);
// Guitars, and basses (32-39) while letter B is on.
TCanaliPasso CanaliChitarraBasso(const TCorsaCorrettore& corsa);

// ---------------------------------------------------------------------------------------
// Passes of the driver's own group (repair of repeated notes, note lengths, vibrato, CC11,
// pads, wind closures). Each works on one track of the run.

void RiparaNoteRipetute(TCorsaCorrettore& corsa, TArrayEventi& traccia);
void CorreggiLunghezzeNote(TCorsaCorrettore& corsa, TArrayEventi& traccia);
void RegolaVibratoTraccia(TCorsaCorrettore& corsa, TArrayEventi& traccia);
void LimitaCaduteCC11Traccia(TCorsaCorrettore& corsa, TArrayEventi& traccia);
void RiarticolaBendPad(TArrayEventi& traccia, const TCanaliPasso& canali, const TMappaTempo& mappa,
                       int32_t divisione);
void ChiusureFrasiFiati(TCorsaCorrettore& corsa);

// ---------------------------------------------------------------------------------------
// Guitar pitch-bend passes. The first three keep the track's order and only change values;
// the last two sort the track, renumber Ordine to index x 4 and rebuild it when they add.

void RimuoviBendEccessiviChitarra(TArrayEventi& traccia, const TCanaliPasso& canali);
void RimuoviMicroBendChitarra(TArrayEventi& traccia, const TCanaliPasso& canali);
// coda: TickDaUnita(40).
void AllineaBendSemitonoChitarra(TArrayEventi& traccia, const TCanaliPasso& canali, int64_t coda);
void RiordinaBendChitarra(TArrayEventi& traccia, const TCanaliPasso& canali, const TMappaTempo& mappa,
                          int32_t divisione);
void RilasciaBendResiduiChitarra(TArrayEventi& traccia, const TCanaliPasso& canali, const TMappaTempo& mappa,
                                 int32_t divisione);

// Guitar pitch-wheel correction. traccia is one of tracce (the run's tracks). contatore
// grows by one per gesture removed or cut. Report lines go to rapporto.
void CorreggiWheelChitarra(TArrayEventi& traccia, const TCanaliPasso& canali, const TMappaTempo& mappa,
                           int32_t divisione, int32_t& contatore, bool wheelSfz,
                           const std::vector<TArrayEventi>& tracce, std::string& rapporto);
void RapportoWheelChitarra(const std::vector<TArrayEventi>& tracce, const TCanaliPasso& canali,
                           const TMappaTempo& mappa, int32_t divisione, std::string& rapporto);

// Optional passes of letters X and Z; canali: every channel but 9.
void AppiattisciTremoloCC11(TArrayEventi& traccia, const TCanaliPasso& canali, const TMappaTempo& mappa,
                            int32_t divisione);
void AggiungiCrescendoNoteLunghe(TArrayEventi& traccia, const TCanaliPasso& canali,
                                 const TValoriCanale& primoProgramma, const TMappaTempo& mappa,
                                 int32_t divisione);

// ---------------------------------------------------------------------------------------
// Guitar figure, chord and slide passes.

// Only sets marks (the driver's marks of the track); does nothing when marche is shorter
// than the track. gapMassimo TickDaUnita(40), gapBreve TickDaUnita(3), notaBreve
// TickDaUnita(60).
void UnisciRibattutiChitarraDistorta(const TArrayEventi& traccia, const TCanaliPasso& canali,
                                     TMarcheEventi& marche, int64_t gapMassimo, int64_t gapBreve,
                                     int64_t notaBreve);
// finestraAccordo: TickDaUnita(30). tracceCorrezione: the run's tracks (traccia is one of
// them), looked at for the thirds of the other channels.
void CorreggiTerzeAccordiChitarra(TArrayEventi& traccia, const TCanaliPasso& canali, int64_t finestraAccordo,
                                  int32_t divisione, const std::vector<TArrayEventi>& tracceCorrezione);
void DiradaFigureVelociChitarre(TArrayEventi& traccia, const TCanaliPasso& canali, const TMappaTempo& mappa,
                                int32_t divisione);
// canali: guitars and basses; chitarre: the guitars alone.
void ConvertiScivolate(TArrayEventi& traccia, const TCanaliPasso& canali, const TCanaliPasso& chitarre,
                       const TMappaTempo& mappa, int32_t divisione);
void AssorbiAbbellimentiAccordo(TArrayEventi& traccia, const TCanaliPasso& canali, const TMappaTempo& mappa,
                                int32_t divisione);

// ---------------------------------------------------------------------------------------
// Bass, wind and chromatic-percussion passes.

void BendInNoteBasso(TArrayEventi& traccia, const TCanaliPasso& canali, const TMappaTempo& mappa,
                     int32_t divisione);
// fiati: programs 56-87 with F; ottoni: those with program 61-63.
void NeutralizzaBendAccordiFiati(TArrayEventi& traccia, const TCanaliPasso& fiati, const TCanaliPasso& ottoni,
                                 const TMappaTempo& mappa, int32_t divisione);
// ance: programs 56-71 with F (scaled); percussioni: programs 8-15 with F (only left out of
// the reference velocity).
void BilanciaVelocityFiati(std::vector<TArrayEventi>& tracce, const TCanaliPasso& ance,
                           const TCanaliPasso& percussioni, int32_t divisione);
