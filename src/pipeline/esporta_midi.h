#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analisi_canali.h"
#include "balance/profilo_loudness.h"
#include "midi/evento_midi.h"
#include "services/testi_griglia.h"
#include "settings/impostazioni_globali.h"

// "Esporta MIDI corretto": the song as the renderers would play it, in one format-0 Standard
// MIDI File beside the source. Every used channel goes through the chain that precedes its
// render (isolation with the pre-render corrections, rewrite, humanisation or the expression
// corrector, drum kit, breaths); the channels are merged back into one track with the
// window's key, octaves and volumes baked in and the measured role balance written as CC7
// curves. The window asks for the choices, runs the measuring preview when the balance is not
// in the preview cache and hands over the rest here. GUI thread only.

// The four choices of the export dialog; nothing is remembered between exports.
struct TSceltaEsportaMidi {
    bool CorrezioniFamiglia = true;
    bool Umanizzazione = true;
    bool ImpostazioniForm = true;  // key, octaves, volumes, echo handling, kit, breaths, balance
    bool EscludiMuti = false;
};

// The role balance read from the preview cache: static levels and curves in dB per channel.
struct TBilanciamentoEsporta {
    std::array<double, 16> Mediane{};
    std::array<TProfiloLoudness, 16> Curve;
};

// What the export reads of the song and the window, taken at its start.
struct TIngressiEsportaMidi {
    std::string Midi;    // the source, expanded and existing
    std::string Uscita;  // NomeMidiCorretto(Midi)
    TSceltaEsportaMidi Scelta;
    TImpostazioniGlobali Impostazioni;  // the song's effective settings, already published
    TCanaliInfoArray Canali;            // AnalizzaMidiCanali of the source
    int32_t Muto1 = 0;                  // tb_chmute, 1-based, 0 = none
    int32_t Muto2 = 0;                  // tb_chmute2ch
    int32_t Tonalita = 0;               // tb_tonalita, semitones
    const TTestiGriglia* Griglia = nullptr;  // sg_canaliConfig
    std::optional<int32_t> Motore;           // RadioGroupMotore item index
    int32_t KitBatteria = -1;                // KitBatteriaScelto
    bool BatteriaSenzaRiverbero = false;     // BatteriaSenzaRiverberoScelta
    // The balance to write as CC7; none when the window-settings choice is off or the song's
    // settings balance nothing.
    const TBilanciamentoEsporta* Bilanciamento = nullptr;
    std::function<void(const std::string&)> Stato;  // Label10
};

enum class TEsitoEsportaMidi { Scritto, NessunCanale };

// The source's path with its extension replaced by "_corretto.mid".
std::string NomeMidiCorretto(const std::string& midi);

// True when the volume balancing or the instrument levelling of the settings asks for the
// measured balance in the export, and the published volume rules hold the role rule "R"
// that makes the renders balance.
bool EsportaConBilanciamento(const TSceltaEsportaMidi& scelta, const TImpostazioniGlobali& impostazioni);

// The export proper (from the muted channels on): NessunCanale, with "Nessun canale da
// esportare." shown and nothing written, when no channel survives; otherwise the file is in
// place and "MIDI corretto salvato:" has been shown. The output is written into the private
// temporary folder and moved into place only once complete, so an existing file survives
// any failure. A failed write throws std::runtime_error; every temporary file is gone
// afterwards whatever happens.
TEsitoEsportaMidi EsportaMidiCorretto(const TIngressiEsportaMidi& ingressi);

// The file bytes: "MThd", length 6, format 0, one track, the division, then the "MTrk" chunk
// with the list written by ScriviTraccia (which sorts it).
std::vector<uint8_t> FileMidiFormatoZero(TArrayEventi& eventi, uint16_t divisione);
