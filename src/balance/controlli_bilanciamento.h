#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "services/log_diagnosi.h"

// The Brevinto window's controls as the stem balancing reads them. The window (or a test)
// fills one of these and hands it to the balancing entry points; a control the window does
// not have stays at its empty value.
struct TControlliBilanciamento {
    int32_t Motore = -1;                           // RadioGroupMotore item index; -1 no window
    const TTestiGriglia* Griglia = nullptr;        // sg_canaliConfig
    std::optional<int32_t> CursoreBatteria;        // tb_drumintens
    int32_t Tonalita = 0;                          // tb_tonalita, semitones
    std::string Midi;                              // f_midikar's file name, expanded; "" none
    const std::atomic<bool>* Annulla = nullptr;    // the window's cancel flag
    std::function<void(const std::string&)> Stato;  // Label10; may be empty
    // Set to true when a balancing step failed and the stems were mixed as they were, so
    // that the job can tell the user; may be null.
    bool* NonCompletato = nullptr;
};

// True when the window's cancel flag is set.
bool AnnullamentoRichiesto(const TControlliBilanciamento& controlli);

// Shows the text in the status line, when there is one.
void StatoBilanciamento(const TControlliBilanciamento& controlli, const std::string& testo);
