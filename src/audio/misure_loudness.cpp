/*
 * Turns the text ffmpeg prints into loudness figures, and measures the integrated loudness of a
 * file or a part of it. That measure tries the in-process meter first and runs ffmpeg when the
 * meter returns false, then reads the printed summary. The other readers work on text captured
 * beforehand and start nothing. They take the last match, because ffmpeg repeats its figures while
 * it runs. Outputs are set to a default before the search, so the returned bool tells a reading
 * from a default.
 */
#include "audio/misure_loudness.h"

#include <algorithm>
#include <cmath>

#include "audio/esegui_ffmpeg.h"
#include "audio/misura_ebur128.h"
#include "platform/formato_numeri.h"
#include "platform/testo_ascii.h"

namespace {

// Control characters count as blanks, so a trailing carriage return goes too; the unsigned cast
// keeps bytes above 127 as text. For an all-blank text the two ends cross and the result is empty.
std::string Rifilato(const std::string& testo) {
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    const auto inizio = std::find_if_not(testo.begin(), testo.end(), blank);
    const auto fine = std::find_if_not(testo.rbegin(), testo.rend(), blank).base();
    return inizio < fine ? std::string(inizio, fine) : std::string();
}

// The number text after the key: blanks skipped, then the longest run of "+-.0-9", "inf"
// and "nan" letters, so that infinities and NaN come back whole as text. A run that goes on
// without a blank ("-1e999", "12abc") comes back whole up to the next blank, so that it reads
// as no number rather than as its first digits.
std::string ValoreDopo(const std::string& testo, const std::string& chiave, size_t da) {
    size_t p = testo.find(chiave, da);
    if (p == std::string::npos) return {};
    p += chiave.size();
    while (p < testo.size() && testo[p] == ' ') ++p;
    const size_t inizio = p;
    const auto blank = [&testo](size_t i) { return static_cast<unsigned char>(testo[i]) <= ' '; };
    while (p < testo.size() && std::string_view("+-.0123456789fina").find(testo[p]) != std::string_view::npos) ++p;
    if (p > inizio)
        while (p < testo.size() && !blank(p)) ++p;
    return testo.substr(inizio, p - inizio);
}

// A text ending in a newline yields a last empty line: "a\n" gives "a" and "".
std::vector<std::string> Righe(const std::string& testo) {
    std::vector<std::string> righe;
    size_t inizio = 0;
    while (inizio <= testo.size()) {
        const size_t fine = testo.find('\n', inizio);
        righe.push_back(testo.substr(inizio, fine == std::string::npos ? std::string::npos : fine - inizio));
        if (fine == std::string::npos) break;
        inizio = fine + 1;
    }
    return righe;
}

}  // namespace

double NumeroOppure(const std::string& Testo, double Altrimenti) {
    double valore = 0.0;
    return platform::LeggiReale(Rifilato(Testo), valore) ? valore : Altrimenti;
}

// False unless both figures are found, so the output must come from a run that measured the true
// peak.
bool LeggiRiepilogoEbur128(const std::string& TestoUscita, std::string& ValoreI, std::string& ValorePicco) {
    ValoreI.clear();
    ValorePicco.clear();
    const size_t inizio = TestoUscita.rfind("Summary:");
    if (inizio == std::string::npos) return false;
    const std::string riepilogo = TestoUscita.substr(inizio);
    ValoreI = ValoreDopo(riepilogo, "I:", 0);
    const size_t picco = riepilogo.find("True peak:");
    // The search starts past the 10 characters of the heading, so a "Peak:" printed in an earlier
    // section is not taken.
    if (picco != std::string::npos) ValorePicco = ValoreDopo(riepilogo, "Peak:", picco + 10);
    return !ValoreI.empty() && !ValorePicco.empty();
}

// Each matching line overwrites the one before: an unreadable last value leaves NaN and returns
// false, even after good ones.
bool LeggiIntegratoEbur128(const std::string& TestoUscita, double& Lufs) {
    Lufs = 0.0;
    bool trovato = false;
    for (size_t inizio = 0; inizio < TestoUscita.size();) {
        size_t fine = TestoUscita.find_first_of("\r\n", inizio);
        if (fine == std::string::npos) fine = TestoUscita.size();
        const std::string riga = TestoUscita.substr(inizio, fine - inizio);
        inizio = fine + 1;
        const size_t etichetta = riga.find("I:");
        if (etichetta == std::string::npos || riga.find("LUFS") == std::string::npos) continue;
        // The label must open the line, which leaves out progress lines that carry it further
        // along.
        if (riga.find_first_not_of(" \t") < etichetta) continue;
        std::string valore = riga.substr(etichetta + 2);
        for (size_t p = valore.find("LUFS"); p != std::string::npos; p = valore.find("LUFS")) valore.erase(p, 4);
        std::replace(valore.begin(), valore.end(), ',', '.');
        Lufs = NumeroOppure(valore, std::nan(""));
        trovato = true;
    }
    return trovato && std::isfinite(Lufs);
}

bool MisuraLoudnessSegmento(const std::string& PercorsoFFmpeg, const std::string& FileAudio, int32_t InizioSec,
                            int32_t DurataSec, double& Loudness) {
    Loudness = 0.0;
    TRichiestaEbur128 richiesta;
    if (DurataSec > 0) {
        richiesta.InizioSec = InizioSec;
        richiesta.DurataSec = DurataSec;
    }
    TMisuraEbur128 interna;
    std::string errore;
    if (MisuraEbur128(FileAudio, richiesta, interna, errore)) {
        const double valore = AlDecimo(interna.Integrato);
        // A measured value that is not negative ends here without trying ffmpeg. The test follows
        // the rounding, so -0.04 becomes zero and is refused, while silence passes as -70.
        if (!(valore < 0.0)) return false;
        Loudness = valore;
        return true;
    }
    std::vector<std::string> parametri = {"-nostats", "-loglevel", "info"};
    if (DurataSec > 0) {
        parametri.insert(parametri.end(), {"-ss", std::to_string(InizioSec), "-t", std::to_string(DurataSec)});
    }
    AggiungiIngressoFFmpeg(parametri, FileAudio);
    // The peak is not used here, but LeggiRiepilogoEbur128 fails without it.
    parametri.insert(parametri.end(), {"-af", "ebur128=peak=true", "-f", "null", "-"});
    std::string uscita;
    if (EseguiFFmpeg(PercorsoFFmpeg, parametri, uscita) != 0) return false;
    std::string valoreI;
    std::string picco;
    if (!LeggiRiepilogoEbur128(uscita, valoreI, picco) || valoreI.find("inf") != std::string::npos) return false;
    // Unreadable text becomes 0.0, which the next test refuses.
    const double valore = NumeroOppure(valoreI, 0.0);
    if (!(valore < 0.0)) return false;
    Loudness = valore;
    return true;
}

bool LeggiAstats(const std::vector<std::string>& Righe, const std::string& NomeMisura, double& LivelloDb) {
    LivelloDb = -120.0;
    // The closing " @" ends the name, so "b1" does not match an instance called "b10".
    const std::string istanza = "[astats@" + NomeMisura + " @";
    const std::string chiave = "RMS level dB:";
    for (auto riga = Righe.rbegin(); riga != Righe.rend(); ++riga) {
        const size_t p = riga->find(chiave);
        if (p == std::string::npos || riga->find(istanza) == std::string::npos) continue;
        const std::string valore = Rifilato(riga->substr(p + chiave.size()));
        // An infinite level, as digital silence gives, keeps the -120 set above and still counts
        // as found.
        if (MinuscoleAscii(valore).find("inf") == std::string::npos) LivelloDb = NumeroOppure(valore, -120.0);
        return true;
    }
    return false;
}

bool MisuraProfiloStile(const std::string& TestoUscita, std::array<double, 7>& ScartiBande, double& ScartoLati) {
    ScartiBande.fill(0.0);
    ScartoLati = 0.0;
    const std::vector<std::string> righe = Righe(TestoUscita);
    double totale = 0.0;
    // Silence reads as -120, and differences from it would mean nothing.
    if (!LeggiAstats(righe, "tot", totale) || totale <= -119.0) return false;
    std::array<double, 7> bande{};
    for (size_t i = 0; i < bande.size(); ++i) {
        if (!LeggiAstats(righe, "b" + std::to_string(i), bande[i])) return false;
    }
    double medio = 0.0;
    double lati = 0.0;
    if (!LeggiAstats(righe, "mid", medio) || !LeggiAstats(righe, "side", lati)) return false;
    // Relative to the total, so overall gain cancels out: a band at -30 dB in a total of -18 gives
    // -12.
    for (size_t i = 0; i < bande.size(); ++i) ScartiBande[i] = bande[i] - totale;
    ScartoLati = lati - medio;
    return true;
}

bool LeggiLRA(const std::string& TestoUscita, double& ValoreLRA) {
    ValoreLRA = 0.0;
    const size_t p = TestoUscita.rfind("LRA:");
    if (p == std::string::npos) return false;
    std::string valore = TestoUscita.substr(p + 4, 24);
    const size_t lu = valore.find("LU");
    if (lu != std::string::npos) valore.resize(lu);
    // The fallback is negative because 0 is a valid range: " 7.3 LU" is cut to " 7.3" and read,
    // while text without a number gives -1 and fails.
    const double letto = NumeroOppure(valore, -1.0);
    if (!(letto >= 0.0)) return false;
    ValoreLRA = letto;
    return true;
}
