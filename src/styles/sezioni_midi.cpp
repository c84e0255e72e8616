#include "styles/sezioni_midi.h"

#include <array>
#include <cmath>

#include "platform/formato_numeri.h"

namespace {

using TProfilo = std::array<double, 12>;

struct TFrase {
    TProfilo Profilo{};
    double Note = 0.0;
};

double Somiglianza(const TProfilo& a, const TProfilo& b) {
    double s = 0.0;
    for (size_t i = 0; i < 12; ++i) s += a[i] * b[i];
    return s;
}

void Normalizza(TProfilo& p) {
    double q = 0.0;
    for (double v : p) q += v * v;
    const double l = std::sqrt(q);
    if (l > 0.0)
        for (double& v : p) v /= l;
}

// Each phrase joins the pattern whose first phrase it resembles most, above 0.92.
std::vector<int32_t> AssegnaPattern(const std::vector<TFrase>& frasi, int32_t& numeroPattern) {
    std::vector<size_t> primi;
    std::vector<int32_t> pattern(frasi.size(), 0);
    for (size_t f = 0; f < frasi.size(); ++f) {
        int32_t migliore = -1;
        double meglio = 0.0;
        for (size_t p = 0; p < primi.size(); ++p) {
            const double s = Somiglianza(frasi[f].Profilo, frasi[primi[p]].Profilo);
            if (migliore < 0 || s > meglio) {
                meglio = s;
                migliore = static_cast<int32_t>(p);
            }
        }
        if (migliore >= 0 && meglio > 0.92) {
            pattern[f] = migliore;
        } else {
            pattern[f] = static_cast<int32_t>(primi.size());
            primi.push_back(f);
        }
    }
    numeroPattern = static_cast<int32_t>(primi.size());
    return pattern;
}

}  // namespace

int64_t LunghezzaBattutaStile(const std::vector<TTracciaStile>& tracce, uint16_t divisione) {
    int64_t numeratore = 4, denominatore = 4;
    for (const TTracciaStile& t : tracce)
        for (const TEvStile& e : t)
            if (e.EMeta() && e.Dato1 == 0x58 && e.Dati.size() >= 2) {
                numeratore = std::max<int64_t>(1, e.Dati[0]);
                denominatore = int64_t{1} << std::min<int>(e.Dati[1], 6);
            }
    return numeratore * divisione * 4 / denominatore;
}

bool RilevaSezioniMidi(const std::string& percorso, TArraySezioni& sezioni, std::string& testo) {
    sezioni.clear();
    testo.clear();
    TMidiStile midi;
    if (!LeggiMidiStile(percorso, true, midi, testo)) return false;
    int64_t ultimaNota = 0;
    for (const TTracciaStile& t : midi.Tracce)
        for (const TEvStile& e : t)
            if (e.ENotaOn()) ultimaNota = std::max(ultimaNota, e.Tick);
    const int64_t battuta = LunghezzaBattutaStile(midi.Tracce, midi.Divisione);
    if (battuta < 1 || ultimaNota < 1) {
        testo = "MIDI troppo corto o senza note.";
        return false;
    }
    const int64_t battute = ultimaNota / battuta + 1;
    const int64_t numeroFrasi = (battute + 3) / 4;
    std::vector<TFrase> frasi(static_cast<size_t>(numeroFrasi));
    for (const TTracciaStile& t : midi.Tracce)
        for (const TEvStile& e : t) {
            if (!e.ENotaOn()) continue;
            const int64_t f = e.Tick / battuta / 4;
            if (f < 0 || f >= numeroFrasi) continue;
            frasi[static_cast<size_t>(f)].Note += 1.0;
            if (e.Canale() != 9) frasi[static_cast<size_t>(f)].Profilo[e.Dato1 % 12] += e.Dato2;
        }
    double totale = 0.0;
    for (TFrase& f : frasi) {
        Normalizza(f.Profilo);
        totale += f.Note;
    }
    int32_t numeroPattern = 0;
    const std::vector<int32_t> pattern = AssegnaPattern(frasi, numeroPattern);
    double media = totale / static_cast<double>(numeroFrasi);
    if (!(media > 0.0)) media = 1.0;
    for (size_t a = 0; a < frasi.size();) {
        size_t b = a;
        double note = 0.0;
        while (b < frasi.size() && pattern[b] == pattern[a]) note += frasi[b++].Note;
        const int64_t fineBattuta = std::min<int64_t>(4 * static_cast<int64_t>(b), battute);
        TSezioneMidi s;
        s.Inizio = static_cast<int64_t>(a) * 4 * battuta;
        s.Fine = fineBattuta * battuta;
        s.Battute = static_cast<int32_t>(fineBattuta - 4 * static_cast<int64_t>(a));
        s.Pattern = pattern[a];
        s.Densita = note / static_cast<double>(b - a) / media;
        sezioni.push_back(s);
        a = b;
    }
    testo = std::to_string(battute) + " battute (" + std::to_string(numeroFrasi) + " frasi da 4), " +
            std::to_string(numeroPattern) + " pattern armonici distinti, " + std::to_string(sezioni.size()) +
            " sezioni:\n";
    for (const TSezioneMidi& s : sezioni)
        testo += "  battute " + std::to_string(s.Inizio / battuta) + "-" + std::to_string(s.Fine / battuta - 1) +
                 " (pattern " + std::to_string(s.Pattern) + ", densita' " + platform::FormatFloat("0.00", s.Densita) +
                 "x)\n";
    return true;
}
