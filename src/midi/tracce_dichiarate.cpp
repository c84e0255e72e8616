/*
 * Turns a MIDI file into one event list per declared track and back into bytes. ChunkDelFile is
 * the shared gate: it loads the bytes, checks the header and lists the chunks, and both the full
 * read and the cheap wholeness check start from it. ModificaTracce chains the read, the caller's
 * change and the write, and stops at the first step that returns false. No state outlives a call.
 */
#include "midi/tracce_dichiarate.h"

#include <algorithm>
#include <span>

#include "midi/chunk_midi.h"
#include "midi/traccia_midi.h"
#include "platform/cede_ui.h"
#include "platform/file_binario.h"
#include "services/lingua_avvio.h"

namespace {

// The file's bytes and the chunks its header declares; false when either cannot be had.
bool ChunkDelFile(const std::string& nomeFile, std::vector<uint8_t>& contenuto, std::vector<TChunkTraccia>& chunk) {
    if (nomeFile.empty() || !platform::LeggiFileBinario(nomeFile, contenuto)) return false;
    const std::span<const uint8_t> dati(contenuto);
    return HaIntestazioneMidi(dati) && ElencaChunkDichiarati(dati, chunk);
}

}  // namespace

bool LeggiTracceDichiarate(const std::string& nomeFile, TFileMidiTracce& file, TChunkOltreFine oltreFine) {
    file = TFileMidiTracce{};
    std::vector<uint8_t> contenuto;
    std::vector<TChunkTraccia> chunk;
    if (!ChunkDelFile(nomeFile, contenuto, chunk)) return false;
    // This copy checks no size itself; it relies on ChunkDelFile having accepted the 14-byte
    // header first.
    std::copy_n(contenuto.begin(), 14, file.Intestazione.begin());
    file.Tracce.resize(chunk.size());
    for (size_t i = 0; i < chunk.size(); ++i) {
        CedeUI();
        // The tracks parsed before the cut one stay in file, so a caller must go by the result and
        // not by the contents.
        if (chunk[i].Tagliato && oltreFine == TChunkOltreFine::cfErrore) return false;
        LeggiTraccia(chunk[i].Corpo, file.Tracce[i]);
    }
    return true;
}

bool TracceDichiarateIntere(const std::string& nomeFile) {
    std::vector<uint8_t> contenuto;
    std::vector<TChunkTraccia> chunk;
    return ChunkDelFile(nomeFile, contenuto, chunk) &&
           std::none_of(chunk.begin(), chunk.end(), [](const TChunkTraccia& c) { return c.Tagliato; });
}

// Repeats the checks of ChunkDelFile one at a time, in the same order, so that each failure gets
// its own sentence; a new condition there needs its counterpart here.
std::string MotivoMidiIlleggibile(const std::string& nomeFile) {
    std::vector<uint8_t> contenuto;
    if (nomeFile.empty() || !platform::LeggiFileBinario(nomeFile, contenuto))
        return TestoLingua("il file non si puo' leggere.", "the file cannot be read.");
    if (contenuto.empty()) return TestoLingua("il file e' vuoto (0 byte).", "the file is empty (0 bytes).");
    const std::span<const uint8_t> dati(contenuto);
    if (!HaIntestazioneMidi(dati))
        return TestoLingua("il file non comincia con l'intestazione MIDI \"MThd\".",
                           "the file does not start with the MIDI header \"MThd\".");
    std::vector<TChunkTraccia> chunk;
    if (!ElencaChunkDichiarati(dati, chunk)) {
        const std::string tracce = std::to_string(NumeroTracceIntestazione(dati));
        return TestoLingua("l'intestazione dichiara " + tracce + " tracce, ma il file finisce prima.",
                           "the header declares " + tracce + " tracks, but the file ends before them.");
    }
    return "";
}

// The header goes out exactly as read, so its track count holds only while Tracce keeps its size.
// The lists are not const because writing a track may sort them.
std::vector<uint8_t> ScriviTracceConCede(TFileMidiTracce& file) {
    std::vector<uint8_t> uscita(file.Intestazione.begin(), file.Intestazione.end());
    for (TArrayEventi& traccia : file.Tracce) {
        CedeUI();
        ScriviChunkTraccia(uscita, traccia);
    }
    return uscita;
}

bool ModificaTracce(const std::string& nomeIngresso, TChunkOltreFine oltreFine,
                    const std::function<bool(TFileMidiTracce&)>& modifica, std::vector<uint8_t>& uscita) {
    TFileMidiTracce file;
    if (!LeggiTracceDichiarate(nomeIngresso, file, oltreFine)) return false;
    // A false from modifica leaves uscita as the caller passed it.
    if (!modifica(file)) return false;
    uscita = ScriviTracceConCede(file);
    return true;
}
