/*
 * Wraps a C stdio stream so that failures become exceptions naming the path, and lets the WAV
 * chunk walk read through it. The constructor opens the file, measures it and goes back to the
 * start. Vai and Leggi then share one file position, which the walk from BlocchiWav moves as well.
 */
#include "audio/file_lettura.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace {

[[noreturn]] void ErroreFile(int codice, const std::string& cosa, const std::string& percorso) {
    throw std::system_error(codice, std::generic_category(), cosa + " \"" + percorso + "\"");
}

}  // namespace

FileLettura::FileLettura(const std::string& percorso) : percorso_(percorso) {
    file_ = std::fopen(percorso.c_str(), "rb");
    if (file_ == nullptr) ErroreFile(errno, "Impossibile aprire il file", percorso);
    if (fseeko(file_, 0, SEEK_END) != 0 || (dimensione_ = ftello(file_)) < 0 ||
        fseeko(file_, 0, SEEK_SET) != 0) {
        // errno is saved before fclose can change it. The file is closed here because the
        // destructor does not run when the constructor throws.
        const int codice = errno;
        std::fclose(file_);
        ErroreFile(codice, "Impossibile leggere il file", percorso);
    }
}

FileLettura::~FileLettura() { std::fclose(file_); }

void FileLettura::Vai(int64_t posizione) {
    if (fseeko(file_, static_cast<off_t>(posizione), SEEK_SET) != 0) {
        ErroreFile(errno, "Impossibile leggere il file", percorso_);
    }
}

size_t FileLettura::Leggi(void* destinazione, size_t n) {
    const size_t letti = std::fread(destinazione, 1, n, file_);
    // Fewer bytes at the end of the file are no fault; ferror tells a real read error apart.
    if (letti < n && std::ferror(file_) != 0) ErroreFile(EIO, "Impossibile leggere il file", percorso_);
    return letti;
}

void FileLettura::LeggiEsatti(void* destinazione, size_t n, const char* messaggio) {
    if (Leggi(destinazione, n) != n) throw std::runtime_error(messaggio);
}

platform::TBlocchiWav BlocchiWav(FileLettura& file) {
    return platform::TBlocchiWav(
        [&file](int64_t posizione, uint8_t* destinazione, size_t n) {
            file.Vai(posizione);
            return file.Leggi(destinazione, n);
        },
        file.Dimensione());
}
