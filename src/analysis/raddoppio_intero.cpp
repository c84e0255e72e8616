#include <array>
#include <filesystem>
#include <system_error>

#include "analysis/raddoppio.h"
#include "analysis/raddoppio_eventi.h"
#include "midi/evento_midi.h"
#include "platform/cede_ui.h"

namespace {


struct TSceltaIntera {
    std::array<bool, 16> Scelto{};
    std::array<TPianoRaddoppio, 16> Piano{};
};

bool Scegli(const TFattiCanaliRaddoppio& fatti, TSceltaIntera& scelta) {
    std::array<bool, 16> abilitato{};
    for (int32_t c = 0; c < 16; ++c) {
        int32_t stonatura = 0, livello = 0, gruppo = 0;
        const int32_t programma = fatti.PrimoProgramma[c];
        abilitato[c] = c != kCanaleBatteria && fatti.HaNote[c] && !ProgrammaEscluso(programma) &&
                       RuoloConsenteRaddoppio(c) && RaddoppioSpec(programma, stonatura, livello, gruppo);
    }
    RaddoppioScegliCanali(fatti.PrimoProgramma, abilitato, scelta.Scelto);
    bool qualcuno = false;
    for (int32_t c = 0; c < 16; ++c) {
        if (!scelta.Scelto[c]) continue;
        scelta.Piano[c] = PianoRaddoppio(c, fatti.PrimoProgramma[c], fatti.PrimoPan[c]);
        qualcuno = true;
    }
    return qualcuno;
}

// The chosen channels turned down to 84 and panned, each set up once in its first track.
void Principale(TFileMidiTracce& file, const TSceltaIntera& scelta) {
    std::array<bool, 16> impostato{};
    for (TArrayEventi& traccia : file.Tracce) {
        CedeUI();
        RinumeraOrdini(traccia);
        TArrayEventi impostazioni;
        for (TEventoMidi& e : traccia) {
            if (!e.EMessaggioCanale() || !scelta.Scelto[e.Canale]) continue;
            const uint8_t c = e.Canale;
            const TPianoRaddoppio& p = scelta.Piano[c];
            RiscriviControllo(e, kLivelloPrincipale, p.AlCentro, p.PanPrincipale, false);
            if (impostato[c]) continue;
            impostato[c] = true;
            AggiungiImpostazione(impostazioni, c, 0, kLivelloPrincipale, p.AlCentro, p.PanPrincipale);
        }
        traccia.insert(traccia.end(), impostazioni.begin(), impostazioni.end());
    }
}

// Only the chosen channels, as shadows, beside every meta and system event of the song.
void Ombre(TFileMidiTracce& file, const TSceltaIntera& scelta) {
    std::array<bool, 16> impostato{};
    for (TArrayEventi& traccia : file.Tracce) {
        TArrayEventi nuova, impostazioni;
        for (TEventoMidi& e : traccia) {
            CedeUI();
            if (!e.EMessaggioCanale()) {
                if (e.Tipo >= 0xF0) nuova.push_back(std::move(e));
                continue;
            }
            const uint8_t c = e.Canale;
            if (!scelta.Scelto[c]) continue;
            const TPianoRaddoppio& p = scelta.Piano[c];
            RiscriviControllo(e, p.LivelloOmbra, p.AlCentro, p.PanOmbra, true);
            nuova.push_back(std::move(e));
            if (impostato[c]) continue;
            impostato[c] = true;
            AggiungiImpostazione(impostazioni, c, p.Stonatura, p.LivelloOmbra, p.AlCentro, p.PanOmbra);
        }
        nuova.insert(nuova.end(), impostazioni.begin(), impostazioni.end());
        traccia = std::move(nuova);
    }
}

}  // namespace

bool ApplicaRaddoppioMidiIntero(std::string& nomeLavoro, std::string& nomeOmbre) {
    nomeOmbre.clear();
    std::error_code errore;
    TFileMidiTracce principale;
    if (!std::filesystem::exists(nomeLavoro, errore) || !LeggiFileTracceProteggi(nomeLavoro, principale)) return false;
    TSceltaIntera scelta;
    if (!Scegli(FattiCanaliRaddoppio(principale.Tracce), scelta)) return false;
    // The shadows start as the same song: a copy of the tracks read, not a second read of
    // the file beside them.
    TFileMidiTracce ombre = principale;
    Principale(principale, scelta);
    Ombre(ombre, scelta);

    std::string nomePrincipale, nomeOmbra;
    if (!ScriviRaddoppio("zor_radd_main_", principale, nomePrincipale)) return false;
    if (!ScriviRaddoppio("zor_radd_ombre_", ombre, nomeOmbra)) {
        std::filesystem::remove(nomePrincipale, errore);
        return false;
    }
    std::filesystem::remove(nomeLavoro, errore);
    nomeLavoro = nomePrincipale;
    nomeOmbre = nomeOmbra;
    return true;
}
