#include "analysis/midi_modificato.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <vector>

#include "analysis/bilancia_livelli.h"
#include "analysis/cori_minimi.h"
#include "analysis/flusso_midi.h"
#include "analysis/ottave_modificato.h"
#include "analysis/stato_midi_processor.h"
#include "midi/nome_temp.h"
#include "midi/passo_midi.h"
#include "platform/arrotonda.h"
#include "platform/file_binario.h"
#include "platform/unita.h"

namespace {

constexpr int32_t kNessuna = -1;
constexpr int32_t kTolta = -2;

uint8_t Velocita(int64_t v) { return static_cast<uint8_t>(std::clamp<int64_t>(v, 1, 127)); }

// The working state of one call; the tables carry over from one track to the next.
struct TModifica {
    uint16_t Muti = 0;
    int32_t Trasposizione = 0;
    bool Umanizzazione = false;
    bool CoriInArchi = false;
    bool Bilancia = false;
    uint16_t Divisione = 480;
    TCoriMinimi Cori;
    std::array<int32_t, 16> ProgrammiPrescan, Programmi;
    std::array<std::array<int32_t, 128>, 16> Mappa;
    std::array<std::array<uint16_t, 128>, 16> Suonano{};
    std::array<int32_t, 16> Recuperate{};

    TModifica() {
        ProgrammiPrescan.fill(-1);
        Programmi.fill(-1);
        for (auto& m : Mappa) m.fill(kNessuna);
    }

    bool Muto(int32_t c) const { return (Muti >> c) & 1u; }

    // The written note of a note event, transposed with its octave copies; false when the
    // event is dropped.
    bool Trasponi(uint8_t c, uint8_t& dato1, bool accesa, const TOttaveTraccia& ottave, size_t& prossima);

    // The level-balance factors on channel volumes: the drum factor or the pad's.
    void Bilancia4(uint8_t tipo, uint8_t c, uint8_t dato1, uint8_t& dato2, int64_t tick) const;
    void Canale(std::vector<uint8_t>& traccia, uint64_t& attesa, const TEventoFlusso& e, int64_t tick,
                const TOttaveTraccia& ottave, size_t& prossima);

    // Appends the track's body to the file being written.
    void Traccia(std::vector<uint8_t>& traccia, std::span<const uint8_t> corpo);
    void Rapporto() const;
};

bool TModifica::Trasponi(uint8_t c, uint8_t& dato1, bool accesa, const TOttaveTraccia& ottave, size_t& prossima) {
    int32_t& voce = Mappa[c][dato1];
    int32_t bersaglio = dato1 + Trasposizione;
    if (accesa) {
        const int32_t extra = prossima < ottave.Extra.size() ? ottave.Extra[prossima++] : 0;
        bersaglio += extra;
        const bool alzata = extra > ottave.Ottava[c];
        if (bersaglio >= 0 && bersaglio <= 127) {
            if (alzata && Suonano[c][static_cast<size_t>(bersaglio)] > 0) {
                voce = kTolta;
                return false;
            }
            voce = bersaglio;
            ++Suonano[c][static_cast<size_t>(bersaglio)];
        }
    } else if (voce == kTolta) {
        voce = kNessuna;
        return false;
    } else if (voce >= 0) {
        bersaglio = voce;
        voce = kNessuna;
        uint16_t& n = Suonano[c][static_cast<size_t>(bersaglio)];
        if (n > 0) --n;
    }
    if (bersaglio < 0 || bersaglio > 127) return false;
    dato1 = static_cast<uint8_t>(bersaglio);
    return true;
}

void TModifica::Bilancia4(uint8_t tipo, uint8_t c, uint8_t dato1, uint8_t& dato2, int64_t tick) const {
    if (tipo == 0xB0 && dato1 == 7 && dato2 > 0) {
        const double f = c == kCanaleBatteria ? BilanciaDrumFattore() : BilanciaTappetoFattore(c);
        if (f < 0.999) dato2 = static_cast<uint8_t>(std::max<int64_t>(1, platform::Arrotonda(f * dato2)));
        return;
    }
    if (!EStatoNotaOn(tipo, dato2)) return;
    if (c == kCanaleBatteria) {
        dato2 = Velocita(platform::Arrotonda(BilanciaFattore(c, tick) * dato2));
        return;
    }
    const int32_t programma = Programmi[c];
    const double p = programma >= 48 && programma <= 54 ? std::pow(10.0, -0.1125) : 1.0;
    const double g = Umanizzazione ? 1.0 : platform::RapportoMidiDaDb(CompensaStrumentoSoundFontDb(programma));
    int64_t v = platform::Arrotonda(g * (BilanciaFattore(c, tick) * dato2 * p));
    if (p < 1.0) v = platform::Arrotonda(IntroArchiFattore(tick) * static_cast<double>(v));
    dato2 = Velocita(v);
}

void TModifica::Canale(std::vector<uint8_t>& traccia, uint64_t& attesa, const TEventoFlusso& e, int64_t tick,
            const TOttaveTraccia& ottave, size_t& prossima) {
    const uint8_t tipo = e.Tipo(), c = e.Canale();
    uint8_t dato1 = e.Dato1, dato2 = e.Dato2;
    if (tipo == 0x90 && dato2 == 1 && Cori.Recupero[c] && !Muto(c)) {
        dato2 = static_cast<uint8_t>(Cori.Velocita);
        ++Recuperate[c];
    }
    if (tipo == 0xC0) {
        if (CoriInArchi && c != kCanaleBatteria && dato1 >= 52 && dato1 <= 54) dato1 = 48;
        Programmi[c] = dato1;
    }
    if ((e.ENotaOn() || e.ENotaOff()) && c != kCanaleBatteria &&
        !Trasponi(c, dato1, EStatoNotaOn(tipo, dato2), ottave, prossima))
        return;
    if (Bilancia) Bilancia4(tipo, c, dato1, dato2, tick);
    if (tipo == 0x90 && Muto(c)) dato2 = 0;
    ScriviMessaggio(traccia, attesa, e.Stato, dato1, dato2);
    attesa = 0;
}

void TModifica::Traccia(std::vector<uint8_t>& traccia, std::span<const uint8_t> corpo) {
    const TOttaveTraccia ottave = PrescansioneOttave(corpo, Trasposizione, Divisione, ProgrammiPrescan);
    size_t prossima = 0;
    uint64_t attesa = 0;
    TLettoreFlusso lettore{corpo};
    TEventoFlusso e;
    while (lettore.Leggi(e)) {
        attesa += e.Delta;
        if (!e.ESistema()) {
            Canale(traccia, attesa, e, lettore.Tick(), ottave, prossima);
            continue;
        }
        if (e.Stato == 0xFF && e.TipoMeta == 0x59 && e.Dati.size() != 2) {
            // A key signature is a sharps/flats byte and a mode byte.
            const std::array<uint8_t, 2> tonalita = {e.Dati.size() > 0 ? e.Dati[0] : uint8_t{0},
                                                     e.Dati.size() > 1 ? e.Dati[1] : uint8_t{0}};
            TEventoFlusso riparata = e;
            riparata.Dati = tonalita;
            ScriviSistema(traccia, attesa, riparata);
        } else {
            ScriviSistema(traccia, attesa, e);
        }
        attesa = 0;
        if (e.EFineTraccia()) break;
    }
}

void TModifica::Rapporto() const {
    for (size_t c = 0; c < 16; ++c) {
        if (Recuperate[c] == 0) continue;
        char testo[160];
        std::snprintf(testo, sizeof testo,
                      "recupero coro ch%d: %d note da velocity1 a%d, livello iniziale discreto dal contesto; ",
                      static_cast<int>(c) + 1, Recuperate[c], Cori.Velocita);
        StatoMidiProcessor.RecuperoCoriRapporto.Accoda(testo);
    }
}

uint16_t DivisioneModificato(std::span<const uint8_t> file) {
    const uint16_t divisione = static_cast<uint16_t>((file[12] << 8) | file[13]);
    return divisione >= 1 && divisione <= 32767 ? divisione : 480;
}

}  // namespace

bool CreaMidiModificato(const std::string& sorgente, std::span<const int32_t> canaliMuti, int32_t trasposizione,
                        std::string& modificato, bool umanizzazione) {
    if (!CoriMinimi().Analizzato) ImpostaSorgenteCoriMinimi(sorgente);
    modificato = NomeFileTempUnico("modificated_", ".mid");
    try {
        std::vector<uint8_t> dati;
        if (!platform::LeggiFileBinario(sorgente, dati)) return false;
        const std::span<const uint8_t> file(dati);
        if (file.size() < 14 || file[0] != 'M' || file[1] != 'T' || file[2] != 'h' || file[3] != 'd') return false;
        TModifica m;
        for (const int32_t c : canaliMuti)
            if (c >= 0 && c <= 15) m.Muti = static_cast<uint16_t>(m.Muti | (1u << c));
        m.Trasposizione = trasposizione;
        m.Umanizzazione = umanizzazione;
        m.CoriInArchi = StatoMidiProcessor.CoriInArchi;
        m.Bilancia = BilanciaAttiva();
        m.Divisione = DivisioneModificato(file);
        m.Cori = CoriMinimi();
        std::vector<uint8_t> uscita(file.begin(), file.begin() + 14);
        const uint16_t tracce = static_cast<uint16_t>((file[10] << 8) | file[11]);
        RiservaCopiaFlusso(uscita, file.size(), tracce);
        size_t pos = 14;
        for (uint16_t t = 0; t < tracce; ++t) {
            std::span<const uint8_t> corpo;
            if (!ProssimoChunk(file, pos, corpo)) return false;
            ScriviChunkInPosto(uscita, [&](std::vector<uint8_t>& f) { m.Traccia(f, corpo); });
        }
        if (!ScriviUscitaPasso(modificato, uscita)) return false;
        m.Rapporto();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
