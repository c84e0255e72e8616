#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/processo.h"

// The ensemble diagnosis decodes every registered track to 16 kHz mono before it measures
// it. A track whose render is accepted while other channels still render can start that
// decode early, on processors the renders leave free; the diagnosis then takes the decode
// over while the track's file is still the one decoded (same size and modification time),
// and decodes the file afresh when the balancing has rewritten it since. GUI thread only,
// like the render registry the tracks are looked up in.

// The decode of one track into a headerless 16-bit file.
std::vector<std::string> ArgomentiDecodificaInsieme(const std::string& wav, const std::string& pcm);

// Starts the decode of a registered track that has a note the diagnosis could measure, at the
// lowest priority when asked; nothing for any other file, for one already decoding, or when
// the start fails.
void AnticipaDecodificaInsieme(const std::string& wav, const std::string& ffmpeg, bool prioritaMinima = false);

// How many of the decodes started ahead still run.
size_t DecodificheAnticipateInCorso();

// A decode started ahead: its process (running or ended), its output file and when it started.
struct TDecodificaAnticipata {
    std::string Wav;
    std::string FFmpeg;
    std::string Pcm;
    std::string Chiave;  // the track's size and modification time at the start
    std::unique_ptr<platform::Processo> Processo;
    uint64_t Inizio = 0;
};

// Hands over the decode started ahead for the track with that ffmpeg when the file is
// unchanged since its start. False otherwise; a decode of an older file is then stopped and
// its output deleted.
bool PrendiDecodificaAnticipata(const std::string& wav, const std::string& ffmpeg, TDecodificaAnticipata& presa);

// Stops every decode nobody took and deletes its output.
void ScartaDecodificheAnticipate();

// Scarta when the run that started them ends, however it ends.
class TFineDecodificheAnticipate {
public:
    TFineDecodificheAnticipate() = default;
    ~TFineDecodificheAnticipate() { ScartaDecodificheAnticipate(); }
    TFineDecodificheAnticipate(const TFineDecodificheAnticipate&) = delete;
    TFineDecodificheAnticipate& operator=(const TFineDecodificheAnticipate&) = delete;
};
