/*
 * Produces shifted copies of an SFZ bank in the temporary folder and reads back the header of a
 * register copy. Both public preparers go through Prepara, which sets the fallback result and
 * turns exceptions into a refusal, and GeneraVariante, which reads the lines, makes the sample
 * paths absolute, shifts the regions and writes the result unless a file of that name exists. The
 * name is a hash of the request and the rewritten text. SorgenteRegistroSfz relies on the three
 * header lines exactly as GeneraVariante writes them.
 */
#include "soundfonts/registro_sfz.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/cartella_temp.h"
#include "platform/file_binario.h"
#include "platform/md5.h"
#include "soundfonts/registro_sfz_testo.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMarcatoreRegistro = "// ZOR_REGISTRO_V1";

// Atomic, so threads of one process never share a temporary name; the process id in the name keeps
// processes apart.
std::atomic<uint64_t> ContatoreVarianti{0};

bool EsisteFile(const std::string& percorso) {
    std::error_code errore;
    return fs::is_regular_file(percorso, errore);
}

// The file's lines, split at LF, CR LF or CR, a UTF-8 byte order mark dropped.
std::vector<std::string> LeggiRighe(const std::string& percorso) {
    std::vector<uint8_t> byte;
    if (!platform::LeggiFileBinario(percorso, byte)) {
        throw std::system_error(errno ? errno : EIO, std::generic_category(), percorso);
    }
    std::string testo(byte.begin(), byte.end());
    if (testo.starts_with("\xEF\xBB\xBF")) testo.erase(0, 3);
    std::vector<std::string> righe;
    size_t inizio = 0;
    while (inizio < testo.size()) {
        // Without a further line end this is the text's size, which ends the loop. In "a\r\nb" the
        // first end is at 1 and the next line starts at 3; a final line end adds no empty line.
        const size_t fine = std::min(testo.find_first_of("\r\n", inizio), testo.size());
        righe.push_back(testo.substr(inizio, fine - inizio));
        inizio = fine + (testo.compare(fine, 2, "\r\n") == 0 ? 2 : 1);
    }
    return righe;
}

std::string Unite(const std::vector<std::string>& righe) {
    std::string testo;
    for (const std::string& riga : righe) testo += riga + '\n';
    return testo;
}

// Written under a name of its own, then renamed into place; another thread that got there
// first counts as success.
void ScriviVariante(const std::string& variante, const std::string& testo) {
    const std::string temporaneo = variante + "." + std::to_string(getpid()) + "." +
                                   std::to_string(ContatoreVarianti.fetch_add(1) + 1) + ".tmp";
    // Declared before the write so that a partly written file is removed when an exception leaves
    // the function. After a successful rename the temporary name is gone and the removal does
    // nothing.
    struct Pulizia {
        const std::string& percorso;
        ~Pulizia() {
            std::error_code errore;
            fs::remove(percorso, errore);
        }
    } pulizia{temporaneo};
    if (!platform::ScriviFileBinario(temporaneo, std::vector<uint8_t>(testo.begin(), testo.end()))) {
        throw std::system_error(errno ? errno : EIO, std::generic_category(), temporaneo);
    }
    std::error_code errore;
    fs::rename(temporaneo, variante, errore);
    if (errore && !EsisteFile(variante)) throw std::runtime_error("Impossibile creare variante SFZ");
}

bool GeneraVariante(const std::string& sfz, bool tune, int32_t spostamento, int32_t semitoni, int32_t cent,
                    std::string& variante, std::string& messaggio) {
    // Comes before the checks, so a shift of 0 succeeds even for a bank that does not exist;
    // Prepara has already set variante to the bank.
    if (spostamento == 0) return true;
    if (std::abs(semitoni) > 48 || std::abs(cent) > 35 || !EsisteFile(sfz)) {
        messaggio = "SFZ o registro non valido";
        return false;
    }
    const std::string espanso = fs::absolute(sfz).lexically_normal().string();
    // The copy lives in another folder, where relative sample paths would no longer lead to the
    // files.
    const std::string sorgente = Unite(RiscriviCampioniSfz(LeggiRighe(sfz), fs::path(espanso).parent_path().string()));
    int32_t regioni = 0;
    const std::optional<std::string> spostato = SpostaRegioniSfz(sorgente, tune, spostamento, regioni);
    // The message stays empty here: a header body could not be read.
    if (!spostato) return false;
    if (regioni == 0) {
        messaggio = "nessuna regione SFZ";
        return false;
    }
    // Semitones and cents are separate fields, so a register copy by 5 ("5|0") and a tune copy by
    // 5 ("0|5") get different names. The rewritten text is hashed too, so an edited bank gets a
    // new copy instead of the old one.
    const std::string chiave = platform::Md5DiTesto("registro-v2|" + espanso + "|" + sorgente + "|" +
                                                    std::to_string(semitoni) + "|" + std::to_string(cent));
    const std::string percorso = platform::CartellaTemporanea() + "zor_registro_" + chiave + ".sfz";
    if (!EsisteFile(percorso)) {
        const std::string testata = tune ? std::string()
                                         : std::string(kMarcatoreRegistro) + "\n// source=" + espanso +
                                               "\n// offset=" + std::to_string(semitoni) + "\n";
        ScriviVariante(percorso, testata + *spostato);
    }
    variante = percorso;
    messaggio = "registro audio " + std::to_string(semitoni) + " semitoni, " + std::to_string(regioni) +
                " regioni, mappatura MIDI conservata";
    return true;
}

// The outputs are set before anything can fail, and again in the handler, so a refusal always
// hands back the original bank.
bool Prepara(const std::string& sfz, bool tune, int32_t semitoni, int32_t cent, std::string& variante,
             std::string& messaggio) {
    variante = sfz;
    messaggio.clear();
    try {
        return GeneraVariante(sfz, tune, tune ? cent : semitoni, semitoni, cent, variante, messaggio);
    } catch (const std::exception& e) {
        variante = sfz;
        messaggio = e.what();
        return false;
    }
}

}  // namespace

bool PreparaRegistroSfz(const std::string& sfz, int32_t semitoni, std::string& variante, std::string& messaggio) {
    return Prepara(sfz, false, semitoni, 0, variante, messaggio);
}

bool PreparaTuneSfz(const std::string& sfz, int32_t cent, std::string& variante, std::string& messaggio) {
    return Prepara(sfz, true, 0, cent, variante, messaggio);
}

bool SorgenteRegistroSfz(const std::string& sfz, std::string& sorgente, int32_t& offset) {
    sorgente = sfz;
    offset = 0;
    if (!EsisteFile(sfz)) return false;
    // Only the header matters: a bank of many megabytes is not read for it.
    std::ifstream file(sfz, std::ios::binary);
    std::vector<std::string> righe;
    for (std::string riga; righe.size() < 3 && std::getline(file, riga);) {
        if (!riga.empty() && riga.back() == '\r') riga.pop_back();
        righe.push_back(riga);
    }
    if (righe.size() < 3 || righe[0] != kMarcatoreRegistro) return false;
    // "// source=" and "// offset=" are both 10 characters long, and what follows is the value.
    // From here on sorgente holds the header's path even if the result is false.
    sorgente = righe[1].size() > 10 ? righe[1].substr(10) : std::string();
    const std::string testo = righe[2].size() > 10 ? righe[2].substr(10) : std::string();
    // std::from_chars accepts a minus but no plus, so a leading "+" is stepped over.
    const char* inizio = testo.data() + (testo.starts_with("+") ? 1 : 0);
    int32_t letto = 0;
    const auto esito = std::from_chars(inizio, testo.data() + testo.size(), letto);
    if (testo.empty() || esito.ec != std::errc() || esito.ptr != testo.data() + testo.size()) return false;
    offset = letto;
    return EsisteFile(sorgente);
}
