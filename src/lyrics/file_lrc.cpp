#include "lyrics/file_lrc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "lyrics/testo_base.h"
#include "platform/arrotonda.h"
#include "platform/formato_numeri.h"
#include "platform/testo_ascii.h"

namespace {

// Far beyond any song, and small enough that the milliseconds stay within 64 bits.
constexpr long long kMinutiMassimi = 1'000'000'000'000;

std::string TempoLrcCentesimi(int64_t centesimi) {
    centesimi = std::max<int64_t>(centesimi, 0);
    char testo[48];
    std::snprintf(testo, sizeof testo, "%.2lld:%.2lld.%.2lld", static_cast<long long>(centesimi / 6000),
                  static_cast<long long>(centesimi / 100 % 60), static_cast<long long>(centesimi % 100));
    return testo;
}

std::string RigaLrc(const std::string& tempo, const std::string& testo) { return "[" + tempo + "]" + testo + "\n"; }

// A decimal number with "," or "." as separator; -1 when it is not one.
double RealeOMenoUno(std::string_view testo) {
    std::string t(testo);
    std::replace(t.begin(), t.end(), ',', '.');
    double v = 0;
    if (!platform::LeggiReale(t, v) || !std::isfinite(v)) return -1;
    return v;
}

int64_t Millisecondi(double secondi) { return platform::Arrotonda(std::max(secondi, 0.0) * 1000.0); }

}  // namespace

std::string MsToLrcTime(int64_t ms) { return TempoLrcCentesimi(std::max<int64_t>(ms, 0) / 10); }

std::string TempoLrc(double secondi) { return TempoLrcCentesimi(platform::Arrotonda(std::max(secondi, 0.0) * 100.0)); }

std::string TestoLrcDaMs(const std::vector<TRigaLrcMs>& righe) {
    std::string testo;
    for (const TRigaLrcMs& r : righe) {
        if (r.Inizio >= 0) testo += RigaLrc(MsToLrcTime(r.Inizio), r.Testo);
    }
    return testo;
}

std::string TestoLrcDaSecondi(const std::vector<TRigaLrcSecondi>& righe) {
    std::string testo;
    for (const TRigaLrcSecondi& r : righe) {
        const std::string t = Rifilato(r.Testo);
        if (!t.empty()) testo += RigaLrc(TempoLrc(r.Inizio), t);
    }
    return testo;
}

bool LeggiRigaLrcSync(std::string_view riga, int64_t& ms, std::string& testo) {
    const std::string r = Rifilato(riga);
    if (r.size() <= 7 || r[0] != '[') return false;
    const size_t chiusa = r.find(']');
    if (chiusa == std::string::npos || chiusa + 1 <= 5) return false;
    const std::string_view etichetta = std::string_view(r).substr(1, chiusa - 1);
    const size_t duePunti = etichetta.find(':');
    const size_t punto = etichetta.find('.');
    if (duePunti == std::string_view::npos || duePunti == 0 || punto == std::string_view::npos || duePunti >= punto) {
        return false;
    }
    long long minuti = -1, secondi = -1;
    if (!LeggiIntero(etichetta.substr(0, duePunti), minuti) || minuti < 0 || minuti > kMinutiMassimi) return false;
    if (!LeggiIntero(etichetta.substr(duePunti + 1, punto - duePunti - 1), secondi) || secondi < 0 ||
        secondi > kMinutiMassimi) {
        return false;
    }
    const std::string_view cifre = etichetta.substr(punto + 1, 3);
    long long frazione = 0;
    if (!LeggiIntero(cifre, frazione)) frazione = 0;
    if (cifre.size() == 1) frazione *= 100;
    if (cifre.size() == 2) frazione *= 10;
    ms = static_cast<int64_t>((minuti * 60 + secondi) * 1000 + frazione);
    testo = Rifilato(std::string_view(r).substr(chiusa + 1));
    return true;
}

bool LeggiRigaLrcInventa(std::string_view riga, double& secondi, std::string& testo) {
    const std::string r = Rifilato(riga);
    if (r.size() < 8 || r[0] != '[') return false;
    const size_t chiusa = r.find(']');
    if (chiusa == std::string::npos || chiusa + 1 < 6) return false;
    const std::string_view etichetta = std::string_view(r).substr(1, chiusa - 1);
    const size_t duePunti = etichetta.find(':');
    if (duePunti == std::string_view::npos || duePunti == 0) return false;
    const double minuti = RealeOMenoUno(etichetta.substr(0, duePunti));
    const double sec = RealeOMenoUno(etichetta.substr(duePunti + 1, 20));
    if (minuti < 0 || sec < 0) return false;
    std::string t = Rifilato(std::string_view(r).substr(chiusa + 1));
    if (t.empty()) return false;
    secondi = minuti * 60.0 + sec;
    testo = std::move(t);
    return true;
}

std::vector<TCueMs> CueDaRigheLrc(const std::vector<TRigaLrcSecondi>& righe) {
    std::vector<TCueMs> cue;
    for (size_t i = 0; i < righe.size(); ++i) {
        const double inizio = righe[i].Inizio;
        double fine = i + 1 < righe.size() ? righe[i + 1].Inizio : inizio + 4.0;
        if (inizio >= fine) fine = inizio + 1.0;
        cue.push_back({Millisecondi(inizio), Millisecondi(fine), righe[i].Testo});
    }
    return cue;
}
