#pragma once
#include <ostream>

#include "soundfonts/cache_qualita_sf.h"
#include "soundfonts/qualita_sf.h"

// A failed comparison of two measures shows their fields as the cache writes them.
inline void PrintTo(const TQualitaSF& q, std::ostream* os) { *os << ValoreQualitaCache(q); }
