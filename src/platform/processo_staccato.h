#pragma once
#include <string>
#include <vector>

namespace platform {

// Starts a program that lives on its own, such as the desktop's opener, which may stay for
// as long as the file manager or browser it started: it is neither waited for nor stopped,
// and it never stays behind as a zombie of this process, since it is started from a short-
// lived intermediate child that is collected at once (the program then belongs to init,
// which collects it when it ends). Started directly, never through a shell, in a session
// of its own, with standard input and output on /dev/null and the parent's environment.
// The path rules are those of Processo::Avvia. False, with `errore` set, when the program
// could not be found or started.
bool AvviaStaccato(const std::string& programma, const std::vector<std::string>& argomenti, std::string& errore);

}  // namespace platform
