#include "transcription/conversione_notarel.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "lyrics/testo_base.h"
#include "platform/cartella_temp.h"
#include "platform/chiamata_gui.h"
#include "platform/file_semplici.h"
#include "platform/processo.h"
#include "platform/sostituzione_sicura.h"
#include "platform/tempo.h"
#include "platform/testo_ascii.h"
#include "transcription/campi_json.h"
#include "transcription/runtime_notarel.h"
#include "transcription/stima_notarel.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPausaNotarelMs = 50;
constexpr int kPausaBootstrapMs = 100;
constexpr uint64_t kLimiteFfprobeMs = 30000;

// Thrown when the run stops because the user cancelled.
struct Annullamento : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void AggiungiCoda(std::string& coda, std::string_view blocco) {
    coda.append(blocco);
    if (coda.size() > TNotarelWorker::kMaxCoda) coda.erase(0, coda.size() - TNotarelWorker::kMaxCoda);
}

std::string RigaTraccia(const nlohmann::json& traccia) {
    const std::string testoNome = CampoTesto(traccia, "name", "strumento non specificato");
    const int64_t note = CampoIntero(traccia, "notes", 0);
    const int64_t programma = CampoIntero(traccia, "program", -1);
    if (CampoBooleano(traccia, "is_drum", false)) {
        return "- " + testoNome + ": batteria, " + std::to_string(note) + " note";
    }
    if (programma < 0) return "- " + testoNome + ": programma non indicato, " + std::to_string(note) + " note";
    return "- " + testoNome + ": GM " + std::to_string(programma + 1) + ", " + std::to_string(note) + " note";
}

std::string UnaCifraDecimale(double valore) {
    char testo[64];
    std::snprintf(testo, sizeof testo, "%.1f", valore);  // the C locale: "." whatever the user's
    return testo;
}

std::string SecondiArrotondati(double secondi) {
    return std::to_string(static_cast<int64_t>(std::nearbyint(secondi)));  // ties to even
}

}  // namespace

TNotarelWorker::TNotarelWorker(TRicevitoreConversioneNotarel* modulo, std::string audio, std::string midi)
    : FModulo(modulo),
      FAudio(std::move(audio)),
      FMidi(std::move(midi)),
      FCartellaTemp(platform::CartellaTemporanea() + "zor_notarel_" + std::to_string(platform::TickCountMs())) {}

std::string TNotarelWorker::MidiNotarel() const {
    return FCartellaTemp + "/" + CambiaEstensione(NomeFileDi(FAudio), ".mid");
}

void TNotarelWorker::Execute() {
    try {
        Converti();
    } catch (const Annullamento&) {
        FAnnullato = true;
        FErrore.clear();
    } catch (const std::exception& e) {
        FErrore = FErrore.empty() ? std::string(e.what()) : std::string(e.what()) + "\n" + FErrore;
    }
    platform::Elimina(FMidi + ".zor-part");
    const std::string json = CambiaEstensione(MidiNotarel(), ".json");
    if (!FAnnullato) FRiepilogo = RiassuntoJsonNotarel(json);
    platform::Elimina(MidiNotarel());
    platform::Elimina(json);
    // The folder was made fresh for this run, so whatever else Notarel left in it goes too.
    std::error_code ec;
    fs::remove_all(FCartellaTemp, ec);
    NotificaFine();
}

void TNotarelWorker::Converti() {
    CreaCartellaTemp();
    EseguiBootstrap();
    AnnullaSeRichiesto();
    EseguiNotarel();
    AnnullaSeRichiesto();
    const std::string prodotto = MidiNotarel();
    if (!platform::FileEsiste(prodotto)) throw std::runtime_error("Notarel finished without creating a MIDI file.");
    const fs::path cartella = fs::path(FMidi).parent_path();
    std::error_code ec;
    if (!cartella.empty() && !fs::is_directory(cartella, ec) && (fs::create_directories(cartella, ec), ec)) {
        throw std::runtime_error("Could not create the MIDI destination folder.");
    }
    const std::string parte = FMidi + ".zor-part";
    platform::Elimina(parte);
    if (!fs::copy_file(prodotto, parte, fs::copy_options::overwrite_existing, ec)) {
        throw std::runtime_error("Could not copy the MIDI produced by Notarel: " + ec.message());
    }
    AnnullaSeRichiesto();
    std::string messaggio;
    platform::PassoSostituzione passo;
    if (!platform::MettiParteAlPosto(FMidi, messaggio, passo)) {
        if (passo == platform::PassoSostituzione::psSpostaNuovo) {
            throw std::runtime_error("Could not move the completed MIDI to its destination.");
        }
        throw std::runtime_error("Could not preserve the existing MIDI destination.");
    }
    FErrore.clear();
}

void TNotarelWorker::CreaCartellaTemp() {
    // A fresh folder of its own: never one that something else made first.
    const std::string base = FCartellaTemp;
    for (int n = 1; ::mkdir(FCartellaTemp.c_str(), 0700) != 0; ++n) {
        if (errno != EEXIST || n > 1000) throw std::runtime_error("Could not create Notarel temporary folder.");
        FCartellaTemp = base + "_" + std::to_string(n);
    }
}

void TNotarelWorker::AnnullaSeRichiesto() {
    if (FAnnullato || Terminated()) {
        FAnnullato = true;
        throw Annullamento("Conversion cancelled by user.");
    }
}

void TNotarelWorker::EseguiNotarel() {
    FAnnullato = false;
    platform::OpzioniProcesso opzioni;
    opzioni.suBlocco = [this](platform::Flusso, std::string_view blocco) {
        AggiungiCoda(FErrore, blocco);
        // Read on the tail rather than the piece, which may end inside a number.
        if (blocco.find('%') != std::string_view::npos) {
            const int32_t percento = UltimoPercento(FErrore);
            if (percento >= 0) FPercento = percento;
        }
    };
    platform::Processo processo;
    if (!processo.Avvia(PercorsoNotarel(), {FAudio, "-o", FCartellaTemp}, opzioni)) {
        throw std::runtime_error(processo.Errore());
    }
    while (processo.InEsecuzione()) {
        if (Terminated()) {
            FAnnullato = true;
            FermaProcesso(processo);
            return;
        }
        processo.LeggiUscita(kPausaNotarelMs);
    }
    if (processo.CodiceUscita() != 0) {
        throw std::runtime_error("Notarel exit code " + std::to_string(processo.CodiceUscita()));
    }
}

void TNotarelWorker::EseguiBootstrap() {
    if (NotarelInstallato()) return;
    const TScriptInstallazioneNotarel& script = FScriptInstallazione;
    if (!script.Presenti()) {
        throw std::runtime_error("Il pacchetto di installazione automatica Notarel non è presente nell’app.");
    }
    FOutputBootstrap.clear();
    platform::OpzioniProcesso opzioni;
    opzioni.suBlocco = [this](platform::Flusso, std::string_view blocco) { AggiungiCoda(FOutputBootstrap, blocco); };
    platform::Processo processo;
    if (!processo.Avvia("/bin/bash", {script.Bootstrap, script.Installa}, opzioni)) {
        throw std::runtime_error(processo.Errore());
    }
    while (processo.InEsecuzione()) {
        if (Terminated()) {
            FAnnullato = true;
            FermaProcesso(processo);
            throw Annullamento("Preparazione Notarel annullata.");
        }
        processo.LeggiUscita(kPausaBootstrapMs);
    }
    if (processo.CodiceUscita() != 0 || !NotarelInstallato()) {
        throw std::runtime_error("Installazione automatica Notarel non riuscita.\n" + FOutputBootstrap);
    }
}

void TNotarelWorker::FermaProcesso(platform::Processo& processo) {
    if (processo.Avviato() && !processo.Finito()) processo.Ferma();
}

void TNotarelWorker::NotificaFine() {
    if (FModulo) platform::EseguiSulThreadGUI([this] { FModulo->ConversioneTerminata(*this); });
}

std::string RiassuntoJsonNotarel(const std::string& percorsoJson) {
    std::ifstream in(percorsoJson, std::ios::binary);
    if (!in) return "";
    nlohmann::json radice;
    try {
        radice = nlohmann::json::parse(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return "";
    }
    if (!radice.is_object()) return "";
    std::string riassunto = "Analisi strumenti Notarel sull’audio originale (ipotesi da verificare):";
    if (const auto secondi = radice.find("seconds"); secondi != radice.end()) {
        riassunto += "\nDurata analizzata (s): " + (secondi->is_string() ? secondi->get<std::string>() : secondi->dump());
    }
    if (const auto note = radice.find("notes"); note != radice.end() && note->is_object()) {
        riassunto += "\nNote: trascritte " + std::to_string(CampoIntero(*note, "transcribed", 0)) + ", raggruppate " +
                     std::to_string(CampoIntero(*note, "grouped", 0)) + ", inserite " +
                     std::to_string(CampoIntero(*note, "inserted", 0)) + ", scartate " +
                     std::to_string(CampoIntero(*note, "dropped", 0));
    }
    if (const auto tracce = radice.find("tracks"); tracce != radice.end() && tracce->is_array()) {
        for (const auto& traccia : *tracce) {
            if (traccia.is_object()) riassunto += "\n" + RigaTraccia(traccia);
        }
    }
    return riassunto;
}

double LeggiDurataAudio(const std::string& percorso) {
    platform::OpzioniAttesa attesa;
    attesa.limiteMs = kLimiteFfprobeMs;
    const platform::RisultatoProgramma r = platform::EseguiProgramma(
        PercorsoFfprobe(),
        {"-v", "error", "-show_entries", "format=duration", "-of", "default=noprint_wrappers=1:nokey=1", percorso}, {},
        attesa);
    if (!r.avviato || r.esito != platform::EsitoAttesa::Finito || r.codiceUscita != 0) return 0;
    const std::string riga = Rifilato(r.uscita.substr(0, r.uscita.find('\n')));
    double secondi = 0;
    const auto [fine, errore] = std::from_chars(riga.data(), riga.data() + riga.size(), secondi);
    if (errore != std::errc() || fine != riga.data() + riga.size() || !std::isfinite(secondi)) return 0;
    return secondi;
}

std::string FormattaTempoResiduo(int64_t secondi) {
    secondi = std::max<int64_t>(secondi, 0);
    const int64_t h = secondi / 3600;
    const int64_t m = secondi % 3600 / 60;
    const int64_t s = secondi % 60;
    if (h > 0) return std::to_string(h) + " h " + std::to_string(m) + " min";
    if (m > 0) return std::to_string(m) + " min " + std::to_string(s) + " s";
    return std::to_string(s) + " s";
}

void AggiungiLogNotarel(const std::string& percorsoMidi, const std::string& testo) {
    if (Rifilato(percorsoMidi).empty()) return;
    const fs::path cartella = fs::path(platform::PercorsoCompleto(Rifilato(percorsoMidi))).parent_path();
    std::error_code ec;
    fs::create_directories(cartella, ec);
    if (ec) return;
    std::ofstream log(cartella / "LOG_NOTAREL.txt", std::ios::binary | std::ios::app);
    log << testo << '\n';
}

std::string BloccoAvvioLogNotarel(const TAvvioLogNotarel& avvio) {
    return "--- Avvio conversione Notarel ---\nOra avvio: " + avvio.Ora + "\nAudio: " + avvio.Audio +
           "\nMIDI: " + avvio.Midi + "\nDurata audio (s): " + UnaCifraDecimale(avvio.DurataAudio) +
           "\nTempo stimato (s): " + SecondiArrotondati(avvio.TempoStimato);
}

std::string BloccoFineLogNotarel(const TFineLogNotarel& fine) {
    std::string blocco = "--- Fine conversione Notarel ---\nOra fine: " + fine.Ora + "\nEsito: " + fine.Esito +
                         "\nDurata effettiva (s): " + std::to_string(fine.DurataEffettivaMs / 1000) +
                         "\nTempo stimato iniziale (s): " + SecondiArrotondati(fine.TempoStimato);
    if (!fine.Errore.empty()) blocco += "\nDettaglio errore:\n" + RifilaSpaziRighe(fine.Errore);
    if (!fine.Riepilogo.empty()) blocco += "\n" + fine.Riepilogo;
    return blocco;
}

std::string EsitoConversioneNotarel(const TNotarelWorker& worker) {
    if (worker.FAnnullato) return "ANNULLATA";
    return worker.FErrore.empty() && platform::FileEsiste(worker.FMidi) ? "OK" : "ERRORE";
}
