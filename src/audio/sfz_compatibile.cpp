// The compatible copy of a bank that writes "#include = ...": the renderer wants the path
// right after the directive. The copy lives in the private temporary folder under a name of
// its own, so renders running at once never share one and the user's bank folder is never
// written; its included files and samples are pointed back at the bank's folder.
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/motore_sfizz.h"
#include "midi/nome_temp.h"
#include "platform/file_binario.h"
#include "platform/righe_testo.h"
#include "platform/testo_ascii.h"

namespace fs = std::filesystem;

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

bool CarattereNome(char c) {
    return c == '$' || c == '_' || std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Where the text after the directive at `inizio` begins.
size_t DopoBlank(const std::string& riga, size_t inizio) {
    while (inizio < riga.size() && Blank(riga[inizio])) ++inizio;
    return inizio;
}

// The "=" after the line's first "#include" becomes a blank. True when the line changed.
bool CorreggiInclude(std::string& riga) {
    const size_t pos = MinuscoleAscii(riga).find("#include");
    if (pos == std::string::npos) return false;
    const size_t j = DopoBlank(riga, pos + 8);
    if (j >= riga.size() || riga[j] != '=') return false;
    riga[j] = ' ';
    return true;
}

bool Relativo(const std::string& riga, size_t pos) {
    return pos >= riga.size() || (riga[pos] != '/' && riga[pos] != '$');
}

// A relative included file (quoted, as the renderer reads it) is named from the bank's folder.
void IncludeAssoluto(std::string& riga, const std::string& cartella) {
    const size_t pos = MinuscoleAscii(riga).find("#include");
    if (pos == std::string::npos) return;
    const size_t j = DopoBlank(riga, pos + 8);
    if (j < riga.size() && riga[j] == '"' && Relativo(riga, j + 1)) riga.insert(j + 1, cartella);
}

// A relative sample folder is named from the bank's folder.
void CartellaCampioniAssoluta(std::string& riga, const std::string& cartella) {
    const std::string minuscola = MinuscoleAscii(riga);
    for (size_t pos = minuscola.find("default_path="); pos != std::string::npos;
         pos = minuscola.find("default_path=", pos + 1)) {
        if (pos > 0 && CarattereNome(minuscola[pos - 1])) continue;
        const size_t valore = DopoBlank(riga, pos + 13);
        if (Relativo(riga, valore)) riga.insert(valore, cartella);
        return;
    }
}

std::string CartellaBanco(const std::string& sfz) {
    std::string cartella = fs::absolute(sfz).lexically_normal().parent_path().string();
    if (cartella.empty() || cartella.back() != '/') cartella += '/';
    return cartella;
}

}  // namespace

std::string PreparaSfzCompatibile(const std::string& Sfz) {
    try {
        std::vector<uint8_t> byte;
        if (!platform::LeggiFileBinario(Sfz, byte)) return Sfz;
        std::vector<std::string> righe = platform::RigheLf(byte);
        bool cambiato = false;
        for (std::string& riga : righe) cambiato = CorreggiInclude(riga) || cambiato;
        if (!cambiato) return Sfz;
        const std::string cartella = CartellaBanco(Sfz);
        std::string testo = "<control>\ndefault_path=" + cartella + "\n";
        for (std::string& riga : righe) {
            IncludeAssoluto(riga, cartella);
            CartellaCampioniAssoluta(riga, cartella);
            testo += riga + "\n";
        }
        const std::string copia = NomeFileTempUnico("zor_sfz_compatibile_", ".sfz");
        if (!platform::ScriviFileBinario(copia, std::vector<uint8_t>(testo.begin(), testo.end()))) return Sfz;
        LogSfizz("[sfizz] SFZ con #include= convertito in copia temporanea: " + copia);
        return copia;
    } catch (...) {
        return Sfz;
    }
}
