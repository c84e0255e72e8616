#pragma once
#include <string>

#include "soundfonts/stima_frequenza.h"

// In-tune copies of .sfz banks. A bank is read, measured with probe notes through
// sfizz_render, each region whose notes sound a steady 3 to 40 cents off gets a corrected
// `tune`, the copy is verified by measuring again and kept in the data folder's
// "banchi_intonati" cache under the MD5 of the bank's path and expanded text. Banks that
// need nothing and banks whose correction failed are remembered there too (".ok", ".no"),
// so each bank is measured once. A run the user stopped leaves no verdict behind.
// Safe on worker threads: runs share only the cache folder (files named by their key).

// True only when `usare` names an in-tune copy (key + ".sfz" in the cache); otherwise
// `usare` is the bank given. `messaggio` tells the outcome for the caller's log.
bool BancoSfzIntonato(const std::string& banco, const std::string& sfizzRender, const std::string& ffmpeg,
                      std::string& usare, std::string& messaggio);

// Ascending, in place.
void OrdinaScarti(TScartiTune& scarti);

// The cache folder, with its separator.
std::string CartellaBanchiIntonati();
