/*
 * Finds stretches where a channel's volume or expression controller steps down while the playing
 * stays the same, and turns them into an ffmpeg gain expression. PreparaAnalisiCali loads the
 * events and their times once; RilevaCaliAudio walks them for one channel, keeps the running
 * controller values and tests each change by the size of the step, its surroundings, the notes and
 * finally the measured loudness. What survives goes to EspressioneRecuperoCali. Times are in
 * seconds, and profiles hold ten values per second.
 */
#include "balance/recupero_cali.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

#include "midi/mappa_tempo.h"
#include "midi/traccia_midi.h"
#include "platform/formato_numeri.h"
#include "platform/nomi_percorso.h"
#include "platform/testo_ascii.h"
#include "platform/unita.h"

namespace {

// A dip must start after the song has settled and last long enough to matter.
constexpr double kInizioMinimo = 9.0;
constexpr double kDurataMinima = 9.0;
// The stretch on each side of the change that must play the same notes at the same strength.
constexpr double kIntorno = 8.0;
constexpr double kMargine = 1.0;
constexpr size_t kMassimoCali = 64;

bool ControlloLivello(const TEventoMidi& e) { return e.Tipo == 0xB0 && (e.Dato1 == 7 || e.Dato1 == 11); }

bool RapportoConteggi(double prima, double dopo) { return dopo >= 0.65 * prima && dopo <= 1.5 * prima; }

// The controller change at indice, as a dip candidate.
struct TCandidato {
    size_t Indice = 0;
    double T0 = 0.0;
    int32_t Controllo = 0;
    int32_t Prima = 0;
    int32_t Dopo = 0;
    int32_t AltroControllo = 0;  // running value of the other controller at the change
    int32_t Programma = 0;
};

// From 100, a new value between 60 and 90 qualifies; smaller steps and deeper drops are both
// refused.
bool CandidatoValido(const TCandidato& c, size_t trovati) {
    return c.T0 >= kInizioMinimo && c.Dopo >= 24 && c.Dopo + 3 <= c.Prima && c.Dopo <= 0.9 * c.Prima &&
           c.Dopo >= 0.6 * c.Prima && c.Programma != 120 && trovati < kMassimoCali;
}

// The change stands alone within 8 s and the end of the dip; false when the neighbourhood is
// not a clean level change.
bool FineCalo(const TAnalisiCali& a, int32_t canale, const TCandidato& c, double& fine) {
    for (size_t j = 0; j < a.Eventi.size() && j < a.Tempi.size(); ++j) {
        const TEventoMidi& e = a.Eventi[j];
        if (j == c.Indice || e.Canale != canale) continue;
        const double t = a.Tempi[j];
        const bool vicino = std::fabs(t - c.T0) < kIntorno;
        const bool stesso = ControlloLivello(e) && e.Dato1 == c.Controllo;
        const bool altro = ControlloLivello(e) && !stesso;
        if (e.Tipo == 0xC0 && vicino && e.Dato1 != c.Programma) return false;
        if (ControlloLivello(e) && vicino && t > 0.1) {
            // Near the change the same controller must show the old value before it and the new
            // one from it on, so a gradual fade made of many small steps is rejected.
            const int32_t atteso = stesso ? (t < c.T0 ? c.Prima : c.Dopo) : c.AltroControllo;
            if (e.Dato2 != atteso) return false;
        }
        if (t <= c.T0) continue;
        // Beyond the near zone the same controller may drift by up to 2 without ending the dip;
        // the other one may not move at all.
        const bool termina = (stesso && std::abs(e.Dato2 - c.Dopo) > 2) || (altro && e.Dato2 != c.AltroControllo) ||
                             (e.Tipo == 0xC0 && e.Dato1 != c.Programma) ||
                             (e.Tipo == 0xB0 && (e.Dato1 == 120 || e.Dato1 == 121 || e.Dato1 == 123));
        // fine enters as the end of the profile and can only shrink, so the earliest ending event
        // wins. A dip at 20 s ended by an event at 28.5 s fails, as 29 s is the minimum.
        if (termina) fine = std::min(fine, t);
    }
    return fine >= c.T0 + kDurataMinima;
}

// The second on either side of the change is left out, and the two sides are compared by medians,
// so a few odd notes do not decide. With a median velocity of 100 before, 88 to 112 passes.
bool StesseNote(const TAnalisiCali& a, int32_t canale, double t0) {
    std::vector<double> velPrima, velDopo, notePrima, noteDopo;
    for (size_t j = 0; j < a.Eventi.size() && j < a.Tempi.size(); ++j) {
        const TEventoMidi& e = a.Eventi[j];
        if (e.Canale != canale || !e.ENotaOn()) continue;
        const double t = a.Tempi[j];
        if (t >= t0 - kIntorno && t < t0 - kMargine) {
            velPrima.push_back(e.Dato2);
            notePrima.push_back(e.Dato1);
        } else if (t >= t0 + kMargine && t < t0 + kIntorno) {
            velDopo.push_back(e.Dato2);
            noteDopo.push_back(e.Dato1);
        }
    }
    const double nB = static_cast<double>(velPrima.size());
    const double nA = static_cast<double>(velDopo.size());
    if (nB < 6 || nA < 6 || !RapportoConteggi(nB, nA)) return false;
    const double vB = MedianaRecupero(velPrima);
    const double vA = MedianaRecupero(velDopo);
    return vA >= 0.88 * vB && vA <= 1.12 * vB && std::fabs(MedianaRecupero(notePrima) - MedianaRecupero(noteDopo)) <= 5;
}

// The measured drop across the change, when both sides are well measured.
bool CaloMisurato(const TProfiloLoudness& p, double t0, double& calo) {
    // For t0 = 20 the scan covers windows 120 to 280, clipped to the profile, and those from 19.0
    // s up to but not including 21.0 s are passed over.
    const int64_t ultima = static_cast<int64_t>(p.size()) - 1;
    const int64_t da = std::max<int64_t>(0, static_cast<int64_t>(std::ceil((t0 - kIntorno) * 10.0)));
    const int64_t a = std::min<int64_t>(ultima, static_cast<int64_t>(std::floor((t0 + kIntorno) * 10.0)));
    std::vector<double> prima, dopo;
    for (int64_t k = da; k <= a; ++k) {
        const double v = p[static_cast<size_t>(k)];
        if (!std::isfinite(v) || v <= -60.0) continue;
        const double t = static_cast<double>(k) / 10.0;
        if (t < t0 - kMargine) prima.push_back(v);
        else if (t >= t0 + kMargine) dopo.push_back(v);
    }
    if (prima.size() < 25 || dopo.size() < 25) return false;
    if (!RapportoConteggi(static_cast<double>(prima.size()), static_cast<double>(dopo.size()))) return false;
    calo = MedianaRecupero(prima) - MedianaRecupero(dopo);
    return true;
}

std::string Numero(double valore) { return platform::FormatFloat("0.000", valore); }

}  // namespace

// Works on its own copy, because sorting would destroy the caller's order.
double MedianaRecupero(std::vector<double> valori) {
    if (valori.empty()) return 0.0;
    std::sort(valori.begin(), valori.end());
    const size_t meta = valori.size() / 2;
    return valori.size() % 2 == 1 ? valori[meta] : (valori[meta - 1] + valori[meta]) / 2.0;
}

int32_t CanaleStemFinale(const std::string& stem) {
    const std::string nome = MinuscoleAscii(NomeInPercorso(stem));
    for (int32_t n = 16; n >= 1; --n) {
        // The tail begins with _ch, so song_ch11.wav cannot match channel 1.
        const std::string coda = "_ch" + std::to_string(n) + ".wav";
        if (nome.size() >= coda.size() && nome.compare(nome.size() - coda.size(), coda.size(), coda) == 0) return n - 1;
    }
    return -1;
}

bool PreparaAnalisiCali(const std::string& midi, TAnalisiCali& analisi) {
    analisi = TAnalisiCali{};
    std::array<unsigned char, 14> testa{};
    {
        // The header is read in a scope of its own, so the stream is closed before the whole file
        // is read.
        std::ifstream file(midi, std::ios::binary);
        if (!file.read(reinterpret_cast<char*>(testa.data()), static_cast<std::streamsize>(testa.size()))) return false;
    }
    if ((testa[12] & 0x80) != 0 || testa[8] != 0 || testa[9] > 1) return false;
    uint16_t divisione = 0;
    if (!LeggiTutteTracceMidiOrdinate(midi, divisione, analisi.Eventi) || divisione == 0) {
        analisi = TAnalisiCali{};
        return false;
    }
    TOrologioTempo orologio;
    orologio.Divisione = divisione;
    orologio.Ordine = TOrdineDivisioni::odDivisionePoiMilione;
    analisi.Tempi.reserve(analisi.Eventi.size());
    // The clock carries over from one event to the next, so the events must be in order; one time
    // is stored per event, which keeps the indexes equal.
    for (const TEventoMidi& e : analisi.Eventi) analisi.Tempi.push_back(AvanzaOrologio(orologio, e));
    return true;
}

TCaliAudio RilevaCaliAudio(const TAnalisiCali& analisi, int32_t canale, const TProfiloLoudness& profilo) {
    TCaliAudio cali;
    if (canale < 0 || canale > 15 || canale == kCanaleBatteria || profilo.empty()) return cali;
    // These starting values hold until the song sends its own, so a first CC7 of 80 reads as a
    // step from 100.
    int32_t volume = 100;
    int32_t espressione = 127;
    int32_t programma = 0;
    for (size_t i = 0; i < analisi.Eventi.size() && i < analisi.Tempi.size(); ++i) {
        const TEventoMidi& e = analisi.Eventi[i];
        if (e.Canale != canale) continue;
        if (e.Tipo == 0xC0) programma = e.Dato1;
        if (!ControlloLivello(e)) continue;
        int32_t& corrente = e.Dato1 == 7 ? volume : espressione;
        // The candidate copies the old value before corrente, a reference to the running one, is
        // overwritten. The update has to happen for rejected changes too, or the next step would
        // be measured from a stale value.
        TCandidato c{i, analisi.Tempi[i], e.Dato1, corrente, e.Dato2, e.Dato1 == 7 ? espressione : volume, programma};
        corrente = e.Dato2;
        if (!CandidatoValido(c, cali.size())) continue;
        double fine = static_cast<double>(profilo.size()) / 10.0;
        double calo = 0.0;
        if (!FineCalo(analisi, canale, c, fine) || !StesseNote(analisi, canale, c.T0)) continue;
        if (!CaloMisurato(profilo, c.T0, calo)) continue;
        const double atteso = platform::DbDaRapportoMidi(static_cast<double>(c.Prima) / c.Dopo);
        if (calo < 1.2 || calo > 6.0 || std::fabs(calo - atteso) > 2.0) continue;
        // A measured drop of 5 dB against a predicted 4.5 passes and is lifted by 4, the ceiling.
        cali.push_back({c.T0, fine, std::min({calo, atteso, 4.0}), c.Controllo, c.Prima, c.Dopo});
    }
    return cali;
}

std::string EspressioneRecuperoCali(const TCaliAudio& cali) {
    std::string e = "0";
    for (const TCaloAudio& calo : cali) {
        // Outside the dips the nested max yields 0 dB. A 3 dB dip from 20 to 30 s gives 1.5 at
        // 20.5, 3 from 21 and 0 again at 30, with no ramp down; eval=frame makes ffmpeg evaluate
        // it as time runs.
        e = "max(" + e + "," + Numero(calo.GuadagnoDb) + "*if(lt(t," + Numero(calo.Fine) + "),max(0,min(1,(t-" +
            Numero(calo.Inizio) + ")/1)),0))";
    }
    return "volume='pow(10,(" + e + ")/20)':eval=frame";
}
