#pragma once
// Checks on the single-channel files of the per-channel preparation.
#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "analysis/isola_canale.h"
#include "analysis/midi_modificato.h"
#include "analysis/umanizza.h"
#include "analysis/mappa_eco.h"
#include "midi/traccia_midi.h"
#include "platform/casuale.h"
#include "platform/cartella_temp.h"
#include "platform/file_binario.h"

namespace file_canale {

// The track count of the header and the number of chunks that follow it (a last chunk cut
// short by the end of the file counts).
struct TStruttura {
    uint16_t Dichiarate = 0;
    int32_t Chunk = 0;
    bool Completa = false;  // whole chunks that end exactly at the end of the file
};

inline TStruttura Struttura(const std::string& nomeFile) {
    TStruttura s;
    std::vector<uint8_t> file;
    if (!platform::LeggiFileBinario(nomeFile, file) || file.size() < 14) return s;
    s.Dichiarate = static_cast<uint16_t>((file[10] << 8) | file[11]);
    size_t pos = 14;
    while (file.size() - pos >= 8) {
        const size_t n = (size_t{file[pos + 4]} << 24) | (size_t{file[pos + 5]} << 16) | (size_t{file[pos + 6]} << 8) | file[pos + 7];
        ++s.Chunk;
        if (file.size() - pos - 8 < n) return s;
        pos += 8 + n;
    }
    s.Completa = pos == file.size();
    return s;
}

// Note-ons with velocity above 0 per channel.
inline std::array<int64_t, 16> NoteAccese(const std::string& nomeFile) {
    std::array<int64_t, 16> n{};
    uint16_t divisione = 0;
    TArrayEventi eventi;
    if (!LeggiTutteTracceMidi(nomeFile, divisione, eventi)) return n;
    for (const TEventoMidi& e : eventi)
        if (e.Tipo == 0x90 && e.Dato2 > 0 && e.Canale < 16) ++n[e.Canale];
    return n;
}

// The channels that have any channel message.
inline std::set<int32_t> CanaliPresenti(const std::string& nomeFile) {
    std::set<int32_t> canali;
    uint16_t divisione = 0;
    TArrayEventi eventi;
    LeggiTutteTracceMidi(nomeFile, divisione, eventi);
    for (const TEventoMidi& e : eventi)
        if (e.Tipo < 0xF0) canali.insert(e.Canale);
    return canali;
}

// Meta and SysEx events other than end of track, as (tick, type, payload) text, in file order.
inline std::vector<std::string> EventiDiSistema(const std::string& nomeFile) {
    std::vector<std::string> righe;
    uint16_t divisione = 0;
    TArrayEventi eventi;
    LeggiTutteTracceMidi(nomeFile, divisione, eventi);
    OrdinaEventi(eventi);
    for (const TEventoMidi& e : eventi) {
        if (e.Tipo < 0xF0 || EFineTraccia(e)) continue;
        std::string riga = std::to_string(e.Tick) + ":" + std::to_string(e.Tipo) + "/" + std::to_string(e.TipoMeta) + ":";
        for (uint8_t b : e.Dati) riga += std::to_string(b) + ",";
        righe.push_back(riga);
    }
    return righe;
}

// The files of the private temporary folder.
inline std::set<std::string> FileTemporanei() {
    std::set<std::string> nomi;
    for (const auto& voce : std::filesystem::directory_iterator(platform::CartellaTemporanea())) nomi.insert(voce.path().string());
    return nomi;
}

// The three files of one channel's preparation, deleted with the object.
struct TFileCanale {
    std::string Isolato, Modificato, Umanizzato;
    bool IsolatoScritto = false, ModificatoScritto = false, UmanizzatoScritto = false;

    TFileCanale() = default;
    TFileCanale(const TFileCanale&) = delete;
    TFileCanale& operator=(const TFileCanale&) = delete;
    ~TFileCanale() {
        std::error_code errore;
        for (const std::string* nome : {&Isolato, &Modificato, &Umanizzato})
            if (!nome->empty()) std::filesystem::remove(*nome, errore);
    }
    bool Riuscita() const { return IsolatoScritto && ModificatoScritto && UmanizzatoScritto; }
};

// Isolates, modifies and humanises the channel as the render jobs do, the generator seeded
// with the main channel the channel echoes.
inline void PreparaCanale(const std::string& brano, int32_t canale, int32_t programma, int32_t trasposizione,
                          TFileCanale& f) {
    f.IsolatoScritto = IsolaCanaleMidi(brano, canale, f.Isolato);
    if (!f.IsolatoScritto) return;
    f.ModificatoScritto = CreaMidiModificato(f.Isolato, {}, trasposizione, f.Modificato, true);
    if (!f.ModificatoScritto) return;
    double ritardo = 0.0;
    platform::ImpostaSeme(SemeUmanizzazione(brano, CanaleEco(brano, canale, ritardo)));
    f.UmanizzatoScritto = ApplicaUmanizzazioneMidi(f.Modificato, f.Umanizzato, canale, canale == 9, programma, -999, -1, true,
                                             true, 15, false);
}

}  // namespace file_canale
