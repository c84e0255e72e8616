/*
 * Turns programs and group letters into the settings and channel selections the passes work with.
 * A program leads to one group letter, and the letter, if switched on, to a profile. The
 * selections then combine profiles, first programs and the drum flags, so they are right only once
 * RilevaFattiCanzone has filled these in.
 */
#include "midi/correttore_profilo.h"

namespace {

bool Tra(int32_t valore, int32_t da, int32_t a) { return valore >= da && valore <= a; }

// Fields a group does not set keep the defaults of the structure.
TProfiloCorrezione ProfiloDelGruppo(char lettera) {
    TProfiloCorrezione p;
    switch (lettera) {
        case 'M':
            p.VibratoBend = true;
            break;
        case 'C':
            p.DurataMinima = 30;
            p.Chitarra = true;
            break;
        case 'B':
            p.DurataMinima = 40;
            break;
        case 'A':
        case 'V':
            p.Legato = true;
            p.SogliaLegato = 60;
            p.VibratoBend = true;
            break;
        case 'F':
            p.Legato = true;
            p.SogliaLegato = 90;
            p.DurataMinimaLegato = 80;
            p.VibratoBend = true;
            p.LimitaCaduteCC11 = true;
            break;
        case 'P':
            p.CodaRilascio = 40;
            break;
        default:
            break;
    }
    return p;
}

// Programs in the gaps, such as 45 to 47 and 55, give 0 and so an empty profile.
char LetteraGruppoProgramma(int32_t programma) {
    if (Tra(programma, 21, 23)) return 'M';
    if (Tra(programma, 24, 31)) return 'C';
    if (Tra(programma, 32, 39)) return 'B';
    if (Tra(programma, 40, 44) || Tra(programma, 48, 51)) return 'A';
    if (Tra(programma, 52, 54)) return 'V';
    if (Tra(programma, 56, 87)) return 'F';
    if (Tra(programma, 88, 95)) return 'P';
    return 0;
}

}  // namespace

void ProfiloCorrezioneGM(TProfiloCorrezione& profilo, int32_t programma, const std::string& gruppi) {
    const char lettera = LetteraGruppoProgramma(programma);
    // Program 30 with letters "CB" gets the guitar profile; with "B" alone it gets an empty one.
    profilo = lettera != 0 && gruppi.find(lettera) != std::string::npos ? ProfiloDelGruppo(lettera)
                                                                         : TProfiloCorrezione{};
}

bool LetteraAttiva(const TCorsaCorrettore& corsa, char lettera) {
    return corsa.Gruppi.find(lettera) != std::string::npos;
}

int64_t TickDaUnita(int32_t unita, int32_t divisione) {
    // Multiplied in 64 bits before dividing, so large values neither overflow nor lose their
    // fraction early.
    const int64_t tick = static_cast<int64_t>(unita) * divisione / 480;
    // A positive length never vanishes: 3 units at division 96 give 288 / 480 = 0, raised to 1.
    // Zero stays 0.
    return unita > 0 && tick < 1 ? 1 : tick;
}

TCanaliPasso CanaliChitarra(const TCorsaCorrettore& corsa) {
    TCanaliPasso canali{};
    // The letter C needs no test here, since without it no profile has Chitarra set.
    for (int c = 0; c < 16; ++c) canali[c] = corsa.NonBatteria[c] && corsa.Profili[c].Chitarra;
    return canali;
}

TCanaliPasso CanaliProgramma(const TCorsaCorrettore& corsa, int32_t da, int32_t a, char lettera) {
    TCanaliPasso canali{};
    // An inactive letter selects no channel, so callers need no test of their own.
    if (!LetteraAttiva(corsa, lettera)) return canali;
    for (int c = 0; c < 16; ++c) canali[c] = corsa.NonBatteria[c] && Tra(corsa.PrimoProgramma[c], da, a);
    return canali;
}

TCanaliPasso CanaliWheelChitarra(const TCorsaCorrettore& corsa) {
    TCanaliPasso canali = CanaliChitarra(corsa);
    for (int c = 0; c < 16; ++c) canali[c] = canali[c] && Tra(corsa.PrimoProgramma[c], 24, 31);
    return canali;
}

TCanaliPasso CanaliChitarraBasso(const TCorsaCorrettore& corsa) {
    TCanaliPasso canali = CanaliChitarra(corsa);
    const TCanaliPasso bassi = CanaliProgramma(corsa, 32, 39, 'B');
    // Either selection is enough; each has already left out the drum channel and obeyed its own
    // letter.
    for (int c = 0; c < 16; ++c) canali[c] = canali[c] || bassi[c];
    return canali;
}
