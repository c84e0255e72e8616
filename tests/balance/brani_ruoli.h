#pragma once
// Small songs for the role map, written with times in seconds (120 bpm, 480 ticks per
// quarter: one second is 960 ticks), and the map as one short code per second.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "balance/ruoli_mappa.h"
#include "support/canzone_prova.h"

namespace brani_ruoli {

using namespace canzone_prova;

constexpr int64_t kTickSecondo = 960;

inline int64_t Tick(double secondi) { return static_cast<int64_t>(std::llround(secondi * kTickSecondo)); }

struct TNotaBrano {
    double Inizio;
    double Durata;
    uint8_t Nota;
};

// The notes on the channel, after a program change at 0.
inline TArrayEventi Parte(uint8_t canale, uint8_t programma, std::initializer_list<TNotaBrano> note) {
    TArrayEventi t;
    t.push_back(Programma(0, canale, programma));
    for (const TNotaBrano& n : note) AggiungiNota(t, Tick(n.Inizio), Tick(n.Durata), canale, n.Nota, 100);
    return t;
}

// A note every passo seconds from inizio to fine (excluded), each lasting durata, pitches
// taken in turn from altezze.
inline std::vector<TNotaBrano> Serie(double inizio, double fine, double passo, double durata,
                                     std::initializer_list<uint8_t> altezze) {
    std::vector<TNotaBrano> note;
    const std::vector<uint8_t> a(altezze);
    size_t k = 0;
    for (double t = inizio; t < fine - 1e-9; t += passo) note.push_back({t, durata, a[k++ % a.size()]});
    return note;
}

inline TArrayEventi Parte(uint8_t canale, uint8_t programma, const std::vector<TNotaBrano>& note) {
    TArrayEventi t;
    t.push_back(Programma(0, canale, programma));
    for (const TNotaBrano& n : note) AggiungiNota(t, Tick(n.Inizio), Tick(n.Durata), canale, n.Nota, 100);
    return t;
}

// "-" for a second that does not sound; otherwise the role's letter (P lead, A accompaniment,
// B base, I uncertain), the confidence in hundredths and the flags set: R answer, E
// embellishment, S certain solo, C long candidate.
inline std::string Codice(const TRuoloLocale& r) {
    if (!r.Attivo) return "-";
    static const char lettere[] = {'I', 'P', 'A', 'B'};
    std::string c(1, lettere[r.Ruolo]);
    c += std::to_string(static_cast<int>(std::lround(r.Confidenza * 100)));
    if (r.RispostaGuida) c += 'R';
    if (r.Abbellimento) c += 'E';
    if (r.SoloStrumentaleCerto) c += 'S';
    if (r.CandidatoLungoIncerto) c += 'C';
    return c;
}

// The channel's seconds as codes, joined by blanks.
inline std::string Tabella(int32_t canale) {
    std::string t;
    for (const TRuoloLocale& r : StatoMappaRuoli.MappaRuoli[static_cast<size_t>(canale)]) {
        if (!t.empty()) t += ' ';
        t += Codice(r);
    }
    return t;
}

// The guide sings 0-4 s, 6-10 s and 20-24 s; a trumpet answers the end of its first phrase;
// an alto sax plays a long solo while the guide rests; bass, pad and drums throughout.
inline std::string BranoCompleto(const std::string& nome) {
    TArrayEventi guida = Parte(0, 53, Serie(0.0, 4.0, 0.5, 0.45, {60, 62, 64, 65, 67, 65, 64, 62}));
    for (const auto& n : Serie(6.0, 10.0, 0.5, 0.45, {64, 65, 67, 69, 67, 65, 64, 62})) {
        AggiungiNota(guida, Tick(n.Inizio), Tick(n.Durata), 0, n.Nota, 100);
    }
    for (const auto& n : Serie(20.0, 24.0, 0.5, 0.45, {60, 64, 67, 72, 67, 64, 60, 62})) {
        AggiungiNota(guida, Tick(n.Inizio), Tick(n.Durata), 0, n.Nota, 100);
    }
    const TArrayEventi risposta = Parte(1, 56, {{4.1, 0.25, 72}, {4.4, 0.25, 74}, {4.7, 0.25, 76}, {5.0, 0.2, 79},
                                                {5.25, 0.2, 77}, {5.5, 0.3, 74}});
    const TArrayEventi solo =
        Parte(2, 65, Serie(10.1, 19.9, 0.25, 0.25, {62, 65, 69, 67, 72, 70, 65, 74, 69, 62, 71, 64, 67, 76, 60, 69, 73}));
    const TArrayEventi basso = Parte(3, 33, Serie(0.0, 24.0, 1.0, 0.9, {36, 43, 41, 38, 40}));
    TArrayEventi pad = Parte(4, 89, Serie(0.0, 24.0, 4.0, 3.95, {60}));
    for (const auto& n : Serie(0.0, 24.0, 4.0, 3.95, {64})) AggiungiNota(pad, Tick(n.Inizio), Tick(n.Durata), 4, n.Nota, 80);
    for (const auto& n : Serie(0.0, 24.0, 4.0, 3.95, {67})) AggiungiNota(pad, Tick(n.Inizio), Tick(n.Durata), 4, n.Nota, 80);
    const TArrayEventi batteria = Parte(9, 0, Serie(0.0, 24.0, 0.5, 0.1, {36, 42, 38, 42}));
    return ScriviCanzone(nome, {guida, risposta, solo, basso, pad, batteria});
}

}  // namespace brani_ruoli
