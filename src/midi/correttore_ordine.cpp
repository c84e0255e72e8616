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

// ---- The order ------------------------------------------------------------------------

using enum TFasePasso;

constexpr std::array kOrdine{
    // With WheelSfz the guitar wheel correction comes first of all.
    TPassoCorrettore{"CorreggiWheelChitarra (wheelSfz)", fpPrimaDelleTracce, nullptr},

    // Per track, after the track is sorted.
    TPassoCorrettore{"AppiattisciTremoloCC11 (X)", fpNellaTraccia, nullptr},
    TPassoCorrettore{"AggiungiCrescendoNoteLunghe (Z)", fpNellaTraccia, nullptr},
    TPassoCorrettore{"RiparaNoteRipetute (R)", fpNellaTraccia, Ripetute},
    TPassoCorrettore{"CorreggiLunghezzeNote", fpNellaTraccia, LunghezzeNote},
    TPassoCorrettore{"RegolaVibratoBend", fpNellaTraccia, VibratoBend},
    TPassoCorrettore{"LimitaCaduteCC11", fpNellaTraccia, CaduteCC11},
    TPassoCorrettore{"RimuoviBendEccessiviChitarra", fpNellaTraccia, nullptr},
    TPassoCorrettore{"RimuoviMicroBendChitarra", fpNellaTraccia, nullptr},
    TPassoCorrettore{"AllineaBendSemitonoChitarra", fpNellaTraccia, nullptr},
    TPassoCorrettore{"UnisciRibattutiChitarraDistorta", fpNellaTraccia, nullptr},
    TPassoCorrettore{"CorreggiTerzeAccordiChitarra", fpNellaTraccia, nullptr},

    // After the per-track loop, each over every track in turn.
    TPassoCorrettore{"RiarticolaBendPad (P)", fpSuOgniTraccia, Pad},
    TPassoCorrettore{"CorreggiWheelChitarra", fpSuOgniTraccia, nullptr},
    TPassoCorrettore{"RiordinaBendChitarra", fpSuOgniTraccia, nullptr},
    TPassoCorrettore{"RilasciaBendResiduiChitarra", fpSuOgniTraccia, nullptr},
    TPassoCorrettore{"DiradaFigureVelociChitarre", fpSuOgniTraccia, nullptr},
    TPassoCorrettore{"ConvertiScivolate", fpSuOgniTraccia, nullptr},
    TPassoCorrettore{"AssorbiAbbellimentiAccordo", fpSuOgniTraccia, nullptr},
    TPassoCorrettore{"BendInNoteBasso (B)", fpSuOgniTraccia, nullptr},
    TPassoCorrettore{"NeutralizzaBendAccordiFiati (F)", fpSuOgniTraccia, nullptr},

    // Once over the whole song.
    TPassoCorrettore{"BilanciaVelocityFiati (F)", fpSullaCanzone, nullptr},
    TPassoCorrettore{"ChiusureFrasiFiati", fpSullaCanzone, Chiusure},

    // After the statistics lines of the report.
    TPassoCorrettore{"RapportoWheelChitarra", fpDopoIlRapporto, nullptr},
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
