#include <cstdio>
#include <filesystem>
#include <system_error>

#include "settings/famiglie_banchi.h"
#include "services/salva_ini.h"
#include "platform/file_ini.h"
#include "platform/testo_ascii.h"

namespace {

constexpr const char* kSezione = "SoundFontFamiglie";
constexpr size_t kChitarraAcustica = 3;
constexpr size_t kSynthLead = 10;
constexpr size_t kChitarraElettrica = 20;
constexpr size_t kSynthLeadGrave = 21;
constexpr size_t kChitarraPulita = 22;

std::string Chiave(const char* prefisso, size_t famiglia) {
    char numero[8];
    std::snprintf(numero, sizeof numero, "%02zu", famiglia);
    return std::string(prefisso) + numero;
}

bool FinisceConSf2(const std::string& percorso) {
    return percorso.size() >= 4 && MinuscoleAscii(percorso.substr(percorso.size() - 4)) == ".sf2";
}

void CopiaFamiglia(size_t da, size_t a, TSoundFontFamiglieArray& sfz, TSoundFontFamiglieArray& sf2,
                   TFamAttivoArray& attivi) {
    sfz[a] = sfz[da];
    sf2[a] = sf2[da];
    attivi[a] = attivi[da];
}

// The extra families that follow a parent while nothing of their own is stored.
bool SegueGenitore(size_t famiglia, const TSoundFontFamiglieArray& sfz, const TSoundFontFamiglieArray& sf2) {
    const auto uguale = [&](size_t genitore) { return sfz[famiglia] == sfz[genitore] && sf2[famiglia] == sf2[genitore]; };
    return (famiglia == kSynthLeadGrave && uguale(kSynthLead)) ||
           (famiglia == kChitarraPulita && uguale(kChitarraElettrica));
}

void ScriviOCancella(platform::FileIni& ini, const std::string& chiave, const std::string& valore) {
    if (!valore.empty()) {
        ini.WriteString(kSezione, chiave, valore);
    } else if (ini.ValueExists(kSezione, chiave)) {
        ini.DeleteKey(kSezione, chiave);
    }
}

}  // namespace

void CaricaFamiglieSfDoppie(const std::string& percorsoIni, TSoundFontFamiglieArray& sfz,
                            TSoundFontFamiglieArray& sf2, TFamAttivoArray& attivi) {
    sfz.fill({});
    sf2.fill({});
    attivi.fill(1);
    std::error_code errore;
    if (percorsoIni.empty() || !std::filesystem::exists(percorsoIni, errore)) return;

    const platform::FileIni ini(percorsoIni);
    std::array<bool, kNumeroFamiglieSf> senzaNulla{};
    for (size_t f = 0; f < static_cast<size_t>(kNumeroFamiglieSf); ++f) {
        sfz[f] = ini.ReadString(kSezione, Chiave("FamSFZ_", f), "");
        sf2[f] = ini.ReadString(kSezione, Chiave("FamSF2_", f), "");
        const std::string attivo = MinuscoleAscii(ini.ReadString(kSezione, Chiave("FamAttivo_", f), ""));
        if (sfz[f].empty() && sf2[f].empty()) {
            const std::string singolo = ini.ReadString(kSezione, Chiave("FamSF_", f), "");
            (FinisceConSf2(singolo) ? sf2[f] : sfz[f]) = singolo;
            senzaNulla[f] = singolo.empty();
        }
        if (attivo == "sf2") {
            attivi[f] = 2;
        } else if (attivo == "sfz") {
            attivi[f] = 1;
        } else {
            attivi[f] = (sfz[f].empty() && !sf2[f].empty()) ? 2 : 1;
        }
    }

    if (senzaNulla[kChitarraElettrica]) {
        sf2[kChitarraElettrica] = sf2[kChitarraAcustica];
        attivi[kChitarraElettrica] = 2;
    }
    if (senzaNulla[kSynthLeadGrave]) CopiaFamiglia(kSynthLead, kSynthLeadGrave, sfz, sf2, attivi);
    if (senzaNulla[kChitarraPulita]) CopiaFamiglia(kChitarraElettrica, kChitarraPulita, sfz, sf2, attivi);
}

void SalvaFamiglieSfDoppie(const std::string& percorsoIni, const TSoundFontFamiglieArray& sfz,
                           const TSoundFontFamiglieArray& sf2, const TFamAttivoArray& attivi) {
    if (percorsoIni.empty()) return;
    platform::FileIni ini(percorsoIni);
    TSoundFontFamiglieArray singoli;
    for (size_t f = 0; f < static_cast<size_t>(kNumeroFamiglieSf); ++f) {
        if (SegueGenitore(f, sfz, sf2)) {
            for (const char* prefisso : {"FamSFZ_", "FamSF2_", "FamAttivo_"}) ScriviOCancella(ini, Chiave(prefisso, f), "");
            continue;
        }
        ScriviOCancella(ini, Chiave("FamSFZ_", f), sfz[f]);
        ScriviOCancella(ini, Chiave("FamSF2_", f), sf2[f]);
        const bool sf2Attivo = attivi[f] == 2;
        ini.WriteString(kSezione, Chiave("FamAttivo_", f), sf2Attivo ? "sf2" : "sfz");
        const std::string& scelto = sf2Attivo ? sf2[f] : sfz[f];
        singoli[f] = !scelto.empty() ? scelto : (sf2Attivo ? sfz[f] : sf2[f]);
    }
    // The single-column keys that older versions read go after the two-column ones.
    for (size_t f = 0; f < static_cast<size_t>(kNumeroFamiglieSf); ++f) {
        ScriviOCancella(ini, Chiave("FamSF_", f), singoli[f]);
    }
    SalvaIni(ini);
}
