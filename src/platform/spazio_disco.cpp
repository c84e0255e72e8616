/*
 * Asks statvfs about the path's file system and turns its block count into bytes; byte is written
 * only on success.
 */
#include "platform/spazio_disco.h"

#include <sys/statvfs.h>

namespace platform {

bool SpazioLiberoByte(const std::string& percorso, uint64_t& byte) {
    struct statvfs s {};
    if (percorso.empty() || statvfs(percorso.c_str(), &s) != 0) return false;
    byte = static_cast<uint64_t>(s.f_bavail) * static_cast<uint64_t>(s.f_frsize);
    return true;
}

}  // namespace platform
