#include "lyrics/ass_testi.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/arrotonda.h"

namespace {

constexpr double kLarghezzaUtile = 1180;
constexpr int32_t kCentroX = 640;
constexpr int32_t kRigaCorrenteY = 300;

const char* const kNotaSenzaParole =
    "tempi delle parole non disponibili o non corrispondenti al .srt: stile \"riga per riga\"";
const char* const kNotaParolaUnica =
    "riferimento unico: evidenziazione della frase al tempo originale, senza stima delle parole";

int32_t Tondo(double x) { return static_cast<int32_t>(platform::Arrotonda(x)); }

std::string Pos(int32_t y) { return "{\\pos(" + std::to_string(kCentroX) + "," + std::to_string(y) + ")}"; }
std::string Fs(int32_t corpo) { return "{\\fs" + std::to_string(corpo) + "}"; }

// The sizes of the four-line block after it has been fitted into 640 px.
struct TBlocco {
    int32_t Corrente = 0;
    int32_t Anteprima = 0;
    int32_t AltezzaCorrente = 0;
    int32_t AltezzaAnteprima = 0;
    int32_t SpazioSottoCorrente = 0;
    int32_t SpazioAnteprime = 0;
    int32_t Alto = 0;
};

TBlocco BloccoAdattato(int32_t baseCorrente) {
    TBlocco b;
    b.Corrente = baseCorrente;
    b.Anteprima = std::max(16, Tondo(b.Corrente * 0.72));
    for (;;) {
        b.AltezzaCorrente = Tondo(b.Corrente * 1.3);
        b.AltezzaAnteprima = Tondo(b.Anteprima * 1.3);
        b.SpazioSottoCorrente = b.AltezzaCorrente / 3;
        b.SpazioAnteprime = b.AltezzaAnteprima / 8;
        const int32_t blocco =
            3 * b.AltezzaAnteprima + b.AltezzaCorrente + b.SpazioSottoCorrente + 2 * b.SpazioAnteprime;
        if (blocco <= 640 || b.Corrente <= 20) {
            b.Alto = std::max(0, (720 - blocco) / 2);
            return b;
        }
        const double k = 640.0 / blocco;
        b.Corrente = std::max(20, std::min(b.Corrente - 1, Tondo(b.Corrente * k)));
        b.Anteprima = std::max(16, Tondo(b.Anteprima * k));
    }
}

// Shown start and end of every line (seconds).
struct TTempiRiga {
    double Inizio = 0;
    double Fine = 0;
};

bool Attiva(const TRigaAss& r) { return !r.SoloRiga; }
bool AttivaConParole(const TRigaAss& r) { return Attiva(r) && !r.Parole.empty(); }

std::vector<TTempiRiga> TempiMostrati(const TArrayRigaAss& righe, TModoTesti modo) {
    std::vector<TTempiRiga> t(righe.size());
    bool primaAttiva = true;
    for (size_t i = 0; i < righe.size(); ++i) {
        const TRigaAss& r = righe[i];
        t[i] = {r.Inizio, r.Fine};
        if (!Attiva(r)) continue;
        if (!r.Parole.empty()) {
            if (primaAttiva) t[i].Inizio = std::max(0.0, r.Parole.front().Tempo - 1.0);
            else if (modo == mtParole3) t[i].Inizio = std::max(r.Inizio, r.Parole.front().Tempo);
        }
        primaAttiva = false;
    }
    for (size_t i = 0; i + 1 < righe.size(); ++i) {
        const TRigaAss& a = righe[i];
        const TRigaAss& b = righe[i + 1];
        if (modo == mtParole3 || b.Inizio >= a.Fine) {
            t[i].Fine = t[i + 1].Inizio;
            continue;
        }
        double fine;
        if (AttivaConParole(a) && !b.Parole.empty()) {
            const double primaDopo = b.Parole.front().Tempo;
            fine = a.Parole.size() == 1 ? std::max(primaDopo, b.Inizio)
                                        : std::max(b.Inizio, std::min(a.Parole.back().Tempo + 0.45, primaDopo));
        } else {
            fine = (b.Inizio + a.Fine) * 0.5;
        }
        fine = std::min(fine, a.Fine);
        t[i].Fine = fine;
        t[i + 1].Inizio = fine;
    }
    return t;
}

std::string Intestazione(const std::string& font, int32_t corrente, int32_t anteprima) {
    return "[Script Info]\nScriptType: v4.00+\nPlayResX: 1280\nPlayResY: 720\nWrapStyle: 2\n\n[V4+ Styles]\n"
           "Format: Name,Fontname,Fontsize,PrimaryColour,SecondaryColour,OutlineColour,BackColour,Bold,Italic,"
           "Underline,StrikeOut,ScaleX,ScaleY,Spacing,Angle,BorderStyle,Outline,Shadow,Alignment,MarginL,MarginR,"
           "MarginV,Encoding\n"
           "Style: Cur," + font + "," + std::to_string(corrente) +
           ",&H0000FFFF,&H00FFFFFF,&H00000000,&H99000000,-1,0,0,0,100,100,0,0,1,3,2,8,40,40,0,1\n"
           "Style: Side," + font + "," + std::to_string(anteprima) +
           ",&H00D0D0D0,&H00D0D0D0,&H00000000,&H99000000,0,0,0,0,100,100,0,0,1,2,1,8,40,40,0,1\n\n"
           "[Events]\nFormat: Layer,Start,End,Style,Name,MarginL,MarginR,MarginV,Effect,Text\n";
}

std::string SenzaBlankIniziali(std::string s) {
    s.erase(0, s.find_first_not_of(" \t"));
    return s;
}

std::string SenzaBlankFinali(std::string s) {
    const size_t ultimo = s.find_last_not_of(" \t");
    s.erase(ultimo == std::string::npos ? 0 : ultimo + 1);
    return s;
}

// The words of a line with their fill tags; long words hold the fill at 1.5 s and wait.
std::string TestoKaraoke(const std::vector<TSillabaAss>& parole) {
    std::string testo;
    for (size_t m = 0; m < parole.size(); ++m) {
        const double prossimo = m + 1 < parole.size() ? parole[m + 1].Tempo : parole[m].Tempo + 0.6;
        double durata = std::max(0.01, prossimo - parole[m].Tempo);
        double pausa = 0;
        if (durata > 1.5) {
            pausa = durata - 1.5;
            durata = 1.5;
        }
        testo += parole.size() == 1 ? std::string("{\\k0}")
                                    : "{\\kf" + std::to_string(std::max(1, Tondo(durata * 100))) + "}";
        std::string parola = PulisciTestoAss(parole[m].Testo);
        if (m == 0) parola = SenzaBlankIniziali(parola);
        if (m + 1 == parole.size()) parola = SenzaBlankFinali(parola);
        testo += parola;
        if (pausa > 0.05) testo += "{\\k" + std::to_string(Tondo(pausa * 100)) + "}";
    }
    return testo;
}

}  // namespace

int32_t LunghezzaUtf8(std::string_view testo) {
    return static_cast<int32_t>(std::count_if(testo.begin(), testo.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x80 || b > 0xBF;
    }));
}

int32_t CorpoAdattato(std::string_view testo, int32_t corpo, double fattore) {
    const int32_t caratteri = LunghezzaUtf8(testo);
    if (caratteri * corpo * fattore <= kLarghezzaUtile) return corpo;
    return std::max(24, static_cast<int32_t>(kLarghezzaUtile / (caratteri * fattore)));
}

std::string TempoAssTesti(double secondi) {
    const int64_t cs = platform::Arrotonda(std::max(0.0, secondi) * 100);
    char testo[48];
    std::snprintf(testo, sizeof testo, "%lld:%.2lld:%.2lld.%.2lld", static_cast<long long>(cs / 360000),
                  static_cast<long long>(cs / 6000 % 60), static_cast<long long>(cs / 100 % 60),
                  static_cast<long long>(cs % 100));
    return testo;
}

std::string PulisciTestoAss(std::string_view testo) {
    std::string s(testo);
    for (char& c : s) {
        if (c == '\r' || c == '\n') c = ' ';
        else if (c == '\\') c = '/';
        else if (c == '{') c = '(';
        else if (c == '}') c = ')';
    }
    return s;
}

std::string RigaDialogo(const std::string& stile, const std::string& testo, double inizio, double fine) {
    if (!(fine > inizio + 0.01)) return "";
    return "Dialogue: 0," + TempoAssTesti(inizio) + "," + TempoAssTesti(fine) + "," + stile + ",,0,0,0,," + testo +
           "\n";
}

std::string TestoAss(const TArrayRigaAss& righe, TModoTesti modo, const std::string& fontDato, int32_t corpo,
                     std::string& messaggio) {
    messaggio.clear();
    if (righe.empty()) return "";
    std::string font = fontDato.empty() ? "DejaVu Sans" : fontDato;
    std::replace(font.begin(), font.end(), ',', ' ');
    const int32_t baseCorrente = std::max(20, Tondo(corpo * 0.8));
    const int32_t baseAnteprima = std::max(16, Tondo(baseCorrente * 0.72));
    const TBlocco blocco = BloccoAdattato(baseCorrente);

    std::vector<size_t> attive;
    bool tutteConParole = true;
    bool parolaUnica = false;
    for (size_t i = 0; i < righe.size(); ++i) {
        if (!Attiva(righe[i])) continue;
        attive.push_back(i);
        tutteConParole = tutteConParole && !righe[i].Parole.empty();
        parolaUnica = parolaUnica || righe[i].Parole.size() == 1;
    }
    if (modo == mtParole3) {
        if (attive.empty() || !tutteConParole) {
            modo = mtRiga;
            messaggio = kNotaSenzaParole;
        } else if (parolaUnica) {
            messaggio = kNotaParolaUnica;
        }
    }
    const std::vector<TTempiRiga> t = TempiMostrati(righe, modo);

    std::string testo = Intestazione(font, baseCorrente, baseAnteprima);
    for (size_t i = 0; i < righe.size(); ++i) {
        if (modo != mtRiga && !righe[i].SoloRiga) continue;
        const int32_t misura = CorpoAdattato(righe[i].Testo, baseCorrente, 0.62);
        testo += RigaDialogo("Cur",
                             Pos(kRigaCorrenteY) + (misura < baseCorrente ? Fs(misura) : "") +
                                 PulisciTestoAss(righe[i].Testo),
                             t[i].Inizio, t[i].Fine);
    }
    if (modo == mtRiga) {
        const int32_t y = baseCorrente / 8 + Tondo(baseCorrente * 1.3) + kRigaCorrenteY;
        for (size_t p = 0; p + 1 < attive.size(); ++p) {
            const TRigaAss& b = righe[attive[p + 1]];
            int32_t misura = CorpoAdattato(b.Testo, baseAnteprima, 0.55);
            if (y + Tondo(misura * 1.3) > 710) misura = std::max(16, static_cast<int32_t>((710 - y) / 1.3));
            testo += RigaDialogo("Side", Pos(y) + Fs(misura) + PulisciTestoAss(b.Testo), t[attive[p]].Inizio,
                                 t[attive[p]].Fine);
        }
        return testo;
    }
    for (size_t p = 0; p < attive.size(); ++p) {
        const size_t i = attive[p];
        const TRigaAss& r = righe[i];
        if (r.Parole.empty()) continue;
        const double anticipo = std::max(0.0, r.Parole.front().Tempo - t[i].Inizio);
        testo += RigaDialogo("Cur",
                             Pos(blocco.Alto) + Fs(CorpoAdattato(r.Testo, blocco.Corrente, 0.62)) + "{\\k" +
                                 std::to_string(Tondo(anticipo * 100)) + "}" + TestoKaraoke(r.Parole),
                             t[i].Inizio, t[i].Fine);
        for (size_t d = 1; d <= 3 && p + d < attive.size(); ++d) {
            const TRigaAss& prossima = righe[attive[p + d]];
            const int32_t y = blocco.Alto + blocco.AltezzaCorrente + blocco.SpazioSottoCorrente +
                              static_cast<int32_t>(d - 1) * (blocco.AltezzaAnteprima + blocco.SpazioAnteprime);
            testo += RigaDialogo("Side",
                                 Pos(y) + Fs(CorpoAdattato(prossima.Testo, blocco.Anteprima, 0.55)) +
                                     PulisciTestoAss(prossima.Testo),
                                 t[i].Inizio, t[i].Fine);
        }
    }
    return testo;
}

bool ScriviAss(const std::string& percorso, const TArrayRigaAss& righe, TModoTesti modo, const std::string& font,
               int32_t corpo, std::string& messaggio) {
    const std::string testo = TestoAss(righe, modo, font, corpo, messaggio);
    if (testo.empty()) return false;
    std::ofstream file(percorso, std::ios::binary | std::ios::trunc);
    file << testo;
    file.close();
    return static_cast<bool>(file);
}
