// Wind phrase closures: at each phrase end of a leading wind (or accordion and harmonica)
// channel, a small dip of the expression, an accent back up, a hold and a quick release.
// A file that received closures carries a marker and never gets them again.
#include "midi/chiusure_fiati.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "midi/traccia_midi.h"
#include "platform/cede_ui.h"

namespace {

// Compared byte for byte, so changing this text would make songs marked with it receive closures a
// second time.
constexpr std::string_view kMarcatore = "ZOR_WIND_END_V3_RUOLO";
constexpr int32_t kNessunaTraccia = -1;
constexpr int32_t kPiuTracce = -2;

bool EMarcatore(const TEventoMidi& e) {
    return e.EMeta(0x7F) &&
           std::string_view(reinterpret_cast<const char*>(e.Dati.data()), e.Dati.size()) == kMarcatore;
}


// False when the song already carries the marker; otherwise the track of each channel's notes.
bool TracceDeiCanali(const std::vector<TArrayEventi>& tracce, std::array<int32_t, 16>& traccia) {
    traccia.fill(kNessunaTraccia);
    for (size_t t = 0; t < tracce.size(); ++t)
        for (const TEventoMidi& e : tracce[t]) {
            if (EMarcatore(e)) return false;
            if (!e.ENotaOn()) continue;
            int32_t& dove = traccia[e.Canale];
            // kPiuTracce sticks, since no track index equals it: notes on tracks 1, 3 and 1 again
            // give 1, then -2, and stay there. Such a channel matches no track later and gets no
            // closures.
            if (dove == kNessunaTraccia) dove = static_cast<int32_t>(t);
            else if (dove != static_cast<int32_t>(t)) dove = kPiuTracce;
        }
    return true;
}

bool CanaleChiuso(const TCorsaCorrettore& corsa, const TCanaliPasso& selezione, uint8_t c) {
    if (c == kCanaleBatteria) return false;
    const int32_t p = corsa.PrimoProgramma[c];
    const bool fisarmonica = LetteraAttiva(corsa, 'M') && p >= 21 && p <= 23;
    if (!selezione[c] && !fisarmonica) return false;
    return c != StatoMidiCorrector.GuidaMutata && c != StatoMidiCorrector.GuidaMutata2;
}

// Runs in track order, so the lists come out ascending; the binary searches behind ChiudiFrase
// depend on that, and on the track being sorted by tick.
TCanaleChiusure RilevaCanale(const TArrayEventi& traccia, size_t eventiIniziali, uint8_t c) {
    TCanaleChiusure r;
    for (size_t i = 0; i < eventiIniziali; ++i) {
        const TEventoMidi& e = traccia[i];
        if (!e.DelCanale(c)) continue;
        if (e.EControllo(11)) r.CC11.push_back({e.Tick, e.Dato2, i});
        if (e.ENotaOn()) r.NoteOn.push_back(i);
        if (e.ENotaOn() && e.Dato2 > 10) r.NoteOnForti.push_back(i);
    }
    return r;
}

struct TConti {
    int32_t Terminali = 0;
    int32_t Applicate = 0;
};

// Pairs note-ons and note-offs by pitch and counts the notes sounding. When the count falls to 0
// the note-off is a candidate phrase end: with two overlapping notes, the first release leaves 1
// and is passed over, the second gives 0 and goes to ChiudiFrase.
void ChiudiCanale(const TContestoChiusure& ctx, TArrayEventi& traccia, size_t eventiIniziali, uint8_t c,
                  TConti& conti) {
    const TCanaleChiusure canale = RilevaCanale(traccia, eventiIniziali, c);
    std::array<size_t, 128> aperta;
    // eventiIniziali stands for no open note, as valid indices are below it.
    aperta.fill(eventiIniziali);
    int32_t suonano = 0;
    bool pedale = false;
    // ChiudiFrase appends to this same track, so the bound stays at the original count and the
    // curve's own events are not walked.
    for (size_t i = 0; i < eventiIniziali; ++i) {
        const TEventoMidi& e = traccia[i];
        if (!e.DelCanale(c)) continue;
        size_t& apertaAltezza = aperta[e.Dato1 & 0x7F];
        if (e.EControllo(64)) {
            pedale = e.Dato2 >= 64;
        } else if (e.ENotaOn()) {
            apertaAltezza = i;
            ++suonano;
        } else if (e.ENota() && apertaAltezza != eventiIniziali) {
            const TEventoMidi& on = traccia[apertaAltezza];
            // Copied by value because ChiudiFrase may reallocate the track, after which e and on
            // must not be used.
            const TFineFrase frase{c, apertaAltezza, i, on.Tick, e.Tick, on.Dato2, pedale};
            apertaAltezza = eventiIniziali;
            if (--suonano != 0) continue;
            const int32_t esito = ChiudiFrase(ctx, traccia, canale, frase);
            conti.Terminali += esito > 0 ? 1 : 0;
            conti.Applicate += esito > 1 ? 1 : 0;
        }
    }
}

TEventoMidi Marcatore() {
    TEventoMidi e;
    e.Tipo = 0xFF;
    e.TipoMeta = 0x7F;
    e.Dati.assign(kMarcatore.begin(), kMarcatore.end());
    // Below the orders given by the renumbering, which start at 0.
    e.Ordine = -1;
    return e;
}

}  // namespace

void ChiusureFrasiFiati(TCorsaCorrettore& corsa) {
    std::array<int32_t, 16> tracciaCanale;
    if (!TracceDeiCanali(corsa.Tracce, tracciaCanale)) return;
    const TCanaliPasso selezione = CanaliProgramma(corsa, 56, 79, 'F');
    const TContestoChiusure ctx{corsa, StatoMidiCorrector.HookIntenzioneFiati,
                                SecondiTempo(corsa.MappaTempo, corsa.Divisione, TTempoNullo::tnPredefinito,
                                             TOrdineDivisioni::odDivisionePoiMilione)};
    std::array<TConti, 16> conti{};
    for (size_t t = 0; t < corsa.Tracce.size(); ++t) {
        CedeUI();
        TArrayEventi& traccia = corsa.Tracce[t];
        OrdinaEventi(traccia);
        // Steps of 4 leave room between neighbours: a note at index 5 gets 20, so the expression
        // value restored before it can take 19 and stay above the 16 of the event before.
        for (size_t i = 0; i < traccia.size(); ++i) traccia[i].Ordine = static_cast<int32_t>(i * 4);
        const size_t eventiIniziali = traccia.size();
        for (uint8_t c = 0; c < 16; ++c)
            if (CanaleChiuso(corsa, selezione, c) && tracciaCanale[c] == static_cast<int32_t>(t))
                ChiudiCanale(ctx, traccia, eventiIniziali, c, conti[c]);
        // Sorting waits for the last channel: done earlier, it would mix new events among the
        // first eventiIniziali, which later channels take as the original track.
        OrdinaEventi(traccia);
    }
    int32_t applicate = 0;
    for (int c = 0; c < 16; ++c) {
        applicate += conti[c].Applicate;
        if (conti[c].Terminali == 0) continue;
        char riga[160];
        std::snprintf(riga, sizeof riga,
                      "chiusure fiati ch%d: %d applicate su %d terminali, preparazione/accento/rilascio rapido; ",
                      c + 1, conti[c].Applicate, conti[c].Terminali);
        corsa.Rapporto += riga;
    }
    // The marker is added only when something was written, so a song without an applied closure
    // can be run through again.
    if (applicate > 0 && !corsa.Tracce.empty()) {
        corsa.Tracce.front().push_back(Marcatore());
        OrdinaEventi(corsa.Tracce.front());
    }
}
