// The per-channel byte-stream writers of a render: the isolated channel (alone and after the
// channel's correction passes), the song with its muted channels, transposition and level
// balance, and the humanised rewrite, for a melodic channel and the drums.
#include <cstddef>
#include <cstdint>
#include <span>

#include "analysis/confini_pedale.h"
#include "analysis/isola_canale.h"
#include "analysis/midi_modificato.h"
#include "analysis/riscrittura_umanizzata.h"
#include "file_fuzz.h"
#include "platform/file_semplici.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    const std::string& file = FileFuzz(dati, dimensione, ".mid");
    const int32_t canale = dimensione > 0 ? dati[0] & 0x0F : 0;
    // The writers name their temporary output before reading: it is removed whatever happened.
    for (const int32_t c : {canale, 9}) {
        std::string isolato;
        ScriviCanaleIsolato(file, c, isolato);
        platform::Elimina(isolato);
    }
    std::string isolato;
    IsolaCanaleMidi(file, canale, isolato);
    platform::Elimina(isolato);
    const int32_t muti[] = {canale};
    std::string modificato;
    CreaMidiModificato(file, std::span<const int32_t>(muti), 5, modificato, true);
    platform::Elimina(modificato);
    TRiscritturaUmanizzata r;
    r.Canale = canale;
    r.Batteria = canale == 9;
    r.Programma = 30;
    r.AntiMolla = true;
    r.SogliaAntiMolla = 40;
    TConfiniPedale confini;
    AggiungiConfinePedale(confini, canale, 64, 120);
    const std::string uscita = file + ".umanizzato.mid";
    RiscriviUmanizzato(file, uscita, r, confini);
    platform::Elimina(uscita);
    return 0;
}
