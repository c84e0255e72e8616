#pragma once
#include <cstdint>
#include <exception>
#include <string>

// The launcher's choice of the interface language and its record of windows that failed to
// re-text themselves.

// The item of the language box at start (0 "Italiano", 1 "English"). A saved value (trimmed)
// decides alone: "English" exactly gives 1, anything else 0. Without one the locale decides:
// the first non-empty of LC_ALL, LC_MESSAGES and LANG, and LANGUAGE; "it" at the start of
// either (any case) gives 0, else any value gives 1, none at all 0.
int32_t IndiceLinguaAvvio(const std::string& salvata);

// Key "Lingua" of section "Impostazioni" of the global settings file, trimmed; "" when
// missing. Throws when the file exists but cannot be read.
std::string LeggiLinguaSalvata();

// Writes the item's text ("Italiano" or "English") back. Throws when the file cannot be
// read or written.
void SalvaLinguaScelta(const std::string& voce);

// Deletes the legacy "velisto.ini" of the home folder when it exists.
void CancellaVelistoIniLegacy();

// The class name of an exception as it was thrown ("std::runtime_error").
std::string NomeClasseErrore(const std::exception& errore);

// Appends "yyyy-mm-dd hh:nn:ss  accesso -> <tag>: <class>: <message>" to
// "cambio_lingua_errore.log" in the log folder. Failures are swallowed.
void RegistraErroreLingua(const std::string& finestra, const std::exception& errore);

// The English text when the language is English, else the Italian one.
std::string TestoLingua(const std::string& italiano, const std::string& inglese);
