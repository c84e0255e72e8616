/*
 * Measures the part stems and writes four diagnostic reports without changing the audio. Diagnosi
 * works out the paths, removes old reports, measures, and writes the base report; the copy and the
 * roles report are then made from that file, while the peaks report uses the measured profiles.
 * Each later report catches its own exceptions, so one failure does not stop the next.
 */
#include "balance/diagnosi_motore_zero.h"

#include <exception>
#include <filesystem>

#include "services/diagnosi_corsa.h"
#include "services/sidecar.h"
#include "services/log_diagnosi.h"
#include "audio/stato_mixer.h"
#include "balance/misura_loudness_stem.h"
#include "balance/rapporti_ruoli.h"
#include "balance/regola_q.h"
#include "platform/file_semplici.h"

namespace fs = std::filesystem;

namespace {

// Where this run writes each report (PercorsoDiagnosiCorsa), and the names in the song
// folder that the log gives.
struct TPercorsiDiagnosi {
    std::string Base;
    std::string Copia;
    std::string Picchi;
    std::string Ruoli;
    // Used only for log messages; the files themselves are written to the paths above.
    std::string CopiaFinale, PicchiFinale, RuoliFinale;
};

TPercorsiDiagnosi Percorsi(const std::string& midi) {
    // The reports go to the log's folder, wherever the MIDI file lies; the caller has already made
    // sure that a log path exists.
    const fs::path cartella = fs::path(PercorsoLogDiagnosi()).parent_path();
    const std::string base = BaseNomeMidi(fs::absolute(midi).string());
    auto file = [&](const char* coda) { return (cartella / (base + coda)).string(); };
    TPercorsiDiagnosi p;
    p.CopiaFinale = file("_diagnosi_base_motore0.tsv");
    p.PicchiFinale = file("_picchi_sostenuti_motore0.tsv");
    p.RuoliFinale = file("_bilanciamento_ruoli.tsv");
    p.Base = PercorsoDiagnosiCorsa(file("_diagnosi_base.tsv"));
    p.Copia = PercorsoDiagnosiCorsa(p.CopiaFinale);
    p.Picchi = PercorsoDiagnosiCorsa(p.PicchiFinale);
    p.Ruoli = PercorsoDiagnosiCorsa(p.RuoliFinale);
    return p;
}

// A report left by an earlier run must not pass for this run's when this run cannot write it.
void RimuoviRapporti(const TPercorsiDiagnosi& p) {
    // Errors are dropped on purpose of the error_code overload: a report that does not exist is
    // the normal case on a first run.
    for (const std::string* file : {&p.Base, &p.Copia, &p.Picchi, &p.Ruoli}) {
        std::error_code errore;
        fs::remove(*file, errore);
    }
}

void CopiaBase(const TPercorsiDiagnosi& p) {
    try {
        fs::copy_file(p.Base, p.Copia, fs::copy_options::overwrite_existing);
        LogDiagnosi("diagnosi base per motore 0: " + p.CopiaFinale);
    } catch (const std::exception& e) {
        LogDiagnosi(std::string("diagnosi base motore 0 non copiata: ") + e.what());
    }
}

void Picchi(const TPercorsiDiagnosi& p, const std::string& midi, const std::vector<std::string>& stem,
            const TProfiliLoudness& profili) {
    try {
        SalvaRapportoPicchiSostenuti(p.Picchi, midi, stem, profili);
        // The call can return without an exception and without a file, so the log names the report
        // only when it is there.
        if (platform::Esiste(p.Picchi)) LogDiagnosi("misure picchi sostenuti: " + p.PicchiFinale);
    } catch (const std::exception& e) {
        LogDiagnosi(std::string("misure picchi sostenuti non salvate: ") + e.what());
    }
}

void Ruoli(const TPercorsiDiagnosi& p) {
    try {
        // Reads the base report back from disk, so it must run after that file has been written.
        SalvaRapportoRuoliDiagnostico(p.Ruoli, p.Base);
        if (platform::Esiste(p.Ruoli)) LogDiagnosi("rapporto ruoli diagnostico sola lettura: " + p.RuoliFinale);
    } catch (const std::exception& e) {
        LogDiagnosi(std::string("rapporto ruoli diagnostico non salvato: ") + e.what());
    }
}

void Diagnosi(const std::vector<std::string>& stem, const std::string& midi) {
    const TPercorsiDiagnosi p = Percorsi(midi);
    // Must come before anything is written, or it would delete this run's own reports.
    RimuoviRapporti(p);
    std::vector<double> lufs;
    TProfiliLoudness profili;
    // One measurement serves both the base report and the peaks report; the overall loudness
    // values are not used further here.
    MisuraLoudnessParallela(stem, lufs, profili);
    SalvaDiagnosiBaseRuoli(p.Base, stem, profili, StatoAudioMixer.Interruttori.MixerGuidaRiferimento);
    // The file's presence is the sign of success. Without it the copy and the roles report would
    // have no source, and the peaks report is skipped as well.
    if (!platform::Esiste(p.Base)) {
        LogDiagnosi("diagnosi base motore 0: report non creato (dati MIDI non disponibili)");
        return;
    }
    CopiaBase(p);
    Picchi(p, midi, stem, profili);
    Ruoli(p);
}

}  // namespace

void DiagnosiMotoreZero(const std::vector<std::string>& stem, const std::string& midi) {
    if (PercorsoLogDiagnosi().empty() || midi.empty() || stem.empty()) return;
    // Catches what the steps without their own handler throw, such as path building, measuring and
    // the base report.
    try {
        Diagnosi(stem, midi);
    } catch (const std::exception& e) {
        LogDiagnosi(std::string("diagnosi base motore 0 non completata: ") + e.what());
    }
}
