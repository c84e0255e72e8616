#include "midi/correggi_midi.h"

#include <array>
#include <span>
#include <vector>

#include "midi/chunk_midi.h"
#include "midi/nome_temp.h"
#include "midi/passo_midi.h"
#include "midi/scala_velocita.h"
#include "midi/traccia_midi.h"
#include "platform/cede_ui.h"
#include "platform/file_binario.h"

namespace {

constexpr int32_t kMarcaCancellato = -1;  // the track reader gives keys from 0 up only

// What one sweep over a track finds out before anything is changed.
struct TRilievoTraccia {
    std::array<bool, 16> CanaleUsato{};
    std::array<uint8_t, 16> Pedale{};  // last sustain value per channel
    int64_t UltimoTick = 0;
    int64_t SommaVelocita = 0;
    int64_t NoteContate = 0;
    bool HaTempo = false;
    bool HaTempoMisura = false;
    bool HaTonalita = false;
};

using TNoteAperte = std::array<std::array<bool, 128>, 16>;

// Also turns every note-on with velocity 0 into the note-off it stands for.
TRilievoTraccia RilevaTraccia(TArrayEventi& traccia) {
    TRilievoTraccia r;
    for (TEventoMidi& e : traccia) {
        r.UltimoTick = std::max(r.UltimoTick, e.Tick);
        if (e.EMessaggioCanale()) r.CanaleUsato[e.Canale & 0x0F] = true;
        if (e.Tipo == 0xFF) {
            r.HaTempo |= e.TipoMeta == 0x51;
            r.HaTempoMisura |= e.TipoMeta == 0x58;
            r.HaTonalita |= e.TipoMeta == 0x59;
        }
        if (e.Tipo == 0x90 && e.Dato2 == 0) e.Tipo = 0x80;
        if (e.ENotaOn()) {
            r.SommaVelocita += e.Dato2;
            ++r.NoteContate;
        }
        if (e.EControllo(64)) r.Pedale[e.Canale & 0x0F] = e.Dato2;
    }
    return r;
}

// A second note-on of a sounding note and a note-off of a silent one are both dropped.
TNoteAperte AppaiaNote(TArrayEventi& traccia) {
    TNoteAperte aperta{};
    for (TEventoMidi& e : traccia) {
        if (!e.ENota()) continue;
        bool& suona = aperta[e.Canale & 0x0F][e.Dato1 & 0x7F];
        const bool accende = e.ENotaOn();
        if (accende == suona) e.Ordine = kMarcaCancellato;
        else suona = accende;
    }
    std::erase_if(traccia, [](const TEventoMidi& e) { return e.Ordine == kMarcaCancellato; });
    return aperta;
}

// Keys above every key read from the track put the closing events after the track's own
// events at its last tick: note-offs, then pedal releases, then all-notes-off.
void ChiudiCanali(TArrayEventi& traccia, const TRilievoTraccia& r, const TNoteAperte& aperta) {
    for (uint8_t c = 0; c < 16; ++c) {
        if (!r.CanaleUsato[c]) continue;
        for (uint8_t nota = 0; nota < 128; ++nota) {
            if (aperta[c][nota]) traccia.push_back(EventoNotaOff(r.UltimoTick, c, nota, 0, 1'000'000 + c * 128 + nota));
        }
        if (r.Pedale[c] != 0) traccia.push_back(EventoControllo(r.UltimoTick, c, 64, 0, 2'000'000 + c));
        traccia.push_back(EventoControllo(r.UltimoTick, c, 123, 0, 3'000'000 + c));
    }
}

// Negative keys put the added metas ahead of every event of tick 0.
void AggiungiMetaMancanti(TArrayEventi& traccia, const TRilievoTraccia& r) {
    if (!r.HaTempo) traccia.push_back(EventoMeta(0, 0x51, {0x07, 0xA1, 0x20}, -5));
    if (!r.HaTempoMisura) traccia.push_back(EventoMeta(0, 0x58, {0x04, 0x02, 0x18, 0x08}, -4));
    if (!r.HaTonalita) traccia.push_back(EventoMeta(0, 0x59, {0x00, 0x00}, -3));
}

void NormalizzaVelocita(TArrayEventi& traccia, const TRilievoTraccia& r) {
    if (r.NoteContate == 0) return;
    const double media = static_cast<double>(r.SommaVelocita) / static_cast<double>(r.NoteContate);
    double fattore = 1.0;
    if (media > 110) fattore = 110 / media;
    else if (media < 25 && media > 10) fattore = 25 / media;
    if (fattore == 1.0) return;
    for (TEventoMidi& e : traccia) {
        if (e.ENotaOn()) e.Dato2 = ScalaVelocita(e.Dato2, fattore);
    }
}

void CorreggiTraccia(TArrayEventi& traccia, bool primaTraccia) {
    const TRilievoTraccia rilievo = RilevaTraccia(traccia);
    const TNoteAperte aperta = AppaiaNote(traccia);
    ChiudiCanali(traccia, rilievo, aperta);
    if (primaTraccia) AggiungiMetaMancanti(traccia, rilievo);
    NormalizzaVelocita(traccia, rilievo);
}

bool CostruisciCorretto(const std::string& nomeIngresso, std::vector<uint8_t>& uscita) {
    std::vector<uint8_t> contenuto;
    if (!platform::LeggiFileBinario(nomeIngresso, contenuto)) return false;
    const std::span<const uint8_t> dati(contenuto);
    std::vector<TChunkTraccia> chunk;
    if (!HaIntestazioneMidi(dati) || !ElencaChunkDichiarati(dati, chunk)) return false;
    uscita.assign(contenuto.begin(), contenuto.begin() + 14);
    TArrayEventi traccia;
    for (size_t i = 0; i < chunk.size(); ++i) {
        CedeUI();
        LeggiTraccia(chunk[i].Corpo, traccia);
        CorreggiTraccia(traccia, i == 0);
        ScriviChunkTraccia(uscita, traccia);
    }
    return true;
}

}  // namespace

bool CorreggiMidi(const std::string& nomeIngresso, std::string& nomeUscita) {
    nomeUscita = NomeFileTempUnico("corrected_", ".mid");
    try {
        std::vector<uint8_t> uscita;
        return CostruisciCorretto(nomeIngresso, uscita) && ScriviUscitaPasso(nomeUscita, uscita);
    } catch (...) {
        return false;
    }
}
