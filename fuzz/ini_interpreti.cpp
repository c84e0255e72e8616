// The interpreters of INI files that travel with a song or come from another machine: an
// entry of the song archive, the song's channel grid and options beside it, the global and
// per-song settings read together, and the audio-to-MIDI tool's settings.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "file_fuzz.h"
#include "platform/file_ini.h"
#include "services/archivio.h"
#include "services/sidecar.h"
#include "settings/impostazioni_effettive.h"
#include "transcription/impostazioni_audio_midi.h"

namespace {

void Archivio(const std::string& file) {
    const platform::FileIni archivio(file);
    LeggiRadice(file);
    for (const std::string& sezione : archivio.ReadSections())
        for (const auto& [chiave, valore] : archivio.ReadSectionValues(sezione)) {
            TVoceArchivio voce;
            DecodificaVoce(valore, voce);
            LeggiVoce(archivio, chiave, voce);
        }
}

void Brano(const std::string& midi, const std::string& ini) {
    std::string soundFont;
    int32_t volume = 0;
    TCanaliSidecarArray canali{};
    CaricaSidecarGriglia(midi, soundFont, volume, canali);
    CaricaSidecarSf2Globale(midi, soundFont);
    CaricaImpostazioniEffettive(ini, midi, false);
}

void AudioMidi(const std::string& ini, const std::string& midi) {
    const TVociVarianti voci{3, 4, 5};
    TImpostazioniGenerali generali;
    CaricaImpostazioniGenerali(ini, generali, voci);
    TImpostazioniBrano brano;
    CaricaImpostazioniBrano(ini, midi, brano, voci);
    LeggiDestinazioneMidi(ini, midi);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t dimensione) {
    const std::string& file = FileFuzz(dati, dimensione, ".ini");
    const std::string midi = CartellaFuzz() + "/brano.mid";
    ScriviFileFuzz(PercorsoSidecar(midi), dati, dimensione);
    try {
        Archivio(file);
        Brano(midi, file);
        AudioMidi(file, midi);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
