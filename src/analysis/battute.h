#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A song as a list of bars, following its time-signature events; when the file has no
// signature changes, an incomplete first bar (pick-up) is found from where the bass falls.

struct TMappaBattute {
    int32_t Divisione = 480;                   // ticks per quarter note (480 for 0 or time code)
    std::vector<int64_t> InizioBattuta;        // ascending
    std::vector<int64_t> DurataBattuta;
    std::vector<int32_t> Numeratore;           // 1-255
    std::vector<int32_t> EsponenteDenominatore;  // denominator as a power of two: 2 quarter, 3 eighth
    int64_t Anacrusi = 0;                      // length of the pick-up bar, 0 when none
    bool Regolare = true;                      // no pick-up and every bar like the first
};

struct TFirmaEvento {
    int64_t Tick = 0;
    int32_t Numeratore = 4;
    int32_t EsponenteDenominatore = 2;
    int32_t Ordine = 0;  // order of appearance in the file
};

struct TNotaBasso {
    int64_t Inizio = 0;
    int64_t Durata = -1;  // -1 while no end was found
    int32_t Altezza = 0;
};

struct TFirma {
    int32_t Numeratore = 4;
    int32_t EsponenteDenominatore = 2;
};

// The earliest usable time signature of the file (4/4 and false when there is none).
bool LeggiFirmaTempoMidi(const std::string& nomeFile, int32_t& numeratore, int32_t& esponente);

// The bars of the song, covering at least the song and at least up to fineVoluta, at most
// 20,000 of them. False, with the empty map, for an unreadable file.
bool CostruisciMappaBattute(const std::string& nomeFile, TMappaBattute& mappa, int64_t fineVoluta);

// The bar that holds the tick; -1 before the first bar or for no bars.
int32_t IndiceBattutaDaTick(std::span<const int64_t> inizi, int64_t tick);

// division x 4 x numerator / 2^power; 0 for a division or numerator not above 0 or a power
// outside 0-6.
int64_t TickPerBattuta(int32_t divisione, int32_t numeratore, int32_t esponente);

// The signature that describes a bar of this length, keeping the given one when it fits.
TFirma NormalizzaFirma(int32_t divisione, int64_t lunghezza, int32_t numeratore, int32_t esponente);

// The beats among which a pick-up is looked for: the dotted beats of compound meters, else
// the quarter notes of the bar, else the numerator; at least 1.
int32_t TempiPerBattuta(int32_t divisione, int64_t lunghezza, int32_t numeratore, int32_t esponente);
