/*
 * Applies a volume change or another ffmpeg filter to a stem WAV and swaps the result into its
 * place. The work has two halves: AvviaGuadagnoWav starts ffmpeg on a copy beside the stem, and
 * AttendiGuadagnoWav later takes over that process, waits for it and installs the copy. Both
 * derive the copy's path from the stem path, so they need the same stem string.
 * GuadagnoGrigliaStem stands apart: it computes a factor from the file name and the grid and
 * starts nothing.
 */
#include "balance/guadagno_stem.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "services/percorsi_programmi.h"
#include "audio/esegui_ffmpeg.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/tempo.h"
#include "platform/testo_ascii.h"

namespace fs = std::filesystem;

namespace {

// The channel number right after the last "_ch" of the file name, 0 when there is none.
int32_t NumeroCanaleNome(const std::string& stem) {
    const std::string nome = MinuscoleAscii(fs::path(stem).filename().string());
    const size_t ch = nome.rfind("_ch");
    if (ch == std::string::npos) return 0;
    int32_t numero = 0;
    // The bound stops the loop after a fourth significant digit, so a long run of digits cannot
    // overflow: "_ch12345" gives 1234, which the caller rejects as out of range.
    for (size_t i = ch + 3; i < nome.size() && std::isdigit(static_cast<unsigned char>(nome[i])) && numero < 1000; ++i) {
        numero = numero * 10 + (nome[i] - '0');
    }
    return numero;
}

// A whole integer with an optional sign, blanks around it allowed.
bool LeggiIntero(std::string testo, int32_t& valore) {
    const size_t inizio = testo.find_first_not_of(" \t");
    if (inizio == std::string::npos) return false;
    testo = testo.substr(inizio, testo.find_last_not_of(" \t") - inizio + 1);
    // std::from_chars takes a minus sign but no plus, so a leading '+' is skipped by hand; the
    // check below then refuses "+-5".
    const char* primo = testo.data() + (testo[0] == '+' ? 1 : 0);
    const char* ultimo = testo.data() + testo.size();
    if (primo != testo.data() && primo != ultimo && *primo == '-') return false;
    const auto esito = std::from_chars(primo, ultimo, valore);
    // The whole text must be used up: "80%" fails here although 80 was already stored in valore.
    return esito.ec == std::errc() && esito.ptr == ultimo;
}

std::string FiltroGuadagno(double guadagnoDb) {
    std::string filtro = "volume=" + platform::FormatFloat("0.00", guadagnoDb) + "dB";
    if (guadagnoDb > 0.0) filtro += ",alimiter=limit=0.95:level=disabled:attack=1:release=50:asc=0";
    return filtro;
}

bool Rinomina(const std::string& da, const std::string& a) {
    std::error_code errore;
    fs::rename(da, a, errore);
    return !errore;
}

void Installa(const platform::Processo* processo, const std::string& stem, const std::string& copia,
              const std::string& riserva) {
    std::error_code errore;
    if (processo == nullptr || processo->CodiceUscita() != 0 || !fs::exists(copia, errore)) {
        throw std::runtime_error("Applicazione bilanciamento non riuscita: " + fs::path(stem).filename().string());
    }
    // Two renames, so the old stem stays on disk under the backup name until the copy has taken
    // its place.
    if (!Rinomina(stem, riserva)) throw std::runtime_error("Impossibile conservare il WAV prima del bilanciamento");
    if (Rinomina(copia, stem)) {
        platform::Elimina(riserva);
        return;
    }
    // Both outcomes throw; the message tells whether the old stem is back under its own name.
    if (Rinomina(riserva, stem)) throw std::runtime_error("Impossibile installare il WAV bilanciato");
    throw std::runtime_error("Ripristino WAV non riuscito: " + riserva);
}

}  // namespace

double GuadagnoGrigliaStem(const std::string& stem, const TTestiGriglia* griglia,
                           std::optional<int32_t> cursoreBatteria) {
    const int32_t canale = NumeroCanaleNome(stem);
    if (canale < 1 || canale > 16) return 1.0;
    double fattore = 1.0;
    // Channel n sits in row n + 1, so the grid needs more than n + 1 rows; with too few rows or
    // columns the factor stays 1.0.
    if (griglia != nullptr && griglia->Colonne > 3 && griglia->Righe.size() > static_cast<size_t>(canale) + 1) {
        int32_t percento = 100;
        // Set again because a failed read may have left a partial number in percento.
        if (!LeggiIntero(griglia->Cella(3, canale + 1), percento)) percento = 100;
        fattore = percento / 100.0;
    }
    // A cell of 80 with the slider at 45 gives 0.8 * 45 / 90 = 0.4.
    if (canale == 10 && cursoreBatteria) fattore = fattore * *cursoreBatteria / 90.0;
    return std::max(fattore, 0.01);
}

std::string PercorsoStemElaborato(const std::string& stem) { return stem + "_norm.wav"; }

std::unique_ptr<platform::Processo> AvviaGuadagnoWav(const std::string& stem, const std::string& filtro,
                                                     const std::string& cartella, double guadagnoDb) {
    try {
        std::vector<std::string> argomenti = {"-nostats", "-loglevel", "error", "-nostdin", "-y"};
        AggiungiIngressoFFmpeg(argomenti, stem);
        // A given filter replaces the volume filter entirely, and guadagnoDb is then ignored.
        argomenti.insert(argomenti.end(), {"-af", filtro.empty() ? FiltroGuadagno(guadagnoDb) : filtro, "-c:a",
                                           "pcm_f32le", FileFFmpeg(PercorsoStemElaborato(stem))});
        platform::OpzioniProcesso opzioni;
        opzioni.catturaUscita = false;
        opzioni.cartella = cartella;
        auto processo = std::make_unique<platform::Processo>();
        if (!processo->Avvia(RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg"), argomenti, opzioni)) return nullptr;
        return processo;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void AttendiGuadagnoWav(std::unique_ptr<platform::Processo> processo, const std::string& stem) {
    const std::string copia = PercorsoStemElaborato(stem);
    const std::string riserva = stem + ".prima_guadagno_" + std::to_string(platform::TickCountMs());
    // On every way out: the process goes first (so nothing writes the copy any more), then
    // whatever is left of the copy.
    struct Pulizia {
        std::unique_ptr<platform::Processo>& processo;
        const std::string& copia;
        ~Pulizia() {
            processo.reset();
            platform::Elimina(copia);
        }
    } pulizia{processo, copia};
    // A null process is not waited for; Installa turns it into the same exception as a failed
    // ffmpeg run.
    if (processo) platform::AttendiProcesso(*processo);
    Installa(processo.get(), stem, copia, riserva);
}
