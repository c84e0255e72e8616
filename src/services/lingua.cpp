/*
 * Keeps the language in one atomic; relaxed order suffices because no other data depends on it.
 */
#include "services/lingua.h"

#include <atomic>

namespace {

std::atomic<TLanguage> gLingua{langIT};

}  // namespace

void SetLanguage(TLanguage lingua) { gLingua.store(lingua, std::memory_order_relaxed); }

TLanguage GetLanguage() { return gLingua.load(std::memory_order_relaxed); }
