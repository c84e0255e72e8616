#pragma once
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

// Small stand-in programs for the tests that look for outside programs: a shell script with
// the given body, made executable. A copy named "ffmpeg" can say whether it draws text.
inline std::string ScriviProgrammaFinto(const std::filesystem::path& cartella, const std::string& nome,
                                        const std::string& corpo) {
    std::filesystem::create_directories(cartella);
    const std::string percorso = (cartella / nome).string();
    std::ofstream(percorso, std::ios::binary | std::ios::trunc) << "#!/bin/sh\n" << corpo << "\n";
    chmod(percorso.c_str(), 0755);
    return percorso;
}

// An ffmpeg whose filter list has drawtext, or not; it leaves "<itself>.sondato" behind when
// it is run, so a test can tell whether it was probed.
inline std::string ScriviFFmpegFinto(const std::filesystem::path& cartella, bool conDrawtext) {
    return ScriviProgrammaFinto(cartella, "ffmpeg",
                                std::string("touch \"$0.sondato\"\necho ' ... scale             V->V       Scale'\n") +
                                    (conDrawtext ? "echo ' T.. drawtext          V->V       Draw text'\n" : ""));
}

// The four programs the start needs, in one folder, each doing nothing.
inline void ScriviProgrammiAvvio(const std::filesystem::path& cartella) {
    ScriviFFmpegFinto(cartella, true);
    for (const char* nome : {"ffprobe", "ffplay", "fluidsynth"}) ScriviProgrammaFinto(cartella, nome, "exit 0");
}
