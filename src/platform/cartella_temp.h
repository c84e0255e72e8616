#pragma once
#include <sys/types.h>

#include <string>

namespace platform {

// The process's private temporary folder, with a trailing '/'. Made on first use under
// $TMPDIR (or /tmp) with mode 0700 and removed with everything in it when the process exits.
// Its name, "tobrisa-" + MarcaCorsa of this process + "-" + six characters, tells which run
// it belongs to, so that a later run can remove it when this one was killed and could not
// (RimuoviCartelleTemporaneeOrfane runs before the folder is made).
// Throws std::runtime_error when it cannot be made.
const std::string& CartellaTemporanea();

// A new folder of its own inside it, named prefisso + six characters no other folder holds,
// with a trailing '/'. Throws std::runtime_error when it cannot be made.
std::string NuovaCartellaTemporanea(const std::string& prefisso);

// "<pid>-<start time>" of a running process, the start time in clock ticks since boot as the
// kernel gives it, so that a process id handed on to a new process does not match; "" when
// there is no such process.
std::string MarcaCorsa(pid_t pid);

// Removes the private temporary folders under `sotto` (ending in '/') of runs whose process
// is gone, with everything in them. Folders of running processes, of other users and without
// a run's mark are left alone.
void RimuoviCartelleTemporaneeOrfane(const std::string& sotto);

}  // namespace platform
