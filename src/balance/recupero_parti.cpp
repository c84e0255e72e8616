/*
 * Decides where one part has sunk too far below the others and by how much it may be lifted again.
 * MascheraRecuperoParte marks the windows where a comparison is meaningful. RecuperiParte asks
 * ParteArretrata whether the part lags at all, then sets its profile against a reference profile
 * and the median of the other parts, window by window, and returns segments that
 * EspressioneRecuperoParte can write as an ffmpeg filter. Windows are 0.1 s apart, and profiles,
 * programs and eligibility flags share one index per part.
 */
#include "balance/recupero_parti.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "midi/evento_midi.h"
#include "platform/cede_ui.h"
#include "platform/formato_numeri.h"

namespace {

// Below this a part is not audible enough to count among the others.
constexpr double kUdibileAltre = -55.0;
constexpr double kSilenzio = -65.0;
constexpr int32_t kFinestreMinime = 30;  // 3 s
constexpr size_t kMassimoSegmenti = 64;
constexpr double kMassimoRecupero = 3.0;

bool Dentro(int32_t i, size_t n) { return i >= 0 && static_cast<size_t>(i) < n; }

bool AltraParteUdibile(size_t k, int32_t w, const TProfiliLoudness& profili, const std::vector<int32_t>& programmi,
                       const std::vector<bool>& idonei, double& valore) {
    if (k >= idonei.size() || k >= programmi.size() || k >= profili.size()) return false;
    if (!idonei[k] || !ProgrammaRecuperabile(programmi[k]) || !Dentro(w, profili[k].size())) return false;
    valore = profili[k][static_cast<size_t>(w)];
    return std::isfinite(valore) && valore > kUdibileAltre;
}

// The running state of the channel and of the guide while the mask walks the song.
struct TStatoMaschera {
    // Velocita holds the velocity of each sounding key and 0 once it is released; NoteGuida counts
    // notes, as the guide may strike a key again before releasing it.
    std::array<int32_t, 128> Velocita{};
    std::array<int32_t, 128> NoteGuida{};
    int32_t Volume = 100;
    int32_t Espressione = 127;
    int32_t UltimaVelocita = 0;
    double UltimaNota = -10.0;
    double UltimoCambio = -10.0;
    double BloccoFino = -1.0;
};

void ConsumaEvento(const TEventoMidi& e, double t, int32_t canale, int32_t guida, TStatoMaschera& s,
                   bool& guidaAttiva) {
    const bool noteOn = e.ENotaOn();
    const bool noteOff = e.ENotaOff();
    const size_t tasto = e.Dato1 & 0x7F;
    if (e.Canale == guida && noteOn) ++s.NoteGuida[tasto];
    if (e.Canale == guida && noteOff) {
        // A note-off without a note-on must not push the count below 0, or a later note would seem
        // silent.
        s.NoteGuida[tasto] = std::max(0, s.NoteGuida[tasto] - 1);
        // Set here as well, so a guide note that starts and ends between two windows still marks
        // one.
        guidaAttiva = true;
    }
    if (e.Canale != canale) return;
    if (noteOn) {
        s.Velocita[tasto] = e.Dato2;
        s.UltimaNota = t;
        s.UltimaVelocita = e.Dato2;
    } else if (noteOff) {
        s.Velocita[tasto] = 0;
    } else if (e.Tipo == 0xB0 && (e.Dato1 == 7 || e.Dato1 == 11)) {
        int32_t& corrente = e.Dato1 == 7 ? s.Volume : s.Espressione;
        // Repeats of the same value and settings in the first 0.2 s are no moves. Moves at 10 and
        // 11 s block comparison until 13 s, and one more at 12.5 s until 14.5 s.
        if (t > 0.2 && e.Dato2 != corrente) {
            // Two level moves close together: the part is being shaped, not just played.
            if (t - s.UltimoCambio < 2.0) s.BloccoFino = t + 2.0;
            s.UltimoCambio = t;
        }
        corrente = e.Dato2;
    }
}

bool Confrontabile(const TStatoMaschera& s, double t) {
    const int32_t massima = *std::max_element(s.Velocita.begin(), s.Velocita.end());
    // A short note counts for 0.3 s from its start, so one struck at 5.0 and released at 5.05 s
    // keeps the windows at 5.1 and 5.2 comparable.
    return s.Volume >= 32 && s.Espressione >= 32 && t > s.BloccoFino &&
           (massima >= 32 || (t - s.UltimaNota < 0.3 && s.UltimaVelocita >= 32));
}

std::string Numero(double valore) { return platform::FormatFloat("0.000", valore); }

}  // namespace

bool ProgrammaRecuperabile(int32_t programma) {
    return programma >= 0 && programma <= 127 && !(programma >= 48 && programma <= 54) &&
           !(programma >= 88 && programma <= 95) && programma != 120;
}

bool ContinuaBilanciamento(const TControlliBilanciamento& controlli) {
    // Called before the flag is read, so a cancel raised during the call is seen at once. A null
    // flag means the work cannot be cancelled.
    CedeUI();
    return controlli.Annulla == nullptr || !controlli.Annulla->load();
}

TMascheraParte MascheraRecuperoParte(const TArrayEventi& eventi, const TTempiCali& tempi, int32_t canale,
                                     int32_t canaleGuida, int32_t finestre) {
    if (canale < 0 || canale > 15 || canale == kCanaleBatteria || canale == canaleGuida || finestre <= 0) return {};
    const size_t n = static_cast<size_t>(finestre);
    TMascheraParte maschera(n, false);
    std::vector<bool> guida(n, false);
    TStatoMaschera stato;
    const size_t eventiUsabili = std::min(eventi.size(), tempi.size());
    size_t cursore = 0;
    for (size_t w = 0; w < n; ++w) {
        const double t = static_cast<double>(w) / 10.0;
        bool guidaAttiva = false;
        // cursore only moves forward, so no event is consumed twice and each goes to the first
        // window at or after its time. That needs tempi in ascending order.
        for (; cursore < eventiUsabili && tempi[cursore] <= t; ++cursore) {
            ConsumaEvento(eventi[cursore], tempi[cursore], canale, canaleGuida, stato, guidaAttiva);
        }
        guidaAttiva = guidaAttiva || std::any_of(stato.NoteGuida.begin(), stato.NoteGuida.end(),
                                                 [](int32_t conta) { return conta > 0; });
        guida[w] = guidaAttiva;
        maschera[w] = Confrontabile(stato, t);
    }
    // Around the sung guide the two renders are never compared: the mix there is not the part.
    for (size_t w = 0; w < n; ++w) {
        if (!guida[w]) continue;
        // A guide window at 50 clears 45 to 55, clipped to the song. This is a second pass because
        // it also reaches back to windows already set.
        const size_t da = w >= 5 ? w - 5 : 0;
        const size_t a = std::min(n - 1, w + 5);
        for (size_t k = da; k <= a; ++k) maschera[k] = false;
    }
    return maschera;
}

bool MedianaAltreParti(int32_t indice, int32_t finestra, const TProfiliLoudness& profili,
                       const std::vector<int32_t>& programmi, const std::vector<bool>& idonei, double& mediana) {
    mediana = -120.0;
    std::vector<double> valori;
    double massimo = -120.0;
    for (size_t k = 0; k < idonei.size(); ++k) {
        double v = 0.0;
        if (static_cast<int32_t>(k) == indice || !AltraParteUdibile(k, finestra, profili, programmi, idonei, v)) continue;
        valori.push_back(v);
        massimo = std::max(massimo, v);
    }
    // Parts more than 18 dB under the loudest are ignored: from -20, -24 and -40 dB the last one
    // goes and the median is -22. With fewer than two left there is no median and mediana stays at
    // -120.
    std::erase_if(valori, [&](double v) { return v < massimo - 18.0; });
    if (valori.size() < 2) return false;
    mediana = MedianaRecupero(valori);
    return true;
}

bool ParteArretrata(int32_t indice, const TProfiliLoudness& profili, const std::vector<int32_t>& programmi,
                    const std::vector<bool>& idonei) {
    if (!Dentro(indice, profili.size()) || !Dentro(indice, programmi.size()) || !Dentro(indice, idonei.size())) {
        return false;
    }
    const size_t i = static_cast<size_t>(indice);
    if (!idonei[i] || !ProgrammaRecuperabile(programmi[i])) return false;
    int32_t corsa = 0;
    for (size_t w = 0; w < profili[i].size(); ++w) {
        const double v = profili[i][w];
        double mediana = 0.0;
        const bool sotto = std::isfinite(v) && v > kSilenzio &&
                           MedianaAltreParti(indice, static_cast<int32_t>(w), profili, programmi, idonei, mediana) &&
                           v < mediana - 6.5;
        // The run must be unbroken; one window that is silent or close enough to the others starts
        // the count again.
        corsa = sotto ? corsa + 1 : 0;
        if (corsa >= kFinestreMinime) return true;
    }
    return false;
}

TCaliAudio RecuperiParte(int32_t indice, const TProfiloLoudness& riferimento, const TProfiliLoudness& profili,
                         const std::vector<int32_t>& programmi, const std::vector<bool>& idonei,
                         const TMascheraParte& maschera) {
    TCaliAudio segmenti;
    if (!ParteArretrata(indice, profili, programmi, idonei)) return segmenti;
    const TProfiloLoudness& parte = profili[static_cast<size_t>(indice)];
    int64_t inizio = -1;
    double minimo = kMassimoRecupero;
    // w is the first window outside the segment. The whole segment gets its smallest gain, so no
    // window is lifted past its own limit; segments after the 64th are dropped.
    const auto chiudi = [&](size_t w) {
        if (inizio >= 0 && static_cast<int64_t>(w) - inizio >= kFinestreMinime && segmenti.size() < kMassimoSegmenti) {
            segmenti.push_back({static_cast<double>(inizio) / 10.0, static_cast<double>(w) / 10.0, minimo, 0, 0, 0});
        }
        inizio = -1;
        minimo = kMassimoRecupero;
    };
    for (size_t w = 0; w < parte.size(); ++w) {
        double g = 0.0;
        double mediana = 0.0;
        const double v = parte[w];
        if (w < riferimento.size() && w < maschera.size() && maschera[w] && std::isfinite(v) && v > kSilenzio &&
            std::isfinite(riferimento[w]) && riferimento[w] > kUdibileAltre &&
            MedianaAltreParti(indice, static_cast<int32_t>(w), profili, programmi, idonei, mediana)) {
            const double perdita = riferimento[w] - v;
            // The lift stops 6 dB under the median, 0.5 dB short of the reference, or at 3 dB.
            // With v at -30, a median of -22 and a reference of -28, the limits are 2, 1.5 and 3,
            // so g is 1.5.
            if (perdita >= 1.2 && perdita <= 12.0) g = std::min({mediana - 6.0 - v, perdita - 0.5, kMassimoRecupero});
        }
        if (g < 0.5) {
            chiudi(w);
            continue;
        }
        if (inizio < 0) inizio = static_cast<int64_t>(w);
        minimo = std::min(minimo, g);
    }
    // Closes a segment that runs to the end of the part.
    chiudi(parte.size());
    return segmenti;
}

std::string EspressioneRecuperoParte(const TCaliAudio& cali) {
    std::string e = "0";
    for (const TCaloAudio& s : cali) {
        // The 1 s ramps at both ends lie inside the segment, and the 3 s minimum in RecuperiParte
        // leaves room to reach the full gain: 2 dB from 10 to 14 s gives 1 at 10.5, 2 from 11 to
        // 13, and 1 at 13.5.
        e = "max(" + e + "," + Numero(s.GuadagnoDb) + "*max(0,min(1,min(t-" + Numero(s.Inizio) + "," + Numero(s.Fine) +
            "-t))))";
    }
    return "volume='pow(10,(" + e + ")/20)':eval=frame";
}
