// The order of the expression corrector's passes, in one table. To wire a pass in, write its
// adapter below (the selection it gets and its arguments) and put the adapter's address in
// its row instead of nullptr. Rows without an adapter are skipped.
#include "midi/correttore_ordine.h"

#include <array>

namespace {

TArrayEventi& Traccia(TCorsaCorrettore& corsa, size_t i) { return corsa.Tracce[i]; }

// ---- Adapters -------------------------------------------------------------------------

void Ripetute(TCorsaCorrettore& corsa, size_t i) {
    if (LetteraAttiva(corsa, 'R')) RiparaNoteRipetute(corsa, Traccia(corsa, i));
}

void LunghezzeNote(TCorsaCorrettore& corsa, size_t i) { CorreggiLunghezzeNote(corsa, Traccia(corsa, i)); }

void VibratoBend(TCorsaCorrettore& corsa, size_t i) { RegolaVibratoTraccia(corsa, Traccia(corsa, i)); }

void CaduteCC11(TCorsaCorrettore& corsa, size_t i) { LimitaCaduteCC11Traccia(corsa, Traccia(corsa, i)); }

void Pad(TCorsaCorrettore& corsa, size_t i) {
    RiarticolaBendPad(Traccia(corsa, i), CanaliProgramma(corsa, 88, 95, 'P'), corsa.MappaTempo, corsa.Divisione);
}

void Chiusure(TCorsaCorrettore& corsa, size_t) { ChiusureFrasiFiati(corsa); }

// Guitar wheel passes and the optional X and Z passes.

void TremoloCC11(TCorsaCorrettore& corsa, size_t i) {
    if (LetteraAttiva(corsa, 'X'))
        AppiattisciTremoloCC11(Traccia(corsa, i), corsa.NonBatteria, corsa.MappaTempo, corsa.Divisione);
}

void CrescendoNoteLunghe(TCorsaCorrettore& corsa, size_t i) {
    if (LetteraAttiva(corsa, 'Z'))
        AggiungiCrescendoNoteLunghe(Traccia(corsa, i), corsa.NonBatteria, corsa.PrimoProgramma, corsa.MappaTempo,
                                    corsa.Divisione);
}

void BendEccessivi(TCorsaCorrettore& corsa, size_t i) {
    if (!corsa.WheelSfz) RimuoviBendEccessiviChitarra(Traccia(corsa, i), CanaliChitarra(corsa));
}

void MicroBend(TCorsaCorrettore& corsa, size_t i) {
    if (!corsa.WheelSfz) RimuoviMicroBendChitarra(Traccia(corsa, i), CanaliChitarra(corsa));
}

void BendSemitono(TCorsaCorrettore& corsa, size_t i) {
    if (!corsa.WheelSfz)
        AllineaBendSemitonoChitarra(Traccia(corsa, i), CanaliChitarra(corsa), TickDaUnita(40, corsa.Divisione));
}

void WheelChitarra(TCorsaCorrettore& corsa, size_t i) {
    int32_t contatore = 0;
    CorreggiWheelChitarra(Traccia(corsa, i), CanaliWheelChitarra(corsa), corsa.MappaTempo, corsa.Divisione,
                          contatore, corsa.WheelSfz, corsa.Tracce, corsa.Rapporto);
}

void WheelChitarraSfz(TCorsaCorrettore& corsa, size_t i) {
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
    RapportoWheelChitarra(corsa.Tracce, CanaliWheelChitarra(corsa), corsa.MappaTempo, corsa.Divisione, corsa.Rapporto);
}

// ---- The order ------------------------------------------------------------------------

using enum TFasePasso;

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
    TPassoCorrettore{"UnisciRibattutiChitarraDistorta", fpNellaTraccia, nullptr},
    TPassoCorrettore{"CorreggiTerzeAccordiChitarra", fpNellaTraccia, nullptr},

    // After the per-track loop, each over every track in turn.
    TPassoCorrettore{"RiarticolaBendPad (P)", fpSuOgniTraccia, Pad},
    TPassoCorrettore{"CorreggiWheelChitarra", fpSuOgniTraccia, WheelChitarraSenzaSfz},
    TPassoCorrettore{"RiordinaBendChitarra", fpSuOgniTraccia, RiordinaBend},
    TPassoCorrettore{"RilasciaBendResiduiChitarra", fpSuOgniTraccia, BendResidui},
    TPassoCorrettore{"DiradaFigureVelociChitarre", fpSuOgniTraccia, nullptr},
    TPassoCorrettore{"ConvertiScivolate", fpSuOgniTraccia, nullptr},
    TPassoCorrettore{"AssorbiAbbellimentiAccordo", fpSuOgniTraccia, nullptr},
    TPassoCorrettore{"BendInNoteBasso (B)", fpSuOgniTraccia, nullptr},
    TPassoCorrettore{"NeutralizzaBendAccordiFiati (F)", fpSuOgniTraccia, nullptr},

    // Once over the whole song.
    TPassoCorrettore{"BilanciaVelocityFiati (F)", fpSullaCanzone, nullptr},
    TPassoCorrettore{"ChiusureFrasiFiati", fpSullaCanzone, Chiusure},

    // After the statistics lines of the report.
    TPassoCorrettore{"RapportoWheelChitarra", fpDopoIlRapporto, RapportoWheel},
};

}  // namespace

std::span<const TPassoCorrettore> OrdinePassiCorrettore() { return kOrdine; }

void EseguiFase(TCorsaCorrettore& corsa, TFasePasso fase) {
    const bool perTraccia = fase == fpPrimaDelleTracce || fase == fpSuOgniTraccia;
    for (const TPassoCorrettore& p : kOrdine) {
        if (p.Fase != fase || p.Esegui == nullptr) continue;
        if (!perTraccia) {
            p.Esegui(corsa, 0);
            continue;
        }
        for (size_t i = 0; i < corsa.Tracce.size(); ++i) p.Esegui(corsa, i);
    }
}

void EseguiPassiTraccia(TCorsaCorrettore& corsa, size_t traccia) {
    for (const TPassoCorrettore& p : kOrdine)
        if (p.Fase == fpNellaTraccia && p.Esegui != nullptr) p.Esegui(corsa, traccia);
}
