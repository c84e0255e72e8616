// The two tables kept about banks between runs: the tuning table (intonazione_banchi.tsv) and
// the quality cache. The input is the value of the line whose key names an existing bank,
// followed by any further lines, so that the values are read as a lookup reads them.
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <string>

#include "file_fuzz.h"
#include "services/cartelle.h"
#include "soundfonts/cache_qualita_sf.h"
#include "soundfonts/tabella_intonazione_banchi.h"

namespace {

struct TPosti {
    std::string Banco, Tabella, Cache;
};

// The data folder moves into the fuzz folder before anything asks for it.
const TPosti& Posti() {
    static const TPosti posti = [] {
        TPosti p;
        setenv("HOME", CartellaFuzz().c_str(), 1);
        setenv("XDG_MUSIC_DIR", (CartellaFuzz() + "/Music").c_str(), 1);
        AzzeraCartelleZor();
        p.Banco = CartellaFuzz() + "/banco.sf2";
        const uint8_t riff[] = {'R', 'I', 'F', 'F'};
        ScriviFileFuzz(p.Banco, riff, sizeof riff);
        p.Tabella = PercorsoIntonazioneBanchi();
        p.Cache = CartellaFuzz() + "/" + kNomeCacheQualitaSF;
        return p;
    }();
    return posti;
}

void Scrivi(const std::string& file, const std::string& testa, const uint8_t* dati, size_t dimensione) {
    std::string testo = testa;
    testo.append(reinterpret_cast<const char*>(dati), dimensione);
    ScriviFileFuzz(file, reinterpret_cast<const uint8_t*>(testo.data()), testo.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    const TPosti& p = Posti();
    Scrivi(p.Tabella, ChiaveIntonazioneBanco(p.Banco, 0) + "\t", dati, dimensione);
    AzzeraTabellaIntonazioneBanchi();
    double media = 0, dispersione = 0;
    int32_t conteggio = 0;
    CercaIntonazioneBanco(p.Banco, 0, media, dispersione, conteggio);
    BancoIntonatoPerFamiglia(p.Banco, 0, 5, 10);

    ReimpostaStatoQualitaSF();
    StatoQualitaSF.SFQualitaCacheFile = p.Cache;
    Scrivi(p.Cache, "ZORSFQ1\n" + ChiaveCacheQualita(p.Banco, "F0") + "\t", dati, dimensione);
    TQualitaSF qualita;
    SfCacheCerca(p.Banco, "F0", qualita);
    bool gm = false;
    SfCacheCercaEgm(p.Banco, gm);
    QualitaDaValoreCache(std::string(reinterpret_cast<const char*>(dati), dimensione), qualita);
    return 0;
}
