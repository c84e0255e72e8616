#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The chunk walk of a RIFF WAVE or RF64 file. Every reader of WAV headers meets the chunks
// through this one walk and applies its own rules to what it meets (which chunks count, what
// a short or missing one means), so that only those rules differ from reader to reader.

// What the first 12 bytes say the file is: "RIFF" or "RF64", any size, "WAVE".
enum class TFormaWav { Altro, Riff, Rf64 };

// One chunk as its header declares it.
struct TBloccoWav {
    std::string Id;      // the four letters of its header
    int64_t Inizio = 0;  // where its payload starts in the file
    // The declared payload size: the 32-bit field or, in an RF64 file, the 64-bit size that
    // its "ds64" chunk gives for a field of 0xFFFFFFFF.
    int64_t Dimensione = 0;
    // How much of the payload the file holds: less than Dimensione for a chunk cut short.
    int64_t Presenti = 0;

    bool Troncato() const { return Presenti < Dimensione; }
};

// Reads up to n bytes at a position of the walked file; returns how many arrived.
using TLetturaWav = std::function<size_t(int64_t posizione, uint8_t* destinazione, size_t n)>;

// The format tags of a "fmt " chunk that the readers know.
constexpr uint16_t kTagPcmWav = 1;
constexpr uint16_t kTagFloatWav = 3;
// WAVE_FORMAT_EXTENSIBLE: the samples' format is the first two bytes of the sub-format GUID.
constexpr uint16_t kTagEstesoWav = 0xFFFE;

// What the payload of a "fmt " chunk says, from as many of its bytes as a reader took. Every
// reader decodes the chunk here and keeps only its own rule of what it accepts (which
// formats, bit depths and channel counts, whether an extensible chunk needs its whole
// extension).
struct TFmtWav {
    uint16_t Tag = 0;  // the format tag as written
    // The samples' format: the tag or, in an extensible chunk whose bytes reach it (26 of
    // them), the sub-format's code.
    uint16_t Codice = 0;
    uint16_t Canali = 0;
    uint32_t Frequenza = 0;
    uint16_t ByteFrame = 0;  // the block alignment
    uint16_t Bit = 0;        // bits per sample, the container's
    // The extension as far as the bytes reach: its declared size (from byte 16), the valid
    // bits (from byte 18), and whether bytes 26..39 are the standard tail of the sub-format
    // GUID, which then names a plain format code.
    uint16_t Estensione = 0;
    uint16_t BitValidi = 0;
    bool SottoformatoStandard = false;
    size_t Byte = 0;  // how many bytes were decoded

    bool Esteso() const { return Tag == kTagEstesoWav; }
    // The bytes hold the whole 22-byte extension (40 in all).
    bool EstensioneIntera() const { return Byte >= 40; }
};

// Decodes a "fmt " payload: its first 16 bytes give the plain fields, the bytes past them the
// extension as far as they reach. False, and everything zero, under 16 bytes.
bool DecodificaFmtWav(std::span<const uint8_t> byte, TFmtWav& fmt);

class TBlocchiWav {
public:
    // The walk of a file of `dimensione` bytes read through `leggi`, for a reader that goes on
    // to read the samples through the same open file.
    TBlocchiWav(TLetturaWav leggi, int64_t dimensione);
    // The walk of bytes in memory (a whole file or its head), which must outlive the walk.
    explicit TBlocchiWav(std::span<const uint8_t> byte);
    // The walk of a file opened here for reading; one that cannot be opened walks as empty.
    explicit TBlocchiWav(const std::string& percorso);

    // The file's first four bytes and its form type (bytes 8..11); shorter for a shorter file.
    const std::string& IdFile() const { return idFile_; }
    const std::string& TipoFile() const { return tipoFile_; }
    TFormaWav Forma() const;

    // The next chunk: the first at byte 12, each next one after the payload of the one before
    // and its pad byte when the size is odd, while at least 8 bytes are left. False at the end.
    bool Prossimo(TBloccoWav& blocco);
    // The walk ended on a chunk header that the file, shorter than when the walk began, no
    // longer held.
    bool Interrotta() const { return interrotta_; }
    // Reads up to n bytes from the start of the chunk's payload, no more than the file holds
    // of it; returns how many.
    size_t Leggi(const TBloccoWav& blocco, uint8_t* destinazione, size_t n) const;

private:
    void LeggiTesta();
    void LeggiDs64(const TBloccoWav& ds64);
    int64_t DimensioneDichiarata(const std::string& id, uint32_t campo) const;

    TLetturaWav leggi_;
    int64_t fine_ = 0;
    int64_t posizione_ = 12;
    std::string idFile_, tipoFile_;
    bool interrotta_ = false;
    // The 64-bit sizes of an RF64 file's "ds64" chunk: its "data" chunk's, then its table's.
    int64_t dimensioneDati_ = -1;
    std::vector<std::pair<std::string, int64_t>> tabella_;
};

}  // namespace platform
