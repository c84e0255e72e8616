#pragma once
#include <string>

// Addresses and names that belong to a distribution of the suite rather than to its code.
// Each may be set in section "Distribuzione" of the global settings file (key = field name);
// a missing or empty key gives the built-in value.
struct TDistribuzione {
    std::string IndirizzoVersione;  // the version file fetched by the update check
    std::string IndirizzoDownload;  // the page offered when an update exists
    std::string Produttore;       // the maker, its mail and its site: empty unless set
    std::string EmailProduttore;
    std::string SitoProduttore;   // also the second line of a karaoke video's end credits
    std::string AutoreNotarel;
    std::string SorgenteNotarel;   // public repository of the transcription tool
    // The AI model weights server, its path ending in "/zor_pesi". None is built in: the engine
    // installed here needs no weights, and a distribution that ships a model names its server.
    std::string IndirizzoPesi;
    std::string LicenzaStability;  // the three licence pages of the AI models
    std::string TerminiGemma;
    std::string UsoGemma;
};

// Reads the global settings file; an unreadable file gives the built-in values. GUI thread.
TDistribuzione LeggiDistribuzione();

// Only web addresses are handed to the programs that fetch or open them, so that no value
// can be read as an option or name a local file: "http://" or "https://" (any case) followed
// by a host, without blanks or control characters.
bool IndirizzoWeb(const std::string& indirizzo);
