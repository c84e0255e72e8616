// How late a sample reaches its level: the RMS of 50 ms windows of its first channel over the
// first 1.2 s, read straight from the WAV bytes (only that much of the file is read).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/arrotonda.h"
#include "platform/blocchi_wav.h"
#include "platform/byte_le.h"
#include "soundfonts/sfz_attacco_corto.h"

namespace {

constexpr double kSogliaPicco = 0.708;
constexpr double kPiccoMinimo = 0.00001;
constexpr double kSecondiFinestra = 0.05;
constexpr double kAttaccoMassimo = 0.3;
constexpr int64_t kFinestreMassime = 24;
constexpr int64_t kFinestreMinime = 8;

struct TFormato {
    uint16_t Codice = 0;
    uint16_t Canali = 0;
    uint32_t Frequenza = 0;
    uint16_t Bit = 0;
    int64_t ByteDati = 0;
    int64_t InizioDati = 0;
};

bool Leggi(std::ifstream& f, int64_t pos, uint8_t* dest, size_t n) {
    f.seekg(pos);
    f.read(reinterpret_cast<char*>(dest), static_cast<std::streamsize>(n));
    return static_cast<size_t>(f.gcount()) == n;
}

// Walks the chunks up to "data". False for a malformed "fmt " or a file without "data".
bool LeggiIntestazione(const std::string& wav, TFormato& formato) {
    platform::TBlocchiWav blocchi(wav);
    if (!blocchi.IdFile().starts_with("RI") || !blocchi.TipoFile().starts_with('W')) return false;
    platform::TBloccoWav chunk;
    while (blocchi.Prossimo(chunk)) {
        if (chunk.Id.starts_with("fmt")) {
            uint8_t byte[256];
            const size_t taglia = static_cast<size_t>(chunk.Dimensione);
            if (chunk.Dimensione < 16 || chunk.Dimensione > 256 || blocchi.Leggi(chunk, byte, taglia) != taglia)
                return false;
            platform::TFmtWav fmt;
            platform::DecodificaFmtWav(std::span<const uint8_t>(byte, taglia), fmt);
            formato.Codice = fmt.Codice;
            formato.Canali = fmt.Canali;
            formato.Frequenza = fmt.Frequenza;
            formato.Bit = fmt.Bit;
        } else if (chunk.Id.starts_with("dat")) {
            formato.ByteDati = chunk.Dimensione;
            formato.InizioDati = chunk.Inizio;
            return true;
        }
    }
    return false;
}

bool FormatoLetto(const TFormato& f) {
    return f.ByteDati > 0 && f.Canali >= 1 && f.Frequenza >= 8000 && (f.Codice == 1 || f.Codice == 3) &&
           (f.Bit == 16 || f.Bit == 24 || f.Bit == 32);
}

// The window holding the first level within reach of the loudest window; -1 for a sample
// too short or too quiet to tell.
int64_t FinestraAttacco(const std::vector<double>& rms) {
    const double picco = *std::max_element(rms.begin(), rms.end());
    if (!(picco >= kPiccoMinimo)) return -1;
    const int64_t finestre = static_cast<int64_t>(rms.size());
    for (int64_t i = 0; i <= finestre - 2; ++i)
        if (rms[static_cast<size_t>(i)] >= kSogliaPicco * picco) return i;
    return finestre - 1;
}

}  // namespace

double CampioneWavNormalizzato(const std::vector<uint8_t>& Byte, size_t Posizione, int32_t Bit, int32_t Formato) {
    const uint8_t* p = Byte.data() + Posizione;
    double valore = 0.0;
    if (Bit == 16) {
        valore = static_cast<int16_t>(LeU16(p)) / 32768.0;
    } else if (Bit == 24) {
        const uint32_t grezzo = static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                static_cast<uint32_t>(p[2]) << 24;
        valore = (static_cast<int32_t>(grezzo) >> 8) / 8388608.0;
    } else if (Formato == 3) {
        float f;
        std::memcpy(&f, p, sizeof f);
        valore = f;
    } else {
        valore = static_cast<int32_t>(LeU32(p)) / 2147483648.0;
    }
    return std::isfinite(valore) ? valore : 0.0;
}

double MisuraAttaccoCampione(const std::string& Wav, int64_t& Offset) {
    Offset = 0;
    std::error_code ec;
    const auto dimensione = std::filesystem::file_size(Wav, ec);
    if (ec) return 0.0;
    std::ifstream f(Wav, std::ios::binary);
    TFormato formato;
    if (dimensione <= 43 || !f || !LeggiIntestazione(Wav, formato) || !FormatoLetto(formato)) return 0.0;
    const int64_t bytePerCampione = formato.Bit / 8;
    const int64_t byteFrame = bytePerCampione * formato.Canali;
    const int64_t massimo = static_cast<int64_t>(formato.Frequenza) * 6 / 5 * byteFrame;
    const int64_t restanti = static_cast<int64_t>(dimensione) - formato.InizioDati;
    const int64_t frame = std::min({massimo, formato.ByteDati, restanti}) / byteFrame;
    const int64_t finestra = formato.Frequenza / 20;
    const int64_t finestre = std::min(frame / finestra, kFinestreMassime);
    if (finestre < kFinestreMinime) return 0.0;
    std::vector<uint8_t> byte(static_cast<size_t>(finestre * finestra * byteFrame));
    if (!Leggi(f, formato.InizioDati, byte.data(), byte.size())) return 0.0;
    std::vector<double> rms(static_cast<size_t>(finestre));
    for (int64_t w = 0; w < finestre; ++w) {
        double somma = 0.0;
        for (int64_t j = w * finestra; j < (w + 1) * finestra; ++j) {
            const double v = CampioneWavNormalizzato(byte, static_cast<size_t>(j * byteFrame), formato.Bit, formato.Codice);
            somma += v * v;
        }
        rms[static_cast<size_t>(w)] = std::sqrt(somma / static_cast<double>(finestra));
    }
    const int64_t i = FinestraAttacco(rms);
    if (i < 0) return 0.0;
    double attacco = std::min(static_cast<double>(i) * kSecondiFinestra, kAttaccoMassimo);
    if (attacco < kSecondiFinestra) attacco = 0.0;
    Offset = platform::Arrotonda(formato.Frequenza * attacco);
    return attacco;
}

double AttaccoCampioneMemo(const std::string& Wav, int64_t& Offset, TMemoAttacchi& Memo) {
    const auto trovato = Memo.find(Wav);
    if (trovato != Memo.end()) {
        Offset = trovato->second.second;
        return trovato->second.first;
    }
    const double attacco = MisuraAttaccoCampione(Wav, Offset);
    Memo.emplace(Wav, std::make_pair(attacco, Offset));
    return attacco;
}

bool PercorsoAssolutoSfz(const std::string& Percorso) {
    return (!Percorso.empty() && Percorso[0] == '/') || (Percorso.size() > 1 && Percorso[1] == ':');
}
