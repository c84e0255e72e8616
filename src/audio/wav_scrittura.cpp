#include "audio/wav_scrittura.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/byte_le.h"

std::array<uint8_t, 44> IntestazioneWavFloat(uint16_t canali, uint32_t frequenza, uint32_t byteDati) {
    std::array<uint8_t, 44> h{};
    uint8_t* p = h.data();
    std::copy_n("RIFF", 4, p);
    ScriviLeU32(p + 4, byteDati + 36);
    std::copy_n("WAVEfmt ", 8, p + 8);
    ScriviLeU32(p + 16, 16);
    ScriviLeU16(p + 20, 3);
    ScriviLeU16(p + 22, canali);
    ScriviLeU32(p + 24, frequenza);
    ScriviLeU32(p + 28, frequenza * canali * 4u);
    ScriviLeU16(p + 32, static_cast<uint16_t>(canali * 4));
    ScriviLeU16(p + 34, 32);
    std::copy_n("data", 4, p + 36);
    ScriviLeU32(p + 40, byteDati);
    return h;
}

TScrittoreWavFloat::TScrittoreWavFloat(const std::string& percorso, uint16_t canali, uint32_t frequenza,
                                       int64_t frame)
    : percorso_(percorso), canali_(canali), frequenza_(frequenza) {
    const int64_t byteDati = static_cast<int64_t>(canali) * 4 * frame;
    if (frame < 0 || byteDati > kMaxByteDatiWavFloat) throw std::runtime_error("WAV oltre limite RIFF");
    file_ = std::fopen(percorso.c_str(), "wb");
    if (file_ == nullptr) {
        throw std::system_error(errno, std::generic_category(), "Impossibile creare \"" + percorso + "\"");
    }
    const auto testa = IntestazioneWavFloat(canali, frequenza, static_cast<uint32_t>(byteDati));
    if (std::fwrite(testa.data(), 1, testa.size(), file_) != testa.size()) Errore(errno);
}

TScrittoreWavFloat::~TScrittoreWavFloat() {
    if (file_ == nullptr) return;
    std::fclose(file_);
    std::error_code ec;
    std::filesystem::remove(percorso_, ec);
}

void TScrittoreWavFloat::Scrivi(std::span<const float> campioni) {
    // Samples go out little-endian: the byte order of every machine this runs on.
    static_assert(std::endian::native == std::endian::little);
    if (std::fwrite(campioni.data(), sizeof(float), campioni.size(), file_) != campioni.size()) Errore(errno);
}

void TScrittoreWavFloat::RiscriviIntestazione(int64_t frame) {
    const int64_t byteDati = static_cast<int64_t>(canali_) * 4 * frame;
    if (frame < 0 || byteDati > kMaxByteDatiWavFloat) throw std::runtime_error("WAV oltre limite RIFF");
    const auto testa = IntestazioneWavFloat(canali_, frequenza_, static_cast<uint32_t>(byteDati));
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(testa.data(), 1, testa.size(), file_) != testa.size() ||
        std::fseek(file_, 0, SEEK_END) != 0)
        Errore(errno);
}

void TScrittoreWavFloat::Chiudi() {
    const bool scaricato = std::fflush(file_) == 0;
    const int codice = errno;
    std::FILE* f = file_;
    file_ = nullptr;
    if (std::fclose(f) != 0 || !scaricato) {
        std::error_code ec;
        std::filesystem::remove(percorso_, ec);
        throw std::system_error(scaricato ? errno : codice, std::generic_category(),
                                "Impossibile scrivere \"" + percorso_ + "\"");
    }
}

void TScrittoreWavFloat::Errore(int codice) {
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    std::filesystem::remove(percorso_, ec);
    throw std::system_error(codice, std::generic_category(), "Impossibile scrivere \"" + percorso_ + "\"");
}
