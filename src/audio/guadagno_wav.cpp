// The gain and EQ post-process of a rendered SFZ stem. The result is written as 32-bit float
// into a file of its own beside the stem (same file system: the move is a rename, and parallel
// renders never share a name) and only then moved over the stem, so a gain above 1 never
// clips and a failed run never leaves the stem half written.
#include <cmath>
#include <exception>
#include <filesystem>
#include <string>

#include "audio/esegui_ffmpeg.h"
#include "audio/motore_sfizz.h"
#include "midi/nome_temp.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/processo.h"
#include "platform/sostituzione_sicura.h"

namespace fs = std::filesystem;

namespace {

// ffmpeg into the temporary file; the exit code, or -1 when it could not be started.
int32_t EseguiGuadagno(const std::string& ffmpeg, const std::string& wav, const std::string& filtro,
                       const std::string& uscita) {
    std::vector<std::string> argomenti = {"-nostdin", "-hide_banner", "-y"};
    AggiungiIngressoFFmpeg(argomenti, wav);
    argomenti.insert(argomenti.end(), {"-filter:a", filtro, "-c:a", "pcm_f32le", FileFFmpeg(uscita)});
    const platform::RisultatoProgramma r = platform::EseguiProgramma(ffmpeg, argomenti);
    return r.avviato ? r.codiceUscita : -1;
}

}  // namespace

std::string FiltroGuadagnoWav(double Guadagno, double AcutiDb, bool TaglioBassi) {
    std::string filtro = "volume=" + platform::FormatFloat("0.00", Guadagno > 0.0 ? Guadagno : 1.0);
    if (AcutiDb > 0.0)
        filtro += ",highshelf=f=4000:g=" + platform::FormatFloat("0.0", AcutiDb) +
                  ",equalizer=f=2500:t=q:w=0.8:g=3,equalizer=f=70:t=q:w=0.9:g=-2";
    if (TaglioBassi) filtro += ",highpass=f=38,equalizer=f=220:t=q:w=1.0:g=-3";
    return filtro;
}

bool ApplicaGuadagnoWav(const std::string& Wav, double Guadagno, const std::string& FFmpeg, double AcutiDb,
                        bool TaglioBassi) {
    if (!platform::FileEsiste(Wav)) return true;
    const bool lavoro = (Guadagno > 0.0 && std::fabs(Guadagno - 1.0) >= 0.01) || AcutiDb > 0.0 || TaglioBassi;
    if (!lavoro) return true;
    if (!platform::FileEsiste(FFmpeg)) {
        LogSfizz("[sfizz] ffmpeg non trovato: guadagno non applicato al wav " + Wav);
        return false;
    }
    std::string temporaneo;
    try {
        temporaneo = Wav + ".gain_" + fs::path(NomeFileTempUnico("", "")).filename().string() + ".wav";
        const int32_t codice = EseguiGuadagno(FFmpeg, Wav, FiltroGuadagnoWav(Guadagno, AcutiDb, TaglioBassi), temporaneo);
        if (codice != 0 || !platform::FileEsiste(temporaneo)) {
            LogSfizz("[sfizz] ffmpeg guadagno fallito (exit " + std::to_string(codice) +
                     "), wav lasciato invariato: " + Wav);
            platform::Elimina(temporaneo);
            return false;
        }
        std::string messaggio;
        if (!platform::SostituisciFileConFile(Wav, temporaneo, messaggio)) {
            LogSfizz("[sfizz] Impossibile sostituire il wav originale: " + Wav + " (" + messaggio + ")");
            platform::Elimina(temporaneo);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        LogSfizz(std::string("[sfizz] Errore ffmpeg guadagno: ") + e.what());
        if (!temporaneo.empty()) platform::Elimina(temporaneo);
        return false;
    }
}
