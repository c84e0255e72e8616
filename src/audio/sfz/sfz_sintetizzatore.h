#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "audio/sfz/sfz_avvisi.h"
#include "audio/sfz/sfz_banco.h"
#include "audio/sfz/sfz_midi.h"
#include "audio/sfz/sfz_voce.h"

// One bank played on all sixteen MIDI channels: each channel has its own controllers, pedal,
// pitch bend and keyswitch state; the voices come from one pool.

// A channel's controllers at the start: volume (7) 100, pan (10) centred, expression (11)
// full, the rest at 0.
constexpr TControlliSfz ControlliInizialiSfz() {
    TControlliSfz c{};
    c[7] = 100;
    c[10] = 64;
    c[11] = 127;
    return c;
}

struct TCanaleSfz {
    TControlliSfz Controlli = ControlliInizialiSfz();  // volume CC7, pan CC10, expression CC11 among them
    bool Pedale = false;    // CC64
    int Bend = 0;           // -8192 .. 8191
    int EstensioneMsb = 2, EstensioneLsb = 0;  // RPN 0: semitones and cents
    int IntonazioneMsb = 64, IntonazioneLsb = 0;  // RPN 1, centre 8192
    int RpnMsb = 127, RpnLsb = 127;               // 127/127: none selected
    int UltimoKeyswitch = -1;
    int NotaPrecedente = -1;
    std::array<bool, 128> Premuto{};
    std::array<uint8_t, 128> VelocitaNota{};
    std::array<bool, 128> RilascioSospeso{};  // note off under the pedal: release triggers wait
};

constexpr size_t kVociSfz = 256;

struct TSintetizzatoreSfz {
    TBancoSfz* Banco = nullptr;
    TAvvisiSfz* Avvisi = nullptr;
    double Frequenza = 48000.0;
    std::array<TCanaleSfz, 16> Canali{};
    std::vector<TVoceSfz> Voci;
    std::vector<uint32_t> ContatoriSeq;  // per region: note-ons that reached its round robin
    std::vector<uint32_t> Scelte;        // scratch of one note-on
    uint64_t ProssimoOrdine = 0;
};

// Fixed seed of the lorand/hirand draws: the same song always picks the same regions.
constexpr uint32_t kSemeCasualeSfz = 0x5F2A11u;

// A fresh synthesizer for the bank; seeds the thread's generator with kSemeCasualeSfz.
void PreparaSintetizzatoreSfz(TSintetizzatoreSfz& s, TBancoSfz& banco, TAvvisiSfz& avvisi, double frequenza);
void EventoSintetizzatoreSfz(TSintetizzatoreSfz& s, const TEventoSfz& e);
// Adds `frame` frames of every voice to the buffers.
void RenderSintetizzatoreSfz(TSintetizzatoreSfz& s, float* sinistro, float* destro, int frame);
bool VociAttiveSfz(const TSintetizzatoreSfz& s);
// The song's end: every pedal up and every key released on every channel.
void RilasciaTuttoSfz(TSintetizzatoreSfz& s);

// Pitch offset of a channel in cents: bend over the RPN 0 range, plus the RPN 1 tuning.
double CentesimiCanaleSfz(const TCanaleSfz& c);
