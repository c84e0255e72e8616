#include "ai/macchina_ia.h"

#include "platform/core_cpu.h"
#include "platform/memoria.h"

namespace {

constexpr double kGB = 1024.0 * 1024.0 * 1024.0;
constexpr double kRiservaGB = 4.0;  // kept free for the system when no available figure is given

double GB(uint64_t kb) { return static_cast<double>(kb) * 1024.0 / kGB; }

double MemoriaDa(const platform::TMemoriaSistema& memoria, bool totale) {
    if (memoria.TotaleKB == 0) return -1;
    if (totale) return GB(memoria.TotaleKB);
    if (memoria.DisponibileKB) return GB(*memoria.DisponibileKB);
    return GB(memoria.TotaleKB) - kRiservaGB;
}

}  // namespace

double MemoriaDaMeminfo(std::string_view meminfo, bool totale) {
    return MemoriaDa(platform::MemoriaDaMeminfo(meminfo), totale);
}

double MemoriaGB(bool totale) { return MemoriaDa(platform::MemoriaSistema(), totale); }

double MemoriaLiberaVmStat() {
    const platform::TMemoriaSistema memoria = platform::MemoriaSistema();
    return memoria.DisponibileKB ? GB(*memoria.DisponibileKB) : -1;
}

double TCampioneCpu::CpuMac() { return Aggiorna(TempiCpu()); }

double TCampioneCpu::Da(std::string_view stat) { return Aggiorna(TempiCpuDaStat(stat)); }

double TCampioneCpu::Aggiorna(const TTempiCpu& tempi) {
    if (!tempi.Letti) return ultima_;
    if (letto_ && tempi.Totale > totale_ && tempi.Occupato >= occupato_)
        ultima_ = 100.0 * static_cast<double>(tempi.Occupato - occupato_) / static_cast<double>(tempi.Totale - totale_);
    if (!letto_ || tempi.Totale > totale_) {
        occupato_ = tempi.Occupato;
        totale_ = tempi.Totale;
        letto_ = true;
    }
    return ultima_;
}

std::string ModelloDaCpuinfo(std::string_view cpuinfo) {
    const std::string nome = NomeProcessoreDaCpuinfo(cpuinfo);
    return nome.empty() ? "?" : nome;
}

std::string ModelloCpu() {
    const std::string nome = NomeProcessore();
    return nome.empty() ? "?" : nome;
}
