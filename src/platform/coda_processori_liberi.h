#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Work that renders' results make possible while other renders still run, each item waiting
// for a processor that no render takes: neither a render still to end, running in one of the
// slots or waiting for one, nor the work already running (counted by the caller). At least
// one processor is counted. With a processor for every render each item gets one as its
// render ends; with more renders, the last ones free theirs.
class TCodaProcessoriLiberi {
public:
    TCodaProcessoriLiberi(int32_t core, size_t slot, size_t render);

    // One render has ended, with its item ("" for none). The items to start now, in the order
    // they came.
    std::vector<std::string> RenderFinito(const std::string& voce, size_t lavoriInCorso);

    // The items still waiting, taken from the queue.
    std::vector<std::string> Rimaste();

private:
    size_t processori_;
    size_t slot_;
    size_t daFinire_;
    std::vector<std::string> attesa_;
};

}  // namespace platform
