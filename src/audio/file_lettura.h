#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/blocchi_wav.h"

// A file opened for reading only (other readers and writers are not shut out), with 64-bit
// positions. Closed when the object goes.
class FileLettura {
public:
    // Throws std::system_error naming the path when the file cannot be opened.
    explicit FileLettura(const std::string& percorso);
    ~FileLettura();
    FileLettura(const FileLettura&) = delete;
    FileLettura& operator=(const FileLettura&) = delete;

    int64_t Dimensione() const { return dimensione_; }
    void Vai(int64_t posizione);
    // Reads up to n bytes; returns how many arrived (fewer only at the end of the file).
    size_t Leggi(void* destinazione, size_t n);
    // Reads exactly n bytes or throws std::runtime_error(messaggio).
    void LeggiEsatti(void* destinazione, size_t n, const char* messaggio);

private:
    std::FILE* file_ = nullptr;
    int64_t dimensione_ = 0;
    std::string percorso_;
};

// The chunk walk of the WAV that the file holds, read through it; the walk moves the file's
// position, so a reader goes to its data before reading samples.
platform::TBlocchiWav BlocchiWav(FileLettura& file);
