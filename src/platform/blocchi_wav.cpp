#include "platform/blocchi_wav.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "platform/byte_le.h"

namespace platform {

namespace {

// A size field of 0xFFFFFFFF in an RF64 file: the true size is in "ds64".
constexpr uint32_t kDimensioneInDs64 = 0xFFFFFFFF;
// riff size, data size, sample count (8 bytes each), then the table's length (4 bytes).
constexpr size_t kTestaDs64 = 28;
constexpr size_t kVoceDs64 = 12;
// A table longer than this names chunks that no sound file has; its first entries still count.
constexpr size_t kMassimoDs64 = kTestaDs64 + 256 * kVoceDs64;
// 64-bit sizes are held below 2^62, so that positions past them never overflow; no file
// comes near.
constexpr uint64_t kMassimaDimensione = uint64_t{1} << 62;

// Bytes 2..15 of the standard sub-format GUID; bytes 0..1 carry the format code.
constexpr uint8_t kCodaSottoformato[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

int64_t Dimensione64(const uint8_t* p) {
    return static_cast<int64_t>(std::min(LeU64(p), kMassimaDimensione));
}

TLetturaWav LetturaByte(std::span<const uint8_t> byte) {
    return [byte](int64_t posizione, uint8_t* destinazione, size_t n) -> size_t {
        if (posizione < 0 || static_cast<uint64_t>(posizione) >= byte.size()) return 0;
        const size_t quanti = std::min(n, byte.size() - static_cast<size_t>(posizione));
        std::memcpy(destinazione, byte.data() + posizione, quanti);
        return quanti;
    };
}

struct ChiudiFile {
    void operator()(std::FILE* f) const {
        if (f != nullptr) std::fclose(f);
    }
};

int64_t DimensioneFile(std::FILE* f) {
    if (f == nullptr || fseeko(f, 0, SEEK_END) != 0) return 0;
    return std::max<int64_t>(ftello(f), 0);
}

}  // namespace

TBlocchiWav::TBlocchiWav(TLetturaWav leggi, int64_t dimensione) : leggi_(std::move(leggi)), fine_(dimensione) {
    LeggiTesta();
}

TBlocchiWav::TBlocchiWav(std::span<const uint8_t> byte)
    : TBlocchiWav(LetturaByte(byte), static_cast<int64_t>(byte.size())) {}

TBlocchiWav::TBlocchiWav(const std::string& percorso) {
    // Shared, because the walk's reader is a copyable function.
    std::shared_ptr<std::FILE> file(std::fopen(percorso.c_str(), "rb"), ChiudiFile());
    fine_ = DimensioneFile(file.get());
    leggi_ = [file](int64_t posizione, uint8_t* destinazione, size_t n) -> size_t {
        if (!file || fseeko(file.get(), static_cast<off_t>(posizione), SEEK_SET) != 0) return 0;
        return std::fread(destinazione, 1, n, file.get());
    };
    LeggiTesta();
}

void TBlocchiWav::LeggiTesta() {
    uint8_t testa[12] = {};
    const size_t letti = fine_ > 0 ? leggi_(0, testa, sizeof testa) : 0;
    const char* lettere = reinterpret_cast<const char*>(testa);
    idFile_.assign(lettere, std::min<size_t>(letti, 4));
    if (letti > 8) tipoFile_.assign(lettere + 8, letti - 8);
}

TFormaWav TBlocchiWav::Forma() const {
    if (tipoFile_ != "WAVE") return TFormaWav::Altro;
    if (idFile_ == "RIFF") return TFormaWav::Riff;
    return idFile_ == "RF64" ? TFormaWav::Rf64 : TFormaWav::Altro;
}

bool TBlocchiWav::Prossimo(TBloccoWav& blocco) {
    if (interrotta_ || fine_ - posizione_ < 8) return false;
    uint8_t testa[8];
    if (leggi_(posizione_, testa, sizeof testa) != sizeof testa) {
        interrotta_ = true;
        return false;
    }
    const bool primo = posizione_ == 12;
    blocco.Id.assign(reinterpret_cast<const char*>(testa), 4);
    blocco.Inizio = posizione_ + 8;
    blocco.Dimensione = DimensioneDichiarata(blocco.Id, LeU32(testa + 4));
    blocco.Presenti = std::min(blocco.Dimensione, fine_ - blocco.Inizio);
    // RF64 puts its "ds64" chunk first, before any size that needs it.
    if (primo && blocco.Id == "ds64" && Forma() == TFormaWav::Rf64) LeggiDs64(blocco);
    posizione_ = blocco.Inizio + blocco.Dimensione + (blocco.Dimensione & 1);
    return true;
}

bool DecodificaFmtWav(std::span<const uint8_t> byte, TFmtWav& fmt) {
    fmt = {};
    if (byte.size() < 16) return false;
    const uint8_t* p = byte.data();
    fmt.Byte = byte.size();
    fmt.Tag = fmt.Codice = LeU16(p);
    fmt.Canali = LeU16(p + 2);
    fmt.Frequenza = LeU32(p + 4);
    fmt.ByteFrame = LeU16(p + 12);
    fmt.Bit = LeU16(p + 14);
    if (byte.size() >= 18) fmt.Estensione = LeU16(p + 16);
    if (byte.size() >= 20) fmt.BitValidi = LeU16(p + 18);
    if (fmt.Esteso() && byte.size() >= 26) fmt.Codice = LeU16(p + 24);
    if (byte.size() >= 40)
        fmt.SottoformatoStandard = std::equal(std::begin(kCodaSottoformato), std::end(kCodaSottoformato), p + 26);
    return true;
}

size_t TBlocchiWav::Leggi(const TBloccoWav& blocco, uint8_t* destinazione, size_t n) const {
    const size_t quanti = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), blocco.Presenti));
    return quanti == 0 ? 0 : leggi_(blocco.Inizio, destinazione, quanti);
}

void TBlocchiWav::LeggiDs64(const TBloccoWav& ds64) {
    std::vector<uint8_t> byte(kMassimoDs64);
    byte.resize(Leggi(ds64, byte.data(), byte.size()));
    if (byte.size() < kTestaDs64) return;
    dimensioneDati_ = Dimensione64(byte.data() + 8);
    const size_t voci = std::min<size_t>(LeU32(byte.data() + 24), (byte.size() - kTestaDs64) / kVoceDs64);
    for (size_t i = 0; i < voci; ++i) {
        const uint8_t* voce = byte.data() + kTestaDs64 + i * kVoceDs64;
        tabella_.emplace_back(std::string(reinterpret_cast<const char*>(voce), 4), Dimensione64(voce + 4));
    }
}

int64_t TBlocchiWav::DimensioneDichiarata(const std::string& id, uint32_t campo) const {
    if (campo != kDimensioneInDs64) return campo;
    if (id == "data" && dimensioneDati_ >= 0) return dimensioneDati_;
    for (const auto& [voce, dimensione] : tabella_) {
        if (voce == id) return dimensione;
    }
    return campo;
}

}  // namespace platform
