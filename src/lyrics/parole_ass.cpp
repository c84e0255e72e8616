#include "lyrics/parole_ass.h"

#include <algorithm>

#include "lyrics/file_parole.h"
#include "lyrics/testo_base.h"
#include "platform/testo_ascii.h"

namespace {

bool RigaChiusura(const TArrayRigaAss& righe, size_t i) {
    return i + 1 == righe.size() && MaiuscoleAscii(Rifilato(righe[i].Testo)) == "OUTRO - FINE";
}

bool BlankParola(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

std::string ChiaviGruppi(const TArrayRigaAss& gruppi, size_t da, size_t a) {
    std::string chiave;
    for (size_t g = da; g < a; ++g) chiave += ChiaveParola(gruppi[g].Testo);
    return chiave;
}

// The pieces of groups da..a-1 as the line's words; every further group's first piece gets a
// blank in front, so the words of two groups never run together.
std::vector<TSillabaAss> PezziDeiGruppi(const TArrayRigaAss& gruppi, size_t da, size_t a) {
    std::vector<TSillabaAss> parole;
    for (size_t g = da; g < a; ++g) {
        for (size_t p = 0; p < gruppi[g].Parole.size(); ++p) {
            TSillabaAss pezzo = gruppi[g].Parole[p];
            if (p == 0 && !parole.empty()) pezzo.Testo = " " + pezzo.Testo;
            parole.push_back(std::move(pezzo));
        }
    }
    return parole;
}

// Words rebuilt from the window's pieces: a piece after one that ended with a blank starts a
// new word, otherwise it continues the word.
TArrVecchieAss ParoleVecchie(const TArrayRigaAss& gruppi, size_t da, size_t a) {
    TArrVecchieAss vecchie;
    for (size_t g = da; g < a; ++g) {
        const std::vector<TSillabaAss>& pezzi = gruppi[g].Parole;
        for (size_t p = 0; p < pezzi.size(); ++p) {
            const bool nuova = p == 0 || vecchie.empty() ||
                               (!pezzi[p - 1].Testo.empty() &&
                                (pezzi[p - 1].Testo.back() == '\t' || pezzi[p - 1].Testo.back() == ' '));
            if (nuova) vecchie.push_back({pezzi[p].Tempo, ""});
            vecchie.back().Chiave += ChiaveParola(pezzi[p].Testo);
        }
    }
    return vecchie;
}

// The words' times spread over [t0, t1] by their byte length + 1.
void Interpola(const TArrStrAss& parole, size_t a, size_t b, double t0, double t1, TArrDblAss& tempi) {
    double totale = 0;
    for (size_t k = a; k <= b; ++k) totale += static_cast<double>(parole[k].size() + 1);
    double prima = 0;
    for (size_t k = a; k <= b; ++k) {
        tempi[k] = t0 + (t1 - t0) * prima / totale;
        prima += static_cast<double>(parole[k].size() + 1);
    }
}

// Index of the piece where each word of the line starts.
std::vector<size_t> InizioParole(const std::vector<TSillabaAss>& pezzi) {
    std::vector<size_t> inizi;
    bool dopoBlank = true;
    for (size_t p = 0; p < pezzi.size(); ++p) {
        for (const char c : pezzi[p].Testo) {
            const bool blank = BlankParola(c) || static_cast<unsigned char>(c) == 0xA0;
            if (!blank && dopoBlank) inizi.push_back(p);
            dopoBlank = blank;
        }
    }
    return inizi;
}

std::string Unisci(const TArrStrAss& parole, size_t da, size_t a) {
    std::string testo;
    for (size_t w = da; w < a; ++w) testo += (w > da ? " " : "") + parole[w];
    return testo;
}

TRigaAss Pezzo(const TRigaAss& riga, const TArrStrAss& parole, const std::vector<size_t>& inizi, size_t k,
               size_t n) {
    TRigaAss pezzo = riga;
    pezzo.Testo = Unisci(parole, k, k + n);
    const size_t nw = parole.size();
    const bool ultimo = k + n >= nw;
    if (inizi.size() == nw && !riga.Parole.empty()) {
        const size_t p0 = inizi[k];
        const size_t p1 = std::max(p0 + 1, ultimo ? riga.Parole.size() : inizi[k + n]);
        pezzo.Parole.assign(riga.Parole.begin() + static_cast<std::ptrdiff_t>(p0),
                            riga.Parole.begin() + static_cast<std::ptrdiff_t>(std::min(p1, riga.Parole.size())));
        pezzo.Inizio = k == 0 ? riga.Inizio : pezzo.Parole.front().Tempo;
        pezzo.Fine = ultimo ? riga.Fine : riga.Parole[inizi[k + n]].Tempo;
        return pezzo;
    }
    pezzo.Parole.clear();
    for (size_t w = k; w < k + n; ++w) {
        const double t = riga.Inizio + static_cast<double>(w) * (riga.Fine - riga.Inizio) / static_cast<double>(nw);
        pezzo.Parole.push_back({t, parole[w] + (w + 1 < k + n ? " " : "")});
    }
    pezzo.Inizio = k == 0 ? riga.Inizio : pezzo.Parole.front().Tempo;
    return pezzo;
}

}  // namespace

std::string ChiaveParola(std::string_view testo) {
    static const std::string_view tolti = "\t\n\r !\"',-.:;?";
    std::string chiave;
    for (const char c : testo) {
        if (tolti.find(c) != std::string_view::npos) continue;
        chiave += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return chiave;
}

TArrStrAss SpezzaInParole(std::string_view testo) {
    TArrStrAss parole;
    std::string parola;
    for (const char c : testo) {
        if (BlankParola(c)) {
            if (!parola.empty()) parole.push_back(std::move(parola));
            parola.clear();
        } else {
            parola += c;
        }
    }
    if (!parola.empty()) parole.push_back(std::move(parola));
    return parole;
}

bool CaricaParoleSidecar(const std::string& percorso, TArrayRigaAss& gruppi) {
    gruppi.clear();
    std::vector<TGruppoParole> letti;
    if (!LeggiFileParole(percorso, letti)) return false;
    for (const TGruppoParole& g : letti) {
        TRigaAss riga;
        riga.Testo = g.Testo;
        for (const TPezzoParole& p : g.Pezzi) riga.Parole.push_back({p.Secondi, p.Testo});
        gruppi.push_back(std::move(riga));
    }
    return !gruppi.empty();
}

bool AbbinaParole(TArrayRigaAss& righe, const TArrayRigaAss& gruppi) {
    if (righe.empty() || gruppi.empty()) return false;
    TArrayRigaAss copia = righe;
    size_t g = 0;
    bool chiusura = false;
    for (size_t i = 0; i < copia.size(); ++i) {
        TRigaAss& riga = copia[i];
        if (RigaChiusura(copia, i)) {
            riga.SoloRiga = true;
            chiusura = true;
            continue;
        }
        const std::string chiave = ChiaveParola(riga.Testo);
        const size_t inizio = g;
        std::string presi;
        while (g < gruppi.size() && presi.size() < chiave.size()) presi += ChiaveParola(gruppi[g++].Testo);
        if (!chiave.empty() && chiave == presi) {
            riga.Parole = PezziDeiGruppi(gruppi, inizio, g);
        } else if (i < 3 && inizio < gruppi.size()) {
            // A title written differently in the two files: shown whole, its group dropped.
            g = inizio + 1;
            riga.Parole.clear();
            riga.SoloRiga = true;
        } else {
            return false;
        }
    }
    if (g != gruppi.size() && !(chiusura && gruppi.size() - g <= 2)) return false;
    righe = std::move(copia);
    return true;
}

bool CostruisciParole(TArrayRigaAss& righe, const TArrayRigaAss& gruppi, int32_t& stimate) {
    stimate = 0;
    if (righe.empty()) return false;
    if (AbbinaParole(righe, gruppi)) return true;
    TArrayRigaAss copia = righe;
    size_t g = 0;
    const auto primoPezzo = [&](size_t i) { return gruppi[i].Parole.front().Tempo; };
    for (size_t i = 0; i < copia.size(); ++i) {
        TRigaAss& riga = copia[i];
        riga.Parole.clear();
        if (RigaChiusura(copia, i)) {
            riga.SoloRiga = true;
            continue;
        }
        while (g < gruppi.size() && !gruppi[g].Parole.empty() && primoPezzo(g) < riga.Inizio - 0.05) ++g;
        const size_t da = g;
        while (g < gruppi.size() && !gruppi[g].Parole.empty() && primoPezzo(g) < riga.Fine - 0.01) ++g;
        const size_t a = g;
        const std::string chiave = ChiaveParola(riga.Testo);
        const std::string finestra = ChiaviGruppi(gruppi, da, a);
        if (a > da && !finestra.empty() && finestra == chiave) {
            riga.Parole = PezziDeiGruppi(gruppi, da, a);
            continue;
        }
        if (i < 2 && riga.Inizio < 2.0 && !chiave.empty()) {
            riga.SoloRiga = true;  // a title or intro line
            continue;
        }
        const TArrStrAss parole = SpezzaInParole(riga.Testo);
        if (parole.empty()) {
            riga.SoloRiga = true;
            continue;
        }
        double inizio;
        double fine;
        if (a > da) {
            inizio = primoPezzo(da);
            fine = gruppi[a - 1].Parole.back().Tempo + 0.5;
        } else {
            // The SRT shows a line 1 s before it is sung.
            inizio = riga.Fine - 0.5 < riga.Inizio + 1.0 ? riga.Inizio : riga.Inizio + 1.0;
            fine = std::max(riga.Fine - 0.4, inizio + 0.5);
        }
        TArrDblAss tempi;
        AllineaParoleLcs(parole, ParoleVecchie(gruppi, da, a), tempi, inizio, fine);
        for (size_t k = 0; k < parole.size(); ++k)
            riga.Parole.push_back({tempi[k], parole[k] + (k + 1 < parole.size() ? " " : "")});
        ++stimate;
    }
    righe = std::move(copia);
    return true;
}

void AllineaParoleLcs(const TArrStrAss& parole, const TArrVecchieAss& vecchie, TArrDblAss& tempi, double inizio,
                      double fine) {
    const size_t n = parole.size();
    const size_t m = vecchie.size();
    std::vector<std::string> chiavi;
    for (const std::string& p : parole) chiavi.push_back(ChiaveParola(p));
    const auto uguali = [&](size_t i, size_t j) { return !chiavi[i].empty() && chiavi[i] == vecchie[j].Chiave; };
    std::vector<std::vector<int32_t>> L(n + 1, std::vector<int32_t>(m + 1, 0));
    for (size_t i = n; i-- > 0;) {
        for (size_t j = m; j-- > 0;) {
            L[i][j] = uguali(i, j) ? L[i + 1][j + 1] + 1 : std::max(L[i + 1][j], L[i][j + 1]);
        }
    }
    constexpr size_t kLibera = static_cast<size_t>(-1);
    std::vector<size_t> coppia(n, kLibera);
    tempi.assign(n, 0);
    for (size_t i = 0, j = 0; i < n && j < m;) {
        if (uguali(i, j)) {
            coppia[i] = j;
            tempi[i] = vecchie[j].Tempo;
            ++i;
            ++j;
        } else if (L[i + 1][j] >= L[i][j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    for (size_t a = 0; a < n; ++a) {
        if (coppia[a] != kLibera) continue;
        size_t b = a;
        while (b + 1 < n && coppia[b + 1] == kLibera) ++b;
        const size_t primaLibera = a > 0 ? coppia[a - 1] + 1 : 0;
        const size_t dopoLibere = b + 1 < n ? coppia[b + 1] : m;
        const size_t conta = b - a + 1;
        if (dopoLibere - primaLibera == conta) {
            for (size_t q = 0; q < conta; ++q) tempi[a + q] = vecchie[primaLibera + q].Tempo;
        } else {
            const double t0 = a > 0 ? tempi[a - 1] + 0.2 : inizio;
            double t1 = b + 1 < n ? tempi[b + 1] : fine;
            t1 = std::max(t1, t0 + 0.15 * static_cast<double>(conta));
            Interpola(parole, a, b, t0, t1, tempi);
        }
        a = b;
    }
    for (size_t k = 1; k < n; ++k) tempi[k] = std::max(tempi[k], tempi[k - 1] + 0.02);
}

int32_t ParolePerPezzo(const TArrStrAss& parole, int32_t k, int32_t lunghezzaRiga) {
    const auto n = static_cast<int32_t>(parole.size());
    int32_t j = 0;
    int32_t lunghezza = 0;
    while (k + j < n) {
        const int32_t caratteri = LunghezzaUtf8(parole[static_cast<size_t>(k + j)]);
        if (j >= 7 && k + j != n - 1) break;
        if (j > 0 && lunghezza + 1 + caratteri > 54) break;
        lunghezza += caratteri + (j > 0 ? 1 : 0);
        ++j;
    }
    if (n - k == 8 && lunghezzaRiga <= 54) j = 8;
    else if (n - k - j == 1) ++j;
    return std::max(1, j);
}

void LimitaParolePerFrase(TArrayRigaAss& righe) {
    TArrayRigaAss nuove;
    for (const TRigaAss& riga : righe) {
        const TArrStrAss parole = SpezzaInParole(riga.Testo);
        const int32_t lunghezza = LunghezzaUtf8(riga.Testo);
        if (riga.SoloRiga || (parole.size() <= 7 && lunghezza <= 54)) {
            nuove.push_back(riga);
            continue;
        }
        const std::vector<size_t> inizi = InizioParole(riga.Parole);
        for (size_t k = 0; k < parole.size();) {
            const auto n = static_cast<size_t>(ParolePerPezzo(parole, static_cast<int32_t>(k), lunghezza));
            nuove.push_back(Pezzo(riga, parole, inizi, k, n));
            k += n;
        }
    }
    righe = std::move(nuove);
}
