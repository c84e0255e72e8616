/*
 * Keeps the song lists in INI files, working through one shared state that holds the file, its
 * songs root and its kind. Until ImpostaPercorsoArchivio has set a path, RegistraBrano, removal,
 * root change and import return without touching a file. Paths are shortened by PercorsoDaSalvare
 * on their way to the file and made full by PercorsoAssoluto on their way back. An entry's key
 * comes from its stored form, so the file and its root have to be switched together.
 */
#include "services/archivio.h"

#include <filesystem>
#include <system_error>

#include "services/archivio_media.h"
#include "services/cartelle.h"
#include "services/salva_ini.h"
#include "platform/file_semplici.h"

namespace {

constexpr const char* kBrani = "Brani";

bool FileRegolare(const std::string& percorso) {
    // With the error_code form, a path that cannot be examined answers false instead of throwing.
    std::error_code errore;
    return !percorso.empty() && std::filesystem::is_regular_file(percorso, errore);
}

// Puts the current archive back however the call that switched it ends.
class RipristinoStato {
public:
    RipristinoStato() : salvato_(StatoArchivio) {}
    ~RipristinoStato() { StatoArchivio = salvato_; }
    // A copy would write the saved state back a second time, at the end of its own life.
    RipristinoStato(const RipristinoStato&) = delete;
    RipristinoStato& operator=(const RipristinoStato&) = delete;

private:
    TStatoArchivio salvato_;
};

}  // namespace

TStatoArchivio StatoArchivio;

const std::array<std::string_view, 3> SuffissiSistemi = {"osx", "win", "lin"};

void ReimpostaStatoArchivio() { StatoArchivio = TStatoArchivio{}; }

void ImpostaPercorsoArchivio(const std::string& /*percorsoIni*/) {
    StatoArchivio.PercorsoArchivio = CartellaDatiZor() + NomeFileArchivio(arMidi, SuffissoSistema());
    // The root is read from the archive just chosen, since its relative entries mean nothing under
    // another root.
    StatoArchivio.RadiceBrani = LeggiRadice(StatoArchivio.PercorsoArchivio);
}

std::string PercorsoArchivioCorrente() { return StatoArchivio.PercorsoArchivio; }

void RegistraBrano(const std::string& percorso) {
    if (StatoArchivio.PercorsoArchivio.empty() || percorso.empty()) return;
    try {
        const std::string salvato = PercorsoDaSalvare(percorso);
        platform::FileIni archivio(StatoArchivio.PercorsoArchivio);
        TVoceArchivio voce;
        // A song not yet listed starts from 0, so its first use is stored as 1; one listed with 4
        // uses becomes 5.
        if (!LeggiVoce(archivio, salvato, voce)) voce = TVoceArchivio{salvato, {}, 0};
        ++voce.Utilizzi;
        voce.UltimoUso = AdessoLocale();
        archivio.WriteString(kBrani, ChiaveVoce(salvato), CodificaVoce(voce));
        SalvaIni(archivio);
    } catch (...) {
        // The archive is a convenience: a song is made whether or not it can be recorded.
    }
}

void RegistraMedia(const std::string& percorso, TFormatoArchivio formato) {
    if (!MediaValidoPerArchivio(percorso, formato)) return;
    try {
        // Built before the state is changed, so that it saves the caller's archive; its destructor
        // puts that back on return and when an exception leaves the block.
        RipristinoStato ripristino;
        StatoArchivio.FormatoCorrente = formato;
        StatoArchivio.PercorsoArchivio = CartellaDatiZor() + NomeFileArchivio(formato, SuffissoSistema());
        // RegistraBrano takes both file and root from the shared state, so both must point to this
        // kind's archive before the call.
        StatoArchivio.RadiceBrani = LeggiRadice(StatoArchivio.PercorsoArchivio);
        RegistraBrano(percorso);
    } catch (...) {
        // As for RegistraBrano, never a failure towards the caller.
    }
}

TArrayVociArchivio CaricaArchivio() {
    TArrayVociArchivio voci;
    if (!platform::Esiste(StatoArchivio.PercorsoArchivio)) return voci;
    const platform::FileIni archivio(StatoArchivio.PercorsoArchivio);
    for (const auto& [chiave, valore] : archivio.ReadSectionValues(kBrani)) {
        TVoceArchivio voce;
        if (!DecodificaVoce(valore, voce)) continue;
        voce.Percorso = PercorsoAssoluto(voce.Percorso, StatoArchivio.RadiceBrani);
        // A relative entry has no full path when there is no songs root, and is left out of the
        // list.
        if (!voce.Percorso.empty()) voci.push_back(std::move(voce));
    }
    return voci;
}

void RimuoviDaArchivio(const std::string& percorso) {
    if (StatoArchivio.PercorsoArchivio.empty() || percorso.empty()) return;
    platform::FileIni archivio(StatoArchivio.PercorsoArchivio);
    // The key is computed from the stored form, as when the entry was written; a key made from the
    // full path would miss songs under the root.
    archivio.DeleteKey(kBrani, ChiaveVoce(PercorsoDaSalvare(percorso)));
    SalvaIni(archivio);
}

void ImpostaRadiceBrani(const std::string& cartella) {
    if (StatoArchivio.PercorsoArchivio.empty()) return;
    // Loaded while the old root is still current, because that root turns the relative entries
    // into full paths.
    const TArrayVociArchivio voci = CaricaArchivio();
    std::string radice = cartella;
    if (!radice.empty() && radice.back() != '/') radice += '/';

    platform::FileIni archivio(StatoArchivio.PercorsoArchivio);
    // Stored paths change with the root and their keys with them, so the old lines would stay
    // beside the new ones if they were not erased.
    archivio.EraseSection(kBrani);
    // Set before the entries are rewritten, since PercorsoDaSalvare shortens against the root in
    // the shared state. With "/musica/" as root, "/musica/a.mid" is stored as "a.mid".
    StatoArchivio.RadiceBrani = radice;
    if (!radice.empty()) {
        archivio.WriteString("Config", "Radice", radice);
    } else {
        archivio.DeleteKey("Config", "Radice");
    }
    for (TVoceArchivio voce : voci) {
        voce.Percorso = PercorsoDaSalvare(voce.Percorso);
        archivio.WriteString(kBrani, ChiaveVoce(voce.Percorso), CodificaVoce(voce));
    }
    SalvaIni(archivio);
}

bool ImportaDaAltriSistemi(int32_t& importati, int32_t& nonImportabili) {
    importati = 0;
    nonImportabili = 0;
    if (StatoArchivio.PercorsoArchivio.empty()) return false;
    bool trovato = false;
    platform::FileIni archivio(StatoArchivio.PercorsoArchivio);
    const std::string& radice = StatoArchivio.RadiceBrani;
    for (std::string_view suffisso : SuffissiSistemi) {
        if (suffisso == SuffissoSistema()) continue;
        const std::string altro =
            CartellaDatiZor() + NomeFileArchivio(StatoArchivio.FormatoCorrente, std::string(suffisso));
        if (!platform::Esiste(altro)) continue;
        // Counts as found once the file exists, even if none of its entries can be used.
        trovato = true;
        for (const auto& [chiave, valore] : platform::FileIni(altro).ReadSectionValues(kBrani)) {
            TVoceArchivio voce;
            if (!DecodificaVoce(valore, voce)) continue;
            const std::string completo = PercorsoAssoluto(voce.Percorso, radice);
            // An absolute path belongs to the other system and is not taken over. Without a songs
            // root no entry qualifies, and outside the MIDI archive the medium must also have its
            // companion file.
            const bool importabile = PercorsoRelativo(voce.Percorso) && !radice.empty() && FileRegolare(completo) &&
                                     (StatoArchivio.FormatoCorrente == arMidi ||
                                      MediaValidoPerArchivio(completo, StatoArchivio.FormatoCorrente));
            if (!importabile) {
                ++nonImportabili;
            } else if (AggiungiVoceSeNuova(archivio, completo, voce.UltimoUso)) {
                ++importati;
            }
        }
    }
    SalvaIni(archivio);
    return trovato;
}
