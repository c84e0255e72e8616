#pragma once
#include <cstdint>
#include <span>
#include <string>

// Instrument doubling: a "shadow" of an accompaniment part plays the same events slightly
// detuned (channel fine tuning), at a lower channel volume and panned to the other side,
// while the main part is turned down to 84 and panned opposite. Only organs, the accordion,
// acoustic and clean or overdriven electric guitars, the violin and the saxophones are ever
// doubled, and only where the role map allows it (StatoRaddoppio).

// The detune in cents, the shadow level in percent and the group (1-10) of a program; false
// and all 0 for a program that is never doubled.
bool RaddoppioSpec(int32_t programma, int32_t& stonaturaCents, int32_t& livello, int32_t& gruppo);

// Marks the channels to double among the enabled ones: each group at most once, by its
// lowest channel; never channel 9, ensembles, choirs, brass sections or pads.
void RaddoppioScegliCanali(std::span<const int32_t> programmi, std::span<const bool> abilitati,
                           std::span<bool> scelti);

// Adds the shadow of the channel on the lowest channel the file leaves free. True when the
// doubled file was written.
bool RaddoppioCanaleMidi(const std::string& nomeFile, int32_t canale, std::string& nuovoNome);

// RaddoppioCanaleMidi on an existing working file; on success the old file is deleted and the
// name becomes the new one.
bool ApplicaRaddoppioCanaleSuTemp(std::string& nomeLavoro, int32_t canale);

// The whole song: the main parts of the chosen channels rewritten in a new working file, and
// their shadows (with every meta and system event, no other channel) in a second file that is
// rendered and mixed in as a part of its own. True when both were written; the old working
// file is then deleted.
bool ApplicaRaddoppioMidiIntero(std::string& nomeLavoro, std::string& nomeOmbre);
