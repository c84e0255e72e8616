#include "ai/macchina_ia.h"
#include "platform/testo_ascii.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr double kGB = 1024.0 * 1024.0 * 1024.0;
constexpr double kRiservaGB = 4.0;  // kept free for the system when no available figure is given

std::string LeggiFileProc(const char* percorso) {
    std::ifstream in(percorso);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}


// The value of "chiave:" in a text of such lines, "" when there is none.
std::string Valore(std::string_view testo, std::string_view chiave) {
    size_t inizio = 0;
    while (inizio < testo.size()) {
        const size_t fine = std::min(testo.find('\n', inizio), testo.size());
        const std::string_view riga = testo.substr(inizio, fine - inizio);
        const size_t due = riga.find(':');
        if (due != std::string_view::npos && Rifilato(riga.substr(0, due)) == chiave)
            return Rifilato(riga.substr(due + 1));
        inizio = fine + 1;
    }
    return {};
}

// A "<number> kB" figure in bytes; 0 when it is not one.
double Kilobyte(std::string_view valore) {
    uint64_t kb = 0;
    const auto [fine, errore] = std::from_chars(valore.data(), valore.data() + valore.size(), kb);
    if (errore != std::errc() || fine == valore.data()) return 0;
    return static_cast<double>(kb) * 1024.0;
}

}  // namespace

double MemoriaDaMeminfo(std::string_view meminfo, bool totale) {
    const double tot = Kilobyte(Valore(meminfo, "MemTotal"));
    if (tot <= 0) return -1;
    if (totale) return tot / kGB;
    const std::string disponibile = Valore(meminfo, "MemAvailable");
    if (!disponibile.empty()) return Kilobyte(disponibile) / kGB;
    return tot / kGB - kRiservaGB;
}

double MemoriaGB(bool totale) { return MemoriaDaMeminfo(LeggiFileProc("/proc/meminfo"), totale); }

double MemoriaLiberaVmStat() {
    const std::string meminfo = LeggiFileProc("/proc/meminfo");
    const std::string disponibile = Valore(meminfo, "MemAvailable");
    return disponibile.empty() ? -1 : Kilobyte(disponibile) / kGB;
}

double TCampioneCpu::CpuMac() { return Da(LeggiFileProc("/proc/stat")); }

double TCampioneCpu::Da(std::string_view stat) {
    // "cpu  user nice system idle iowait irq softirq steal ...": idle and iowait are idle time.
    if (stat.substr(0, 4) != "cpu ") return ultima_;
    std::istringstream riga{std::string(stat.substr(4, stat.find('\n') - 4))};
    uint64_t valore = 0, totale = 0, inattivo = 0;
    for (int campo = 0; campo < 8 && riga >> valore; ++campo) {
        totale += valore;
        if (campo == 3 || campo == 4) inattivo += valore;
    }
    const uint64_t occupato = totale - inattivo;
    if (letto_ && totale > totale_ && occupato >= occupato_)
        ultima_ = 100.0 * static_cast<double>(occupato - occupato_) / static_cast<double>(totale - totale_);
    if (!letto_ || totale > totale_) {
        occupato_ = occupato;
        totale_ = totale;
        letto_ = true;
    }
    return ultima_;
}

std::string ModelloDaCpuinfo(std::string_view cpuinfo) {
    const std::string nome = Valore(cpuinfo, "model name");
    return nome.empty() ? "?" : std::string(nome);
}

std::string ModelloCpu() { return ModelloDaCpuinfo(LeggiFileProc("/proc/cpuinfo")); }
