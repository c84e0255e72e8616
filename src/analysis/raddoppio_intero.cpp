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

// One output of the doubling from a read of its own: the song's events are held once at a
// time, each version written before the next is read (a huge text or SysEx event would
// otherwise be in memory three times over).
bool ScriviVersione(const std::string& nomeLavoro, const char* prefisso, const TSceltaIntera& scelta,
                    void (*riscrivi)(TFileMidiTracce&, const TSceltaIntera&), std::string& nomeUscita) {
    TFileMidiTracce file;
    if (!LeggiFileTracceProteggi(nomeLavoro, file)) return false;
    riscrivi(file, scelta);
    return ScriviRaddoppio(prefisso, file, nomeUscita);
}

}  // namespace

bool ApplicaRaddoppioMidiIntero(std::string& nomeLavoro, std::string& nomeOmbre) {
    nomeOmbre.clear();
    std::error_code errore;
    if (!std::filesystem::exists(nomeLavoro, errore)) return false;
    TFattiCanaliRaddoppio fatti;
    {
        TFileMidiTracce letto;
        if (!LeggiFileTracceProteggi(nomeLavoro, letto)) return false;
        fatti = FattiCanaliRaddoppio(letto.Tracce);
    }
    // The song's tracks are gone before the role map, which reads its own source, is asked.
    TSceltaIntera scelta;
    if (!Scegli(fatti, scelta)) return false;

    std::string nomePrincipale, nomeOmbra;
    if (!ScriviVersione(nomeLavoro, "zor_radd_main_", scelta, Principale, nomePrincipale)) return false;
    if (!ScriviVersione(nomeLavoro, "zor_radd_ombre_", scelta, Ombre, nomeOmbra)) {
        std::filesystem::remove(nomePrincipale, errore);
        return false;
    }
    std::filesystem::remove(nomeLavoro, errore);
    nomeLavoro = nomePrincipale;
    nomeOmbre = nomeOmbra;
    return true;
}
