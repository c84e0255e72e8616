#include "platform/coda_processori_liberi.h"

#include <algorithm>
#include <utility>

namespace platform {

TCodaProcessoriLiberi::TCodaProcessoriLiberi(int32_t core, size_t slot, size_t render)
    : processori_(static_cast<size_t>(std::max(core, 1))), slot_(slot), daFinire_(render) {}

std::vector<std::string> TCodaProcessoriLiberi::RenderFinito(const std::string& voce, size_t lavoriInCorso) {
    if (daFinire_ > 0) --daFinire_;
    if (!voce.empty()) attesa_.push_back(voce);
    const size_t occupati = std::min(slot_, daFinire_) + lavoriInCorso;
    const size_t liberi = processori_ > occupati ? processori_ - occupati : 0;
    const auto fine = attesa_.begin() + static_cast<std::ptrdiff_t>(std::min(liberi, attesa_.size()));
    std::vector<std::string> ora(attesa_.begin(), fine);
    attesa_.erase(attesa_.begin(), fine);
    return ora;
}

std::vector<std::string> TCodaProcessoriLiberi::Rimaste() { return std::exchange(attesa_, {}); }

}  // namespace platform
