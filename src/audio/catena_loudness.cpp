/*
 * Turns the figures of an ebur128 measurement into gains and writes, as text, the filter chains
 * that apply them. The loudness and peak texts from LeggiMisuraMix feed GuadagnoVersoObiettivo, on
 * which both gain chains rest. With a style profile, ObiettiviProfilo sets targets and first
 * corrections, CatenaCompressore builds the chain to measure through, and CorreggiProfilo adjusts
 * the same TProfiloMix from that second measure. No state is kept here between calls.
 */
#include "audio/catena_loudness.h"

#include <algorithm>
#include <cmath>

#include "audio/misure_loudness.h"
#include "platform/formato_numeri.h"
#include "platform/testo_ascii.h"
#include "platform/unita.h"

namespace {

constexpr double kObiettivoLufs = -16.0;
// 0.891 is about -1 dB of full scale, the same level CatenaGuadagno tests for. level=disabled
// stops alimiter from raising its output back to full scale, which would undo the computed gain.
constexpr const char* kLimitatorePicco = ",alimiter=limit=0.891:level=disabled:attack=1:release=60:asc=0";

std::string Due(double valore) { return platform::FormatFloat("0.00", valore); }

bool ContieneInfONan(const std::string& testo) {
    const std::string minuscolo = MinuscoleAscii(testo);
    return minuscolo.find("inf") != std::string::npos || minuscolo.find("nan") != std::string::npos;
}

// The lower bound first, as the targets are read.
double Entro(double valore, double minimo, double massimo) { return std::min(std::max(valore, minimo), massimo); }

}  // namespace

TMisuraMix LeggiMisuraMix(const std::string& TestoUscita) {
    TMisuraMix misura;
    misura.Ok = LeggiRiepilogoEbur128(TestoUscita, misura.TestoI, misura.TestoP);
    misura.Silenzio = misura.Ok && (ContieneInfONan(misura.TestoI + misura.TestoP) ||
                                    NumeroOppure(misura.TestoI, 0.0) <= -69.5);
    return misura;
}

double GuadagnoVersoObiettivo(const std::string& TestoI, const std::string& TestoP) {
    const double picco = NumeroOppure(TestoP, -99.0);
    // The target itself is the fallback loudness, so g is 0 when the fallback is used. With I -24
    // and P -3, g starts at 8, the peak would reach +5, and the next line cuts g to 5.
    double g = kObiettivoLufs - NumeroOppure(TestoI, kObiettivoLufs);
    if (picco + g > 2.0) g = 2.0 - picco;
    return std::clamp(g, -20.0, 20.0);
}

std::string CatenaGuadagno(const std::string& TestoI, const std::string& TestoP) {
    const double g = GuadagnoVersoObiettivo(TestoI, TestoP);
    std::string catena = "volume=" + Due(g) + "dB";
    if (NumeroOppure(TestoP, -99.0) + g > -1.0) catena += kLimitatorePicco;
    return catena;
}

TProfiloMix ObiettiviProfilo(const std::array<double, 7>& B, double S, double L, const TInterruttoriMixer& Stile) {
    TProfiloMix p;
    const double f = Stile.MixStileForza;
    for (size_t j = 0; j < B.size(); ++j) {
        const double t = Entro(B[j], Stile.MixStileBandeMin[j], Stile.MixStileBandeMax[j]);
        // MixStileForza blends between the measured level (0) and the nearest edge of the style's
        // range (1): B -10, range -8..-4 and force 0.5 give T -9 and G +1. T stays unclamped, so
        // CorreggiProfilo still compares against the full target.
        p.T[j] = (t - B[j]) * f + B[j];
        p.G[j] = std::clamp(p.T[j] - B[j], -9.0, 9.0);
    }
    p.DS = (Entro(S, Stile.MixStileLatiMin, Stile.MixStileLatiMax) - S) * f + S;
    p.Wp = std::clamp(platform::GuadagnoDaDb(p.DS - S), 0.4, 1.5);
    p.DL = L;
    if (Stile.MixStileLRA < L) p.DL = (Stile.MixStileLRA - L) * f + L;
    // L 12 against DL 8 gives (1.5 - 1) * 1.5 + 1 = 1.75. The 0.5 floor keeps a tiny or zero
    // target out of the division.
    if (p.DL > 0.5 && L > p.DL) p.Q = std::clamp((L / p.DL - 1.0) * 1.5 + 1.0, 1.0, 4.0);
    return p;
}

std::string CatenaCompressore(const std::string& ParteEq, double GuadagnoDb, const TProfiloMix& Profilo,
                              bool ConProfilo, const TInterruttoriMixer& Stile) {
    // ParteEq must be empty or end with a comma, since "volume=" is joined straight to it.
    std::string c2 = ParteEq + "volume=" + Due(GuadagnoDb) + "dB";
    if (ConProfilo && Profilo.Q > 1.05) {
        c2 += ",acompressor=threshold=0.1:ratio=" + Due(Profilo.Q) + ":attack=" + std::to_string(Stile.MixStileAttacco) +
              ":release=" + std::to_string(Stile.MixStileRilascio) + ":knee=6:makeup=1";
    } else if (!Stile.MixStileCompressore.empty()) {
        c2 += "," + Stile.MixStileCompressore;
    } else if (Stile.MixUsaColla) {
        c2 += ",acompressor=threshold=0.063:ratio=3:attack=20:release=200:knee=4:makeup=1";
    }
    return c2;
}

std::string CatenaDopoMisura(const std::string& C2, const std::string& TestoI2, const std::string& TestoP2) {
    return C2 + ",volume=" + Due(GuadagnoVersoObiettivo(TestoI2, TestoP2)) + "dB" + kLimitatorePicco;
}

bool CorreggiProfilo(TProfiloMix& p, const std::array<double, 7>& B2, double S2, double L2, std::string& Nota) {
    double scarto = 0.0;
    for (size_t j = 0; j < B2.size(); ++j) scarto = std::max(scarto, std::abs(p.T[j] - B2[j]));
    Nota = "profilo stile: scarto max " + platform::FormatFloat("0.0", scarto) + " dB";
    // On this return p is unchanged, but Nota has already been set.
    if (scarto < 1.0 && std::abs(p.DS - S2) < 1.0 && L2 <= p.DL + 0.5) return false;
    // 0.9 of the remaining error is added to the gain already in use: G 3 with 2 dB missing
    // becomes 4.8. The width below is a factor, so it is multiplied instead.
    for (size_t j = 0; j < B2.size(); ++j) p.G[j] = std::clamp(p.G[j] + 0.9 * (p.T[j] - B2[j]), -12.0, 12.0);
    p.Wp = std::clamp(p.Wp * platform::GuadagnoDaDb(p.DS - S2), 0.4, 1.5);
    if (L2 > p.DL + 0.5) p.Q = std::min(p.Q + 0.8 * (L2 - p.DL), 4.0);
    Nota += ", corretto";
    return true;
}

std::string SfumaturaFissa(int64_t ByteIntermedio, double Sfumatura) {
    // 48000 * 2 * 4 is 384000 bytes a second: 3840100 bytes count as 10 s, and a 2 s fade then
    // starts at 8.00.
    const float durata = static_cast<float>(ByteIntermedio - 100) / (48000.0f * 2.0f * 4.0f);
    if (!(durata > 3.0 * Sfumatura)) return {};
    return ",afade=t=out:st=" + Due(durata - Sfumatura) + ":d=" + Due(Sfumatura);
}

std::string SfumaturaMorbida(double Inizio, double Durata) {
    return ",afade=t=out:st=" + platform::FormatFloat("0.000", Inizio) + ":d=" + platform::FormatFloat("0.000", Durata) +
           ":curve=qsin";
}

float VolumeUscita(int32_t VolumePercento) {
    return std::clamp(static_cast<float>(VolumePercento) / 100.0f, 0.1f, 3.0f);
}

std::string CodaUscita(float Volume) {
    // The limiter comes after the volume, so it also catches peaks raised by a volume above 1.
    return ",volume=" + Due(Volume) + ",alimiter=limit=0.891:level=disabled:attack=5:release=100:asc=0";
}
