/*
 * Turns the role rules' output into per-stem gain curves that ffmpeg can play. CurveRuoliBilancio
 * copies the stems' fields into parallel vectors, lets CalcolaGuadagniRuoli fill the curves and
 * stores them back by index. CanaliEffetto then replaces the curve of effect channels with a fixed
 * gain, and ScriptCurve writes a command file for each stem whose curve still matters.
 */
#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <numeric>

#include "services/log_diagnosi.h"
#include "balance/bilancia_canali.h"
#include "balance/bilancia_canali_interno.h"
#include "balance/curve_ruoli.h"
#include "balance/recupero_cali.h"
#include "balance/regole_ruoli.h"
#include "balance/regole_volume.h"
#include "midi/nome_temp.h"

namespace fs = std::filesystem;

namespace {

// Below this everywhere a curve changes nothing worth an ffmpeg pass.
constexpr double kCurvaPiatta = 0.05;

// An empty curve counts as flat, so whatever passes this test has at least one value, which
// LogCurva needs for its division and its minimum.
bool CurvaNonPiatta(const TProfiloLoudness& curva) {
    return std::any_of(curva.begin(), curva.end(), [](double v) { return std::fabs(v) > kCurvaPiatta; });
}

void CanaliEffetto(TLavoroBilancio& x, const TTestiGriglia* griglia) {
    for (TStemBilancio& s : x.Stem) {
        std::error_code errore;
        if (!s.Incluso || !fs::exists(s.Percorso, errore)) continue;
        const int32_t programma = ProgrammaStemGriglia(s.Percorso, griglia);
        // Zero-based General MIDI programs 120 to 127 are the sound effects.
        if (programma < 120 || programma > 127) continue;
        // With no curve the stem counts as flat, so ScriptCurve skips it and only the static gain
        // remains.
        s.Curva.clear();
        // With a median of -20 and a level of -25 the gain is -20 - 10 + 25 = -5 dB; a level of
        // -35 would give +5, which the cap turns into 0, so an effect is never raised.
        s.Guadagno = std::min(0.0, x.Mediana - 10.0 - s.Livello);
        LogDiagnosi("canale effetto " + s.Nome + ": livello fisso " + Dec1(s.Guadagno) +
                    " dB (10 dB sotto la mediana), escluso da Livella e ruoli");
    }
}

// The curve with the static gain folded in goes into a script; false when it cannot.
bool ScriviScript(TStemBilancio& s) {
    // The static gain is added to a copy: s.Curva keeps the role gains alone, which LogCurva
    // reports separately.
    TProfiloLoudness valori = s.Curva;
    for (double& v : valori) v += s.Guadagno;
    s.Script = NomeFileTempUnico("zor_ruoli_", ".txt");
    bool scritto = false;
    try {
        scritto = ScriviComandiRuoli(s.Script, valori);
    } catch (const std::exception&) {
        scritto = false;
    }
    if (scritto) return true;
    // A half-written file is deleted and Script emptied, so the stem does not point to a script
    // that failed.
    std::error_code errore;
    fs::remove(s.Script, errore);
    s.Script.clear();
    LogDiagnosi("regole per ruolo: comandi non scritti per " + s.Nome);
    return false;
}

void LogCurva(const TStemBilancio& s) {
    const TProfiloLoudness& c = s.Curva;
    const double media = std::accumulate(c.begin(), c.end(), 0.0) / static_cast<double>(c.size());
    const auto [minimo, massimo] = std::minmax_element(c.begin(), c.end());
    LogDiagnosi("guadagni " + s.Nome + ": statico (bilanciamento) " + Dec1(s.Guadagno) + " dB; curva ruoli media " +
                Dec1(media) + ", minimo " + Dec1(*minimo) + ", massimo " + Dec1(*massimo) + " dB");
}

int32_t ScriptCurve(TLavoroBilancio& x) {
    int32_t applicate = 0;
    for (TStemBilancio& s : x.Stem) {
        if (!CurvaNonPiatta(s.Curva) || !ScriviScript(s)) continue;
        ++applicate;
        LogCurva(s);
        for (int32_t c = 1; c <= 16; ++c) {
            // Remembered by zero-based channel and without the static gain; channels that got no
            // script keep what was there.
            if (NomeHaCanale(s.Nome, c)) UltimoBilancia.UltimiInviluppiRuoli[static_cast<size_t>(c - 1)] = s.Curva;
        }
    }
    LogDiagnosi("regole per ruolo: curve nel tempo su " + std::to_string(applicate) + " canali");
    return applicate;
}

}  // namespace

bool CurveRuoliBilancio(TLavoroBilancio& x, const std::string& midi, int32_t canaleGuida,
                        const TTestiGriglia* griglia) {
    bool ok = false;
    std::string rapporto;
    const std::vector<std::string> percorsi = CampoStem(x.Stem, &TStemBilancio::Percorso);
    const TProfiliLoudness profili = CampoStem(x.Stem, &TStemBilancio::Profilo);
    const std::vector<int32_t> programmi = CampoStem(x.Stem, &TStemBilancio::Programma);
    const std::vector<bool> inclusi = CampoStem(x.Stem, &TStemBilancio::Incluso);
    const std::vector<double> guadagni = CampoStem(x.Stem, &TStemBilancio::Guadagno);
    TInviluppiRuoli curve = CampoStem(x.Stem, &TStemBilancio::Curva);
    try {
        ok = CalcolaGuadagniRuoli(
            {percorsi, profili, programmi, inclusi, guadagni, canaleGuida, StatoRegoleVolume.LivellaStrumentiAttivo},
            midi, curve, rapporto);
    } catch (const std::exception& e) {
        ok = false;
        LogDiagnosi(std::string("regole per ruolo: errore, ignorate: ") + e.what());
    }
    if (!rapporto.empty()) LogDiagnosi("regole per ruolo: " + rapporto);
    // The rules may leave fewer curves than stems, above all after an exception; the missing ones
    // become empty, so every index below exists.
    curve.resize(x.Stem.size());
    for (size_t i = 0; i < x.Stem.size(); ++i) x.Stem[i].Curva = std::move(curve[i]);
    // Must follow the copy above, which would otherwise put the effect channels' curves back. It
    // runs even when the rules failed, since the fixed gain does not depend on them.
    CanaliEffetto(x, griglia);
    return ok && ScriptCurve(x) > 0;
}
