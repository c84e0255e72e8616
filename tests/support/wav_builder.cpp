#include "support/wav_builder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <thread>

#include "audio/wav.h"

namespace {

void Aggiungi16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void Aggiungi32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Aggiungi64(Bytes& b, uint64_t v) {
    Aggiungi32(b, static_cast<uint32_t>(v));
    Aggiungi32(b, static_cast<uint32_t>(v >> 32));
}

void AggiungiId(Bytes& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}

int64_t Intero(double v, int bit) {
    const double scala = std::ldexp(1.0, bit - 1);
    const double x = std::round(v * scala);
    return static_cast<int64_t>(std::fmax(-scala, std::fmin(scala - 1.0, x)));
}

}  // namespace

Bytes ChunkWavConDimensione(const char* id, const Bytes& payload, uint32_t dimensione) {
    Bytes b;
    AggiungiId(b, id);
    Aggiungi32(b, dimensione);
    b.insert(b.end(), payload.begin(), payload.end());
    if (payload.size() % 2 == 1) b.push_back(0);
    return b;
}

Bytes ChunkWav(const char* id, const Bytes& payload) {
    return ChunkWavConDimensione(id, payload, static_cast<uint32_t>(payload.size()));
}

Bytes ChunkFmt(const TFormatoWavProva& f) {
    Bytes p;
    Aggiungi16(p, f.Esteso ? 0xFFFE : f.Formato);
    Aggiungi16(p, f.Canali);
    Aggiungi32(p, f.Frequenza);
    Aggiungi32(p, f.Frequenza * f.Canali * (f.Bit / 8));
    Aggiungi16(p, static_cast<uint16_t>(f.Canali * (f.Bit / 8)));
    Aggiungi16(p, f.Bit);
    if (f.Esteso) {
        Aggiungi16(p, 22);
        Aggiungi16(p, f.BitValidi != 0 ? f.BitValidi : f.Bit);
        Aggiungi32(p, 3);
        Aggiungi16(p, f.Formato);
        const uint8_t coda[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        p.insert(p.end(), coda, coda + 14);
    }
    return ChunkWav("fmt ", p);
}

Bytes FileRiff(const std::vector<Bytes>& chunk) {
    Bytes corpo;
    AggiungiId(corpo, "WAVE");
    for (const Bytes& c : chunk) corpo.insert(corpo.end(), c.begin(), c.end());
    Bytes b;
    AggiungiId(b, "RIFF");
    Aggiungi32(b, static_cast<uint32_t>(corpo.size()));
    b.insert(b.end(), corpo.begin(), corpo.end());
    return b;
}

Bytes FileRf64(const std::vector<Bytes>& chunk) {
    Bytes b = FileRiff(chunk);
    std::copy_n("RF64", 4, b.begin());
    std::fill_n(b.begin() + 4, 4, 0xFF);
    return b;
}

Bytes PayloadDs64(uint64_t byteDati, const std::vector<std::pair<std::string, uint64_t>>& tabella) {
    Bytes b(8, 0);
    Aggiungi64(b, byteDati);
    b.resize(24, 0);
    Aggiungi32(b, static_cast<uint32_t>(tabella.size()));
    for (const auto& [id, dimensione] : tabella) {
        AggiungiId(b, id.c_str());
        Aggiungi64(b, dimensione);
    }
    return b;
}

Bytes CodificaCampioni(const TFormatoWavProva& f, const std::vector<double>& campioni) {
    Bytes b;
    for (double v : campioni) {
        if (f.Formato == 3) {
            const float x = static_cast<float>(v);
            uint32_t bit;
            std::memcpy(&bit, &x, 4);
            Aggiungi32(b, bit);
            continue;
        }
        const uint64_t x = static_cast<uint64_t>(Intero(v, f.Bit));
        for (int i = 0; i < f.Bit / 8; ++i) b.push_back(static_cast<uint8_t>(x >> (8 * i)));
    }
    return b;
}

TFormatoWavProva FormatoProva(uint16_t formato, uint16_t bit, uint16_t canali, uint32_t frequenza, bool esteso) {
    TFormatoWavProva f;
    f.Formato = formato;
    f.Bit = bit;
    f.Canali = canali;
    f.Frequenza = frequenza;
    f.Esteso = esteso;
    return f;
}

Bytes WavProva(const TFormatoWavProva& f, const std::vector<double>& campioni) {
    return FileRiff({ChunkFmt(f), ChunkWav("data", CodificaCampioni(f, campioni))});
}

void ScriviWavProva(const std::string& percorso, const TFormatoWavProva& f, const std::vector<double>& campioni) {
    const Bytes b = WavProva(f, campioni);
    std::ofstream out(percorso, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    if (!out) throw std::runtime_error("cannot write " + percorso);
}

void ScriviWavFloat(const std::string& percorso, uint16_t canali, uint32_t frequenza,
                    const std::vector<double>& campioni) {
    TFormatoWavProva f;
    f.Formato = 3;
    f.Bit = 32;
    f.Canali = canali;
    f.Frequenza = frequenza;
    ScriviWavProva(percorso, f, campioni);
}

std::vector<double> Sinusoide(double hz, double ampiezza, uint32_t frequenza, int64_t frame, uint16_t canali) {
    std::vector<double> v;
    v.reserve(static_cast<size_t>(frame) * canali);
    for (int64_t j = 0; j < frame; ++j) {
        const double x = ampiezza * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(j) / frequenza);
        v.insert(v.end(), canali, x);
    }
    return v;
}

std::vector<double> Costante(double valore, int64_t frame, uint16_t canali) {
    return std::vector<double>(static_cast<size_t>(frame) * canali, valore);
}

std::vector<double> LeggiTuttiCampioni(const std::string& percorso) {
    TWav wav(percorso);
    std::vector<double> tutti;
    TPunteSerie blocco;
    while (wav.Leggi(4096, blocco) > 0) tutti.insert(tutti.end(), blocco.begin(), blocco.end());
    return tutti;
}

void ScriviComeRenderer(const std::string& percorso, const Bytes& wav, bool sostituisci) {
    if (sostituisci) std::filesystem::remove(percorso);
    std::FILE* f = std::fopen(percorso.c_str(), "wb");
    if (f == nullptr || wav.size() < 44) throw std::runtime_error("ScriviComeRenderer: " + percorso);
    Bytes testa(wav.begin(), wav.begin() + 44);
    for (const size_t campo : {size_t{4}, size_t{40}}) std::fill_n(testa.begin() + static_cast<std::ptrdiff_t>(campo), 4, 0);
    std::fwrite(testa.data(), 1, testa.size(), f);
    std::fflush(f);
    size_t da = 44;
    for (size_t passo = 1; da < wav.size(); ++passo) {
        const size_t quanti = std::min(wav.size() - da, 12345 + passo * 1001);
        std::fwrite(wav.data() + da, 1, quanti, f);
        std::fflush(f);
        da += quanti;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::fseek(f, 0, SEEK_SET);
    std::fwrite(wav.data(), 1, 44, f);
    std::fclose(f);
}
