#include "audio/misura_in_scrittura.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/byte_le.h"

namespace {

constexpr size_t kTesta = 44;
constexpr size_t kCampioniLettura = 96000;  // 16-bit samples per read: one second of stereo 48 kHz
constexpr auto kPausa = std::chrono::milliseconds(10);
constexpr uint64_t kPrimoFnv = 0xcbf29ce484222325ULL;

struct TFormato {
    int Canali = 0;
    int Frequenza = 0;
};

// The format of the header the renderers write; none for any other. Its two sizes are left
// out: the writer fills them in at its end.
std::optional<TFormato> Formato(const std::array<uint8_t, kTesta>& t) {
    const uint8_t* b = t.data();
    if (std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVEfmt ", 8) != 0 || LeU32(b + 16) != 16 ||
        LeU16(b + 20) != 1 || LeU16(b + 34) != 16 || std::memcmp(b + 36, "data", 4) != 0)
        return std::nullopt;
    const int canali = LeU16(b + 22);
    if (canali < 1 || canali > 2 || LeU16(b + 32) != 2 * canali) return std::nullopt;
    return TFormato{canali, static_cast<int>(LeU32(b + 24))};
}

// Four 64-bit FNV-1a hashes of the samples, sample k going into hash k mod 4, so that reads
// of any length give the same value and the file's last check, which hashes it all again
// once the render has ended, runs four independent multiply chains instead of one.
struct TImpronta {
    std::array<uint64_t, 4> H{kPrimoFnv, kPrimoFnv, kPrimoFnv, kPrimoFnv};
    uint64_t Campioni = 0;

    void Aggiungi(const int16_t* campioni, size_t n) {
        const auto passo = [](uint64_t& h, int16_t c) { h = (h ^ static_cast<uint16_t>(c)) * 0x100000001b3ULL; };
        size_t i = 0;
        for (; i < n && (Campioni & 3) != 0; ++i, ++Campioni) passo(H[Campioni & 3], campioni[i]);
        for (; i + 4 <= n; i += 4, Campioni += 4) {
            passo(H[0], campioni[i]);
            passo(H[1], campioni[i + 1]);
            passo(H[2], campioni[i + 2]);
            passo(H[3], campioni[i + 3]);
        }
        for (; i < n; ++i, ++Campioni) passo(H[Campioni & 3], campioni[i]);
    }
    bool operator==(const TImpronta&) const = default;
};

bool LeggiEsatti(int fd, void* dest, size_t byte, off_t posizione) {
    auto* d = static_cast<uint8_t*>(dest);
    while (byte > 0) {
        const ssize_t letti = ::pread(fd, d, byte, posizione);
        if (letti <= 0) return false;
        d += letti;
        byte -= static_cast<size_t>(letti);
        posizione += letti;
    }
    return true;
}

// One reading of the file: its descriptor, what has been read of it and measured.
struct TLettura {
    int Fd = -1;
    ino_t Inode = 0;
    std::optional<TFormato> Formato;
    std::array<uint8_t, kTesta> Testa{};
    uint64_t Dati = 0;  // bytes of samples read
    TImpronta Impronta;
    TMisuratoreEbur128 Misuratore;

    ~TLettura() { Chiudi(); }
    void Ricomincia() {
        Formato.reset();
        Dati = 0;
        Impronta = {};
    }
    void Chiudi() {
        if (Fd >= 0) ::close(Fd);
        Fd = -1;
        Ricomincia();
    }
};

}  // namespace

TMisuraInScrittura::TMisuraInScrittura(std::string File, TRichiestaEbur128 Richiesta)
    : file_(std::move(File)), richiesta_(Richiesta), filo_([this] { Segui(); }) {}

TMisuraInScrittura::~TMisuraInScrittura() {
    ferma_ = true;
    if (filo_.joinable()) filo_.join();
}

std::optional<TMisuraEbur128> TMisuraInScrittura::Concludi() {
    scritto_ = true;
    if (filo_.joinable()) filo_.join();
    return std::move(esito_);
}

namespace {

// Opens the file anew when it is not the one being read (replaced by a render started again) or
// holds fewer bytes than were read (cut short in place); false while there is nothing to read.
bool Apri(const std::string& file, TLettura& l, struct stat& info) {
    struct stat percorso {};
    if (::stat(file.c_str(), &percorso) != 0) return false;
    if (l.Fd >= 0 && percorso.st_ino != l.Inode) l.Chiudi();
    if (l.Fd < 0) {
        l.Fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (l.Fd < 0 || ::fstat(l.Fd, &info) != 0) {
            l.Chiudi();
            return false;
        }
        l.Inode = info.st_ino;
    } else if (::fstat(l.Fd, &info) != 0) {
        return false;
    }
    if (static_cast<uint64_t>(info.st_size) < kTesta + l.Dati) l.Ricomincia();
    return static_cast<uint64_t>(info.st_size) >= kTesta;
}

// The header, once, and the measure it sets up; false for a layout not followed.
bool Inizia(TLettura& l, const TRichiestaEbur128& richiesta) {
    if (l.Formato) return true;
    if (!LeggiEsatti(l.Fd, l.Testa.data(), kTesta, 0)) return false;
    l.Formato = Formato(l.Testa);
    return l.Formato && l.Misuratore.Avvia(l.Formato->Canali, l.Formato->Frequenza, richiesta);
}

// Reads and measures the whole frames the file holds beyond those read; false on an error.
bool LeggiNuovi(TLettura& l, uint64_t dimensione, const std::atomic<bool>& ferma, bool& letto) {
    const auto frame = static_cast<uint64_t>(2 * l.Formato->Canali);
    std::vector<int16_t> campioni;
    std::vector<float> float32;
    letto = false;
    while (!ferma) {
        const uint64_t disponibili = (dimensione - kTesta - l.Dati) / frame * frame;
        if (disponibili == 0) return true;
        // Whole frames: a read holds a multiple of both frame sizes.
        const uint64_t byte = std::min<uint64_t>(disponibili, kCampioniLettura * 2);
        campioni.resize(byte / 2);
        if (!LeggiEsatti(l.Fd, campioni.data(), byte, static_cast<off_t>(kTesta + l.Dati))) return false;
        l.Impronta.Aggiungi(campioni.data(), campioni.size());
        float32.resize(campioni.size());
        // As libsndfile reads 16-bit samples into floats.
        for (size_t i = 0; i < campioni.size(); ++i) float32[i] = static_cast<float>(campioni[i]) * (1.0F / 32768.0F);
        if (!l.Misuratore.Aggiungi(float32.data(), campioni.size() / static_cast<size_t>(l.Formato->Canali))) return false;
        l.Dati += byte;
        letto = true;
    }
    return true;
}

// The finished file holds exactly what was read: its header as at the start but for the sizes,
// which count the samples read, no byte after them, and the same samples.
bool Corrisponde(const std::string& file, TLettura& l) {
    struct stat percorso {};
    struct stat info {};
    std::array<uint8_t, kTesta> testa{};
    if (::stat(file.c_str(), &percorso) != 0 || ::fstat(l.Fd, &info) != 0 || percorso.st_ino != l.Inode ||
        static_cast<uint64_t>(info.st_size) != kTesta + l.Dati || !LeggiEsatti(l.Fd, testa.data(), kTesta, 0))
        return false;
    if (LeU32(testa.data() + 4) != 36 + l.Dati || LeU32(testa.data() + 40) != l.Dati ||
        std::memcmp(testa.data() + 8, l.Testa.data() + 8, 32) != 0)
        return false;
    TImpronta impronta;
    std::vector<int16_t> campioni(kCampioniLettura);
    for (uint64_t da = 0; da < l.Dati;) {
        const uint64_t byte = std::min<uint64_t>(l.Dati - da, campioni.size() * 2);
        if (!LeggiEsatti(l.Fd, campioni.data(), byte, static_cast<off_t>(kTesta + da))) return false;
        impronta.Aggiungi(campioni.data(), byte / 2);
        da += byte;
    }
    return impronta == l.Impronta;
}

}  // namespace

void TMisuraInScrittura::Segui() {
    TLettura l;
    while (!ferma_) {
        // Read before the file is looked at: once the writer has ended, this pass sees all of it.
        const bool ultimo = scritto_;
        struct stat info {};
        bool letto = false;
        if (Apri(file_, l, info)) {
            if (!Inizia(l, richiesta_) || !LeggiNuovi(l, static_cast<uint64_t>(info.st_size), ferma_, letto)) return;
        }
        if (ultimo) {
            TMisuraEbur128 misura;
            if (l.Formato && Corrisponde(file_, l) && l.Misuratore.Concludi(misura)) esito_ = std::move(misura);
            return;
        }
        if (!letto) std::this_thread::sleep_for(kPausa);
    }
}
