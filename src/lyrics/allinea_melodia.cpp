#include "lyrics/allinea_melodia.h"

#include <algorithm>
#include <cstdio>

#include "midi/evento_midi.h"

namespace {

constexpr int64_t kLimiteSpostamento = 3001;

std::string RigaLog(size_t numero, int64_t prima, int64_t dopo) {
    char testo[128];
    std::snprintf(testo, sizeof testo, "Riga %zu: %lld -> %lld ms (ritardo %lld ms)\n", numero,
                  static_cast<long long>(prima), static_cast<long long>(dopo), static_cast<long long>(dopo - prima));
    return testo;
}

}  // namespace

bool CanaleGuidaValido(int32_t canale) { return canale >= 0 && canale <= 15 && canale != kCanaleBatteria; }

TAttacchiMelodia AttacchiMelodia(const TArrayEventi& eventi, int32_t canaleGuida, const TMappaTempiTesti& tempi) {
    TAttacchiMelodia attacchi;
    if (!CanaleGuidaValido(canaleGuida)) return attacchi;
    for (const TEventoMidi& e : eventi) {
        if (e.ENotaOn() && e.Canale == canaleGuida) attacchi.push_back(TickInMs(tempi, e.Tick));
    }
    return attacchi;
}

std::string AllineaRigheMelodia(TRighe& righe, const TAttacchiMelodia& attacchi, int32_t canaleGuida) {
    std::string log = CanaleGuidaValido(canaleGuida) ? "Guida MIDI (1..16): " + std::to_string(canaleGuida + 1) + "\n"
                                                    : "Guida assente: tempi originali conservati.\n";
    for (size_t i = 0; i < righe.size(); ++i) {
        TRiga& riga = righe[i];
        if (riga.Pezzi.size() != 1 || !TestoCantatoMelodia(riga.Testo)) continue;
        int64_t limite = riga.Inizio + kLimiteSpostamento;
        if (i + 1 < righe.size()) limite = std::min(limite, righe[i + 1].Inizio);
        const int64_t nuovo = AttaccoFraseMelodia(attacchi, riga.Inizio, limite);
        log += RigaLog(i + 1, riga.Inizio, nuovo);
        riga.Inizio = riga.Fine = riga.Pezzi[0].Ms = nuovo;
    }
    return log;
}
