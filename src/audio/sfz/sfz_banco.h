#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/sfz/sfz_avvisi.h"
#include "audio/sfz/sfz_campione.h"
#include "audio/sfz/sfz_regione.h"

// A whole bank ready to play: its regions, the samples they name (decoded on first use, so
// a large bank costs only what a song plays) and the lookups of a note-on.

struct TSlotCampioneSfz {
    std::string Percorso;
    bool Tentato = false;  // decoded, or failed, once already
    bool Valido = false;
    TCampioneSfz Dati;
};

struct TBancoSfz {
    std::vector<TRegioneSfz> Regioni;
    std::vector<size_t> SlotRegione;  // per region, into Campioni
    std::vector<TSlotCampioneSfz> Campioni;
    // Per key, the regions whose key range holds it: attack and release triggers apart.
    std::array<std::vector<uint32_t>, 128> AttacchiPerTasto;
    std::array<std::vector<uint32_t>, 128> RilasciPerTasto;
    std::array<bool, 128> TastoKeyswitch{};  // inside some region's sw_lokey..sw_hikey or sw_last range
    int KeyswitchIniziale = -1;              // the first sw_default
    std::array<bool, 128> CcModulato{};      // some region's modulation reads this controller
};

// Reads the bank. Sample paths are relative to the bank file's folder, under default_path.
// A region whose sample file is missing is skipped with a warning; false, with `errore`,
// when the file cannot be read or no region is left to play.
bool CaricaBancoSfz(const std::string& percorso, TBancoSfz& banco, TAvvisiSfz& avvisi, std::string& errore);

// The decoded sample of a region, decoded now on its first use; nullptr (and one warning)
// when the file does not decode.
const TCampioneSfz* CampioneRegioneSfz(TBancoSfz& banco, size_t regione, TAvvisiSfz& avvisi);
