#include "analysis/eco_raddoppi.h"

#include <algorithm>

#include "analysis/eco_gruppi.h"
#include "analysis/scansione_midi.h"
#include "midi/evento_midi.h"

namespace {

bool LeggiNoteEco(const std::string& nomeFile, uint16_t divisioneTimecode, TRilevamentoEco& r) {
    TScansioneMidi s;
    s.SuIntestazione = [&](const TIntestazioneScansione& h) {
        uint16_t d = h.Divisione;
        if ((d & 0x8000) != 0) d = divisioneTimecode;
        r.Divisione = d == 0 ? 480 : d;
    };
    s.SuEvento = [&](const TEventoScansione& e) {
        if (!e.ENotaOn()) return;
        TCanaleEco& c = r.Canali[static_cast<size_t>(e.Canale())];
        if (c.Esaminato) c.Note.push_back({e.Tick, e.Dato1, e.Dato2});
    };
    if (!ScansionaMidi(nomeFile, s)) return false;
    for (TCanaleEco& c : r.Canali) {
        std::stable_sort(c.Note.begin(), c.Note.end(),
                         [](const TNotaEco& a, const TNotaEco& b) { return a.Inizio < b.Inizio; });
    }
    return true;
}

}  // namespace

bool RilevaEcoStrumentiRaddoppiati(const std::string& nomeFile, const TCanaliInfoArray& info,
                                   std::span<int32_t> PanCanale, std::span<double> GainCanale,
                                   std::span<int32_t> ProgrammaCanale, uint16_t divisioneTimecode) {
    const TInterruttoriEco interruttori = InterruttoriEco();
    TStatoEcoSfasato stato;
    ImpostaStatoEcoSfasato(stato);
    std::fill(PanCanale.begin(), PanCanale.end(), -999);
    std::fill(GainCanale.begin(), GainCanale.end(), 1.0);
    std::fill(ProgrammaCanale.begin(), ProgrammaCanale.end(), -1);
    const TUsciteEco uscite{PanCanale, GainCanale, ProgrammaCanale};

    TRilevamentoEco r;
    for (size_t c = 0; c < 16; ++c) {
        r.Canali[c].Esaminato = info[c].Usato && c != kCanaleBatteria;  // the drums are never examined
        r.Canali[c].Programma = info[c].Programma;
    }
    bool fatto = false;
    try {
        if (!LeggiNoteEco(nomeFile, divisioneTimecode, r)) return false;
        const int32_t gruppi = RaggruppaCanali(r);
        for (int32_t g = 0; g < gruppi; ++g) AssegnaGruppo(r, g, interruttori, stato, uscite);
        if (interruttori.UsaRaddoppiSimultanei) AbbassaRaddoppiSimultanei(r, uscite);
        if (interruttori.UsaLivelloPianoforti) AbbassaPianofortiSecondari(r, uscite);
        fatto = true;
    } catch (...) {
        fatto = false;
    }
    // What the analysis found so far is published, also after a failure.
    stato.UltimoEcoSfasato = r.Rapporto;
    ImpostaStatoEcoSfasato(stato);
    return fatto;
}
