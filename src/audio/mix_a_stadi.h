#pragma once
#include <string>
#include <vector>

// The plain mix of stereo stems (every input summed by amix at unit gain, then one chain of
// filters on the sum) run as a pipeline of ffmpeg processes: a few processes sum the stems,
// each adding its own share of them, in their order, onto the sum that the process before it
// passes on through a FIFO as float; the last process runs the rest of the chain. Float sums
// added in the same order are the same to the bit, so the mix comes out the same, while each
// process filters on its own thread a share of what one ffmpeg would filter alone.
struct TMixAStadi {
    TMixAStadi() = default;
    ~TMixAStadi();
    TMixAStadi(const TMixAStadi&) = delete;
    TMixAStadi& operator=(const TMixAStadi&) = delete;

    // The summing processes' arguments, each writing its sum into a FIFO.
    std::vector<std::vector<std::string>> Stadi;
    // The last process's input (the last sum, from its FIFO) and its graph: the rest of the
    // chain into the graph's own output pad.
    std::vector<std::string> Ingressi;
    std::string Grafo;
    // The FIFOs, deleted with this.
    std::vector<std::string> Fifo;
};

// Splits the graph of a mix of these files when it is the plain mix, with at least two stems,
// all of them stereo WAV files of one rate in 16-bit PCM or 32-bit float, which amix sums in
// float. False for any other graph or input, or when no FIFO can be made; the mix then runs
// as one process.
bool DividiMix(const std::vector<std::string>& FileIngressi, const std::string& Grafo, TMixAStadi& Mix);
