/*
 * Turns the song's notes into the figures the classification reads: per channel and second the
 * attacks, note time, covered time, keys and program; per channel the phrases; and across channels
 * the groups of notes struck together. CalcolaCaratteriRuoli first deals the notes out to their
 * channels, then builds phrases and covered time from those lists, and finally the attack groups
 * from the undivided list. The joining steps look only at the last open span or group, so the
 * notes must come in order of their start.
 */
#include <algorithm>
#include <cmath>

#include "balance/ruoli_mappa_interno.h"
#include "midi/evento_midi.h"

namespace {

// Phrases join notes across gaps of up to this much.
constexpr double kTolleranzaFrase = 0.15;
// Notes of an ensemble attack start this close to its first note.
constexpr double kTolleranzaAttacco = 0.025;

// The seconds [primo, ultimo] that the time span touches, cut to the song.
void SecondiToccati(double inizio, double fine, int32_t n, int32_t& primo, int32_t& ultimo) {
    // A span ending exactly at 3.0 still lists second 3, with no overlap there. A start past the
    // song leaves primo above ultimo, so the callers' loops do not run.
    primo = static_cast<int32_t>(std::max(0.0, std::trunc(inizio)));
    ultimo = static_cast<int32_t>(std::min(static_cast<double>(n - 1), std::trunc(fine)));
}

// The part of the span inside second s: a note from 1.4 to 3.2 gives 0.6, 1.0 and 0.2 for seconds
// 1 to 3.
double Sovrapposizione(double inizio, double fine, int32_t s) {
    return std::max(0.0, std::min(fine, s + 1.0) - std::max(inizio, static_cast<double>(s)));
}

// The attack counts once, in the second where the note starts, while its time is spread over the
// seconds it touches. Simultaneous notes add up: a three-note chord held for a full second gives
// 3.0.
void AggiungiNota(TCaratteri& caratteri, const TNotaRuolo& nota, int32_t n) {
    const double primoSecondo = std::trunc(nota.Inizio);
    if (primoSecondo < n) ++caratteri[static_cast<size_t>(primoSecondo)].Attacchi;
    int32_t primo = 0;
    int32_t ultimo = 0;
    SecondiToccati(nota.Inizio, nota.Fine, n, primo, ultimo);
    for (int32_t s = primo; s <= ultimo; ++s) {
        TCarattere& c = caratteri[static_cast<size_t>(s)];
        const double parte = Sovrapposizione(nota.Inizio, nota.Fine, s);
        c.TempoNote += parte;
        // A sliver of 0.03 s or less counts as time but not as a key or program, so a short tail
        // across a program change does not mark the second as mixed.
        if (parte <= 0.03) continue;
        c.NotePresenti.set(static_cast<size_t>(nota.Nota));
        if (!c.ProgrammaNoto) {
            c.Programma = nota.Programma;
            c.ProgrammaNoto = true;
        } else if (nota.Programma != c.Programma) {
            c.ProgrammiMisti = true;
        }
    }
}

void Frasi(const std::vector<TNotaRuolo>& note, std::vector<TIntervalloFrase>& frasi) {
    for (const TNotaRuolo& nota : note) {
        if (!frasi.empty() && nota.Inizio <= frasi.back().Fine + kTolleranzaFrase) {
            // A long note may outlast later ones: 1.0-3.0 followed by 1.5-2.0 must still end at
            // 3.0.
            frasi.back().Fine = std::max(frasi.back().Fine, nota.Fine);
        } else {
            frasi.push_back({nota.Inizio, nota.Fine});
        }
    }
}

// Expects spans that do not overlap; otherwise time would count twice, and note time divided by
// covered time would no longer be the mean number of sounding notes.
void AggiungiCopertura(TCaratteri& caratteri, double inizio, double fine, int32_t n) {
    int32_t primo = 0;
    int32_t ultimo = 0;
    SecondiToccati(inizio, fine, n, primo, ultimo);
    for (int32_t s = primo; s <= ultimo; ++s) caratteri[static_cast<size_t>(s)].TempoCoperto += Sovrapposizione(inizio, fine, s);
}

// Time with at least one note sounding: notes joined while they overlap or touch.
void TempoCoperto(const std::vector<TNotaRuolo>& note, TCaratteri& caratteri, int32_t n) {
    bool aperto = false;
    double inizio = 0.0;
    double fine = 0.0;
    for (const TNotaRuolo& nota : note) {
        if (aperto && nota.Inizio <= fine) {
            fine = std::max(fine, nota.Fine);
            continue;
        }
        if (aperto) AggiungiCopertura(caratteri, inizio, fine, n);
        aperto = true;
        inizio = nota.Inizio;
        fine = nota.Fine;
    }
    // The last span is still open when the notes run out.
    if (aperto) AggiungiCopertura(caratteri, inizio, fine, n);
}

void AttacchiInsieme(const TAnalisiRuoli& analisi, std::vector<TAttaccoGruppo>& gruppi) {
    for (const TNotaRuolo& nota : analisi.Note) {
        if (nota.Canale == analisi.CanaleGuida || nota.Canale == kCanaleBatteria || nota.Programma >= 120) continue;
        const uint16_t bit = static_cast<uint16_t>(1u << nota.Canale);
        // Measured from the group's first note, not its latest: attacks at 0, 0.020 and 0.040 s
        // make two groups, so a fast run cannot chain into one.
        if (!gruppi.empty() && nota.Inizio - gruppi.back().Tempo <= kTolleranzaAttacco) {
            TAttaccoGruppo& g = gruppi.back();
            g.NotaMedia = (g.NotaMedia * g.Conteggio + nota.Nota) / (g.Conteggio + 1);
            ++g.Conteggio;
            g.MascheraCanali |= bit;
        } else {
            gruppi.push_back({nota.Inizio, nota.Nota, 1, bit});
        }
    }
}

}  // namespace

void CalcolaCaratteriRuoli(TAnalisiRuoli& analisi, TFrasiRuoli& frasi) {
    const int32_t n = analisi.Secondi;
    for (TCaratteri& c : analisi.Caratteri) c.assign(static_cast<size_t>(n), TCarattere{});
    for (const TNotaRuolo& nota : analisi.Note) {
        if (nota.Fine <= nota.Inizio) continue;
        const size_t c = static_cast<size_t>(nota.Canale);
        analisi.NoteCanale[c].push_back(nota);
        AggiungiNota(analisi.Caratteri[c], nota, n);
    }
    for (size_t c = 0; c < 16; ++c) {
        Frasi(analisi.NoteCanale[c], frasi[c]);
        TempoCoperto(analisi.NoteCanale[c], analisi.Caratteri[c], n);
    }
    AttacchiInsieme(analisi, analisi.Attacchi);
}
