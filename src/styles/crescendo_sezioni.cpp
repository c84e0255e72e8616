#include "styles/crescendo_sezioni.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/arrotonda.h"
#include "styles/midi_stile.h"
#include "styles/sezioni_midi.h"

namespace {

uint8_t VelocitaScalata(uint8_t velocita, double fattore) {
    return static_cast<uint8_t>(std::clamp<int64_t>(platform::Arrotonda(velocita * fattore), 1, 127));
}

std::string Percento(double M, double F) {
    return std::to_string(platform::Arrotonda(M * 100.0 * F));
}

struct TGuidaSezioni {
    TArraySezioni Sezioni;
    std::vector<bool> Densa;
    std::vector<double> Fattore;
    int32_t Ritornelli = 0;
};

// The dense runs are the choruses: the k-th of n lifts by k/n of the budget, verses by 0.15.
bool PreparaGuida(const std::string& sorgente, double budget, TGuidaSezioni& g) {
    std::string testo;
    if (!RilevaSezioniMidi(sorgente, g.Sezioni, testo) || g.Sezioni.empty()) return false;
    std::vector<int32_t> corsa(g.Sezioni.size(), 0);
    for (size_t i = 0; i < g.Sezioni.size(); ++i) {
        g.Densa.push_back(g.Sezioni[i].Densita >= 1.1);
        if (g.Densa[i] && (i == 0 || !g.Densa[i - 1])) ++g.Ritornelli;
        corsa[i] = g.Ritornelli;
    }
    if (g.Ritornelli == 0) return false;
    for (size_t i = 0; i < g.Sezioni.size(); ++i)
        g.Fattore.push_back(g.Densa[i] ? 1.0 + static_cast<double>(corsa[i]) / g.Ritornelli * budget
                                       : 1.0 + 0.15 * budget);
    return true;
}

int64_t IndiceSezione(const TArraySezioni& sezioni, int64_t tick) {
    const auto it = std::upper_bound(sezioni.begin(), sezioni.end(), tick,
                                     [](int64_t t, const TSezioneMidi& s) { return t < s.Fine; });
    if (it == sezioni.end() || tick < it->Inizio) return -1;
    return it - sezioni.begin();
}

std::array<bool, 16> ArchiOPad(const TMidiStile& midi) {
    std::array<int32_t, 16> primo;
    primo.fill(-1);
    for (const TTracciaStile& t : midi.Tracce)
        for (const TEvStile& e : t)
            if (e.ETipo(0xC0) && primo[e.Canale()] < 0) primo[e.Canale()] = e.Dato1;
    std::array<bool, 16> archi{};
    for (size_t c = 0; c < 16; ++c) archi[c] = (primo[c] >= 48 && primo[c] <= 55) || (primo[c] >= 88 && primo[c] <= 95);
    return archi;
}

double FattoreNota(const TGuidaSezioni& g, size_t sezione, int32_t canale, bool archi) {
    const double s = g.Fattore[sezione];
    const bool densa = g.Densa[sezione];
    if (canale == 9) return densa ? 1.0 - 0.6 * (s - 1.0) : 1.0;
    if (archi) return densa ? 1.0 - 0.94 * (s - 1.0) : 1.0 + 0.4 * (s - 1.0);
    return s;
}

// A channel whose loud notes would pass 124 is scaled down first (never below 0.75), so
// that its rise stays audible; the number of channels scaled.
int32_t Margini(const TMidiStile& midi, const TGuidaSezioni& g, const std::array<bool, 16>& archi,
                std::array<double, 16>& scala) {
    std::array<std::vector<uint8_t>, 16> velocita;
    std::array<double, 16> massimo;
    massimo.fill(1.0);
    scala.fill(1.0);
    for (const TTracciaStile& t : midi.Tracce)
        for (const TEvStile& e : t) {
            if (!e.ENotaOn()) continue;
            velocita[e.Canale()].push_back(e.Dato2);
            const int64_t s = IndiceSezione(g.Sezioni, e.Tick);
            if (s >= 0)
                massimo[e.Canale()] = std::max(massimo[e.Canale()],
                                               FattoreNota(g, static_cast<size_t>(s), e.Canale(), archi[e.Canale()]));
        }
    int32_t riscalati = 0;
    for (size_t c = 0; c < 16; ++c) {
        std::vector<uint8_t>& v = velocita[c];
        if (v.empty() || massimo[c] <= 1.0) continue;
        std::sort(v.begin(), v.end());
        const size_t i = std::min(static_cast<size_t>(0.95 * static_cast<double>(v.size())), v.size() - 1);
        const double riferimento = std::max<double>(1.0, v[i]);
        if (riferimento * massimo[c] > 124.0) {
            scala[c] = std::clamp(124.0 / (riferimento * massimo[c]), 0.75, 1.0);
            ++riscalati;
        }
    }
    return riscalati;
}

std::string CrescendoGuidato(TMidiStile& midi, const TGuidaSezioni& g, double M, double F) {
    const std::array<bool, 16> archi = ArchiOPad(midi);
    std::array<double, 16> scala{};
    const int32_t riscalati = Margini(midi, g, archi, scala);
    for (TTracciaStile& t : midi.Tracce)
        for (TEvStile& e : t) {
            if (!e.ENotaOn()) continue;
            const int64_t s = IndiceSezione(g.Sezioni, e.Tick);
            if (s < 0) continue;
            const int32_t c = e.Canale();
            e.Dato2 = VelocitaScalata(e.Dato2, FattoreNota(g, static_cast<size_t>(s), c, archi[c]) * scala[c]);
        }
    std::string r = "Interpretazione: crescendo dinamico guidato dalle sezioni (" + std::to_string(g.Ritornelli) +
                    " ritornelli rilevati, fino a +" + Percento(M, F) +
                    "% di velocity sull'ultimo; batteria e archi/pad limati nei ritornelli in proporzione al balzo "
                    "dato agli altri suoni, archi/pad con una limatura extra).";
    if (riscalati > 0)
        r += " " + std::to_string(riscalati) +
             " canali gia' vicini a 127 riscalati (margine) per non appiattire il crescendo.";
    return r;
}

std::string CrescendoSemplice(TMidiStile& midi, double M, double F) {
    int64_t ultima = 0;
    for (const TTracciaStile& t : midi.Tracce)
        for (const TEvStile& e : t)
            if (e.ENotaOn()) ultima = std::max(ultima, e.Tick);
    if (ultima > 0)
        for (TTracciaStile& t : midi.Tracce)
            for (TEvStile& e : t)
                if (e.ENotaOn() && e.Canale() != 9)
                    e.Dato2 = VelocitaScalata(e.Dato2,
                                              1.0 + M * F * static_cast<double>(e.Tick) / static_cast<double>(ultima));
    return "Interpretazione: crescendo dinamico (fino a +" + Percento(M, F) +
           "% di velocity verso il finale, batteria esclusa).";
}

}  // namespace

bool CrescendoSezioni(const std::string& sorgente, const std::string& destinazione, std::string& rapporto, double F,
                      double M) {
    rapporto.clear();
    TMidiStile midi;
    if (!LeggiMidiStile(sorgente, false, midi, rapporto)) return false;
    TGuidaSezioni guida;
    const std::string testo =
        PreparaGuida(sorgente, M * F, guida) ? CrescendoGuidato(midi, guida, M, F) : CrescendoSemplice(midi, M, F);
    std::string errore;
    if (!ScriviMidiStile(destinazione, midi, errore)) {
        rapporto = errore;
        return false;
    }
    rapporto = testo;
    return true;
}
