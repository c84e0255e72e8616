#include "transcription/diagnostica_midi.h"

#include <stdlib.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "lyrics/testo_base.h"
#include "platform/cartella_temp.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "platform/processo.h"
#include "platform/sostituzione_sicura.h"
#include "platform/tempo.h"
#include "platform/testo_ascii.h"
#include "services/lingua_avvio.h"
#include "transcription/campi_json.h"
#include "transcription/runtime_notarel.h"

namespace {

constexpr size_t kMaxEsempi = 6;

std::string TestoTipo(const std::string& tipo, int64_t conteggio) {
    struct Tipo {
        const char* nome;
        const char* italiano;
        const char* inglese;
    };
    static const Tipo kTipi[] = {
        {"wind_short_notes", "Fiati — note sotto 60 ms: ", "Winds — notes under 60 ms: "},
        {"wind_fast_run", "Fiati — sequenza rapida: %d attacchi", "Winds — fast run: %d attacks"},
        {"guitar_very_short_notes", "Chitarra — note sotto 35 ms: ", "Guitar — notes under 35 ms: "},
        {"guitar_same_pitch_repeats", "Chitarra — stessa altezza ribattuta entro 70 ms: ",
         "Guitar — same pitch retriggered within 70 ms: "},
        {"drum_very_fast_repeats", "Batteria — stessa nota ribattuta sotto 55 ms: ",
         "Drums — same hit repeated under 55 ms: "},
        {"drum_quick_repeats", "Batteria — stessa nota ribattuta tra 55 e 100 ms: ",
         "Drums — same hit repeated in 55–100 ms: "},
    };
    const char* italiano = "Candidato da riascoltare: ";
    const char* inglese = "Review candidate: ";
    for (const Tipo& t : kTipi) {
        if (tipo == t.nome) {
            italiano = t.italiano;
            inglese = t.inglese;
        }
    }
    std::string testo = TestoLingua(italiano, inglese);
    const size_t segnaposto = testo.find("%d");
    const std::string numero = std::to_string(conteggio);
    return segnaposto == std::string::npos ? testo + numero : testo.replace(segnaposto, 2, numero);
}

std::string PezzoEsempio(const nlohmann::json& esempio) {
    if (esempio.is_string()) return esempio.get<std::string>();
    if (!esempio.is_object()) return "";
    int64_t ms = CampoIntero(esempio, "gap_ms", -1);
    if (ms < 0) ms = CampoIntero(esempio, "duration_ms", -1);
    return CampoTesto(esempio, "at", "") + " (pitch " + std::to_string(CampoIntero(esempio, "pitch", -1)) + ", " +
           std::to_string(ms) + " ms)";
}

std::string RigheReperto(const nlohmann::json& reperto) {
    std::string riga = TestoTipo(CampoTesto(reperto, "kind", ""), CampoIntero(reperto, "count", 0));
    if (const std::string strumento = CampoTesto(reperto, "instrument", ""); !strumento.empty()) {
        riga += " — " + strumento;
    }
    if (const int64_t canale = CampoIntero(reperto, "channel", 0); canale > 0) {
        riga += TestoLingua(" (canale ", " (channel ") + std::to_string(canale) + ")";
    }
    const std::string inizio = CampoTesto(reperto, "start", "");
    const std::string fine = CampoTesto(reperto, "end", "");
    if (!inizio.empty() && !fine.empty()) riga += " — " + inizio + "–" + fine;
    riga += '\n';
    const auto esempi = reperto.find("examples");
    if (esempi == reperto.end() || !esempi->is_array()) return riga;
    std::string pezzi;
    for (size_t i = 0; i < esempi->size() && i < kMaxEsempi; ++i) {
        const std::string pezzo = PezzoEsempio((*esempi)[i]);
        if (pezzo.empty()) continue;
        pezzi += (pezzi.empty() ? "" : ", ") + pezzo;
    }
    if (!pezzi.empty()) riga += "  " + TestoLingua("Esempi: ", "Examples: ") + pezzi + '\n';
    return riga;
}

// A fresh folder of the private temporary folder for the script's JSON, gone with its
// contents when the check ends.
class CartellaJson {
public:
    CartellaJson() {
        std::string modello = platform::CartellaTemporanea() + "zor_midi_diagnostics_XXXXXX";
        if (!::mkdtemp(modello.data())) throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
        cartella_ = modello;
    }
    ~CartellaJson() {
        std::error_code ec;
        std::filesystem::remove_all(cartella_, ec);
    }
    CartellaJson(const CartellaJson&) = delete;
    CartellaJson& operator=(const CartellaJson&) = delete;
    std::string Json() const {
        return cartella_ + "/zor_midi_diagnostics_" + std::to_string(platform::TickCountMs()) + ".json";
    }

private:
    std::string cartella_;
};

void Errore(const std::string& testo) { platform::MostraMessaggio(testo, platform::TipoMessaggio::tmErrore); }

// Runs the script; the text of the failure dialog, or "" when the JSON is there.
std::string EseguiScript(const std::string& script, const std::string& midi, const std::string& json,
                         uint64_t limiteMs) {
    platform::OpzioniAttesa attesa;
    attesa.limiteMs = limiteMs;
    const platform::RisultatoProgramma r =
        platform::EseguiProgramma(PercorsoPythonNotarel(), {script, midi, "--json", json}, {}, attesa);
    if (!r.avviato) return TestoLingua("Impossibile avviare l’analisi MIDI: ", "Could not start MIDI analysis: ") + r.errore;
    const std::string fallita = TestoLingua("Analisi MIDI non riuscita: ", "MIDI analysis failed: ");
    if (r.esito == platform::EsitoAttesa::Scaduto) {
        const std::string secondi = std::to_string(limiteMs / 1000);
        return fallita + TestoLingua("lo script non ha risposto entro " + secondi + " s.",
                                     "the script did not answer within " + secondi + " s.");
    }
    if (r.codiceUscita == 0 && platform::FileEsiste(json)) return "";
    const std::string uscita = Rifilato(r.uscita);
    return fallita + (uscita.empty() ? TestoLingua("Controlla che il runtime Notarel sia installato e includa mido.",
                                                   "Check that the Notarel runtime is installed and includes mido.")
                                     : uscita);
}

// Saves the report beside the MIDI; "" on success, else the reason.
std::string SalvaReport(const std::string& midi, const std::string& report) {
    std::string messaggio;
    platform::SostituisciFileConTesto(PercorsoReportDiagnostica(midi),
                                      TestoFileReportDiagnostica(platform::OraLocale("%Y-%m-%d %H:%M:%S"), midi, report),
                                      messaggio);
    return messaggio;
}

}  // namespace

std::string TestoReportDiagnostica(const std::string& json) {
    const nlohmann::json radice = nlohmann::json::parse(json);
    if (!radice.is_object()) return "";
    const auto reperti = radice.find("findings");
    if (reperti == radice.end() || !reperti->is_array()) return "";
    if (reperti->empty()) {
        return TestoLingua(
            "Non sono emersi candidati con le soglie attuali. Questo non garantisce che il MIDI sia privo di errori.",
            "No review candidates were found with the current thresholds. This does not guarantee an error-free MIDI.");
    }
    std::string testo;
    for (const auto& reperto : *reperti) {
        if (reperto.is_object()) testo += RigheReperto(reperto);
    }
    return testo + '\n' +
           TestoLingua("Sono punti da verificare ascoltando l’audio originale: passaggi veloci, pennate, tremoli e "
                       "charleston possono essere intenzionali. Nessuna nota è stata modificata.",
                       "These are passages to check against the original audio: fast runs, strums, tremolos and "
                       "hi-hat patterns may be intentional. No MIDI notes were changed.");
}

std::string PercorsoReportDiagnostica(const std::string& percorsoMidi) {
    return CambiaEstensione(percorsoMidi, "_ANALISI_CRITICITA_MIDI.txt");
}

std::string TestoFileReportDiagnostica(const std::string& ora, const std::string& percorsoMidi,
                                       const std::string& report) {
    std::string testo = TestoLingua("Report analisi preliminare MIDI", "Preliminary MIDI analysis report") + "\n" +
                        TestoLingua("Data: ", "Date: ") + ora + "\n" + TestoLingua("File MIDI: ", "MIDI file: ") +
                        percorsoMidi + "\n\n" + report;
    if (testo.back() != '\n') testo += '\n';
    return testo;
}

std::optional<int32_t> SecondoTimestampVicino(const std::string& riga, int32_t colonna) {
    const auto cifra = [&](size_t i) { return i < riga.size() && std::isdigit(static_cast<unsigned char>(riga[i])); };
    // 1-based character positions of the bytes: continuation bytes of UTF-8 start no character.
    std::vector<int64_t> posizione(riga.size() + 1, 0);
    for (size_t i = 0, n = 0; i < riga.size(); ++i) {
        if ((static_cast<unsigned char>(riga[i]) & 0xC0) != 0x80) ++n;
        posizione[i] = static_cast<int64_t>(n);
    }
    std::optional<int32_t> scelto;
    int64_t distanzaMinima = 0;
    size_t i = 0;
    while (i < riga.size()) {
        if (!cifra(i)) {
            ++i;
            continue;
        }
        const size_t primo = i;
        while (cifra(i)) ++i;
        const size_t finePrime = i;
        size_t s = i + 1;
        while (cifra(s)) ++s;
        const size_t cifreSecondi = s - (i + 1);
        if (i >= riga.size() || riga[i] != ':' || cifreSecondi < 1 || cifreSecondi > 2 || s >= riga.size() ||
            riga[s] != '.' || !cifra(s + 1)) {
            continue;  // the digits after the run are scanned again as a new run
        }
        const int64_t valore = std::stoll(riga.substr(primo, finePrime - primo)) * 60 +
                               std::stoll(riga.substr(finePrime + 1, cifreSecondi));
        const int64_t inizio = posizione[primo];
        const int64_t ultimo = posizione[s + 1];
        i = s + 2;
        if (colonna >= inizio && colonna <= ultimo) return static_cast<int32_t>(valore);
        const int64_t distanza = colonna < inizio ? inizio - colonna : colonna - ultimo;
        if (!scelto || distanza < distanzaMinima) {
            scelto = static_cast<int32_t>(valore);
            distanzaMinima = distanza;
        }
    }
    return scelto;
}

int32_t AnalizzaMidi(const TLavoroAnalisiMidi& lavoro) {
    const std::string midi = Rifilato(lavoro.PercorsoMidi());
    if (midi.empty() || !platform::FileEsiste(midi)) {
        lavoro.ImpostaStato(TestoLingua("Prima converti o seleziona un MIDI disponibile.",
                                        "Convert first or select an available MIDI file."));
        return -1;
    }
    const std::string script = PercorsoScriptDiagnostica();
    if (script.empty()) {
        platform::MostraMessaggio(
            TestoLingua("Lo script di analisi MIDI non è presente. Verifica che tools/notarel/analyze_midi_diagnostics.py "
                        "sia incluso nell’app.",
                        "The MIDI diagnostics script is missing. Check that tools/notarel/analyze_midi_diagnostics.py "
                        "is included with the app."),
            platform::TipoMessaggio::tmAvviso);
        return -1;
    }
    std::string report;
    try {
        const CartellaJson cartella;
        const std::string json = cartella.Json();
        if (const std::string errore = EseguiScript(script, midi, json, lavoro.LimiteScriptMs); !errore.empty()) {
            Errore(errore);
            return -1;
        }
        try {
            std::ifstream in(json, std::ios::binary);
            report = TestoReportDiagnostica(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        } catch (const std::exception& e) {
            Errore(TestoLingua("Il report di analisi non è leggibile: ", "The analysis report could not be read: ") +
                   e.what());
            return -1;
        }
    } catch (const std::exception& e) {
        Errore(TestoLingua("Impossibile avviare l’analisi MIDI: ", "Could not start MIDI analysis: ") + e.what());
        return -1;
    }
    const std::string erroreSalvataggio = SalvaReport(midi, report);
    const std::string statoSalvataggio =
        TestoLingua("Analisi completata, ma non ho potuto salvare il report: ",
                    "Analysis complete, but I could not save the report: ") + erroreSalvataggio;
    std::string testo = report;
    if (erroreSalvataggio.empty()) {
        testo += "\n\n" + TestoLingua("Report salvato accanto al MIDI: ", "Report saved next to the MIDI: ") +
                 NomeFileDi(PercorsoReportDiagnostica(midi)) + "\n" +
                 TestoLingua("Doppio clic su un timestamp per raggiungere quel punto nel preascolto.",
                             "Double-click a timestamp to seek to that point in the preview.");
    } else {
        lavoro.ImpostaStato(statoSalvataggio);
    }
    const int32_t secondo =
        lavoro.MostraReport(TestoLingua("Analisi preliminare del MIDI", "Preliminary MIDI review"), testo);
    if (secondo >= 0 && lavoro.PreascoltaDa) {
        lavoro.PreascoltaDa(secondo);
        lavoro.ImpostaStato(TestoLingua("Preascolto dal punto selezionato nel report (", "Previewing the point selected in the report (") +
                            std::to_string(secondo) + " s).");
    } else if (erroreSalvataggio.empty()) {
        lavoro.ImpostaStato(TestoLingua("Analisi completata. Report salvato accanto al MIDI; il MIDI è invariato.",
                                        "Analysis complete. Report saved next to the MIDI; the MIDI is unchanged."));
    } else {
        lavoro.ImpostaStato(statoSalvataggio);
    }
    return secondo;
}
