#include "analysis/eco_gruppi.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "analysis/copie_ritardate.h"
#include "analysis/gm_strumenti.h"
#include "analysis/scala_tick.h"
#include "platform/arrotonda.h"

namespace {

bool Fiato(int32_t programma) { return programma >= 56 && programma <= 87; }  // brass, reeds, pipes, synth leads

bool Pianoforte(int32_t programma) { return programma >= 0 && programma <= 7; }

// The sister guitar that makes a doubled guitar part sound like a second player.
int32_t ChitarraAlternativa(int32_t programma) {
    switch (programma) {
        case 24: return 25;
        case 25: return 24;
        case 26: return 27;
        case 27: return 26;
        case 28: return 27;
        case 29: return 30;
        case 30: return 29;
        default: return -1;
    }
}

void Unisci(std::array<TCanaleEco, 16>& canali, int i, int j, int32_t& prossimoGruppo) {
    int32_t& gi = canali[static_cast<size_t>(i)].Gruppo;
    int32_t& gj = canali[static_cast<size_t>(j)].Gruppo;
    if (gi == -1 && gj == -1) {
        gi = gj = prossimoGruppo++;
    } else if (gi == -1) {
        gi = gj;
    } else if (gj == -1) {
        gj = gi;
    } else if (gi != gj) {
        const int32_t vecchio = gj;
        for (TCanaleEco& c : canali) {
            if (c.Gruppo == vecchio) c.Gruppo = gi;
        }
    }
}

double Posizione(const TRilevamentoEco& r, const std::vector<int>& membri, size_t p, const TInterruttoriEco& sw,
                 bool conCopia) {
    if (conCopia) return 0.0;
    const size_t n = membri.size();
    if (Fiato(r.Canali[static_cast<size_t>(membri[0])].Programma)) {
        if (p == 0) return sw.ModoEcoFiati == 0 ? -20.0 : 0.0;
        if (n == 2) return 75.0;
        return p % 2 == 1 ? 85.0 : -85.0;
    }
    if (n == 2) return p == 0 ? 75.0 : -75.0;
    return 170.0 / static_cast<double>(n - 1) * static_cast<double>(p) - 85.0;
}

double Guadagno(const TRilevamentoEco& r, const std::vector<int>& membri, size_t p, const TInterruttoriEco& sw) {
    if (p == 0) return 1.0;
    const TCanaleEco& m = r.Canali[static_cast<size_t>(membri[p])];
    const TCanaleEco& prima = r.Canali[static_cast<size_t>(membri[p - 1])];
    double gain = 1.0;
    if (!m.Note.empty() && !prima.Note.empty() &&
        std::llabs(m.Note.front().Inizio - prima.Note.front().Inizio) < ScalaTickDa480(r.Divisione, 60)) {
        gain = 0.45;
    }
    if (Fiato(m.Programma)) {
        if (sw.ModoEcoFiati == 1) gain = std::min(gain, 0.35);
        if (sw.ModoEcoFiati == 2) gain = 0.0;
    }
    return gain;
}

void RegistraCopia(TStatoEcoSfasato& stato, int canale, const TCanaleEco& m, int32_t modo, int32_t divisione) {
    const size_t c = static_cast<size_t>(canale);
    stato.EcoSfasatoMain[c] = m.Principale;
    stato.EcoSfasatoOff[c] = m.RitardoCopia;
    stato.EcoSfasatoModo[c] = modo;
    stato.EcoSfasatoPPQ = divisione;
}

int64_t Mediana(const std::vector<TNotaEco>& note) {
    std::vector<uint8_t> v;
    for (const TNotaEco& n : note) v.push_back(n.Velocita);
    std::sort(v.begin(), v.end());
    return v[(v.size() + 1) / 2 - 1];  // the smallest velocity reached by (n + 1) div 2 notes
}

// Share of i's notes that j doubles at the same moment in unison or at one or two octaves.
double Copertura(const std::vector<TNotaEco>& i, const std::vector<TNotaEco>& j, int64_t tol) {
    size_t coperte = 0;
    auto primo = j.begin();  // i's notes come in onset order, so the search only moves forward
    for (const TNotaEco& n : i) {
        while (primo != j.end() && primo->Inizio < n.Inizio - tol) ++primo;
        for (auto it = primo; it != j.end() && it->Inizio <= n.Inizio + tol; ++it) {
            const int salto = std::abs(int{it->Altezza} - int{n.Altezza});
            if (salto == 0 || salto == 12 || salto == 24) {
                ++coperte;
                break;
            }
        }
    }
    return static_cast<double>(coperte) / static_cast<double>(i.size());
}

bool Domina(const TRilevamentoEco& r, int j, int i) {
    const TCanaleEco& cj = r.Canali[static_cast<size_t>(j)];
    const TCanaleEco& ci = r.Canali[static_cast<size_t>(i)];
    if (cj.Note.size() != ci.Note.size()) return cj.Note.size() > ci.Note.size();
    if (Pianoforte(cj.Programma) != Pianoforte(ci.Programma)) return Pianoforte(cj.Programma);
    return j < i;
}

}  // namespace

int32_t RaggruppaCanali(TRilevamentoEco& r) {
    int32_t prossimoGruppo = 0;
    for (int i = 0; i < 16; ++i) {
        for (int j = i + 1; j < 16; ++j) {
            const TCanaleEco& ci = r.Canali[static_cast<size_t>(i)];
            const TCanaleEco& cj = r.Canali[static_cast<size_t>(j)];
            if (!ci.Esaminato || !cj.Esaminato) continue;
            const bool eco = EcoPerSequenza(ci.Note, cj.Note, r.Divisione, ci.Programma, cj.Programma) ||
                             EcoSfasatoIntero(r, i, j) || EcoSfasatoPerSezioni(r, i, j);
            if (eco) Unisci(r.Canali, i, j, prossimoGruppo);
        }
    }
    return prossimoGruppo;
}

void AssegnaGruppo(const TRilevamentoEco& r, int32_t gruppo, const TInterruttoriEco& sw, TStatoEcoSfasato& stato,
                   const TUsciteEco& uscite) {
    std::vector<int> membri;
    bool conCopia = false;
    bool conSezioni = false;
    for (int c = 0; c < 16; ++c) {
        const TCanaleEco& canale = r.Canali[static_cast<size_t>(c)];
        if (canale.Gruppo != gruppo) continue;
        membri.push_back(c);
        conCopia = conCopia || canale.Copia;
        conSezioni = conSezioni || (canale.Copia && !canale.Sezioni.empty());
    }
    if (membri.size() < 2) return;
    std::stable_sort(membri.begin(), membri.end(), [&](int a, int b) {
        return r.Canali[static_cast<size_t>(a)].Note.front().Inizio < r.Canali[static_cast<size_t>(b)].Note.front().Inizio;
    });
    const int32_t programmaGuida = r.Canali[static_cast<size_t>(membri[0])].Programma;
    const bool copieGestite = sw.ModoEcoSfasato == 1 || sw.ModoEcoSfasato == 2;
    for (size_t p = 0; p < membri.size(); ++p) {
        const int canale = membri[p];
        const TCanaleEco& m = r.Canali[static_cast<size_t>(canale)];
        if (m.Copia && !m.Sezioni.empty() && copieGestite) {
            RegistraCopia(stato, canale, m, sw.ModoEcoSfasato, r.Divisione);
            stato.EcoSfasatoSez[static_cast<size_t>(canale)] = m.Sezioni;
        }
        // A group holding a copy that the preparation leaves alone, or handles per section,
        // keeps its own positions and levels.
        if (conCopia && (sw.ModoEcoSfasato == 0 || conSezioni)) {
            uscite.ImpostaPan(canale, -999);
            uscite.ImpostaGain(canale, 1.0);
            continue;
        }
        uscite.ImpostaPan(canale, static_cast<int32_t>(platform::Arrotonda(Posizione(r, membri, p, sw, conCopia))));
        double gain = Guadagno(r, membri, p, sw);
        if (m.Copia && m.Sezioni.empty()) {
            if (sw.ModoEcoSfasato == 1) gain = std::min(gain, 0.35);
            if (sw.ModoEcoSfasato == 2) RegistraCopia(stato, canale, m, 2, r.Divisione);
        }
        uscite.ImpostaGain(canale, gain);
        if (p > 0) uscite.ImpostaProgramma(canale, ChitarraAlternativa(programmaGuida));
    }
}

void AbbassaRaddoppiSimultanei(const TRilevamentoEco& r, const TUsciteEco& uscite) {
    const int64_t tol = ScalaTickDa480(r.Divisione, 20);
    for (int i = 0; i < 16; ++i) {
        const TCanaleEco& ci = r.Canali[static_cast<size_t>(i)];
        if (!ci.Esaminato || ci.Note.size() < 16 || (ci.Programma >= 56 && ci.Programma <= 79)) continue;
        const int32_t famiglia = FamigliaStrumentoGM(ci.Programma);
        for (int j = 0; j < 16; ++j) {
            const TCanaleEco& cj = r.Canali[static_cast<size_t>(j)];
            if (j == i || !cj.Esaminato || cj.Note.empty()) continue;
            if (famiglia == -1 || FamigliaStrumentoGM(cj.Programma) != famiglia || !Domina(r, j, i)) continue;
            if (Copertura(ci.Note, cj.Note, tol) < 0.8) continue;
            uscite.ImpostaGain(i, std::min(uscite.LeggiGain(i), 0.45));
            break;
        }
    }
}

void AbbassaPianofortiSecondari(const TRilevamentoEco& r, const TUsciteEco& uscite) {
    std::vector<int> pianoforti;
    for (int c = 0; c < 16; ++c) {
        const TCanaleEco& canale = r.Canali[static_cast<size_t>(c)];
        if (canale.Esaminato && Pianoforte(canale.Programma) && canale.Note.size() >= 16) pianoforti.push_back(c);
    }
    if (pianoforti.empty()) return;
    int principale = pianoforti[0];
    for (int c : pianoforti) {
        if (r.Canali[static_cast<size_t>(c)].Note.size() > r.Canali[static_cast<size_t>(principale)].Note.size()) {
            principale = c;
        }
    }
    const double m = static_cast<double>(Mediana(r.Canali[static_cast<size_t>(principale)].Note));
    for (int c : pianoforti) {
        if (c == principale) continue;
        const double v = static_cast<double>(Mediana(r.Canali[static_cast<size_t>(c)].Note));
        if (m > 0 && m + 10 < v) uscite.ImpostaGain(c, uscite.LeggiGain(c) * std::max((m / v) * (m / v), 0.3));
    }
}
