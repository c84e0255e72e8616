#pragma once
// Real SFZ banks the test data script makes: TimGM6mb exported by polyphone, one .sfz per
// preset beside its WAV samples.

#include <filesystem>
#include <string>

// The folder of the exported banks, or "" when the test data has none.
inline std::string CartellaSfzTim() {
    const std::string cartella = std::string(TOBRISA_TESTDATA) + "/timgm6mb_sfz/tim";
    return std::filesystem::exists(cartella + "/Piano 1.sfz") ? cartella : std::string();
}
