#include "settings/famiglie_banchi.h"

#include "midi/evento_midi.h"
#include "services/lingua.h"

const std::array<std::string_view, kNumeroFamiglieSf> NomiFamiglieSfIt = {
    "Pianoforte (0-3, 6-7)",
    "Percussioni cromatiche (8-15)",
    "Organo (16-20)",
    "Chitarra acustica (24-25)",
    "Basso (32-39)",
    "Archi (40-45, 47)",
    "Ensemble / archi d'insieme e cori (48-55)",
    "Ottoni (56-63)",
    "Ance (64-71)",
    "Flauti (72-79)",
    "Synth lead (80-87)",
    "Synth pad (88-95)",
    "Effetti synth (96-103)",
    "Etnici (104-111)",
    "Percussivi (112-119)",
    "Effetti sonori (120-127)",
    "Batteria (canale 10)",
    "Piano elettrico (4-5)",
    "Arpa (46)",
    "Fisarmonica e armonica (21-23)",
    "Chitarra elettrica (26-31)",
    "Synth lead grave (80-87, sotto C3)",
    "Chitarra elettrica pulita/jazz (26-27)",
};

const std::array<std::string_view, kNumeroFamiglieSf> NomiFamiglieSfEn = {
    "Piano (0-3, 6-7)",
    "Chromatic percussion (8-15)",
    "Organ (16-20)",
    "Acoustic guitar (24-25)",
    "Bass (32-39)",
    "Strings (40-45, 47)",
    "Ensemble / string ensemble and choirs (48-55)",
    "Brass (56-63)",
    "Reed (64-71)",
    "Pipe (72-79)",
    "Synth lead (80-87)",
    "Synth pad (88-95)",
    "Synth effects (96-103)",
    "Ethnic (104-111)",
    "Percussive (112-119)",
    "Sound effects (120-127)",
    "Drums (channel 10)",
    "Electric piano (4-5)",
    "Harp (46)",
    "Accordion and harmonica (21-23)",
    "Electric guitar (26-31)",
    "Low synth lead (80-87, below C3)",
    "Clean/jazz electric guitar (26-27)",
};

std::array<bool, 16> RegistroGraveCanale{};

std::string NomeFamigliaSf(int32_t famiglia) {
    if (famiglia < 0 || famiglia >= kNumeroFamiglieSf) return {};
    const auto& nomi = GetLanguage() == langEN ? NomiFamiglieSfEn : NomiFamiglieSfIt;
    return std::string(nomi[static_cast<size_t>(famiglia)]);
}

int32_t FamigliaSfDaCanale(int32_t canale, int32_t programma) {
    if (canale == kCanaleBatteria) return 16;
    if (programma < 0 || programma > 127) return -1;
    if (programma == 4 || programma == 5) return 17;
    if (programma == 46) return 18;
    if (programma >= 21 && programma <= 23) return 19;
    if (programma == 26 || programma == 27) return 22;
    if (programma >= 28 && programma <= 31) return 20;
    if (programma >= 80 && programma <= 87 && canale >= 0 && canale < 16 &&
        RegistroGraveCanale[static_cast<size_t>(canale)]) {
        return 21;
    }
    return programma / 8;
}
