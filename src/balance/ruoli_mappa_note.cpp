#include <array>

#include "balance/ruoli_mappa_interno.h"
#include "midi/mappa_tempo.h"
#include "platform/cede_ui.h"

namespace {

constexpr int64_t kNessunaNota = -1;

struct TStatoCanale {
    int32_t Programma = 0;
    bool PedaleGiu = false;
    std::array<bool, 128> Tenuta{};
    std::array<int64_t, 128> Aperta;  // index of the key's sounding note in the list

    TStatoCanale() { Aperta.fill(kNessunaNota); }
};

struct TLettura {
    std::vector<TNotaRuolo>& Note;
    std::array<TStatoCanale, 16> Canali;
    double Adesso = 0.0;

    void Chiudi(TStatoCanale& canale, size_t tasto) {
        if (canale.Aperta[tasto] == kNessunaNota) return;
        Note[static_cast<size_t>(canale.Aperta[tasto])].Fine = Adesso;
        canale.Aperta[tasto] = kNessunaNota;
    }

    void Evento(const TEventoMidi& e) {
        TStatoCanale& canale = Canali[e.Canale];
        const size_t tasto = e.Dato1 & 0x7F;
        switch (e.Tipo) {
            case 0xC0:
                canale.Programma = e.Dato1;
                break;
            case 0x90:
                if (e.Dato2 > 0) {
                    Chiudi(canale, tasto);
                    canale.Aperta[tasto] = static_cast<int64_t>(Note.size());
                    canale.Tenuta[tasto] = true;
                    Note.push_back({e.Canale, static_cast<int32_t>(tasto), canale.Programma, Adesso, Adesso});
                    break;
                }
                [[fallthrough]];
            case 0x80:
                canale.Tenuta[tasto] = false;
                if (!canale.PedaleGiu) Chiudi(canale, tasto);
                break;
            case 0xB0:
                Controllo(canale, e.Dato1, e.Dato2);
                break;
            default:
                break;
        }
    }

    void Controllo(TStatoCanale& canale, uint8_t numero, uint8_t valore) {
        if (numero == 64) {
            canale.PedaleGiu = valore > 63;
            if (canale.PedaleGiu) return;
            for (size_t k = 0; k < 128; ++k) {
                if (!canale.Tenuta[k]) Chiudi(canale, k);
            }
        } else if (numero == 120 || numero == 123) {
            for (size_t k = 0; k < 128; ++k) Chiudi(canale, k);
        }
    }
};

}  // namespace

void LeggiNoteRuoli(const TArrayEventi& eventiOrdinati, uint16_t divisione, std::vector<TNotaRuolo>& note,
                    double& durata) {
    TLettura lettura{note, {}, 0.0};
    TOrologioTempo orologio;
    orologio.Divisione = divisione;
    for (const TEventoMidi& e : eventiOrdinati) {
        CedeUI();
        lettura.Adesso = AvanzaOrologio(orologio, e);
        if (e.EMessaggioCanale()) lettura.Evento(e);
    }
    for (TStatoCanale& canale : lettura.Canali) {
        for (size_t k = 0; k < 128; ++k) lettura.Chiudi(canale, k);
    }
    durata = lettura.Adesso;
}
