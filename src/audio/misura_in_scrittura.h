#pragma once
#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "audio/misura_ebur128.h"

// The EBU R128 measure of a WAV that a renderer is still writing, taken on a thread of its own
// as the samples reach the file, so that it ends soon after the writer does. Only the layout
// the renderers write is followed: a 44-byte header (RIFF, WAVE, a 16-byte "fmt " chunk of
// 16-bit PCM in one or two channels, "data") and the samples from byte 44 on. A file that is
// replaced or cut short (a render started again) is followed anew from its start.
class TMisuraInScrittura {
public:
    TMisuraInScrittura(std::string File, TRichiestaEbur128 Richiesta);
    ~TMisuraInScrittura();  // the reading stops
    TMisuraInScrittura(const TMisuraInScrittura&) = delete;
    TMisuraInScrittura& operator=(const TMisuraInScrittura&) = delete;

    // Once the writer has ended: the rest is read, and the figures are those MisuraEbur128
    // gives for the file as it then is when its header holds exactly the samples measured and
    // its data are the bytes read; none for a layout not followed, a read error or a file that
    // changed behind the reading. Waits for the reading; once only.
    std::optional<TMisuraEbur128> Concludi();

private:
    void Segui();

    const std::string file_;
    const TRichiestaEbur128 richiesta_;
    std::atomic<bool> scritto_{false};  // the writer has ended
    std::atomic<bool> ferma_{false};
    std::optional<TMisuraEbur128> esito_;
    std::thread filo_;
};
