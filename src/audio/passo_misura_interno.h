#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// A measuring pass of the mixer run in this process instead of by ffmpeg processes: a float
// WAV (mono or stereo) through a chain of ffmpeg's filters from its one input into [wav]
// (CatenaLavfi), the result written into File when one is named, as ffmpeg writes it
// (TScritturaWavLavf), and measured as the mixer's meters measure it: its loudness as
// ffmpeg's ebur128 filter measures it (TMetroEbur128) on a thread of its own, its true peak
// by TPiccoVero. The samples,
// the file and the figures are those of the processes' run; what is spared is their start,
// the pipes between them and their output. The work runs on threads of its own while this
// one pumps the UI.
//
// 0 when it ran: Uscita gets what the meter printed, followed by the true peak as the meter
// prints it (RighePiccoVero). -2 when Ferma turned true. -1 when the pass cannot run here (an
// input that is not such a WAV or cannot be read, a chain the library refuses, a file that
// cannot be written, a true-peak meter that fails): ffmpeg then runs it, and tells any fault.
int32_t PassoMisuraInterno(const std::string& Ingresso, const std::string& Grafo, const std::string& File,
                           const std::atomic<bool>* Ferma, std::string& Uscita);

// The same pass, measuring and writing File, over the plain sum of stereo or mono stems as
// SommaWavFloat writes it, read as it is made (TSommaInLettura) instead of from a file:
// the samples, the file and the figures are those of the pass over that sum's file.
// 0, -2 or -1 as above; -1 also for stems that SommaWavFloat would not sum.
int32_t PassoMisuraSomma(const std::vector<std::string>& Stem, const std::string& Grafo, const std::string& File,
                         const std::atomic<bool>* Ferma, std::string& Uscita);

// The same pass when nothing is measured: only File is written. 0, -2 or -1 as above.
int32_t PassoInterno(const std::string& Ingresso, const std::string& Grafo, const std::string& File,
                     const std::atomic<bool>* Ferma);
