#include <algorithm>
#include <cstdio>
#include <vector>

#include "analysis/brano_fraseggio.h"
#include "analysis/passi_frase.h"
#include "analysis/stato_ruoli_musicali.h"
#include "midi/evento_midi.h"
#include "platform/arrotonda.h"

namespace {


enum class TFamigliaFrase { ffNessuna, ffChitarra, ffFiato };

TFamigliaFrase Famiglia(int32_t programma) {
    if (programma == 26 || programma == 27 || (programma >= 29 && programma <= 31)) return TFamigliaFrase::ffChitarra;
    if (programma >= 56 && programma <= 79) return TFamigliaFrase::ffFiato;
    return TFamigliaFrase::ffNessuna;
}

// The expression (controller 11) in force at each note-on of the channel.
std::vector<int32_t> EspressioneAlleNote(const TArrayEventi& eventi, int32_t canale) {
    std::vector<int32_t> espressione(eventi.size(), 0);
    int32_t corrente = 127;
    for (size_t i = 0; i < eventi.size(); ++i) {
        const TEventoMidi& e = eventi[i];
        if (!e.DelCanale(canale)) continue;
        if (e.EControllo(11)) corrente = e.Dato2;
        else if (e.ENotaOn()) espressione[i] = corrente;
    }
    return espressione;
}

struct TContiFrase {
    int32_t Allungate = 0, Accenti = 0, Vibrati = 0, Gonfiate = 0;
};

std::string Rapporto(int32_t canale, int32_t programma, const TContiFrase& n) {
    char testo[200];
    std::snprintf(testo, sizeof testo, "fine frase ch%d (GM %d): %d note allungate, %d accenti, %d vibrati, %d gonfiate CC11",
                  canale + 1, programma, n.Allungate, n.Accenti, n.Vibrati, n.Gonfiate);
    return testo;
}

}  // namespace

bool FineFraseMidi(const std::string& origine, const std::string& destinazione, int32_t canale) {
    StatoRuoliMusicali.UltimoFineFrase.Prendi();
    try {
        if (!StatoRuoliMusicali.FineFraseAttivo) return false;
        if (canale < 0 || canale > 15 || canale == kCanaleBatteria) return false;
        if (!PercorsiPassoUsabili(origine, destinazione)) return false;
        TBranoFraseggio brano;
        if (!LeggiBranoFraseggio(origine, brano)) return false;
        const TCanaleFrase info = EsaminaCanaleFrase(brano.Eventi, canale);
        const TFamigliaFrase famiglia = Famiglia(info.PrimoProgramma);
        if (famiglia == TFamigliaFrase::ffNessuna) return false;
        OrdinaBranoFraseggio(brano);

        const auto T = [&](int64_t tick, double secondi) { return SecondiInTick(brano, tick, secondi); };
        const std::vector<int32_t> espressione = EspressioneAlleNote(brano.Eventi, canale);
        const std::vector<int32_t> spenta = AccoppiaNote(brano.Eventi, canale);
        const std::vector<int64_t> inizi = InizioNote(brano.Eventi, canale);
        TArrayEventi nuovi;
        TContiFrase conti;
        for (size_t i = 0; i < brano.Eventi.size(); ++i) {
            if (spenta[i] < 0) continue;
            TEventoMidi& accesa = brano.Eventi[i];
            TEventoMidi& spento = brano.Eventi[static_cast<size_t>(spenta[i])];
            const int64_t S = accesa.Tick, E = spento.Tick, L = E - S;
            const int64_t prossima = ProssimoInizio(inizi, S);
            if (L < T(S, 0.25) || (prossima >= 0 && prossima - E < T(E, 0.3))) continue;
            const auto prima = std::lower_bound(inizi.begin(), inizi.end(), S - T(S, 2.0));
            if (std::lower_bound(inizi.begin(), inizi.end(), S) - prima < 2) continue;

            const int64_t R = prossima >= 0 ? prossima - E : T(E, 1.2);
            int64_t X = std::min(R / 2, T(E, 0.6));
            if (prossima >= 0) X = std::min(X, R - T(E, 0.05));
            X = std::max<int64_t>(X, 0);
            if (X > 0) spento.Tick = E + X;
            ++conti.Allungate;
            if (famiglia == TFamigliaFrase::ffChitarra) {
                if (accesa.Dato2 >= 20) {
                    accesa.Dato2 = static_cast<uint8_t>(std::min(127, accesa.Dato2 + 10));
                    ++conti.Accenti;
                }
                if (!info.HaModulazione && L >= T(S, 0.4)) {
                    const int64_t V = E - std::max(platform::Arrotonda(0.4 * static_cast<double>(L)), T(S, 0.25));
                    nuovi.push_back(NuovoControllo(V, canale, 1, 4));
                    nuovi.push_back(NuovoControllo(V + T(V, 0.06), canale, 1, 8));
                    nuovi.push_back(NuovoControllo(V + T(V, 0.12), canale, 1, 12));
                    nuovi.push_back(NuovoControllo(E + X, canale, 1, 0));
                    ++conti.Vibrati;
                }
            } else if (espressione[i] > 0) {
                const int32_t x = espressione[i];
                nuovi.push_back(NuovoControllo(S + platform::Arrotonda(0.25 * static_cast<double>(L)), canale, 11, x + 8));
                nuovi.push_back(NuovoControllo(S + platform::Arrotonda(0.55 * static_cast<double>(L)), canale, 11, x));
                nuovi.push_back(NuovoControllo(E, canale, 11, x * 3 / 4));
                nuovi.push_back(NuovoControllo(E + X, canale, 11, x));
                ++conti.Gonfiate;
            }
        }
        if (conti.Allungate == 0) return false;

        TArrayEventi uscita = std::move(brano.Eventi);
        uscita.insert(uscita.end(), std::make_move_iterator(nuovi.begin()), std::make_move_iterator(nuovi.end()));
        int64_t fine = 0;
        for (const TEventoMidi& e : uscita) fine = std::max(fine, e.Tick);
        if (!ScriviBranoFraseggio(destinazione, brano, std::move(uscita), fine)) return false;
        StatoRuoliMusicali.UltimoFineFrase.Accoda(Rapporto(canale, info.PrimoProgramma, conti));
        return true;
    } catch (...) {
        return false;
    }
}
