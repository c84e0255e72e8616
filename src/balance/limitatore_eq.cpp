/*
 * Evens out the stems by turning measured loudness into one gain curve per stem and running ffmpeg
 * with it. LimitaPicchiRegolaQ filters the tone, measures, adds the calibration gains to the
 * profiles, has the curves computed, adds the same gains to the curves and applies them. Profiles,
 * curves and gains are parallel lists indexed like the stems. The gains go into both profiles and
 * curves because the files themselves have not received them yet when the curves are computed.
 */
#include "balance/limitatore_eq.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "services/sidecar.h"
#include "audio/verifica_render.h"
#include "balance/curve_ruoli.h"
#include "balance/guadagno_stem.h"
#include "balance/misura_loudness_stem.h"
#include "balance/regola_q.h"
#include "balance/regole_contesto.h"
#include "balance/riferimento_sfz.h"
#include "balance/riferimento_sfz_interno.h"
#include "midi/nome_temp.h"
#include "platform/tempo.h"

namespace fs = std::filesystem;

namespace {

// In dB: a gain within 0.05 either way counts as none, which saves an ffmpeg run that would change
// next to nothing.
constexpr double kSogliaGuadagno = 0.05;
const char* const kTesta = "regola Q limita picchi canali (idx1/idx2)";

// The calibration gains on engine 2, aligned for the channels recovered with an .sf2 bank and
// folded into the profiles, so that rule Q sees the stems at their calibrated level. Empty on
// other engines or with the option off.
std::vector<double> GuadagniMotoreSfz(const std::vector<std::string>& stem, TProfiliLoudness& profili,
                                      const TControlliBilanciamento& controlli) {
    if (controlli.Motore != 2 || !CalibraLivelliSfzAttiva()) return {};
    // Gains already applied start from zero so they are not added twice; the alignment below can
    // still put in its own.
    std::vector<double> gc = CalibrazioneSfzApplicata ? std::vector<double>(stem.size(), 0.0)
                                                      : GuadagniCalibrazioneSfz(stem, controlli.Griglia);
    AllineaRecuperoSfz(stem, profili, controlli.Griglia, gc);
    // Cleared only after the alignment, so the marks do not carry over to a later run.
    CanaleRecuperatoSf2.fill(false);
    for (size_t i = 0; i < gc.size() && i < profili.size(); ++i) {
        if (std::fabs(gc[i]) <= kSogliaGuadagno) continue;
        for (double& v : profili[i]) {
            // Silent windows keep their value: with a gain of 3, -20 becomes -17, but -66 must not
            // rise to -63 and pass for sound.
            if (!std::isnan(v) && v > -65.0) v += gc[i];
        }
    }
    return gc;
}

// One value beyond the threshold is enough; an empty curve, or one holding only NaN, gives false.
bool CurvaDaApplicare(const TProfiloLoudness& curva) {
    for (double v : curva) {
        if (std::fabs(v) > kSogliaGuadagno) return true;
    }
    return false;
}

struct TPuliziaComandi {
    std::vector<std::string>& File;
    ~TPuliziaComandi() {
        for (const std::string& f : File) {
            std::error_code errore;
            if (!f.empty()) fs::remove(f, errore);
        }
    }
};

// Each curve reaches its stem through a command script that drives a volume filter.
void ApplicaCurve(const std::vector<std::string>& stem, const TInviluppiRuoli& curve) {
    std::vector<std::unique_ptr<platform::Processo>> processi(stem.size());
    std::vector<std::string> comandi(stem.size());
    // Declared before the process guard and so destroyed after it: ffmpeg is stopped before the
    // script it reads is deleted.
    TPuliziaComandi pulizia{comandi};
    TFermaProcessi ferma{processi};
    // All processes are started before the first wait, so the stems are processed side by side.
    for (size_t i = 0; i < stem.size() && i < curve.size(); ++i) {
        if (!CurvaDaApplicare(curve[i])) continue;
        comandi[i] = NomeFileTempUnico("zor_picchi_idx1_", ".txt");
        bool scritto = false;
        try {
            scritto = ScriviComandiRuoli(comandi[i], curve[i]);
        } catch (const std::exception&) {
            scritto = false;
        }
        // Without its script this stem keeps its level, and the others go on.
        if (!scritto) {
            LogDiagnosi(std::string(kTesta) + ": comandi non scritti per " + NomeFileStem(stem[i]));
            continue;
        }
        // The folder of the script is the working folder, because the filter names the script by
        // its bare name. The 0.0 gain has no effect beside a filter.
        processi[i] =
            AvviaGuadagnoWav(stem[i], FiltroComandiRuoli(comandi[i]), fs::path(comandi[i]).parent_path().string(), 0.0);
        // No stem has been replaced yet at this point, since that happens in the loop below. A
        // failure there leaves the earlier stems already changed.
        if (!processi[i]) throw std::runtime_error("Avvio limitatore picchi idx1 non riuscito");
    }
    for (size_t i = 0; i < processi.size(); ++i) {
        if (!processi[i]) continue;
        AttendiGuadagnoWav(std::move(processi[i]), stem[i]);
        LogDiagnosi(std::string(kTesta) + " applicati staticamente: " + NomeFileStem(stem[i]));
    }
}

void AggiungiGuadagni(TInviluppiRuoli& curve, const std::vector<double>& gc) {
    for (size_t i = 0; i < gc.size() && i < curve.size(); ++i) {
        if (std::fabs(gc[i]) <= kSogliaGuadagno) continue;
        // Both are in dB, so adding them is the same as applying one gain after the other.
        for (double& v : curve[i]) v += gc[i];
    }
}

bool HaGuadagni(const std::vector<double>& gc) {
    for (double g : gc) {
        if (std::fabs(g) > kSogliaGuadagno) return true;
    }
    return false;
}

void VerificaDopoQ(const std::vector<std::string>& stem, const std::string& midi, const TProfiliLoudness& prima) {
    const std::string log = PercorsoLogDiagnosi();
    // The second measurement serves only the reports, so it is skipped when no log is open.
    if (log.empty()) return;
    try {
        std::vector<double> lufs;
        TProfiliLoudness dopo;
        MisuraLoudnessParallela(stem, lufs, dopo);
        // Same substitution as before the limiting, so that prima and dopo are compared on equal
        // terms.
        UsaRiferimentoBatteria(stem, dopo);
        const std::string base = (fs::path(log).parent_path() / BaseNomeMidi(midi)).string();
        const std::string verifica = base + "_picchi_dopo_Q.tsv";
        SalvaVerificaPicchiDopo(verifica, stem, prima, dopo);
        std::error_code errore;
        if (fs::exists(verifica, errore)) LogDiagnosi("verifica dopo Q: " + verifica);
        SalvaLivelliStem(base + "_livelli_stem.tsv", stem, dopo);
    } catch (const std::exception& e) {
        // A failed report is only logged: the stems are already finished and stay valid for the
        // mix.
        LogDiagnosi(std::string("verifica dopo Q non salvata: ") + e.what());
    }
}

}  // namespace

void LimitaPicchiRegolaQ(const std::vector<std::string>& stem, const std::string& midi,
                         const TControlliBilanciamento& controlli) {
    if (stem.empty() || midi.empty()) return;
    // Both tone filters rewrite stems, so they must come before the measurement the curves rest
    // on.
    FiltroLeadSynthGrave(stem, midi, controlli.Griglia);
    FiltroChitarraPulita(stem, controlli.Griglia);
    const uint64_t inizio = platform::TickCountMs();
    std::vector<double> lufs;
    TProfiliLoudness profili;
    MisuraLoudnessParallela(stem, lufs, profili);
    UsaRiferimentoBatteria(stem, profili);
    const std::vector<double> gc = GuadagniMotoreSfz(stem, profili, controlli);
    TInviluppiRuoli curve;
    std::string rapporto;
    if (!CalcolaLimitiPicchiAcustici(stem, profili, curve, rapporto)) {
        LogDiagnosi(std::string(kTesta) + ": nessuna frase misurabile");
        // The calibration still has to reach the stems: nothing else will apply it.
        if (!HaGuadagni(gc)) return;
        AggiungiGuadagni(curve, gc);
        ApplicaCurve(stem, curve);
        return;
    }
    LogDiagnosi(rapporto);
    AggiungiGuadagni(curve, gc);
    ApplicaCurve(stem, curve);
    VerificaDopoQ(stem, midi, profili);
    LogDiagnosi(std::string("TEMPI ") + kTesta + ": " + std::to_string(platform::TickCountMs() - inizio) + " ms");
}
