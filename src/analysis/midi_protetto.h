#pragma once
#include <cstdint>
#include <string>

// The drum kit the user chose and the dry-drums switch (StatoProteggiCanto) put into a song,
// and the one prepared copy of the song that the per-channel renders read.

// Sets every channel-9 program to the kit (adding one at tick 0 when the song has none
// there) for a kit 0-127, and with dry drums turns every channel-9 reverb send to 0 and adds
// a 0 send at tick 0. The working file name is replaced by the new file, the old one
// deleted. False, changing nothing, for a kit above 127, for no kit without dry drums, for a
// missing or unreadable file, or when nothing had to change.
bool ApplicaKitBatteriaSuTemp(std::string& nomeLavoro, int32_t kit);

// The file the per-channel renders shall read: a temporary copy of the song with voice
// protection (when proteggi), the chosen kit and the dry-drums switch applied, or the song
// itself when nothing was asked or nothing changed. The copy is kept for as long as the song
// file, the guide (0-based, -1 finds it), the kit, the dry switch and proteggi stay the same;
// only the call that builds it gives a message.
std::string MidiProtettoPerCanali(const std::string& brano, bool proteggi, int32_t guida, std::string& messaggio);

// Forgets the kept copy and deletes its file (also done at program end).
void LiberaMidiProtetto();
