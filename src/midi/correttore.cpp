/*
 * Reads a MIDI file into one event list per track, runs the correction passes over the lists and
 * writes them back behind the original header. A single TCorsaCorrettore carries tracks, song
 * facts, marks, queued events and report text from step to step. The facts come first because the
 * passes choose their channels from them. Statistics taken before and after the main passes feed
 * the report, and one last phase follows it.
 */
#include "midi/correttore.h"

#include <algorithm>
#include <array>
#include <vector>

#include "midi/chunk_midi.h"
#include "midi/correttore_fatti.h"
#include "midi/correttore_ordine.h"
#include "midi/correttore_statistiche.h"
#include "midi/nome_temp_casuale.h"
#include "midi/stato_midi.h"
#include "midi/traccia_midi.h"
#include "platform/cede_ui.h"
#include "platform/file_binario.h"

namespace {

using TIntestazione = std::array<uint8_t, 14>;

// Every chunk the header counts is taken as a track, whatever its type; a file that ends
// inside a chunk header fails.
bool LeggiCorsa(const std::string& nome, TIntestazione& intestazione, TCorsaCorrettore& corsa) {
    std::vector<uint8_t> file;
    if (!platform::LeggiFileBinario(nome, file) || !HaIntestazioneMidi(file)) return false;
    std::copy_n(file.begin(), intestazione.size(), intestazione.begin());
    std::vector<TChunkTraccia> chunk;
    if (!ElencaChunkDichiarati(file, chunk)) return false;
    for (const TChunkTraccia& c : chunk) {
        CedeUI();
        corsa.Tracce.emplace_back();
        if (!LeggiTraccia(c.Corpo, corsa.Tracce.back())) return false;
    }
    const uint16_t divisione = LeggiBE16(file, 12);
    // A division of 0 or above 30000, which takes in the SMPTE form (0x8000 and up), is worked
    // with as 480. Only the calculations use the replacement; the written header keeps the bytes
    // that were read.
    corsa.Divisione = divisione < 1 || divisione > 30000 ? 480 : divisione;
    return true;
}

void CorreggiTracce(TCorsaCorrettore& corsa) {
    EseguiFase(corsa, TFasePasso::fpPrimaDelleTracce);
    for (size_t i = 0; i < corsa.Tracce.size(); ++i) {
        TArrayEventi& traccia = corsa.Tracce[i];
        CedeUI();
        OrdinaEventi(traccia);
        // Marks match events by position, so they start empty for each track, and once some are
        // set the events must keep their places until the rebuild below.
        corsa.Marche.clear();
        corsa.Accodati.clear();
        EseguiPassiTraccia(corsa, i);
        // The vibrato's queued bends go in front of the kept events; the next sort places them.
        corsa.Marche.resize(traccia.size(), false);
        TArrayEventi ricostruita = std::move(corsa.Accodati);
        for (size_t k = 0; k < traccia.size(); ++k)
            if (!corsa.Marche[k]) ricostruita.push_back(std::move(traccia[k]));
        traccia = std::move(ricostruita);
        corsa.Accodati.clear();
    }
    EseguiFase(corsa, TFasePasso::fpSuOgniTraccia);
    EseguiFase(corsa, TFasePasso::fpSullaCanzone);
}

void Correggi(TCorsaCorrettore& corsa) {
    RilevaFattiCanzone(corsa);
    TStatisticheCanali prima, dopo;
    StatisticheEspressione(corsa.Tracce, prima);
    CorreggiTracce(corsa);
    StatisticheEspressione(corsa.Tracce, dopo);
    // Appended, because passes may already have put lines in the report. It has to come before the
    // last phase, whose lines belong under the statistics.
    corsa.Rapporto += RigheRapportoCorrezioni(corsa, prima, dopo, CanaliWheelChitarra(corsa));
    EseguiFase(corsa, TFasePasso::fpDopoIlRapporto);
}

std::vector<uint8_t> ScriviCorsa(const TIntestazione& intestazione, TCorsaCorrettore& corsa) {
    std::vector<uint8_t> uscita(intestazione.begin(), intestazione.end());
    for (TArrayEventi& traccia : corsa.Tracce) {
        CedeUI();
        ScriviChunkTraccia(uscita, traccia);
    }
    return uscita;
}

}  // namespace

bool CorreggiEspressioneFiati(const std::string& nomeIngresso, std::string& nomeUscita, bool wheelSfz) {
    nomeUscita.clear();
    TCorsaCorrettore corsa;
    corsa.WheelSfz = wheelSfz;
    corsa.Gruppi = StatoMidiCorrector.GruppiCorrezione;
    bool scritto = false;
    try {
        TIntestazione intestazione{};
        if (!LeggiCorsa(nomeIngresso, intestazione, corsa)) return false;
        scritto = EseguiPassoMidiNomeCasuale("fiati_", nomeUscita, [&](std::vector<uint8_t>& uscita) {
            Correggi(corsa);
            uscita = ScriviCorsa(intestazione, corsa);
            return true;
        });
    } catch (...) {
        scritto = false;
    }
    // The report is queued even when the write failed or a pass threw, with whatever lines had
    // been gathered by then.
    if (!corsa.Rapporto.empty()) StatoMidiCorrector.ChiusureFiatiRapporto.Accoda(corsa.Rapporto);
    return scritto;
}
