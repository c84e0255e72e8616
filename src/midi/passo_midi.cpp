/*
 * Carries a MIDI pass from input file to output file. LeggiFileMidiTracce turns the input into
 * event lists that a pass can edit, ScriviFileMidiTracce turns them back into bytes, and
 * EseguiPassoMidi stores the bytes a callback builds under a fresh temporary name. Failures,
 * exceptions in the callback included, reach the caller of EseguiPassoMidi as false.
 */
#include "midi/passo_midi.h"

#include <algorithm>

#include "midi/nome_temp.h"
#include "midi/traccia_midi.h"
#include "midi/chunk_midi.h"
#include "platform/file_binario.h"

bool ScriviUscitaPasso(const std::string& nomeUscita, const std::vector<uint8_t>& contenuto) {
    return platform::ScriviFileBinario(nomeUscita, contenuto);
}

bool EseguiPassoMidi(const std::string& prefisso, std::string& nomeUscita,
                     const std::function<bool(std::vector<uint8_t>&)>& costruisci) {
    try {
        std::vector<uint8_t> contenuto;
        if (!costruisci(contenuto)) return false;
        const std::string nome = NomeFileTempUnico(prefisso, ".mid");
        if (!ScriviUscitaPasso(nome, contenuto)) return false;
        // Set only after the write succeeded, so on failure the caller's string keeps its old
        // value.
        nomeUscita = nome;
        return true;
    } catch (...) {
        return false;
    }
}

bool LeggiFileMidiTracce(const std::string& nomeFile, TFileMidiTracce& file, TChunkOltreFine oltreFine) {
    // Drops what the caller's object held before; with cfErrore a false result can still leave the
    // tracks read so far.
    file = TFileMidiTracce{};
    std::vector<uint8_t> contenuto;
    if (nomeFile.empty() || !platform::LeggiFileBinario(nomeFile, contenuto)) return false;
    const std::span<const uint8_t> dati(contenuto);
    if (!HaIntestazioneMidi(dati)) return false;
    std::copy_n(contenuto.begin(), 14, file.Intestazione.begin());
    for (const TChunkTraccia& chunk : ElencaChunkTracce(dati)) {
        if (chunk.Tagliato && oltreFine == TChunkOltreFine::cfErrore) return false;
        file.Tracce.emplace_back();
        LeggiTraccia(chunk.Corpo, file.Tracce.back());
    }
    return true;
}

std::vector<uint8_t> ScriviFileMidiTracce(TFileMidiTracce& file) {
    std::vector<uint8_t> uscita(file.Intestazione.begin(), file.Intestazione.end());
    for (TArrayEventi& traccia : file.Tracce) ScriviChunkTraccia(uscita, traccia);
    return uscita;
}
