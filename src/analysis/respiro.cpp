/*
 * Runs the breath phrasing on a whole file and manages its temporary results. GeneraRespiroMidi
 * reads the tracks, collects tempo and program facts from all of them, seeds the generator and
 * phrases track after track; RespiroFiatiMidi then tries to cap the peaks, and
 * ApplicaRespiroSuTemp swaps the result in for the working file. The generator is shared by the
 * tracks, so their order is part of what makes a render repeatable.
 */
#include "analysis/respiro.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "analysis/respiro_tracce.h"
#include "analysis/limita_punte.h"
#include "analysis/tracce_proteggi.h"
#include "midi/nome_temp.h"
#include "platform/casuale.h"
#include "platform/cede_ui.h"
#include "platform/file_semplici.h"
#include "platform/nomi_percorso.h"

namespace {

constexpr int32_t kSemeRespiro = 31;

TContestoRespiro Contesto(const TFileMidiTracce& file) {
    TContestoRespiro c;
    const auto divisione = static_cast<int16_t>((file.Intestazione[12] << 8) | file.Intestazione[13]);
    // A negative value is a time-code division, not ticks per quarter; it and 0 fall back to 480.
    c.Divisione = divisione <= 0 ? 480 : divisione;
    c.PrimoProgramma.fill(-1);
    for (const TArrayEventi& traccia : file.Tracce)
        for (const TEventoMidi& e : traccia) {
            // Here -1 means not seen yet, so a first change to program 0 is not overwritten by a
            // later one.
            if (e.Tipo == 0xC0 && e.Canale < 16 && c.PrimoProgramma[e.Canale] < 0) c.PrimoProgramma[e.Canale] = e.Dato1;
        }
    for (int32_t& p : c.PrimoProgramma) p = std::max(p, 0);
    // Tempo events may sit in a different track from the notes they time, so all are gathered
    // before phrasing starts.
    for (const TArrayEventi& traccia : file.Tracce) AggiungiTempi(c.Tempi, traccia, TPayloadTempo::ptAlmenoTre);
    OrdinaMappaTempo(c.Tempi);
    return c;
}

}  // namespace

void SemeRespiro(const std::string& nomeSeme, int32_t k) {
    uint32_t h = 17;
    // For the name "ab" the hash goes 17, 624, 19442; with k = 31 the seed is 245489 + 19442 =
    // 264931.
    for (unsigned char b : NomeInPercorso(nomeSeme)) h = (h * 31u + b) & 0x7FFFFFFFu;
    platform::ImpostaSeme(static_cast<uint32_t>(k) * 7919u + h);
}

bool GeneraRespiroMidi(const std::string& origine, const std::string& nomeSeme, std::string& nuovoNome) {
    nuovoNome.clear();
    TFileMidiTracce file;
    if (!LeggiFileTracceProteggi(origine, file)) return false;
    try {
        const TContestoRespiro contesto = Contesto(file);
        SemeRespiro(nomeSeme, kSemeRespiro);
        bool cambiato = false;
        for (TArrayEventi& traccia : file.Tracce) {
            CedeUI();
            // The call stands left of the || on purpose: the other way round, tracks after the
            // first changed one would be skipped.
            cambiato = ElaboraRespiroCanali(traccia, contesto) || cambiato;
        }
        if (!cambiato) return false;
    } catch (...) {
        return false;
    }
    return EseguiPassoMidi("zor_breath_", nuovoNome, [&file](std::vector<uint8_t>& uscita) {
        uscita = ScriviFileMidiTracce(file);
        return true;
    });
}

bool RespiroFiatiMidi(const std::string& origine, const std::string& nomeSeme, std::string& nuovoNome) {
    nuovoNome.clear();
    std::string fraseggiato;
    if (!GeneraRespiroMidi(origine, nomeSeme, fraseggiato)) return false;
    nuovoNome = fraseggiato;
    const std::string limitato = NomeFileTempUnico("zor_breathcap_", ".mid");
    bool riuscito = false;
    try {
        riuscito = LimitaPunteFamiglie(fraseggiato, limitato, false, true, false, -1, 0);
    } catch (...) {
        riuscito = false;
    }
    if (riuscito) {
        platform::Elimina(fraseggiato);
        nuovoNome = limitato;
    } else {
        platform::Elimina(limitato);
    }
    // The cap is optional: if it fails or throws, its output is deleted and the uncapped phrased
    // file is still a success.
    return true;
}

bool ApplicaRespiroSuTemp(std::string& nomeLavoro, const std::string& nomeSeme) {
    std::error_code errore;
    std::string nuovo;
    if (!std::filesystem::exists(nomeLavoro, errore) || !RespiroFiatiMidi(nomeLavoro, nomeSeme, nuovo)) return false;
    platform::Elimina(nomeLavoro);
    nomeLavoro = nuovo;
    return true;
}
