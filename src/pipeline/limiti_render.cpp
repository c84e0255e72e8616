/*
 * Turns a song's sounding length into budgets for its render (frames, disk bytes, milliseconds)
 * and words the refusal when one cannot be met. LimitiRenderBrano fills the record that the
 * refusals and StemOltreLimite read, so it has to run first; a record left at its defaults bounds
 * no stem. ChiudiWavInterrotto needs no record: it repairs in place a WAV whose writer was
 * stopped.
 */
#include "pipeline/limiti_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "analysis/midi_taglio.h"
#include "platform/blocchi_wav.h"
#include "platform/formato_numeri.h"
#include "platform/spazio_disco.h"
#include "services/lingua.h"

namespace {

namespace fs = std::filesystem;

// Has to match the rate the renderers are started with: at a higher one a full-length stem would
// count as overgrown.
constexpr uint64_t kFrequenza = 48000;

// Rounds to whole seconds before splitting, so no field ever shows 60: 3599.6 becomes 3600 and
// reads 1:00:00.
std::string TestoDurata(double secondi) {
    const auto s = static_cast<long long>(std::llround(std::max(secondi, 0.0)));
    std::array<char, 32> testo{};
    std::snprintf(testo.data(), testo.size(), "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return testo.data();
}

std::string TestoByte(uint64_t byte) {
    const double mb = static_cast<double>(byte) / (1024.0 * 1024.0);
    if (mb >= 1024.0) return platform::FormatFloat("0.0", mb / 1024.0) + " GB";
    return std::to_string(static_cast<long long>(std::ceil(mb))) + " MB";
}

}  // namespace

// 240 s give 80000 ms; 60 s give 20000, raised to the 60000 minimum. The 1e15 cap keeps the cast
// to an integer defined for absurd lengths.
uint64_t LimiteRenderMs(double secondi) {
    const double ms = std::max(secondi, 0.0) * 1000.0 / 3.0;
    return std::max(kLimiteRenderMinimoMs, static_cast<uint64_t>(std::min(ms, 1e15)));
}

bool LimitiRenderBrano(const std::string& midi, TLimitiRender& limiti) {
    const TFineSuonoMidi fine = FineSuonoMidi(midi);
    // A negative length marks an unreadable song; limiti then stays exactly as the caller passed
    // it.
    if (fine.ConCoda < 0) return false;
    limiti = TLimitiRender{};
    limiti.Secondi = fine.ConCoda;
    limiti.Canali = std::max(fine.Canali, 1);
    // Doubles hold every whole byte count up to 2^53; a song that long is refused anyway.
    limiti.Frame = static_cast<uint64_t>(std::ceil(std::min(fine.ConCoda + kCodaRendererSecondi, 1e12) * static_cast<double>(kFrequenza)));
    const auto stem = static_cast<double>(limiti.ByteStem(kByteFrameFloat));
    // For 210 s and 4 channels: 240 s make 11520000 frames, a float stem takes 92160044 bytes, and
    // times 10 that is 921600440.
    limiti.ByteRichiesti = static_cast<uint64_t>(std::min(stem * (2.0 * limiti.Canali + 2.0), 1e18));
    limiti.LimiteMs = LimiteRenderMs(fine.ConCoda);
    return true;
}

std::string RifiutoLimitiRender(const TLimitiRender& limiti, uint64_t byteLiberi, const std::string& cartella) {
    const bool inglese = GetLanguage() == langEN;
    // Tested before the disk, so an implausible length is not reported as missing space. Exactly
    // three hours still passes.
    if (limiti.Secondi > kDurataMassimaRenderSecondi) {
        const std::string durata = TestoDurata(limiti.Secondi);
        const std::string massimo = TestoDurata(kDurataMassimaRenderSecondi);
        return inglese ? "The song would play for " + durata + " (longest allowed " + massimo +
                             "): its notes last implausibly long, so it is not rendered."
                       : "Il brano suonerebbe per " + durata + " (al massimo " + massimo +
                             "): le sue note durano troppo a lungo, quindi non viene reso in audio.";
    }
    if (byteLiberi >= limiti.ByteRichiesti) return "";
    const std::string servono = TestoByte(limiti.ByteRichiesti);
    const std::string liberi = TestoByte(byteLiberi);
    return inglese ? "Not enough disk space to render the song: about " + servono + " are needed, " + liberi +
                         " are free in " + cartella + "."
                   : "Spazio su disco insufficiente per rendere il brano: servono circa " + servono + ", liberi " +
                         liberi + " in " + cartella + ".";
}

std::string RifiutoLimitiSulDisco(const TLimitiRender& limiti, const std::string& cartella) {
    uint64_t liberi = 0;
    // Free space set equal to the need passes the disk test, leaving only the length to refuse on.
    if (!platform::SpazioLiberoByte(cartella, liberi)) liberi = limiti.ByteRichiesti;
    return RifiutoLimitiRender(limiti, liberi, cartella);
}

std::string ControllaLimitiRender(const std::string& midi, const std::string& cartella, TLimitiRender& limiti) {
    if (!LimitiRenderBrano(midi, limiti)) return "";
    return RifiutoLimitiSulDisco(limiti, cartella);
}

bool StemOltreLimite(const std::string& wav, const TLimitiRender& limiti, uint64_t byteFrame) {
    // Without a bound ByteStem returns 0, and every non-empty file would look overgrown.
    if (limiti.Frame == 0) return false;
    std::error_code ec;
    const auto byte = fs::file_size(wav, ec);
    // A file that cannot be measured, such as one not created yet, counts as within the limit, so
    // this can be polled from the renderer's start.
    return !ec && byte > limiti.ByteStem(byteFrame);
}

bool ChiudiWavInterrotto(const std::string& wav, uint64_t maxByte) {
    std::error_code ec;
    const uint64_t dimensione = fs::file_size(wav, ec);
    if (ec) return false;
    int64_t inizioDati = -1;
    {
        // The braces end the reader's life before the file is resized and reopened below.
        platform::TBlocchiWav blocchi(wav);
        if (blocchi.Forma() != platform::TFormaWav::Riff) return false;
        platform::TBloccoWav blocco;
        // A stopped writer leaves the data size as it set it first (often 0): the walk ends
        // at the data chunk, whatever it declares.
        while (blocchi.Prossimo(blocco)) {
            if (blocco.Id == "data") {
                inizioDati = blocco.Inizio;
                break;
            }
        }
    }
    if (inizioDati < 0) return false;
    // The size fields are 32 bits wide, hence the last bound.
    const uint64_t fine = std::min<uint64_t>({dimensione, maxByte, 0xFFFFFFFFULL});
    // A cut inside the header would wrap the unsigned subtraction below; a maxByte of 0 ends here
    // too.
    if (fine < static_cast<uint64_t>(inizioDati)) return false;
    // Whole frames of every layout written here (2 x 16 bit, 2 x 32 bit).
    const uint64_t dati = (fine - static_cast<uint64_t>(inizioDati)) / 8 * 8;
    // With data at 44 and 1000003 bytes in the file, 999959 data bytes become 999952 and the file
    // 999996.
    fs::resize_file(wav, static_cast<uint64_t>(inizioDati) + dati, ec);
    if (ec) return false;
    std::fstream f(wav, std::ios::in | std::ios::out | std::ios::binary);
    if (!f) return false;
    const auto scrivi = [&f](int64_t posizione, uint64_t valore) {
        std::array<char, 4> byte{};
        for (size_t i = 0; i < 4; ++i) byte[i] = static_cast<char>((valore >> (8 * i)) & 0xFF);
        f.seekp(posizione);
        f.write(byte.data(), 4);
    };
    // The RIFF size leaves out its own first 8 bytes; the data size sits in the 4 bytes just
    // before the samples.
    scrivi(4, static_cast<uint64_t>(inizioDati) + dati - 8);
    scrivi(inizioDati - 4, dati);
    // A failed seek or write leaves the stream in error, so this one test covers both patches.
    return static_cast<bool>(f.flush());
}

// Rounds up to whole seconds: 60001 ms reads as 61 s.
std::string TestoTimeoutRender(uint64_t limiteMs) {
    const std::string secondi = std::to_string((limiteMs + 999) / 1000);
    return GetLanguage() == langEN
               ? "Channel rendering interrupted due to timeout (" + secondi + " s): partial WAV has been deleted."
               : "Rendering del canale interrotto per timeout (" + secondi + " s): il WAV parziale e' stato eliminato.";
}
