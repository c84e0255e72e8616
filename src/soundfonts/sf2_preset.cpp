#include "soundfonts/sf2_preset.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <optional>

namespace {

constexpr uint64_t kRecordPreset = 38;  // sfPresetHeader: 20-byte name, preset, bank, ...

// A read-only view of the file that refuses every read past its end, so a chunk size that
// lies about the data behind it can never make us read what is not there.
class LetturaSf2 {
public:
    explicit LetturaSf2(const std::string& percorso) : file_(percorso, std::ios::binary) {
        if (!file_) return;
        file_.seekg(0, std::ios::end);
        const std::streamoff fine = file_.tellg();
        if (fine > 0) dimensione_ = static_cast<uint64_t>(fine);
    }

    uint64_t Dimensione() const { return dimensione_; }

    bool Leggi(uint64_t posizione, void* dest, uint64_t quanti) {
        if (posizione > dimensione_ || quanti > dimensione_ - posizione) return false;
        file_.clear();
        file_.seekg(static_cast<std::streamoff>(posizione));
        file_.read(static_cast<char*>(dest), static_cast<std::streamsize>(quanti));
        return static_cast<bool>(file_);
    }

    bool LeggiId(uint64_t posizione, std::array<char, 4>& id) { return Leggi(posizione, id.data(), 4); }

    bool LeggiU32(uint64_t posizione, uint32_t& valore) {
        std::array<uint8_t, 4> b{};
        if (!Leggi(posizione, b.data(), 4)) return false;
        valore = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                 static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
        return true;
    }

private:
    std::ifstream file_;
    uint64_t dimensione_ = 0;
};

bool Uguale(const std::array<char, 4>& id, const char* atteso) { return std::memcmp(id.data(), atteso, 4) == 0; }

// Where a chunk ends, its pad byte included (chunks start on even offsets).
uint64_t FineChunk(uint64_t inizio, uint32_t dimensione) {
    return inizio + 8 + dimensione + (dimensione & 1U);
}

struct Phdr {
    uint64_t dati = 0;       // offset of the first record
    uint64_t conteggio = 0;  // records, the terminal one included
    uint32_t dimensione = 0;  // bytes of the chunk
};

// The preset table of the first "pdta" list; none for a file that is not a SoundFont or
// whose "pdta" holds no "phdr".
std::optional<Phdr> TrovaPhdr(LetturaSf2& file) {
    const uint64_t fineFile = file.Dimensione();
    std::array<char, 4> id{};
    std::array<char, 4> forma{};
    if (fineFile < 12 || !file.LeggiId(0, id) || !file.LeggiId(8, forma)) return std::nullopt;
    if (!Uguale(id, "RIFF") || !Uguale(forma, "sfbk")) return std::nullopt;

    uint32_t dimensione = 0;
    for (uint64_t pos = 12; pos + 8 <= fineFile; pos = FineChunk(pos, dimensione)) {
        if (!file.LeggiId(pos, id) || !file.LeggiU32(pos + 4, dimensione)) return std::nullopt;
        if (!Uguale(id, "LIST") || dimensione < 4) continue;
        if (!file.LeggiId(pos + 8, forma)) return std::nullopt;
        if (!Uguale(forma, "pdta")) continue;

        const uint64_t fineLista = std::min(pos + 8 + dimensione, fineFile);
        uint32_t dimSotto = 0;
        for (uint64_t sotto = pos + 12; sotto + 8 <= fineLista; sotto = FineChunk(sotto, dimSotto)) {
            if (!file.LeggiId(sotto, id) || !file.LeggiU32(sotto + 4, dimSotto)) return std::nullopt;
            if (Uguale(id, "phdr")) return Phdr{sotto + 8, dimSotto / kRecordPreset, dimSotto};
        }
    }
    return std::nullopt;
}

// Preset number (bytes 20-21) and bank (bytes 22-23) of one record.
bool LeggiRecord(LetturaSf2& file, const Phdr& phdr, uint64_t indice, int32_t& banco, int32_t& programma) {
    std::array<uint8_t, kRecordPreset> r{};
    if (!file.Leggi(phdr.dati + indice * kRecordPreset, r.data(), r.size())) return false;
    programma = r[20] | r[21] << 8;
    banco = r[22] | r[23] << 8;
    return true;
}

}  // namespace

int32_t Sf2HaPreset(const std::string& percorso, int32_t banco, int32_t programma) {
    try {
        LetturaSf2 file(percorso);
        const std::optional<Phdr> phdr = TrovaPhdr(file);
        if (!phdr) return -1;
        if (phdr->conteggio == 2) return 1;
        for (uint64_t i = 0; i + 1 < phdr->conteggio; ++i) {
            int32_t b = 0, p = 0;
            if (!LeggiRecord(file, *phdr, i, b, p)) return -1;
            if (p == programma && b == banco) return 1;
        }
        return 0;
    } catch (...) {
        return -1;
    }
}

bool Sf2PresetUnico(const std::string& percorso, int32_t& banco, int32_t& programma) {
    banco = 0;
    programma = 0;
    try {
        LetturaSf2 file(percorso);
        const std::optional<Phdr> phdr = TrovaPhdr(file);
        if (!phdr || phdr->conteggio != 2) return false;
        int32_t b = 0, p = 0;
        if (!LeggiRecord(file, *phdr, 0, b, p)) return false;
        banco = b;
        programma = p;
        return true;
    } catch (...) {
        return false;
    }
}

bool Sf2ContienePreset(const std::string& percorso, int32_t programma) {
    try {
        LetturaSf2 file(percorso);
        const std::optional<Phdr> phdr = TrovaPhdr(file);
        if (!phdr || phdr->dimensione % kRecordPreset != 0 || phdr->dimensione < 2 * kRecordPreset) return false;
        for (uint64_t i = 0; i + 1 < phdr->conteggio; ++i) {
            int32_t b = 0, p = 0;
            if (!LeggiRecord(file, *phdr, i, b, p)) return false;
            if (p == programma && b == 0) return true;
        }
        return false;
    } catch (...) {
        return false;
    }
}
