#pragma once
#include <cstdint>
#include <span>

#include "analysis/interruttori_eco.h"
#include "analysis/rilevamento_eco.h"
#include "analysis/stato_eco.h"

// The steps of the echo and doubling detection after the notes are read.

// The detector's outputs; each may hold fewer than 16 entries.
struct TUsciteEco {
    std::span<int32_t> Pan;
    std::span<double> Gain;
    std::span<int32_t> Programma;

    void ImpostaPan(int canale, int32_t v) const {
        if (static_cast<size_t>(canale) < Pan.size()) Pan[static_cast<size_t>(canale)] = v;
    }
    void ImpostaGain(int canale, double v) const {
        if (static_cast<size_t>(canale) < Gain.size()) Gain[static_cast<size_t>(canale)] = v;
    }
    // The current gain (1.0 beyond the array).
    double LeggiGain(int canale) const {
        return static_cast<size_t>(canale) < Gain.size() ? Gain[static_cast<size_t>(canale)] : 1.0;
    }
    void ImpostaProgramma(int canale, int32_t v) const {
        if (static_cast<size_t>(canale) < Programma.size()) Programma[static_cast<size_t>(canale)] = v;
    }
};

// Tests every pair of examined channels with the delayed-copy tests and joins the pairs
// that answer yes into groups. Returns the number of group numbers created.
int32_t RaggruppaCanali(TRilevamentoEco& r);

// Positions, gains and programs of the members of one group; delayed copies that are to be
// handled go into the echo state.
void AssegnaGruppo(const TRilevamentoEco& r, int32_t gruppo, const TInterruttoriEco& interruttori,
                   TStatoEcoSfasato& stato, const TUsciteEco& uscite);

// Lowers a channel that another one of its family doubles in unison or octaves.
void AbbassaRaddoppiSimultanei(const TRilevamentoEco& r, const TUsciteEco& uscite);

// Lowers the secondary pianos whose median velocity is well above the main piano's.
void AbbassaPianofortiSecondari(const TRilevamentoEco& r, const TUsciteEco& uscite);
