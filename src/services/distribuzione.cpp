/*
 * Fills a record with built-in values and then lets the settings file override them one key at a
 * time. IndirizzoWeb is a separate check on a single address: LeggiDistribuzione does not apply
 * it, so the values come back as they were written, only trimmed.
 */
#include "services/distribuzione.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "services/cartelle.h"
#include "platform/file_ini.h"
#include "platform/testo_ascii.h"

namespace {

constexpr std::string_view kSezione = "Distribuzione";

// A missing or blank value returns before campo is touched, which keeps the built-in one; a
// setting therefore cannot empty a field that has a default. For "  abc " the first and last kept
// positions are 2 and 4, so 4 - 2 + 1 = 3 characters are copied.
void Leggi(const platform::FileIni& ini, std::string_view chiave, std::string& campo) {
    const std::string valore = ini.ReadString(kSezione, chiave, "");
    const size_t inizio = valore.find_first_not_of(" \t");
    if (inizio == std::string::npos) return;
    campo = valore.substr(inizio, valore.find_last_not_of(" \t") - inizio + 1);
}

// Only the characters of testo are lower-cased, so prefisso must be given in lower case.
bool IniziaCon(const std::string& testo, std::string_view prefisso) {
    if (testo.size() < prefisso.size()) return false;
    return std::equal(prefisso.begin(), prefisso.end(), testo.begin(), [](char a, char b) {
        return a == MinuscolaAscii(b);
    });
}

}  // namespace

TDistribuzione LeggiDistribuzione() {
    TDistribuzione d;
    d.IndirizzoVersione = "https://www.tobrisa.example/aggiornamenti/versione.txt";
    d.IndirizzoDownload = "https://www.tobrisa.example/download/";
    // No maker, mail or site address is built in: one that does not exist would be shown in
    // the About box and burned into every karaoke video. A distribution sets its own.
    d.AutoreNotarel = "Notarel";
    d.SorgenteNotarel = "https://www.tobrisa.example/notarel/";
    d.LicenzaStability = "https://stability.ai/community-license-agreement";
    d.TerminiGemma = "https://ai.google.dev/gemma/terms";
    d.UsoGemma = "https://ai.google.dev/gemma/prohibited_use_policy";
    try {
        const platform::FileIni ini(PercorsoIniPrincipale());
        Leggi(ini, "IndirizzoVersione", d.IndirizzoVersione);
        Leggi(ini, "IndirizzoDownload", d.IndirizzoDownload);
        Leggi(ini, "Produttore", d.Produttore);
        Leggi(ini, "EmailProduttore", d.EmailProduttore);
        Leggi(ini, "SitoProduttore", d.SitoProduttore);
        Leggi(ini, "AutoreNotarel", d.AutoreNotarel);
        Leggi(ini, "SorgenteNotarel", d.SorgenteNotarel);
        Leggi(ini, "IndirizzoPesi", d.IndirizzoPesi);
        Leggi(ini, "LicenzaStability", d.LicenzaStability);
        Leggi(ini, "TerminiGemma", d.TerminiGemma);
        Leggi(ini, "UsoGemma", d.UsoGemma);
    } catch (const std::exception&) {
        // An unreadable settings file leaves the built-in values.
    }
    return d;
}

bool IndirizzoWeb(const std::string& indirizzo) {
    size_t dopo = 0;
    if (IniziaCon(indirizzo, "https://")) {
        dopo = 8;
    } else if (IniziaCon(indirizzo, "http://")) {
        dopo = 7;
    } else {
        return false;
    }
    if (indirizzo.size() <= dopo || indirizzo[dopo] == '/') return false;
    // The unsigned char parameter matters: as signed values, UTF-8 bytes from 0x80 up would be
    // negative and be refused as blanks.
    return std::none_of(indirizzo.begin(), indirizzo.end(),
                        [](unsigned char c) { return c <= ' ' || c == 0x7F; });
}
