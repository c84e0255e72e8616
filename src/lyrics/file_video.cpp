#include "lyrics/file_video.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "lyrics/testo_base.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/processo.h"
#include "platform/sostituzione_sicura.h"
#include "platform/testo_ascii.h"
#include "services/percorsi_programmi.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kLimiteFfprobeMs = 60000;

std::string OraLog() {
    const TOraLocale o = OraLocale();
    char testo[32];
    std::snprintf(testo, sizeof testo, "%02d:%02d:%02d.%03d", o.Ora.tm_hour, o.Ora.tm_min, o.Ora.tm_sec, o.Millesimi);
    return testo;
}

std::string Sostituisci(std::string testo, const std::string& da, const std::string& a) {
    for (size_t p = testo.find(da); p != std::string::npos; p = testo.find(da, p + a.size()))
        testo.replace(p, da.size(), a);
    return testo;
}

// ffprobe's reading of the duration, read while it runs and stopped at the time limit.
platform::RisultatoProgramma EseguiFfprobeDurata(const std::string& ffprobe, const std::string& percorso) {
    platform::OpzioniAttesa attesa;
    attesa.limiteMs = kLimiteFfprobeMs;
    return platform::EseguiProgramma(
        ffprobe,
        {"-v", "error", "-show_entries", "format=duration", "-of", "default=noprint_wrappers=1:nokey=1",
         "file:" + platform::PercorsoCompleto(percorso)},
        {}, attesa);
}

}  // namespace

TOraLocale OraLocale() {
    const auto adesso = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(adesso);
    TOraLocale o;
    o.Millesimi = static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(adesso.time_since_epoch()).count() % 1000);
    localtime_r(&t, &o.Ora);
    return o;
}

void LogRiga(const std::string& percorsoLog, const std::string& messaggio) {
    if (percorsoLog.empty()) return;
    std::ofstream log(percorsoLog, std::ios::binary | std::ios::app);
    log << OraLog() << "  " << messaggio << "\n";
}

bool CopiaFileAtomica(const std::string& sorgente, const std::string& destinazione) {
    std::string messaggio;
    return platform::SostituisciFileConFile(destinazione, sorgente, messaggio);
}

void RimuoviCartellaTemp(const std::string& cartella) {
    if (cartella.empty()) return;
    std::error_code ec;
    for (fs::directory_iterator it(cartella, ec), fine; !ec && it != fine; it.increment(ec)) fs::remove(it->path(), ec);
    fs::remove(cartella, ec);
}

int64_t DimensioneFile(const std::string& percorso) {
    std::error_code ec;
    const auto dimensione = fs::file_size(percorso, ec);
    return ec ? -1 : static_cast<int64_t>(dimensione);
}

bool ScriviFileTesto(const std::string& percorso, const std::string& testo) {
    std::ofstream file(percorso, std::ios::binary | std::ios::trunc);
    file << testo;
    file.close();
    return static_cast<bool>(file);
}

bool AggiungiCreditiAss(const std::string& percorsoAss, const std::string& testo, double inizio, double fine) {
    if (!(fine > inizio) || !platform::FileEsiste(percorsoAss)) return false;
    const std::string a_capo = Sostituisci(Sostituisci(Sostituisci(testo, "\r\n", "\\N"), "\n", "\\N"), "\r", "\\N");
    std::ofstream file(percorsoAss, std::ios::binary | std::ios::app);
    file << "Dialogue: 1," << TempoAss(inizio) << "," << TempoAss(fine)
         << ",Cur,,0,0,0,,{\\an5\\pos(640,360)\\fs36\\1c&H00FFFFFF&\\3c&H00000000&\\bord2\\shad1}" << a_capo << "\n";
    file.close();
    return static_cast<bool>(file);
}

double GetAudioDuration(const std::string& percorso, bool silenzioso) {
    if (!platform::FileEsiste(percorso)) return 0;
    const std::string ffprobe = RisolviPercorsoEseguibile(PathFFprobe, "ffprobe");
    if (!AssicuraEseguibile(ffprobe)) {
        if (!silenzioso)
            platform::MostraMessaggio("Errore: eseguibile ffprobe non trovato in: " + ffprobe +
                                          "\nVerificare che sia presente e installato correttamente.",
                                      platform::TipoMessaggio::tmErrore);
        return 0;
    }
    const platform::RisultatoProgramma r = EseguiFfprobeDurata(ffprobe, percorso);
    if (!r.avviato) {
        platform::MostraMessaggio("Errore durante l'avvio di ffprobe:\n" + r.errore + "\nEseguibile: " + ffprobe,
                                  platform::TipoMessaggio::tmErrore);
        return 0;
    }
    const std::vector<std::string> righe = DividiRighe(r.uscita);
    if (r.esito != platform::EsitoAttesa::Finito || r.codiceUscita != 0 || righe.empty()) {
        platform::MostraMessaggio("Errore: ffprobe non è riuscito a leggere la durata del file:\n" + percorso +
                                      "\n\nCodice di uscita: " + std::to_string(r.codiceUscita) +
                                      "\nOutput: " + Rifilato(r.uscita),
                                  platform::TipoMessaggio::tmErrore);
        return 0;
    }
    double secondi = 0;
    if (!platform::LeggiReale(Rifilato(righe.front()), secondi) || !std::isfinite(secondi)) return 0;
    return secondi;
}

double DurataFfprobe(const std::string& percorso) {
    if (!platform::FileEsiste(percorso)) return 0;
    const std::string ffprobe = RisolviPercorsoEseguibile(PathFFprobe, "ffprobe");
    if (!platform::FileEsiste(ffprobe)) return 0;
    const platform::RisultatoProgramma r = EseguiFfprobeDurata(ffprobe, percorso);
    if (!r.avviato || r.esito != platform::EsitoAttesa::Finito) return 0;
    double secondi = 0;
    if (!platform::LeggiReale(Sostituisci(Rifilato(r.uscita), ",", "."), secondi) || !std::isfinite(secondi)) return 0;
    return secondi;
}
