/*
 * Produces a MIDI file holding one channel's messages, after optional corrections to that channel.
 * IsolaCanaleMidi chains the steps through temporary files, each reading the newest good one, and
 * hands the last to ScriviCanaleIsolato. That function copies the header and rewrites the chunks
 * in turn with a single TIsolamento, which filters the events and closes the notes still sounding.
 */
#include "analysis/isola_canale.h"

#include <array>
#include <exception>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "analysis/bend_larghi.h"
#include "analysis/flusso_midi.h"
#include "analysis/stato_eco.h"
#include "analysis/stonature.h"
#include "analysis/passi_eco.h"
#include "analysis/passi_frase.h"
#include "analysis/stato_ruoli_musicali.h"
#include "midi/nome_temp.h"
#include "midi/passo_midi.h"
#include "platform/file_binario.h"

namespace {

namespace fs = std::filesystem;


using TPassoCanale = std::function<bool(const std::string&, const std::string&, int32_t)>;

// One link of the chain: Attivo decides for the channel, then Passo reads its first path and
// writes its second. Prefisso starts the temporary file's name.
struct TPassoIsolamento {
    std::function<bool(int32_t canale)> Attivo;
    TPassoCanale Passo;
    const char* Prefisso;
};

// The array order is the running order, since a step works on what the earlier ones wrote. Attivo
// is asked during the run, so the static table still follows changes of the state it reads.
const std::array<TPassoIsolamento, 5>& PassiIsolamento() {
    static const std::array<TPassoIsolamento, 5> passi = {{
        {[](int32_t) { return StatoRuoliMusicali.FondiEcoAttivo; }, FondiEcoMidi, "eco_"},
        {[](int32_t c) { return StatoEcoSfasato().EcoSfasatoMain[static_cast<size_t>(c)] >= 0; }, RimuoviEcoSfasatoMidi,
         "ecosf_"},
        {[](int32_t) { return StatoRuoliMusicali.VibratoFinaliAttivo; }, VibratoFinaliMidi, "vib_"},
        {[](int32_t) { return StatoRuoliMusicali.FineFraseAttivo; }, FineFraseMidi, "fine_"},
        {[](int32_t) { return true; }, NeutralizzaBendLarghiMidi, "bend_"},
    }};
    return passi;
}

// Deletes the intermediate files of the chain however it ends.
struct TFileIntermedi {
    std::vector<std::string> Nomi;
    ~TFileIntermedi() {
        std::error_code errore;
        // The error_code overload reports a failure without throwing, which a destructor needs; a
        // listed name may have no file behind it.
        for (const std::string& nome : Nomi) fs::remove(nome, errore);
    }
};

// Reads the division from header bytes 12 and 13, so the caller must first check for 14 bytes: 01
// E0 gives 480. Zero, or a time-code division marked by the top bit, also gives 480.
uint16_t DivisioneIsolato(std::span<const uint8_t> file) {
    const uint16_t divisione = static_cast<uint16_t>((file[12] << 8) | file[13]);
    return divisione == 0 || (divisione & 0x8000) ? 480 : divisione;
}

struct TIsolamento {
    uint8_t Canale = 0;
    uint32_t RitardoFine = 1920;
    std::array<bool, 128> Suona{};  // not cleared between tracks

    // Closes the sounding notes, silences the channel and ends the track four beats later.
    void Chiudi(std::vector<uint8_t>& traccia, uint64_t attesa, const TEventoFlusso& fine) {
        for (size_t nota = 0; nota < Suona.size(); ++nota) {
            if (!Suona[nota]) continue;
            ScriviMessaggio(traccia, attesa, static_cast<uint8_t>(0x80 | Canale), static_cast<uint8_t>(nota), 0);
            // The pending delta belongs to the first message alone; the following ones fall on the
            // same tick.
            attesa = 0;
            Suona[nota] = false;
        }
        ScriviMessaggio(traccia, attesa, static_cast<uint8_t>(0xB0 | Canale), 123, 0);
        ScriviSistema(traccia, RitardoFine, fine);
    }

    // Appends the track's body to the file being written.
    void Traccia(std::vector<uint8_t>& traccia, std::span<const uint8_t> corpo, bool prima) {
        // One reset before the channel's first event: a reset at the start of every track
        // would wipe the tick-0 controllers that an earlier track set.
        if (prima) ScriviMessaggio(traccia, 0, static_cast<uint8_t>(0xB0 | Canale), 121, 0);
        bool tenuto = false;
        uint64_t attesa = 0;
        TLettoreFlusso lettore{corpo};
        TEventoFlusso e;
        while (lettore.Leggi(e)) {
            // Deltas of dropped events add up here: a dropped one of 100 followed by a kept one of
            // 20 is written with 120, so the kept events stay at their ticks.
            attesa += e.Delta;
            if (e.EFineTraccia()) {
                Chiudi(traccia, attesa, e);
                return;
            }
            if (!e.ESistema() && e.Canale() != Canale) continue;
            if (e.ESistema()) {
                ScriviSistema(traccia, attesa, e);
            } else {
                ScriviMessaggio(traccia, attesa, e.Stato, e.Dato1, e.Dato2);
                if (e.ENotaOn()) Suona[e.Dato1] = true;
                else if (e.ENotaOff()) Suona[e.Dato1] = false;
            }
            attesa = 0;
            tenuto = true;
        }
        // A chunk that kept nothing is still written, closed, so that the header's track
        // count stays true and later readers take the file.
        if (!tenuto) {
            TEventoFlusso fine;
            fine.Stato = 0xFF;
            fine.TipoMeta = 0x2F;
            ScriviSistema(traccia, 0, fine);
        }
    }
};

}  // namespace

bool IsolaCanaleMidi(const std::string& sorgente, int32_t canale, std::string& isolato) {
    isolato.clear();
    if (canale < 0 || canale > 15) return false;
    TFileIntermedi intermedi;
    std::string corrente = sorgente;
    if (canale != kCanaleBatteria) {
        std::string corretto;
        if (CorreggiStonatureMidi(corrente, canale, corretto)) corrente = corretto;
        // Listed even when the correction returned false, as a file may already have been named.
        if (!corretto.empty()) intermedi.Nomi.push_back(corretto);
        for (const TPassoIsolamento& passo : PassiIsolamento()) {
            if (!passo.Attivo(canale)) continue;
            const std::string uscita = NomeFileTempUnico(passo.Prefisso, ".mid");
            // Listed before the step runs, so that the output of a step that fails or throws is
            // removed too.
            intermedi.Nomi.push_back(uscita);
            // A step that returns false is passed over: the next one reads the same input.
            if (passo.Passo(corrente, uscita, canale)) corrente = uscita;
        }
    }
    // The isolated copy is written before intermedi is destroyed, so corrente still exists while
    // it is read.
    return ScriviCanaleIsolato(corrente, canale, isolato);
}

bool ScriviCanaleIsolato(const std::string& sorgente, int32_t canale, std::string& isolato) {
    isolato = NomeFileTempUnico("isolated_ch" + std::to_string(canale) + "_", ".mid");
    if (canale < 0 || canale > 15) return false;
    try {
        std::vector<uint8_t> dati;
        if (!platform::LeggiFileBinario(sorgente, dati)) return false;
        const std::span<const uint8_t> file(dati);
        if (file.size() < 14 || file[0] != 'M' || file[1] != 'T' || file[2] != 'h' || file[3] != 'd') return false;
        const uint16_t tracce = static_cast<uint16_t>((file[10] << 8) | file[11]);
        // The 14 header bytes are copied as they are, so format, track count and division stay
        // those of the source.
        std::vector<uint8_t> uscita(file.begin(), file.begin() + 14);
        RiservaCopiaFlusso(uscita, file.size(), tracce);
        TIsolamento isolamento;
        isolamento.Canale = static_cast<uint8_t>(canale);
        // Four beats: a division of 96 gives 384 ticks.
        isolamento.RitardoFine = 4u * DivisioneIsolato(file);
        size_t pos = 14;
        for (uint16_t t = 0; t < tracce; ++t) {
            std::span<const uint8_t> corpo;
            if (!ProssimoChunk(file, pos, corpo)) return false;
            ScriviChunkInPosto(uscita, [&](std::vector<uint8_t>& f) { isolamento.Traccia(f, corpo, t == 0); });
        }
        return ScriviUscitaPasso(isolato, uscita);
    } catch (const std::exception&) {
        return false;
    }
}
