#include "transcription/copia_midi.h"

#include <filesystem>

#include "analysis/muta_canali.h"
#include "lyrics/maiuscole.h"
#include "midi/nome_temp.h"
#include "platform/file_semplici.h"
#include "services/lingua_avvio.h"

namespace fs = std::filesystem;

namespace {

std::string Sostituisci(std::string testo, const std::string& da, const std::string& a) {
    for (size_t i = testo.find(da); i != std::string::npos; i = testo.find(da, i + a.size())) {
        testo.replace(i, da.size(), a);
    }
    return testo;
}

void Elimina(const std::string& percorso) {
    std::error_code errore;
    fs::remove(percorso, errore);
}

std::string TestoBilanciamento(bool applicato, bool calcolato) {
    if (applicato) {
        return TestoLingua("Applicata alla copia la curva di volume archi 100/110 calcolata nel preascolto.",
                           "Applied the 100/110 string-volume curve from preview to the copy.");
    }
    return calcolato ? TestoLingua("La variante non coincide con il preascolto: applicati solo i volumi manuali per "
                                   "canale.",
                                   "The variant differs from the preview: only manual per-channel volumes were "
                                   "applied.")
                     : TestoLingua("Bilanciamento archi 100/110 non calcolato: la copia include solo le regolazioni "
                                   "MIDI selezionate.",
                                   "String 100/110 balancing was not calculated: the copy includes only the selected "
                                   "MIDI settings.");
}

// The copy itself once the working copy exists; the status text of the outcome.
std::string Variante(const TRichiestaCopiaMidi& r, const std::string& lavoro, int32_t silenziate,
                     const std::string& destinazione, std::string& risultato) {
    int32_t noteScartate = 0;
    if (!CreaMidiVariante(lavoro, r.Opzioni, risultato, noteScartate)) {
        return TestoLingua("Non è stato possibile applicare le opzioni alla variante MIDI.",
                           "Could not apply the selected options to the MIDI variant.");
    }
    const bool applicato = r.BilanciamentoValido && ApplicaBilanciamentoArchiMidi(risultato, r.CurveArchi);
    if (!r.NomeStile.empty()) {
        std::string conTesto;
        if (!AggiungiTestoStileMidi(risultato, r.NomeStile, conTesto)) {
            return TestoLingua("Non è stato possibile aggiungere lo stile ai metadati MIDI.",
                               "Could not add the style to the MIDI metadata.");
        }
        if (risultato != lavoro) Elimina(risultato);
        risultato = conTesto;
    }
    fs::copy_file(risultato, destinazione, fs::copy_options::overwrite_existing);
    std::string stato =
        r.Modifiche ? TestoLingua("Variante MIDI salvata. Note silenziate: " + std::to_string(silenziate) +
                                      ". Originale conservato.",
                                  "MIDI variant saved. Notes muted: " + std::to_string(silenziate) +
                                      ". Original preserved.")
                    : TestoLingua("Nessuna modifica selezionata: salvata una copia identica del MIDI.",
                                  "No changes selected: saved an identical copy of the MIDI.");
    stato += " " + TestoBilanciamento(applicato, r.BilanciamentoCalcolato);
    if (noteScartate >= 1) {
        const std::string n = std::to_string(noteScartate);
        stato += " " + TestoLingua("Avviso: rimosse " + n + " note fuori dal registro MIDI dopo la trasposizione.",
                                   "Warning: removed " + n + " notes outside the MIDI range after transposition.");
    }
    return stato;
}

}  // namespace

std::string NomeCopiaSuggerito(const std::string& sorgente, const std::string& nomeStile, bool modifiche) {
    std::string suffisso = "_copia";
    if (!nomeStile.empty()) {
        suffisso = "_" + Sostituisci(Sostituisci(Sostituisci(nomeStile, " / ", "-"), " ", "_"), "/", "-");
    } else if (modifiche) {
        suffisso = "_variante";
    }
    return fs::path(sorgente).stem().string() + suffisso + ".mid";
}

bool StessoPercorsoSenzaMaiuscole(const std::string& a, const std::string& b) {
    return MinuscoleUnicode(platform::PercorsoCompleto(a)) == MinuscoleUnicode(platform::PercorsoCompleto(b));
}

std::string SalvaCopiaMidi(const TRichiestaCopiaMidi& r, const std::string& destinazione) {
    const std::string lavoro = NomeFileTempUnico("zor_midi_variant_", ".mid");
    int32_t silenziate = 0;
    if (!r.Esclusi.empty()) {
        if (!SilenziaCanaliMidi(r.Sorgente, lavoro, r.Esclusi, silenziate)) {
            Elimina(lavoro);
            return TestoLingua("Non è stato possibile escludere i canali selezionati.",
                               "Could not exclude the selected channels.");
        }
    } else {
        fs::copy_file(r.Sorgente, lavoro);
    }
    std::string risultato = lavoro;
    std::string stato;
    try {
        stato = Variante(r, lavoro, silenziate, destinazione, risultato);
    } catch (...) {
        Elimina(lavoro);
        if (risultato != lavoro) Elimina(risultato);
        throw;
    }
    Elimina(lavoro);
    if (risultato != lavoro) Elimina(risultato);
    return stato;
}
