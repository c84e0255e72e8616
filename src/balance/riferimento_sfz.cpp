/*
 * Calibrates the stems of engine 2 to a common level before the later mixing steps. It measures
 * the stems, derives a reference from the drums, the bass or a fixed value, and moves the drum
 * profile (not the drum audio) to it. Gains start from an installable calibration function, are
 * replaced by absolute targets where the measurements allow, are capped against the drums, and are
 * finally written into the WAVs. The steps share one TRiferimento and depend on their order; the
 * fixed drum profile and the applied flag outlive the run.
 */
#include "balance/riferimento_sfz.h"

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "analysis/limita_punte.h"
#include "midi/evento_midi.h"
#include "services/cartelle.h"
#include "balance/guadagno_stem.h"
#include "balance/misura_loudness_stem.h"
#include "balance/recupero_cali.h"
#include "balance/regole_volume.h"
#include "balance/regole_contesto.h"
#include "balance/riferimento_sfz_interno.h"
#include "platform/formato_numeri.h"
#include "platform/unita.h"

// Drum profile kept after the run, with the shift of SpostaBatteria included; AzzeraRiferimentoSfz
// empties it.
TProfiloLoudness RiferimentoBatteriaFisso;
bool CalibrazioneSfzApplicata = false;
// Replaceable source of the starting gains; while it is empty, GuadagniCalibrazioneSfz gives 0 dB
// for each stem.
TCalibrazioneSfzCanali CalibrazioneSfzCanali;

namespace {

constexpr double kRiferimentoFisso = -24.7;
constexpr int32_t kFinestreMinime = 20;
// In dB: gains within ±0.05 are not worth rewriting a WAV, and TettoBatteria ignores them as well.
constexpr double kSogliaGuadagno = 0.05;

std::string D1(double v) { return platform::FormatFloat("0.0", v); }

// The stems as this step sees them.
struct TRiferimento {
    const std::vector<std::string>& Stem;
    const TTestiGriglia* Griglia;
    TProfiliLoudness Profili{};
    std::vector<int32_t> Canali{};
    std::vector<double> Utente{};  // dB the rendered stem already carries
    // Nominal levels and their credibility are indexed by MIDI channel, unlike the vectors here,
    // which follow the stem order.
    std::array<double, 16> Nominale{};
    std::array<bool, 16> Credibile{};
    // Index of the drum stem, -1 without one.
    int32_t Batteria = -1;
    // Median of the drum profile and, in Cd, the number of windows behind it. NaN marks a value
    // that is not available, here as in Rd and Rb.
    double Md = std::numeric_limits<double>::quiet_NaN();
    int32_t Cd = 0;
    double Rd = std::numeric_limits<double>::quiet_NaN();
    double Rb = std::numeric_limits<double>::quiet_NaN();
    double R = kRiferimentoFisso;
    // Gain in dB to write into each stem. It may be shorter than Stem, so its users check the
    // index.
    std::vector<double> G{};
    std::vector<bool> Bersaglio{};

    bool Melodico(size_t i) const { return Canali[i] >= 0 && Canali[i] != kCanaleBatteria; }
    bool HaProfilo(size_t i) const { return i < Profili.size() && !Profili[i].empty(); }
    int32_t Programma(size_t i) const { return ProgrammaGriglia(Griglia, Canali[i]); }
};

// Fills the channel and user gain of each stem in stem order. If several stems belong to the drum
// channel, the last one becomes the drum stem.
void PreparaStem(TRiferimento& x, const std::vector<std::string>& stem, const TControlliBilanciamento& controlli) {
    for (size_t i = 0; i < stem.size(); ++i) {
        x.Canali.push_back(CanaleDaStem(stem[i]));
        if (x.Canali[i] == kCanaleBatteria) x.Batteria = static_cast<int32_t>(i);
        const double lineare = GuadagnoGrigliaStem(stem[i], controlli.Griglia, controlli.CursoreBatteria);
        x.Utente.push_back(platform::DbDaGuadagno(lineare) + CompensazioneStemGriglia(stem[i], controlli.Griglia));
    }
}

void RiferimentoBatteria(TRiferimento& x) {
    if (x.Batteria < 0 || !x.HaProfilo(static_cast<size_t>(x.Batteria))) return;
    x.Md = MedianaProfiloValido(x.Profili[static_cast<size_t>(x.Batteria)], x.Cd);
    if (x.Credibile[kCanaleBatteria] && x.Cd >= kFinestreMinime && !std::isnan(x.Md)) {
        // Takes the user's gain and the nominal level out of the measured median, leaving the
        // bank's own offset: a median of -20 with a user gain of -3 and a nominal level of 2 gives
        // -20 + 3 - 2 = -19.
        x.Rd = x.Md - x.Utente[static_cast<size_t>(x.Batteria)] - x.Nominale[kCanaleBatteria];
    }
}

// Takes the first credible melodic stem with a bass program (32..39, counted from 0). The value
// comes from the GM level table and the nominal level, not from the measured audio.
void RiferimentoBasso(TRiferimento& x) {
    for (size_t i = 0; i < x.Stem.size(); ++i) {
        const int32_t c = x.Canali[i];
        const int32_t p = x.Programma(i);
        if (!x.Melodico(i) || !x.Credibile[c] || p < 32 || p > 39) continue;
        x.Rb = LivelloGmLufs[static_cast<size_t>(p)] - x.Nominale[c];
        LogDiagnosi("riferimento dal basso ch" + std::to_string(c + 1) + ": " + D1(x.Rb) + " dB (GM " +
                    D1(LivelloGmLufs[static_cast<size_t>(p)]) + ", nominale " + D1(x.Nominale[c]) + ")");
        return;
    }
}

std::string TestoONd(double v) { return std::isnan(v) ? "n.d." : D1(v); }

void ScegliRiferimento(TRiferimento& x) {
    const bool d = !std::isnan(x.Rd);
    const bool b = !std::isnan(x.Rb);
    // The lower of the two wins, so -19 from the drums and -24 from the bass give -24. With one
    // missing the other is used, and with neither the fixed value.
    x.R = d && b ? std::min(x.Rd, x.Rb) : d ? x.Rd : b ? x.Rb : kRiferimentoFisso;
    LogDiagnosi(
        "riferimento di livello " + D1(x.R) + " dB (batteria " + TestoONd(x.Rd) + ", basso " + TestoONd(x.Rb) +
        ", fisso " + D1(kRiferimentoFisso) + "): si usa il piu' basso disponibile" +
        (d && b && std::fabs(x.Rd - x.Rb) > 2.0 ? " - ATTENZIONE: batteria e basso differiscono di oltre 2 dB" : ""));
    // The notes below compare drums and bass, so both are needed. They only write to the log; no
    // gain changes.
    if (!d || !b) return;
    if (x.Rd - x.R > 1.5) {
        const std::string s = D1(x.Rd - x.R);
        LogDiagnosi("NOTA batteria: al 100% e' circa " + s +
                    " dB sopra il riferimento del basso e degli altri strumenti. Suggerimento: abbassa il fader della "
                    "batteria di circa " +
                    s + " dB e rigenera il preascolto (nessuna correzione automatica).");
    } else if (x.Rb - x.Rd > 2.0) {
        const std::string s = D1(x.Rb - x.Rd);
        LogDiagnosi("NOTA batteria: al 100% e' circa " + s +
                    " dB sotto il riferimento del basso e degli altri strumenti. Se la batteria ti sembra debole puoi "
                    "alzare il fader di circa " +
                    s + " dB (nessuna correzione automatica).");
    }
}

// The drum profile is moved to the reference so that rule Q measures the other parts against
// the level the drums are written at; the drum audio keeps the user's fader.
void SpostaBatteria(TRiferimento& x) {
    if (x.Batteria < 0) return;
    TProfiloLoudness& p = x.Profili[static_cast<size_t>(x.Batteria)];
    if (!std::isnan(x.Rd)) {
        // Brings the median to R plus the nominal level. With Md -20, nominal 2 and R -24 the
        // shift is -24 + 2 + 20 = -2, and the median becomes -22. When R is the drums' own Rd, the
        // shift just undoes the user's gain.
        const double a = x.R + x.Nominale[kCanaleBatteria] - x.Md;
        if (std::fabs(a) > 0.05) {
            for (double& v : p) {
                // Windows without a value or at -65 and below stay as they are, so near silence is
                // not lifted into the music.
                if (!std::isnan(v) && v > -65.0) v += a;
            }
            LogDiagnosi("batteria sotto il riferimento di " + D1(a) +
                        " dB: audio invariato (regola Vol% batteria), il 100% di Q e della verifica e' " +
                        D1(x.Md + a) + " dB");
            // Md follows the profile without a new measurement, so the test and the log below see
            // the moved level.
            x.Md += a;
        }
    }
    // The profile is fixed even when no shift was possible, provided that it has enough windows;
    // otherwise the previous content stays.
    if (x.Cd >= kFinestreMinime && !std::isnan(x.Md)) {
        RiferimentoBatteriaFisso = p;
        LogDiagnosi("riferimento batteria fissato prima dei tagli del mix: mediana " + D1(x.Md) +
                    " dB (100% per Q e verifica)");
    }
}

// Replaces the starting gain of each melodic stem that has a credible nominal level and at least
// 20 valid windows. Other stems keep the gain they came with.
void BersagliAssoluti(TRiferimento& x) {
    x.Bersaglio.assign(x.Stem.size(), false);
    for (size_t i = 0; i < x.Stem.size(); ++i) {
        const int32_t c = x.Canali[i];
        if (!x.Melodico(i) || i >= x.G.size() || !x.HaProfilo(i) || !x.Credibile[c]) continue;
        int32_t n = 0;
        double m = MedianaProfiloValido(x.Profili[i], n);
        if (n < kFinestreMinime || std::isnan(m)) continue;
        // The target is set for the stem without the user's gain, so the fader still counts
        // afterwards. A stem measured at -30 with a user gain of -4 counts as -26; a target of -22
        // gives +4, and the audio ends at -26, which is 4 dB under the target as the user asked.
        m -= x.Utente[i];
        const double t = BersaglioAssoluto(x.R + x.Nominale[c], x.Programma(i));
        // Limits the correction to 18 dB either way: a stem at -45 with a target of -20 would need
        // 25 and gets 18.
        const double g = std::clamp(t - m, -18.0, 18.0);
        LogDiagnosi("calibrazione SFZ ch" + std::to_string(c + 1) + ": bersaglio assoluto " + D1(t) + " dB (nominale " +
                    D1(x.Nominale[c]) + "), stem " + D1(m) + " dB, guadagno " + D1(x.G[i]) + " -> " + D1(g) + " dB");
        x.G[i] = g;
        // Tells TettoBatteria to leave this gain alone.
        x.Bersaglio[i] = true;
    }
}

// Limits boosts that did not come from an absolute target, for programs 0..7 and 40..79. The drum
// median is measured again from the profile, so it includes the shift made by SpostaBatteria.
void TettoBatteria(TRiferimento& x) {
    if (x.Batteria < 0 || !x.HaProfilo(static_cast<size_t>(x.Batteria))) return;
    int32_t ct = 0;
    const double mt = MedianaProfiloValido(x.Profili[static_cast<size_t>(x.Batteria)], ct);
    if (ct < kFinestreMinime || std::isnan(mt)) return;
    for (size_t i = 0; i < x.Stem.size(); ++i) {
        const int32_t p = x.Programma(i);
        const bool famiglia = (p >= 40 && p <= 79) || (p >= 0 && p <= 7);
        if (!x.Melodico(i) || i >= x.G.size() || !x.HaProfilo(i) || x.G[i] <= kSogliaGuadagno || x.Bersaglio[i] ||
            !famiglia) {
            continue;
        }
        int32_t n = 0;
        const double m = MedianaProfiloValido(x.Profili[i], n);
        if (n < kFinestreMinime || std::isnan(m)) continue;
        // The boost may reach the drum median, or 3 dB under it for programs 40..55, and never
        // turns into a cut. With drums at -22 and a stem at -27 the ceiling is 5 dB, or 2 for
        // program 48; a stem at -24 with program 48 gives -1, raised to 0.
        const double tetto = std::max(mt - m - (p >= 40 && p <= 55 ? 3.0 : 0.0), 0.0);
        if (x.G[i] <= tetto) continue;
        LogDiagnosi("calibrazione SFZ ch" + std::to_string(x.Canali[i] + 1) + " prog " + std::to_string(p) +
                    ": tetto alla mediana batteria, guadagno " + D1(x.G[i]) + " -> " + D1(tetto) + " dB");
        x.G[i] = tetto;
    }
}

void NotePresenza(const TRiferimento& x, std::optional<int32_t> cursore) {
    TPresenzaSfz presenza{x.Stem, x.Profili, x.Canali, x.Utente, x.G, x.Batteria, x.Griglia, cursore};
    if (x.Batteria >= 0) NotaPresenza(presenza, static_cast<size_t>(x.Batteria), "batteria");
    for (size_t i = 0; i < x.Stem.size(); ++i) {
        const int32_t p = x.Programma(i);
        if (x.Melodico(i) && x.HaProfilo(i) && p >= 32 && p <= 39) {
            NotaPresenza(presenza, i, "basso");
            // One bass note is enough: the first matching stem ends the search.
            return;
        }
    }
}

void ApplicaCalibrazione(const TRiferimento& x) {
    std::vector<std::unique_ptr<platform::Processo>> processi(x.Stem.size());
    // Declared after processi, so it is destroyed first and stops whatever is still running when
    // an exception leaves the function.
    TFermaProcessi ferma{processi};
    for (size_t i = 0; i < x.Stem.size() && i < x.G.size(); ++i) {
        if (std::fabs(x.G[i]) <= kSogliaGuadagno) continue;
        // All gains are started before the first wait, so the files are processed side by side.
        processi[i] = AvviaGuadagnoWav(x.Stem[i], "volume=" + platform::FormatFloat("0.00", x.G[i]) + "dB", "", 0.0);
        if (!processi[i]) throw std::runtime_error("Avvio calibrazione SFZ non riuscito");
    }
    for (size_t i = 0; i < processi.size(); ++i) {
        if (!processi[i]) continue;
        // The move empties the slot, so the guard no longer touches a process handed over to the
        // wait.
        AttendiGuadagnoWav(std::move(processi[i]), x.Stem[i]);
        LogDiagnosi("calibrazione SFZ applicata prima di R: " + NomeFileStem(x.Stem[i]) + " " + D1(x.G[i]) + " dB");
    }
    // Reached only when no start or wait has thrown. It is also set when all gains were too small
    // to write.
    CalibrazioneSfzApplicata = true;
}

}  // namespace

TFermaProcessi::~TFermaProcessi() {
    for (auto& p : Processi) {
        if (p) p->Ferma(3000);
    }
}

void AzzeraRiferimentoSfz() {
    RiferimentoBatteriaFisso.clear();
    CalibrazioneSfzApplicata = false;
}

std::vector<double> GuadagniCalibrazioneSfz(const std::vector<std::string>& stem, const TTestiGriglia* griglia) {
    if (!CalibrazioneSfzCanali) return std::vector<double>(stem.size(), 0.0);
    return CalibrazioneSfzCanali(stem, griglia);
}

bool CalibraLivelliSfzAttiva() {
    if (StatoRegoleVolume.CalibraLivelliSfzAttivo) return true;
    LogDiagnosi("calibrazione livelli SFZ: opzione spenta");
    return false;
}

void RiferimentoLivelliSfz(const std::vector<std::string>& stem, const std::string& midi,
                           const TControlliBilanciamento& controlli) {
    // Cleared before the early returns, so a skipped run does not keep the flag of the previous
    // one.
    CalibrazioneSfzApplicata = false;
    if (stem.empty() || controlli.Motore != 2) return;
    if (!CalibraLivelliSfzAttiva()) return;
    TRiferimento x{.Stem = stem, .Griglia = controlli.Griglia};
    std::vector<double> lufs;
    MisuraLoudnessParallela(stem, lufs, x.Profili);
    PreparaStem(x, stem, controlli);
    LivelloNominaleCanali(midi, x.Nominale, x.Credibile);
    // The order matters from here: Rd needs the drum median before SpostaBatteria moves it, and
    // BersagliAssoluti needs R and the starting gains. TettoBatteria comes after the targets
    // because it skips the stems they marked, and NotePresenza sees the gains before that ceiling.
    RiferimentoBatteria(x);
    RiferimentoBasso(x);
    ScegliRiferimento(x);
    SpostaBatteria(x);
    x.G = GuadagniCalibrazioneSfz(stem, controlli.Griglia);
    BersagliAssoluti(x);
    NotePresenza(x, controlli.CursoreBatteria);
    TettoBatteria(x);
    ApplicaCalibrazione(x);
}
