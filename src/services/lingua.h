#pragma once
#include <cstdint>

// The one interface language of the process. Every text is chosen at its point of use: the
// English wording when GetLanguage() is langEN, the Italian one otherwise.
enum TLanguage : int32_t { langIT = 0, langEN = 1 };

// Only the launcher changes the language, on the GUI thread; readers on any thread see the
// old or the new value, never a torn one.
void SetLanguage(TLanguage lingua);
TLanguage GetLanguage();
