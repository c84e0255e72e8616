/*
 * Rewrites a MIDI file in memory in two passes. The first walks the note-ons to learn the highest
 * velocity, whether the velocities are nearly uniform and, for piano, the steps that
 * ApplicaGradiniPiano needs. The second rebuilds each track in turn: opening messages, then the
 * events with new velocities and filtered controllers, then the expression curves. TUmanizza
 * carries the settings and the first pass's result through the second, so Analizza has to run
 * before any track is rebuilt. The result goes to disk in a single write at the end.
 */
#include "analysis/riscrittura_umanizzata.h"

#include <algorithm>
#include <array>
#include <exception>
#include <span>
#include <vector>

#include "analysis/bilancia_livelli.h"
#include "analysis/curve_espressione.h"
#include "analysis/flusso_midi.h"
#include "analysis/gradini_piano.h"
#include "midi/passo_midi.h"
#include "midi/stato_midi.h"
#include "platform/arrotonda.h"
#include "platform/casuale.h"
#include "platform/file_binario.h"
#include "platform/unita.h"

namespace {

// Equals the default of TRiscritturaUmanizzata::Pan and lies outside -100 to 100, so it cannot
// clash with a real position.
constexpr int32_t kNessunPan = -999;

bool Tra(int32_t v, int32_t da, int32_t a) { return v >= da && v <= a; }

// What the first pass learns about the file's note-ons.
struct TAnalisiUmanizzata {
    int32_t VelocitaMassima = 0;
    bool Piatta = false;
    TGradiniPianoRacc Gradini;
    int64_t Finestra = 0;
};

template <typename F>
void PerOgniChunk(std::span<const uint8_t> file, F&& fai) {
    // Skips the header chunk: 8 bytes of tag and length plus 6 of data. The caller has already
    // refused anything shorter than 14 bytes.
    size_t pos = 14;
    std::span<const uint8_t> corpo;
    while (ProssimoChunk(file, pos, corpo)) fai(corpo);
}

TAnalisiUmanizzata Analizza(std::span<const uint8_t> file, uint16_t divisione, bool piano, int32_t soglia) {
    TAnalisiUmanizzata a;
    std::array<int32_t, 128> istogramma{};
    int32_t conteggio = 0;
    TNotePianoRacc note;
    PerOgniChunk(file, [&](std::span<const uint8_t> corpo) {
        TLettoreFlusso lettore{corpo};
        TEventoFlusso e;
        while (lettore.Leggi(e) && !e.EFineTraccia()) {
            if (!e.ENotaOn()) continue;
            a.VelocitaMassima = std::max<int32_t>(a.VelocitaMassima, e.Dato2);
            // Velocities up to 10 count for the maximum but not for the flatness test; Velocita
            // returns the same notes unchanged.
            if (e.Dato2 <= 10) continue;
            ++istogramma[e.Dato2];
            ++conteggio;
            if (piano) note.push_back({lettore.Tick(), e.Dato2});
        }
    });
    const int32_t massimo = *std::max_element(istogramma.begin(), istogramma.end());
    // Flat means at least 16 counted notes with 85% or more on a single velocity: 17 of 20
    // qualifies (1700 >= 1700), 16 of 20 does not.
    a.Piatta = conteggio >= 16 && 100 * massimo >= 85 * conteggio;
    if (piano) CostruisciGradiniPiano(std::move(note), divisione, soglia, a.Gradini, a.Finestra);
    return a;
}

struct TUmanizza {
    const TRiscritturaUmanizzata& R;
    const TConfiniPedale& Confini;
    uint16_t Divisione = 480;
    bool Piano = false;
    bool PadSenzaBend = false;
    TAnalisiUmanizzata Analisi;
    std::array<bool, 128> Suona{};

    uint8_t Stato(uint8_t tipo) const { return static_cast<uint8_t>(tipo | (R.Canale & 0x0F)); }
    bool PanDato() const { return R.Pan != kNessunPan; }

    void Apertura(std::vector<uint8_t>& traccia, bool prima) const {
        // One reset before the channel's first event, not one per track (see the isolation).
        if (prima) ScriviMessaggio(traccia, 0, Stato(0xB0), 121, 0);
        if (!R.Batteria && (PanDato() || !Tra(R.Programma, 32, 39))) {
            // A given pan maps -100..100 onto 1..127: 50 gives 64 + 31 = 95. Otherwise the channel
            // picks one of seven places from 28 to 100, so channels 0 and 7 both get 28.
            const int32_t pan = PanDato() ? 64 + std::clamp(R.Pan, -100, 100) * 63 / 100 : 28 + 12 * (R.Canale % 7);
            ScriviMessaggio(traccia, 0, Stato(0xB0), 10, static_cast<uint8_t>(std::clamp(pan, 1, 127)));
        }
        // Every track opens with the substitute, so it holds even where the source has no program
        // change of its own.
        if (R.ProgrammaSostituto >= 0) ScriviMessaggio(traccia, 0, Stato(0xC0), static_cast<uint8_t>(R.ProgrammaSostituto & 0x7F));
    }

    uint8_t Velocita(uint8_t velocita, int64_t tick) const {
        // Drums and very soft notes pass through untouched.
        if (R.Batteria || velocita <= 10 || Analisi.VelocitaMassima <= 10) return velocita;
        int32_t v = velocita;
        // Only a flat part gets the small random offset; programs 88 to 95 and 120 keep their
        // uniform level. The clamp that follows restores 1..127 before the piano steps see the
        // value.
        if (Analisi.Piatta && !Tra(R.Programma, 88, 95) && R.Programma != 120) v += platform::Casuale(7) - 3;
        v = std::clamp(v, 1, 127);
        if (Piano && !Analisi.Gradini.empty()) v = ApplicaGradiniPiano(Analisi.Gradini, Analisi.Finestra, tick, v);
        if (BilanciaAttiva()) {
            const double compensazione = platform::RapportoMidiDaDb(CompensaStrumentoSoundFontDb(R.Programma));
            // The floor of 1 matters because a note-on with velocity 0 means note-off in MIDI.
            v = static_cast<int32_t>(std::max<int64_t>(1, platform::Arrotonda(v * compensazione)));
        }
        return static_cast<uint8_t>(std::clamp(v, 1, 127));
    }

    // Other channel messages; false when the message is dropped.
    bool Filtra(uint8_t& stato, uint8_t& dato1, uint8_t& dato2) const {
        const uint8_t tipo = TipoStato(stato);
        const bool pan = tipo == 0xB0 && dato1 == 10;
        // Apertura has already written the requested pan, and a later one from the source would
        // override it.
        if (pan && !R.Batteria && PanDato()) return false;
        if (tipo == 0xE0 && (Piano || (!R.Batteria && PadSenzaBend))) return false;
        // A program change is kept in place but redirected, otherwise it would undo the substitute
        // set at the opening.
        if (tipo == 0xC0 && R.ProgrammaSostituto >= 0) dato1 = static_cast<uint8_t>(R.ProgrammaSostituto & 0x7F);
        // Reached only when no pan was requested: the source's own positions are narrowed, so 0
        // becomes 44 and 127 becomes 84.
        if (pan && !R.Batteria) dato2 = static_cast<uint8_t>(std::clamp<int32_t>(dato2, 44, 84));
        return true;
    }

    void Eventi(std::vector<uint8_t>& traccia, std::span<const uint8_t> corpo) {
        // Ticks gathered since the last message written. A dropped message leaves its delta here,
        // so the next one keeps its absolute time: a dropped delta of 10 followed by one of 20 is
        // written as 30.
        uint64_t attesa = 0;
        TLettoreFlusso lettore{corpo};
        TEventoFlusso e;
        while (lettore.Leggi(e)) {
            attesa += e.Delta;
            if (e.ESistema()) {
                ScriviSistema(traccia, attesa, e);
                attesa = 0;
                if (e.EFineTraccia()) return;
                continue;
            }
            uint8_t stato = e.Stato, dato1 = e.Dato1, dato2 = e.Dato2;
            if (e.ENotaOn()) {
                // A pitch struck again while still sounding is closed first. The inserted note-off
                // takes the whole wait, so the new note-on follows it at delta 0.
                if (Suona[dato1]) {
                    ScriviMessaggio(traccia, attesa, Stato(0x80), dato1, 0);
                    attesa = 0;
                }
                // Uses the same reader clock as Analizza, so the piano steps line up with the
                // notes they were built from.
                dato2 = Velocita(dato2, lettore.Tick());
                Suona[dato1] = true;
            } else if (e.ENotaOff()) {
                Suona[dato1] = false;
            } else if (!Filtra(stato, dato1, dato2)) {
                continue;
            }
            ScriviMessaggio(traccia, attesa, stato, dato1, dato2);
            attesa = 0;
        }
    }

    // The family's expression curves; a sub-pass that fails leaves the body as it was.
    void Curve(std::vector<uint8_t>& traccia) const {
        const auto protetto = [&](auto&& passo) {
            try {
                // The pass works on a copy that is swapped in only after it returns, so an
                // exception halfway cannot leave a partly edited track. The next pass starts from
                // the last version that succeeded.
                std::vector<uint8_t> copia = traccia;
                passo(copia);
                traccia.swap(copia);
            } catch (const std::exception&) {
            }
        };
        if (!Tra(R.Programma, 56, 80))
            protetto([&](std::vector<uint8_t>& t) { EstendiFineNote(t, Divisione, 6, R.Programma, Confini); });
        if (!Tra(R.Programma, 40, 47)) return;
        protetto([&](std::vector<uint8_t>& t) { PortamentoArchi(t, Divisione, Divisione / 8, 7, 30); });
        protetto([&](std::vector<uint8_t>& t) { GonfiaVibratoArchi(t, Divisione, Divisione, 10, 30, 2, 3, 90, 110); });
    }
};

uint16_t DivisioneUmanizzata(std::span<const uint8_t> file) {
    // The division is big-endian. Zero, or a set top bit (time code), is replaced by 480 for the
    // calculations only; the output header keeps its original bytes.
    const uint16_t divisione = static_cast<uint16_t>((file[12] << 8) | file[13]);
    return divisione == 0 || (divisione & 0x8000) ? 480 : divisione;
}

}  // namespace

bool RiscriviUmanizzato(const std::string& sorgente, const std::string& uscita, const TRiscritturaUmanizzata& r,
                        const TConfiniPedale& confini) {
    try {
        std::vector<uint8_t> dati;
        if (!platform::LeggiFileBinario(sorgente, dati) || dati.size() < 14) return false;
        const std::span<const uint8_t> file(dati);
        TUmanizza u{r, confini, 480, false, false, {}, {}};
        u.Divisione = DivisioneUmanizzata(file);
        u.Piano = !r.Batteria && Tra(r.Programma, 0, 7) && r.AntiMolla;
        u.PadSenzaBend = Tra(r.Programma, 88, 103) && StatoMidiCorrector.GruppiCorrezione.find('P') != std::string::npos;
        // Divisione and Piano must be set by now, since the analysis depends on both.
        u.Analisi = Analizza(file, u.Divisione, u.Piano, r.SogliaAntiMolla);

        std::vector<uint8_t> scritto(file.begin(), file.begin() + 14);
        uint16_t tracce = 0;
        PerOgniChunk(file, [&](std::span<const uint8_t> corpo) {
            std::vector<uint8_t> traccia;
            u.Apertura(traccia, tracce == 0);
            u.Eventi(traccia, corpo);
            // The curves need the finished track, with the note-offs that Eventi inserted.
            if (!r.Batteria) u.Curve(traccia);
            ScriviChunkFlusso(scritto, traccia);
            ++tracce;
        });
        // A source cut short has fewer chunks than its header says: the output tells the truth.
        scritto[10] = static_cast<uint8_t>(tracce >> 8);
        // The count is big-endian, high byte first.
        scritto[11] = static_cast<uint8_t>(tracce);
        return ScriviUscitaPasso(uscita, scritto);
    } catch (const std::exception&) {
        return false;
    }
}
