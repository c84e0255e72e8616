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

bool CurvaNonPiatta(const TProfiloLoudness& curva) {
    return std::any_of(curva.begin(), curva.end(), [](double v) { return std::fabs(v) > kCurvaPiatta; });
}

void CanaliEffetto(TLavoroBilancio& x, const TTestiGriglia* griglia) {
    for (size_t i = 0; i < x.Stem.size(); ++i) {
        std::error_code errore;
        if (!x.Inclusi[i] || !fs::exists(x.Stem[i], errore)) continue;
        const int32_t programma = ProgrammaStemGriglia(x.Stem[i], griglia);
        if (programma < 120 || programma > 127) continue;
        x.Curve[i].clear();
        x.Guadagni[i] = std::min(0.0, x.Mediana - 10.0 - x.Livelli[i]);
        LogDiagnosi("canale effetto " + x.Nomi[i] + ": livello fisso " + Dec1(x.Guadagni[i]) +
                    " dB (10 dB sotto la mediana), escluso da Livella e ruoli");
    }
}

// The curve with the static gain folded in goes into a script; false when it cannot.
bool ScriviScript(TLavoroBilancio& x, size_t i) {
    TProfiloLoudness valori = x.Curve[i];
    for (double& v : valori) v += x.Guadagni[i];
    x.Script[i] = NomeFileTempUnico("zor_ruoli_", ".txt");
    bool scritto = false;
    try {
        scritto = ScriviComandiRuoli(x.Script[i], valori);
    } catch (const std::exception&) {
        scritto = false;
    }
    if (scritto) return true;
    std::error_code errore;
    fs::remove(x.Script[i], errore);
    x.Script[i].clear();
    LogDiagnosi("regole per ruolo: comandi non scritti per " + x.Nomi[i]);
    return false;
}

void LogCurva(const TLavoroBilancio& x, size_t i) {
    const TProfiloLoudness& c = x.Curve[i];
    const double media = std::accumulate(c.begin(), c.end(), 0.0) / static_cast<double>(c.size());
    const auto [minimo, massimo] = std::minmax_element(c.begin(), c.end());
    LogDiagnosi("guadagni " + x.Nomi[i] + ": statico (bilanciamento) " + Dec1(x.Guadagni[i]) +
                " dB; curva ruoli media " + Dec1(media) + ", minimo " + Dec1(*minimo) + ", massimo " +
                Dec1(*massimo) + " dB");
}

int32_t ScriptCurve(TLavoroBilancio& x) {
    int32_t applicate = 0;
    for (size_t i = 0; i < x.Stem.size(); ++i) {
        if (i >= x.Curve.size() || !CurvaNonPiatta(x.Curve[i]) || !ScriviScript(x, i)) continue;
        ++applicate;
        LogCurva(x, i);
        for (int32_t c = 1; c <= 16; ++c) {
            if (NomeHaCanale(x.Nomi[i], c)) UltimoBilancia.UltimiInviluppiRuoli[static_cast<size_t>(c - 1)] = x.Curve[i];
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
    try {
        ok = CalcolaGuadagniRuoli(x.Stem, x.Profili, x.Programmi, x.Inclusi, x.Guadagni, midi, canaleGuida, x.Curve,
                                  rapporto, StatoRegoleVolume.LivellaStrumentiAttivo);
    } catch (const std::exception& e) {
        ok = false;
        LogDiagnosi(std::string("regole per ruolo: errore, ignorate: ") + e.what());
    }
    if (!rapporto.empty()) LogDiagnosi("regole per ruolo: " + rapporto);
    x.Curve.resize(x.Stem.size());
    CanaliEffetto(x, griglia);
    return ok && ScriptCurve(x) > 0;
}
