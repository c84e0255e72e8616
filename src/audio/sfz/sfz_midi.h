#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The song as the renderer plays it: the channel messages it answers, at output frames
// through the file's tempo map (or its SMPTE time code), and the end-of-track time.

struct TEventoSfz {
    int64_t Frame = 0;
    uint8_t Tipo = 0;  // 0x80, 0x90, 0xB0 or 0xE0
    uint8_t Canale = 0;
    uint8_t Dato1 = 0;
    uint8_t Dato2 = 0;
};

struct TSequenzaSfz {
    std::vector<TEventoSfz> Eventi;  // in playing order
    int64_t FrameFine = 0;           // the last event of any track, the end of track included
};

// False, with `errore`, for a file that is not a Standard MIDI File or holds no event.
bool LeggiSequenzaSfz(const std::string& percorso, uint32_t frequenza, TSequenzaSfz& sequenza, std::string& errore);
