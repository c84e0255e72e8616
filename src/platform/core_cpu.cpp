#include <sched.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <thread>

#include "platform/core_cpu.h"
#include "platform/righe_testo.h"

namespace {

// Counts the processors of a kernel CPU list such as "0-3,6,8-11"; 0 when it is malformed.
int32_t ContaElencoCpu(std::string_view elenco) {
    while (!elenco.empty() && (elenco.back() == '\n' || elenco.back() == ' ')) elenco.remove_suffix(1);
    int64_t totale = 0;
    while (!elenco.empty()) {
        const size_t virgola = elenco.find(',');
        const std::string_view parte = elenco.substr(0, virgola);
        elenco = virgola == std::string_view::npos ? std::string_view{} : elenco.substr(virgola + 1);

        const size_t trattino = parte.find('-');
        const std::string_view da = parte.substr(0, trattino);
        const std::string_view a = trattino == std::string_view::npos ? da : parte.substr(trattino + 1);
        int32_t primo = 0, ultimo = 0;
        const auto r1 = std::from_chars(da.data(), da.data() + da.size(), primo);
        const auto r2 = std::from_chars(a.data(), a.data() + a.size(), ultimo);
        if (da.empty() || a.empty() || r1.ec != std::errc() || r1.ptr != da.data() + da.size() ||
            r2.ec != std::errc() || r2.ptr != a.data() + a.size() || ultimo < primo) {
            return 0;
        }
        totale += static_cast<int64_t>(ultimo) - primo + 1;
        if (totale > 1000000) return 0;
    }
    return static_cast<int32_t>(totale);
}

// The processors this thread may run on (taskset, a container's cpuset); 0 when unknown.
int32_t ContaCpuConsentite() {
    for (int32_t cpu = 1024; cpu <= 1 << 20; cpu *= 2) {
        cpu_set_t* insieme = CPU_ALLOC(cpu);
        if (insieme == nullptr) return 0;
        const size_t dimensione = CPU_ALLOC_SIZE(cpu);
        CPU_ZERO_S(dimensione, insieme);
        const bool letto = sched_getaffinity(0, dimensione, insieme) == 0;
        const int32_t numero = letto ? CPU_COUNT_S(dimensione, insieme) : 0;
        CPU_FREE(insieme);
        if (letto || errno != EINVAL) return numero;
    }
    return 0;
}

std::string LeggiFileProc(const char* percorso) {
    std::ifstream in(percorso);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int32_t NumeroCoreFisici() {
    // Every processor this process may use (logical ones: a pool of outside processes can
    // keep each of them busy). A process held to fewer processors than the machine has
    // sizes its pools to those, or its outside processes would queue for them.
    int32_t numero = ContaCpuConsentite();
    std::ifstream online("/sys/devices/system/cpu/online");
    std::string elenco;
    if (numero < 1 && online && std::getline(online, elenco)) numero = ContaElencoCpu(elenco);
    if (numero < 1) numero = static_cast<int32_t>(std::thread::hardware_concurrency());
    return numero < 1 ? 1 : numero;
}

TTempiCpu TempiCpuDaStat(std::string_view stat) {
    // "cpu  user nice system idle iowait irq softirq steal ...": fields 3 and 4 are idle time.
    TTempiCpu tempi;
    if (stat.substr(0, 4) != "cpu ") return tempi;
    std::istringstream riga{std::string(stat.substr(4, stat.find('\n') - 4))};
    uint64_t valore = 0, inattivo = 0;
    for (int campo = 0; campo < 8 && riga >> valore; ++campo) {
        tempi.Totale += valore;
        if (campo == 3 || campo == 4) inattivo += valore;
    }
    tempi.Occupato = tempi.Totale - inattivo;
    tempi.Letti = true;
    return tempi;
}

TTempiCpu TempiCpu() { return TempiCpuDaStat(LeggiFileProc("/proc/stat")); }

std::string NomeProcessoreDaCpuinfo(std::string_view cpuinfo) { return platform::ValoreDopoDuePunti(cpuinfo, "model name"); }

std::string NomeProcessore() { return NomeProcessoreDaCpuinfo(LeggiFileProc("/proc/cpuinfo")); }
