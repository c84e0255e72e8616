/*
 * Stores channel render commands in a plain vector, searched in order by exact key. An entry
 * becomes usable once its MIDI has been copied, and it owns that copy: replacing the entry or
 * emptying the registry deletes the file. Pointers from CercaRenderParte lead into the vector, so
 * a later registration or a clear can invalidate them.
 */
#include "balance/registro_render.h"

#include <algorithm>
#include <filesystem>

#include "midi/evento_midi.h"
#include "midi/nome_temp.h"

namespace fs = std::filesystem;

namespace {

std::vector<TRenderParte> Registro;

void EliminaFile(const std::string& percorso) {
    if (percorso.empty()) return;
    std::error_code errore;
    fs::remove(percorso, errore);
}

int32_t IndiceArgomento(const std::vector<std::string>& argomenti, const std::string& valore) {
    const auto trovato = std::find(argomenti.begin(), argomenti.end(), valore);
    return trovato == argomenti.end() ? -1 : static_cast<int32_t>(trovato - argomenti.begin());
}

// A known key has its old copy deleted and its entry reset, a new key is appended; either way the
// entry comes back with Utilizzabile false. The reference holds until the vector next grows or is
// cleared.
TRenderParte& VoceDi(const std::string& chiave) {
    for (TRenderParte& voce : Registro) {
        if (voce.Chiave != chiave) continue;
        EliminaFile(voce.MidiTemp);
        voce = TRenderParte{};
        voce.Chiave = chiave;
        return voce;
    }
    Registro.push_back(TRenderParte{});
    Registro.back().Chiave = chiave;
    return Registro.back();
}

}  // namespace

void RegistraRenderParte(const std::string& eseguibile, const std::vector<std::string>& argomenti,
                         const std::string& midi, const std::string& chiave, int32_t canale, double guadagno,
                         bool motoreZero) {
    std::error_code errore;
    // Written as a negation, the gain test also turns away NaN.
    if (eseguibile.empty() || canale < 0 || canale > 15 || canale == kCanaleBatteria || !(guadagno > 0.0)) return;
    if (midi.empty() || !fs::is_regular_file(midi, errore)) return;
    const int32_t posMidi = IndiceArgomento(argomenti, midi);
    int32_t opzione = IndiceArgomento(argomenti, "-F");
    if (opzione < 0) opzione = IndiceArgomento(argomenti, "--wav");
    if (posMidi < 0 || opzione < 0 || static_cast<size_t>(opzione) + 1 >= argomenti.size()) return;

    // The checks come before this call, so a rejected command leaves an earlier entry of the same
    // key as it was.
    TRenderParte& voce = VoceDi(chiave);
    voce.MidiTemp = NomeFileTempUnico("zor_parte_render_", ".mid");
    if (!fs::copy_file(midi, voce.MidiTemp, fs::copy_options::overwrite_existing, errore)) {
        EliminaFile(voce.MidiTemp);
        voce.MidiTemp.clear();
        return;
    }
    voce.MidiOrigine = midi;
    voce.Eseguibile = eseguibile;
    voce.Parametri = argomenti;
    voce.Utilizzabile = true;
    voce.Canale = canale;
    voce.PosMidi = posMidi;
    // "-F" at index 4 puts the output at 5, an index the bound check above has already proved
    // valid.
    voce.PosUscita = opzione + 1;
    voce.Guadagno = guadagno;
    voce.MotoreZero = motoreZero;
}

void PulisciRenderParti() {
    for (const TRenderParte& voce : Registro) EliminaFile(voce.MidiTemp);
    Registro.clear();
}

const TRenderParte* CercaRenderParte(const std::string& chiave) {
    for (const TRenderParte& voce : Registro) {
        if (voce.Chiave == chiave) return &voce;
    }
    return nullptr;
}

bool DatiRenderParte(const std::string& chiave, int32_t& canale, std::string& bancoSfz, bool& motoreZero) {
    canale = -1;
    bancoSfz.clear();
    motoreZero = false;
    const TRenderParte* voce = CercaRenderParte(chiave);
    if (voce == nullptr || !voce->Utilizzabile) return false;
    canale = voce->Canale;
    motoreZero = voce->MotoreZero;
    const int32_t sfz = IndiceArgomento(voce->Parametri, "--sfz");
    // A trailing "--sfz" with no value leaves bancoSfz empty, and the call still succeeds.
    if (sfz >= 0 && static_cast<size_t>(sfz) + 1 < voce->Parametri.size()) {
        bancoSfz = voce->Parametri[static_cast<size_t>(sfz) + 1];
    }
    return true;
}
