#pragma once
#include <atomic>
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
    // The sum computed in this process, when it was (SommaMixQui), deleted with this.
    std::string Somma;
};

// Splits the graph of a mix of these files when it is the plain mix, with at least two stems,
// all of them stereo WAV files of one rate in 16-bit PCM or 32-bit float, which amix sums in
// float. False for any other graph or input, or when no FIFO can be made; the mix then runs
// as one process.
bool DividiMix(const std::vector<std::string>& FileIngressi, const std::string& Grafo, TMixAStadi& Mix);

// The graph's tail after the stems' sum when the graph is the plain mix of these files, and
// every one of them an input that amix sums in float with the others: the mix that DividiMix
// splits and SommaMixQui sums. Else "".
std::string CodaDopoSomma(const std::vector<std::string>& FileIngressi, const std::string& Grafo);

// The same plain mix with its stems summed in this process instead (SommaWavFloat, the
// samples amix writes to the bit, on every processor at once) into a float WAV of its own,
// which the last process reads in place of the stages' FIFO: Stadi stays empty. The UI is
// pumped while the sum runs, and Ferma turning true stops it. False, with Mix untouched,
// for a graph or an input that DividiMix would not split, a stopped sum, or any failure on
// the way (the stages then run, and tell any fault of the files).
bool SommaMixQui(const std::vector<std::string>& FileIngressi, const std::string& Grafo, TMixAStadi& Mix,
                 const std::atomic<bool>* Ferma);
