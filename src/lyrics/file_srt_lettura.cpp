#include "lyrics/file_srt_lettura.h"

#include <algorithm>

#include "lyrics/codifica_testo.h"
#include "lyrics/testo_base.h"
#include "platform/testo_ascii.h"

namespace {

long long InteroOZero(std::string_view testo) {
    long long v = 0;
    return LeggiIntero(testo, v) ? v : 0;
}

// The text lines of a cue from index i up to the first blank line, trimmed and joined; i ends
// on that blank line (or past the end).
std::string TestoCue(const std::vector<std::string>& righe, size_t& i, std::string_view separatore) {
    std::string testo;
    for (; i < righe.size(); ++i) {
        const std::string riga = Rifilato(righe[i]);
        if (riga.empty()) break;
        if (!testo.empty()) testo += separatore;
        testo += riga;
    }
    return testo;
}

bool CampoNonNegativo(std::string_view testo, size_t inizio, size_t lunghezza, long long& valore) {
    return LeggiIntero(testo.substr(inizio, lunghezza), valore) && valore >= 0;
}

// The part after the comma is a decimal fraction: ",5" and ",50" are both half a second.
// Anything but digits reads as 0.
double Frazione(std::string_view testo) {
    const std::string cifre = Rifilato(testo);
    if (cifre.empty() || !std::all_of(cifre.begin(), cifre.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    double valore = 0;
    double peso = 0.1;
    for (const char c : cifre) {
        valore += (c - '0') * peso;
        peso /= 10;
    }
    return valore;
}

// In doubles: the fields of a damaged file may hold any integer.
double Secondi(long long ore, long long minuti, long long secondi, double frazione) {
    return static_cast<double>(ore) * 3600.0 + static_cast<double>(minuti) * 60.0 + static_cast<double>(secondi) +
           frazione;
}

}  // namespace

double SrtTempoToSecondi(std::string_view testo) {
    std::string t = Rifilato(testo);
    std::replace(t.begin(), t.end(), '.', ',');
    const size_t p1 = t.find(':');
    if (p1 == std::string::npos) return 0;
    const size_t p2 = t.find(':', p1 + 1);
    if (p2 == std::string::npos) return 0;
    const size_t p3 = t.find(',', p2 + 1);
    if (p3 == std::string::npos) return 0;
    const std::string_view v(t);
    const long long ore = InteroOZero(v.substr(0, p1));
    const long long minuti = InteroOZero(v.substr(p1 + 1, p2 - p1 - 1));
    const long long secondi = InteroOZero(v.substr(p2 + 1, p3 - p2 - 1));
    return Secondi(ore, minuti, secondi, Frazione(v.substr(p3 + 1)));
}

TArrayCueSrt LeggiCueSrt(std::string_view testo) {
    const std::vector<std::string> righe = DividiRighe(testo);
    TArrayCueSrt cue;
    size_t i = 0;
    while (i < righe.size()) {
        if (Rifilato(righe[i]).empty()) {
            ++i;
            continue;
        }
        long long numero = 0;
        if (LeggiIntero(Rifilato(righe[i]), numero) && numero >= 0) {
            if (++i >= righe.size()) break;
        }
        const size_t freccia = righe[i].find("-->");
        if (freccia == std::string::npos) {
            ++i;
            continue;
        }
        const std::string_view riga(righe[i]);
        TCueSrt c;
        c.Inizio = SrtTempoToSecondi(riga.substr(0, freccia));
        c.Fine = SrtTempoToSecondi(riga.substr(freccia + 3));
        ++i;
        c.Testo = TestoCue(righe, i, "\n");
        if (c.Fine > c.Inizio && !c.Testo.empty()) cue.push_back(std::move(c));
    }
    return cue;
}

TArrayCueSrt CaricaCueSrtDaFile(const std::string& percorso) {
    std::string testo;
    if (!CaricaTestoUtf8(percorso, testo)) return {};
    return LeggiCueSrt(testo);
}

bool LeggiTempoSrt(std::string_view testo, double& secondi) {
    secondi = 0;
    const std::string t = Rifilato(testo);
    long long ore = 0, minuti = 0, sec = 0, millesimi = 0;
    if (t.size() < 12 || !CampoNonNegativo(t, 0, 2, ore) || !CampoNonNegativo(t, 3, 2, minuti) ||
        !CampoNonNegativo(t, 6, 2, sec) || !CampoNonNegativo(t, 9, 3, millesimi)) {
        return false;
    }
    secondi = Secondi(ore, minuti, sec, static_cast<double>(millesimi) / 1000.0);
    return true;
}

std::vector<TRigaSrtPannello> LeggiRigheSrtPannello(std::string_view testo) {
    std::vector<std::string> righe = DividiRighe(testo);
    if (!righe.empty() && righe[0].rfind("\xEF\xBB\xBF", 0) == 0) righe[0].erase(0, 3);
    std::vector<TRigaSrtPannello> uscita;
    size_t i = 0;
    while (i < righe.size()) {
        const size_t freccia = righe[i].find("-->");
        double inizio = 0, fine = 0;
        if (freccia == std::string::npos || !LeggiTempoSrt(std::string_view(righe[i]).substr(0, freccia), inizio) ||
            !LeggiTempoSrt(std::string_view(righe[i]).substr(freccia + 3), fine)) {
            ++i;
            continue;
        }
        ++i;
        std::string t = TestoCue(righe, i, " / ");
        if (!t.empty()) uscita.push_back({inizio, std::move(t)});
    }
    return uscita;
}
