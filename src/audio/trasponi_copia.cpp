#include "audio/trasponi_copia.h"

#include "midi/passo_midi.h"

namespace {

bool SpostaNote(TFileMidiTracce& file, int32_t canale, int32_t semitoni) {
    for (TArrayEventi& traccia : file.Tracce) {
        for (TEventoMidi& e : traccia) {
            if ((!e.ENota() && e.Tipo != 0xA0) || e.Canale != canale) continue;
            const int32_t nota = e.Dato1 + semitoni;
            if (nota < 0 || nota > 127) return false;
            e.Dato1 = static_cast<uint8_t>(nota);
        }
    }
    return true;
}

}  // namespace

bool TrasponiCopia(const std::string& sorgente, const std::string& destinazione, int32_t canale,
                   int32_t semitoni) {
    if (canale < 0 || canale > 15) return false;
    TFileMidiTracce file;
    if (!LeggiFileMidiTracce(sorgente, file)) return false;
    const int formato = (file.Intestazione[8] << 8) | file.Intestazione[9];
    const bool codiceTempo = (file.Intestazione[12] & 0x80) != 0;
    if (formato > 1 || codiceTempo) return false;
    if (!SpostaNote(file, canale, semitoni)) return false;
    return ScriviUscitaPasso(destinazione, ScriviFileMidiTracce(file));
}
