/*
 * Keeps one record per pair of WAV and MIDI, filled from a render command's argument list, with
 * its shift, per-channel corrections and MIDI events. Registration finds both paths by their
 * flags, makes them full and looks the corrections up in CacheTuneCanali under the MIDI's path. A
 * copy finds a source record by its MIDI, registers the derived command and then lays the source's
 * corrections over it. All of this works on the shared RenderRegistrati without a lock.
 */
#include "soundfonts/registro_intonazione.h"

#include <algorithm>
#include <charconv>

#include "midi/evento_midi.h"
#include "platform/file_semplici.h"
#include "soundfonts/log_intonazione.h"

std::vector<TRenderTune> RenderRegistrati;

namespace {

int32_t Indice(const std::vector<std::string>& argomenti, const char* nome) {
    const auto it = std::find(argomenti.begin(), argomenti.end(), nome);
    return it == argomenti.end() ? -1 : static_cast<int32_t>(it - argomenti.begin());
}

// A flag that stands last has no value and gives -1, just as an absent one does: {"-F", "a.wav"}
// gives 1, {"-F"} gives -1.
int32_t Dopo(const std::vector<std::string>& argomenti, const char* nome) {
    const int32_t i = Indice(argomenti, nome);
    return i >= 0 && i + 1 < static_cast<int32_t>(argomenti.size()) ? i + 1 : -1;
}

// The whole text must be a number: "-12" gives -12, while "12.5", an empty text or an overflowing
// value gives 0.
int32_t Intero(const std::string& testo) {
    int32_t valore = 0;
    const auto [fine, errore] = std::from_chars(testo.data(), testo.data() + testo.size(), valore);
    return errore == std::errc() && fine == testo.data() + testo.size() ? valore : 0;
}

}  // namespace

TPosizioniRender PosizioniRender(const std::vector<std::string>& argomenti) {
    TPosizioniRender p;
    const auto n = static_cast<int32_t>(argomenti.size());
    if (Indice(argomenti, "--sfz") >= 0) {
        p.Sfz = true;
        p.Banco = Dopo(argomenti, "--sfz");
        p.Midi = Dopo(argomenti, "--midi");
    } else if (Indice(argomenti, "-F") >= 0) {
        p.Banco = n >= 2 ? n - 2 : -1;
        p.Midi = n >= 1 ? n - 1 : -1;
    }
    return p;
}

const TRenderTune* UltimoRenderRegistrato(const std::string& wav) {
    // Searched from the back because one WAV can have several records, one per MIDI. The pointer
    // leads into the vector, so a later registration can invalidate it.
    const auto r = std::find_if(RenderRegistrati.rbegin(), RenderRegistrati.rend(),
                                [&](const TRenderTune& x) { return x.Wav == wav; });
    return r == RenderRegistrati.rend() ? nullptr : &*r;
}

void RegistraRenderIntonazione(const std::vector<std::string>& argomenti, int32_t registro) {
    int32_t iMidi = -1, iWav = -1;
    if (Indice(argomenti, "--midi") >= 0) {
        iMidi = Dopo(argomenti, "--midi");
        iWav = Dopo(argomenti, "--wav");
    } else {
        iWav = Dopo(argomenti, "-F");
        iMidi = iWav >= 0 ? static_cast<int32_t>(argomenti.size()) - 1 : -1;
    }
    if (iMidi < 0 || iWav < 0) return;
    const std::string midi = platform::PercorsoCompleto(argomenti[static_cast<size_t>(iMidi)]);
    const std::string wav = platform::PercorsoCompleto(argomenti[static_cast<size_t>(iWav)]);
    auto it = std::find_if(RenderRegistrati.begin(), RenderRegistrati.end(),
                           [&](const TRenderTune& r) { return r.Wav == wav && r.Midi == midi; });
    if (it == RenderRegistrati.end()) it = RenderRegistrati.insert(RenderRegistrati.end(), TRenderTune{});
    it->Midi = midi;
    it->Wav = wav;
    it->Registro = registro;
    if (!LeggiMidiSicuro(midi, it->Divisione, it->Eventi))
        LogIntonazione("insieme: riferimento MIDI non disponibile: " + midi);
    // Kept to the end of the run for its notes, tempi and SysEx alone.
    SvuotaTestiMeta(it->Eventi);
    // Cleared first, so a record being updated keeps no old value for a channel the cache lacks.
    it->Correzioni.fill(0);
    if (!CacheTuneCanali) return;
    for (int32_t c = 0; c < 16; ++c) {
        // A key is the full MIDI path, "#" and the channel from 0 to 15, such as "/m/a.mid#9".
        const auto voce = CacheTuneCanali->find(midi + "#" + std::to_string(c));
        if (voce != CacheTuneCanali->end()) it->Correzioni[static_cast<size_t>(c)] = Intero(voce->second);
    }
}

void CopiaRegistroIntonazione(const std::vector<std::string>& sorgente, const std::vector<std::string>& destinazione,
                              const std::string& midi) {
    if (sorgente.empty() || destinazione.empty()) return;
    const std::string percorso = platform::PercorsoCompleto(midi.empty() ? sorgente.back() : midi);
    if (Indice(sorgente, "-F") < 0) return;
    const auto fonte = std::find_if(RenderRegistrati.begin(), RenderRegistrati.end(),
                                    [&](const TRenderTune& r) { return r.Midi == percorso; });
    if (fonte == RenderRegistrati.end()) return;
    // Taken by value before registering, since the insertion can move the vector's storage and
    // leave fonte dangling.
    const int32_t registro = fonte->Registro;
    const TTuneCanali correzioni = fonte->Correzioni;
    RegistraRenderIntonazione(destinazione, registro);
    const int32_t iWav = Dopo(destinazione, "-F");
    if (iWav < 0) return;
    const std::string wav = platform::PercorsoCompleto(destinazione[static_cast<size_t>(iWav)]);
    // Registration looked the corrections up under the destination's MIDI path, so the source's
    // must be written after it to prevail.
    for (TRenderTune& r : RenderRegistrati)
        if (r.Wav == wav) r.Correzioni = correzioni;
}
