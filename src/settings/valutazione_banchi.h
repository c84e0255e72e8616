#pragma once
#include <cstdint>
#include <string>

// The overall verdict on a bank from the bank tuning table, at 8 cents of mean and 8 cents of
// dispersion: -1 not measured (or no such file), 1 in tune, 0 out of tune. An .sf2 bank is
// out of tune with 3 or more families off; stonate counts them and testo names them with
// their mean ("Pianoforte (+12 cent), ..."); an .sfz bank is judged as a whole ("(SFZ)").
int32_t ValutaBancoGlobale(const std::string& banco, int32_t& misurate, int32_t& stonate, std::string& testo);
