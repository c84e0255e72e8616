#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct TTempiCpu;

// What the AI tool reads of the machine: memory, processor use and the processor's name, in
// the figures its window and run report show, from the platform's readings of the kernel's
// own files. Every reader fails quietly.

// Total (totale) or available memory in GB (2^30 bytes); -1 when the total cannot be read.
// Available memory falls back to the total minus 4 when the kernel gives no figure for it.
double MemoriaGB(bool totale);
// The available memory in GB, or -1.
double MemoriaLiberaVmStat();
// The same from a text in the form of /proc/meminfo.
double MemoriaDaMeminfo(std::string_view meminfo, bool totale);

// The processor's use in percent since the previous reading, from /proc/stat. It never
// waits: the first reading, or one whose counters did not move, gives the last value kept.
class TCampioneCpu {
public:
    double CpuMac();
    // The same from a text in the form of /proc/stat.
    double Da(std::string_view stat);

private:
    double Aggiorna(const TTempiCpu& tempi);

    double ultima_ = 0;
    uint64_t occupato_ = 0, totale_ = 0;
    bool letto_ = false;
};

// The processor's model name ("?" when it cannot be read), and the same from a text in the
// form of /proc/cpuinfo.
std::string ModelloCpu();
std::string ModelloDaCpuinfo(std::string_view cpuinfo);
