/*
 * Names the archive file of each kind and decides which media may enter one.
 * MediaValidoPerArchivio accepts an .mp3 only when TrovaFileOmonimo finds its companion text or
 * subtitle file in the same folder. SostituisciElencoArchivio exchanges the song list of an
 * archive for one held in memory.
 */
#include "services/archivio_media.h"

#include <filesystem>
#include <system_error>

#include "services/salva_ini.h"
#include "platform/nomi_percorso.h"
#include "platform/testo_ascii.h"

namespace fs = std::filesystem;

namespace {

bool FileEsiste(const fs::path& percorso) {
    std::error_code errore;
    return fs::is_regular_file(percorso, errore);
}

// The same-name file with the extension beside the given file: the exact name first, then
// the first entry whose name and extension match without regard to ASCII case.
std::string TrovaFileOmonimo(const std::string& percorso, const std::string& estensione) {
    if (percorso.empty()) return {};
    std::error_code errore;
    // Made absolute so that a bare name such as "a.mp3" also has a parent folder to search.
    const fs::path completo = fs::absolute(percorso, errore).lexically_normal();
    if (errore) return {};
    const std::string cartella = completo.parent_path().string() + "/";
    const std::string base(NomeSenzaEstensione(completo.filename().string()));
    // Trying the exact spelling first spares the folder scan and settles the choice when several
    // names differ only in case.
    if (FileEsiste(cartella + base + estensione)) return cartella + base + estensione;

    const std::string baseCercata = MinuscoleAscii(base);
    const std::string estensioneCercata = MinuscoleAscii(estensione);
    // The error_code forms end the search with no result, rather than an exception, when the
    // folder cannot be read.
    for (fs::directory_iterator it(cartella, errore), fine; !errore && it != fine; it.increment(errore)) {
        // A folder may be called "canto.txt" too, and must not pass for the companion of
        // "canto.mp3".
        if (it->is_directory(errore)) continue;
        const std::string nome = it->path().filename().string();
        if (MinuscoleAscii(EstensioneInPercorso(nome)) == estensioneCercata &&
            MinuscoleAscii(NomeSenzaEstensione(nome)) == baseCercata) {
            return cartella + nome;
        }
    }
    return {};
}

}  // namespace

std::string NomeFileArchivio(TFormatoArchivio formato, const std::string& suffisso) {
    switch (formato) {
        case arMP3:
            return "archivio_mp3_" + suffisso + ".ini";
        case arVideo:
            return "archivio_video_" + suffisso + ".ini";
        case arMidi:
            break;
    }
    return "archivio_" + suffisso + ".ini";
}

bool MediaValidoPerArchivio(const std::string& percorso, TFormatoArchivio formato) {
    if (formato == arMidi || percorso.empty() || !FileEsiste(percorso)) return false;
    if (MinuscoleAscii(EstensioneInPercorso(percorso)) != ".mp3") return false;
    // The MIDI kind was turned away above, so whatever is not arMP3 here is looked up as video, by
    // its ".srt".
    return !(formato == arMP3 ? TrovaTestoOmonimo(percorso) : TrovaSrtOmonimo(percorso)).empty();
}

std::string TrovaTestoOmonimo(const std::string& percorso) { return TrovaFileOmonimo(percorso, ".txt"); }

std::string TrovaSrtOmonimo(const std::string& percorso) { return TrovaFileOmonimo(percorso, ".srt"); }

void SostituisciElencoArchivio(const std::string& fileArchivio, const platform::FileIni& elenco) {
    const auto righe = elenco.ReadSectionValues("Brani");
    platform::FileIni archivio(fileArchivio);
    // Without this, songs absent from the new list would remain, since writing a key replaces only
    // that key.
    archivio.EraseSection("Brani");
    for (const auto& [chiave, valore] : righe) archivio.WriteString("Brani", chiave, valore);
    SalvaIni(archivio);
}
