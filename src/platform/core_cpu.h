#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The number of processors this process may run on, at least 1; callers size their pools of
// parallel outside processes with it. Safe to call from several threads at once.
int32_t NumeroCoreFisici();

// The processors' time since boot from the "cpu" line of /proc/stat, in clock ticks: all of
// it (the first eight fields) and the busy part, which is all but idle and iowait. Letti is
// false when the text has no such line.
struct TTempiCpu {
    uint64_t Totale = 0;
    uint64_t Occupato = 0;
    bool Letti = false;
};
TTempiCpu TempiCpu();
// The same from a text in the form of /proc/stat.
TTempiCpu TempiCpuDaStat(std::string_view stat);

// The processor's model name ("model name" of /proc/cpuinfo), "" when it gives none; and the
// same from a text in the form of /proc/cpuinfo.
std::string NomeProcessore();
std::string NomeProcessoreDaCpuinfo(std::string_view cpuinfo);
