// The order of the expression corrector's passes, in one table. To wire a pass in, write its
// adapter below (the selection it gets and its arguments) and put the adapter's address in
// its row instead of nullptr. Rows without an adapter are skipped.
#include "midi/correttore_ordine.h"

#include <array>

namespace {

// Gives a reference into the run, so a pass edits the track in place. The index is not checked and
// must be below Tracce.size().
TArrayEventi& Traccia(TCorsaCorrettore& corsa, size_t i) { return corsa.Tracce[i]; }

// ---- Adapters -------------------------------------------------------------------------

void Ripetute(TCorsaCorrettore& corsa, size_t i) {
    // The letter is tested here because the repair itself only leaves out the drum channel. It
    // works with its own queue and marks, not with those of the run.
    if (LetteraAttiva(corsa, 'R')) RiparaNoteRipetute(corsa, Traccia(corsa, i));
}

// No letter is tested here or in the next two adapters: the group letters have already shaped
// corsa.Profili, which travels with the run.
void LunghezzeNote(TCorsaCorrettore& corsa, size_t i) { CorreggiLunghezzeNote(corsa, Traccia(corsa, i)); }

void VibratoBend(TCorsaCorrettore& corsa, size_t i) { RegolaVibratoTraccia(corsa, Traccia(corsa, i)); }

void CaduteCC11(TCorsaCorrettore& corsa, size_t i) { LimitaCaduteCC11Traccia(corsa, Traccia(corsa, i)); }

void Pad(TCorsaCorrettore& corsa, size_t i) {
    // With P off the channel selection is empty, but the pass is still called.
    RiarticolaBendPad(Traccia(corsa, i), CanaliProgramma(corsa, 88, 95, 'P'), corsa.MappaTempo, corsa.Divisione);
}

// Works on the whole song, so the track index is ignored.
void Chiusure(TCorsaCorrettore& corsa, size_t) { ChiusureFrasiFiati(corsa); }

// Guitar wheel passes and the optional X and Z passes.

void TremoloCC11(TCorsaCorrettore& corsa, size_t i) {
    // X belongs to no program group. It switches the whole pass, which then gets every melodic
    // channel whatever its program.
    if (LetteraAttiva(corsa, 'X'))
        AppiattisciTremoloCC11(Traccia(corsa, i), corsa.NonBatteria, corsa.MappaTempo, corsa.Divisione);
}

void CrescendoNoteLunghe(TCorsaCorrettore& corsa, size_t i) {
    // Like X, Z is a plain switch. The programs passed along are already settled: a channel
    // without a program change counts as 0.
    if (LetteraAttiva(corsa, 'Z'))
        AggiungiCrescendoNoteLunghe(Traccia(corsa, i), corsa.NonBatteria, corsa.PrimoProgramma, corsa.MappaTempo,
                                    corsa.Divisione);
}

void BendEccessivi(TCorsaCorrettore& corsa, size_t i) {
    // This guitar bend pass and the others that test WheelSfz this way are left out of the SFZ
    // variant, where the wheel correction has already run before the per-track loop.
    if (!corsa.WheelSfz) RimuoviBendEccessiviChitarra(Traccia(corsa, i), CanaliChitarra(corsa));
}

void MicroBend(TCorsaCorrettore& corsa, size_t i) {
    if (!corsa.WheelSfz) RimuoviMicroBendChitarra(Traccia(corsa, i), CanaliChitarra(corsa));
}

void BendSemitono(TCorsaCorrettore& corsa, size_t i) {
    // The 40 is in units of 1/480 of a quarter note, so the distance keeps its musical length: 40
    // ticks at division 480, 80 at 960, 8 at 96.
    if (!corsa.WheelSfz)
        AllineaBendSemitonoChitarra(Traccia(corsa, i), CanaliChitarra(corsa), TickDaUnita(40, corsa.Divisione));
}

void WheelChitarra(TCorsaCorrettore& corsa, size_t i) {
    // Starts from 0 for each track and is dropped after the call; nothing is totalled over the
    // song.
    int32_t contatore = 0;
    // The whole song goes along with the track, which is itself one of corsa.Tracce. The report is
    // handed over too, so lines from here can stand ahead of the statistics.
    CorreggiWheelChitarra(Traccia(corsa, i), CanaliWheelChitarra(corsa), corsa.MappaTempo, corsa.Divisione,
                          contatore, corsa.WheelSfz, corsa.Tracce, corsa.Rapporto);
}

void WheelChitarraSfz(TCorsaCorrettore& corsa, size_t i) {
    // The table has two rows for the wheel correction, and opposite tests in this adapter and the
    // next let just one of them act in a run. This one works before the driver sorts the tracks.
    if (corsa.WheelSfz) WheelChitarra(corsa, i);
}

void WheelChitarraSenzaSfz(TCorsaCorrettore& corsa, size_t i) {
    if (!corsa.WheelSfz) WheelChitarra(corsa, i);
}

void RiordinaBend(TCorsaCorrettore& corsa, size_t i) {
    if (!corsa.WheelSfz)
        RiordinaBendChitarra(Traccia(corsa, i), CanaliChitarra(corsa), corsa.MappaTempo, corsa.Divisione);
}

void BendResidui(TCorsaCorrettore& corsa, size_t i) {
    if (!corsa.WheelSfz)
        RilasciaBendResiduiChitarra(Traccia(corsa, i), CanaliChitarra(corsa), corsa.MappaTempo, corsa.Divisione);
}

void RapportoWheel(TCorsaCorrettore& corsa, size_t) {
    // Appends straight to the report, which is why its row sits in the phase after the statistics
    // lines.
    RapportoWheelChitarra(corsa.Tracce, CanaliWheelChitarra(corsa), corsa.MappaTempo, corsa.Divisione, corsa.Rapporto);
}

// Guitar figure, chord and slide passes, the bass pass and the wind passes.

void RibattutiDistorta(TCorsaCorrettore& corsa, size_t i) {
    TCanaliPasso canali = CanaliChitarra(corsa);
    const TCanaliPasso distorte = CanaliProgramma(corsa, 29, 30, 'C');
    // Keeps the guitar channels whose first program is 29 or 30. With C off both selections are
    // empty, so no channel is left.
    for (size_t c = 0; c < canali.size(); ++c) canali[c] = canali[c] && distorte[c];
    TArrayEventi& traccia = Traccia(corsa, i);
    // The marks are the driver's for the whole track, whether or not an earlier pass set any.
    corsa.Marche.resize(traccia.size(), false);
    // The limits scale with the division, but never down to nothing: at division 96 the 3 units
    // would come to 0 ticks and are raised to 1.
    UnisciRibattutiChitarraDistorta(traccia, canali, corsa.Marche, TickDaUnita(40, corsa.Divisione),
                                    TickDaUnita(3, corsa.Divisione), TickDaUnita(60, corsa.Divisione));
}

void TerzeAccordi(TCorsaCorrettore& corsa, size_t i) {
    // Gets all the tracks besides its own, so notes of a chord spread over several tracks can be
    // looked up.
    CorreggiTerzeAccordiChitarra(Traccia(corsa, i), CanaliChitarra(corsa), TickDaUnita(30, corsa.Divisione),
                                 corsa.Divisione, corsa.Tracce);
}

void FigureVeloci(TCorsaCorrettore& corsa, size_t i) {
    DiradaFigureVelociChitarre(Traccia(corsa, i), CanaliChitarra(corsa), corsa.MappaTempo, corsa.Divisione);
}

void Scivolate(TCorsaCorrettore& corsa, size_t i) {
    // The first selection takes guitars and basses, the second guitars alone. With B off the two
    // are the same.
    ConvertiScivolate(Traccia(corsa, i), CanaliChitarraBasso(corsa), CanaliChitarra(corsa), corsa.MappaTempo,
                      corsa.Divisione);
}

void Abbellimenti(TCorsaCorrettore& corsa, size_t i) {
    AssorbiAbbellimentiAccordo(Traccia(corsa, i), CanaliChitarraBasso(corsa), corsa.MappaTempo, corsa.Divisione);
}

void Basso(TCorsaCorrettore& corsa, size_t i) {
    // Chosen by the first program of the channel: a channel that changes to a bass later in the
    // song is not included.
    BendInNoteBasso(Traccia(corsa, i), CanaliProgramma(corsa, 32, 39, 'B'), corsa.MappaTempo, corsa.Divisione);
}

void BendAccordiFiati(TCorsaCorrettore& corsa, size_t i) {
    // The second range lies inside the first, so a channel on program 61 is in both selections and
    // one on 70 only in the first.
    NeutralizzaBendAccordiFiati(Traccia(corsa, i), CanaliProgramma(corsa, 56, 87, 'F'),
                                CanaliProgramma(corsa, 61, 63, 'F'), corsa.MappaTempo, corsa.Divisione);
}

void VelocityFiati(TCorsaCorrettore& corsa, size_t) {
    // Programs 8 to 15 have no profile of their own; F only switches their selection on here. Both
    // selections are empty when F is off.
    BilanciaVelocityFiati(corsa.Tracce, CanaliProgramma(corsa, 56, 71, 'F'), CanaliProgramma(corsa, 8, 15, 'F'),
                          corsa.Divisione);
}

// ---- The order ------------------------------------------------------------------------

using enum TFasePasso;

// The row order is the run order within a phase, while the phases follow the driver's calls, so
// moving a row to another phase also changes what has been sorted and rebuilt before it runs.
constexpr std::array kOrdine{
    // With WheelSfz the guitar wheel correction comes first of all.
    TPassoCorrettore{"CorreggiWheelChitarra (wheelSfz)", fpPrimaDelleTracce, WheelChitarraSfz},

    // Per track, after the track is sorted.
    TPassoCorrettore{"AppiattisciTremoloCC11 (X)", fpNellaTraccia, TremoloCC11},
    TPassoCorrettore{"AggiungiCrescendoNoteLunghe (Z)", fpNellaTraccia, CrescendoNoteLunghe},
    TPassoCorrettore{"RiparaNoteRipetute (R)", fpNellaTraccia, Ripetute},
    TPassoCorrettore{"CorreggiLunghezzeNote", fpNellaTraccia, LunghezzeNote},
    TPassoCorrettore{"RegolaVibratoBend", fpNellaTraccia, VibratoBend},
    TPassoCorrettore{"LimitaCaduteCC11", fpNellaTraccia, CaduteCC11},
    TPassoCorrettore{"RimuoviBendEccessiviChitarra", fpNellaTraccia, BendEccessivi},
    TPassoCorrettore{"RimuoviMicroBendChitarra", fpNellaTraccia, MicroBend},
    TPassoCorrettore{"AllineaBendSemitonoChitarra", fpNellaTraccia, BendSemitono},
    TPassoCorrettore{"UnisciRibattutiChitarraDistorta", fpNellaTraccia, RibattutiDistorta},
    TPassoCorrettore{"CorreggiTerzeAccordiChitarra", fpNellaTraccia, TerzeAccordi},

    // After the per-track loop, each over every track in turn.
    TPassoCorrettore{"RiarticolaBendPad (P)", fpSuOgniTraccia, Pad},
    TPassoCorrettore{"CorreggiWheelChitarra", fpSuOgniTraccia, WheelChitarraSenzaSfz},
    TPassoCorrettore{"RiordinaBendChitarra", fpSuOgniTraccia, RiordinaBend},
    TPassoCorrettore{"RilasciaBendResiduiChitarra", fpSuOgniTraccia, BendResidui},
    TPassoCorrettore{"DiradaFigureVelociChitarre", fpSuOgniTraccia, FigureVeloci},
    TPassoCorrettore{"ConvertiScivolate", fpSuOgniTraccia, Scivolate},
    TPassoCorrettore{"AssorbiAbbellimentiAccordo", fpSuOgniTraccia, Abbellimenti},
    TPassoCorrettore{"BendInNoteBasso (B)", fpSuOgniTraccia, Basso},
    TPassoCorrettore{"NeutralizzaBendAccordiFiati (F)", fpSuOgniTraccia, BendAccordiFiati},

    // Once over the whole song.
    TPassoCorrettore{"BilanciaVelocityFiati (F)", fpSullaCanzone, VelocityFiati},
    TPassoCorrettore{"ChiusureFrasiFiati", fpSullaCanzone, Chiusure},

    // After the statistics lines of the report.
    TPassoCorrettore{"RapportoWheelChitarra", fpDopoIlRapporto, RapportoWheel},
};

}  // namespace

// The view stays valid for the whole program, because the table is a constant with static storage.
std::span<const TPassoCorrettore> OrdinePassiCorrettore() { return kOrdine; }

void EseguiFase(TCorsaCorrettore& corsa, TFasePasso fase) {
    // fpNellaTraccia is not among these: asked for here, it would run its passes on track 0 alone,
    // without the sort and rebuild around them.
    const bool perTraccia = fase == fpPrimaDelleTracce || fase == fpSuOgniTraccia;
    for (const TPassoCorrettore& p : kOrdine) {
        if (p.Fase != fase || p.Esegui == nullptr) continue;
        if (!perTraccia) {
            // The 0 is a placeholder that song-wide adapters ignore, so they are called even when
            // the song has no tracks.
            p.Esegui(corsa, 0);
            continue;
        }
        // The track loop is the inner one, so a pass has finished with the whole song before the
        // next begins.
        for (size_t i = 0; i < corsa.Tracce.size(); ++i) p.Esegui(corsa, i);
    }
}

// The caller must have sorted the track and emptied Marche and Accodati; what the passes leave in
// them is for the caller's rebuild.
void EseguiPassiTraccia(TCorsaCorrettore& corsa, size_t traccia) {
    for (const TPassoCorrettore& p : kOrdine)
        if (p.Fase == fpNellaTraccia && p.Esegui != nullptr) p.Esegui(corsa, traccia);
}
