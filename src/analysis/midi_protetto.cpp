#include "analysis/midi_protetto.h"

#include <filesystem>
#include <system_error>

#include "analysis/proteggi_canto.h"
#include "analysis/stato_proteggi_canto.h"
#include "midi/nome_temp.h"

namespace {

namespace fs = std::filesystem;

// The one prepared copy of the run, and the inputs it was made from.
struct TCopiaProtetta {
    bool Valida = false;
    std::string Brano;
    int32_t Guida = -1;
    int64_t Eta = 0;
    int32_t Kit = -1;
    bool Asciutta = false;
    bool Proteggi = false;
    std::string File;  // empty when the song needed no change

    ~TCopiaProtetta() { Svuota(); }

    void Svuota() {
        std::error_code errore;
        if (!File.empty()) fs::remove(File, errore);
        File.clear();
        Valida = false;
    }

    bool Uguale(const std::string& brano, int32_t guida, int64_t eta, int32_t kit, bool asciutta, bool proteggi) const {
        std::error_code errore;
        return Valida && Brano == brano && Guida == guida && Eta == eta && Kit == kit && Asciutta == asciutta &&
               Proteggi == proteggi && (File.empty() || fs::exists(File, errore));
    }
};

// Used from the GUI thread alone, like the render set-up that asks for it.
TCopiaProtetta& Copia() {
    static TCopiaProtetta copia;
    return copia;
}

int64_t Eta(const std::string& percorso) {
    std::error_code errore;
    return fs::last_write_time(percorso, errore).time_since_epoch().count();
}

std::string NotaBatteria(int32_t kit, bool asciutta) {
    return "batteria: kit " + std::to_string(kit) + " (scelto dall'utente)" +
           (asciutta ? ", batteria senza riverbero" : "");
}

}  // namespace

std::string MidiProtettoPerCanali(const std::string& brano, bool proteggi, int32_t guida, std::string& messaggio) {
    messaggio.clear();
    const int32_t kit = StatoProteggiCanto().KitBatteriaGlobale;
    const bool asciutta = StatoProteggiCanto().BatteriaSenzaRiverbero;
    std::error_code errore;
    if (!(proteggi || kit >= 0 || asciutta) || brano.empty() || !fs::exists(brano, errore)) return brano;

    const int64_t eta = Eta(brano);
    TCopiaProtetta& cache = Copia();
    if (cache.Uguale(brano, guida, eta, kit, asciutta, proteggi)) return cache.File.empty() ? brano : cache.File;

    cache.Svuota();
    cache.Brano = brano;
    cache.Guida = guida;
    cache.Eta = eta;
    cache.Kit = kit;
    cache.Asciutta = asciutta;
    cache.Proteggi = proteggi;
    std::string lavoro = NomeFileTempUnico("zor_canto_src_", ".mid");
    if (!fs::copy_file(brano, lavoro, fs::copy_options::overwrite_existing, errore)) {
        fs::remove(lavoro, errore);
        // Left invalid, so the next call tries the copy again instead of rendering the song
        // without protection and kit for the rest of the run.
        return brano;
    }
    cache.Valida = true;

    bool cambiata = false;
    if (proteggi) cambiata = ApplicaProteggiCantoSuTemp(lavoro, brano, guida, true, messaggio);
    if ((kit >= 0 || asciutta) && ApplicaKitBatteriaSuTemp(lavoro, kit)) {
        cambiata = true;
        messaggio += (messaggio.empty() ? "" : "; ") + NotaBatteria(kit, asciutta);
    }
    if (!cambiata) {
        fs::remove(lavoro, errore);
        return brano;
    }
    cache.File = lavoro;
    return lavoro;
}

void LiberaMidiProtetto() { Copia().Svuota(); }
