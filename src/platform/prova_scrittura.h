#pragma once
#include <string>

namespace platform {

// Makes the folder with its missing parents and checks that a file can be created in it, by
// creating and deleting a scratch file: the only test that holds for every cause (a
// read-only disk, a folder of another user, a file where a folder should be) and for the
// superuser too. False with the system's reason in `motivo`.
bool CartellaScrivibile(const std::string& cartella, std::string& motivo);

}  // namespace platform
