#include "styles/contesto_ballad.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "midi/stato_midi.h"
#include "midi/traccia_midi.h"

namespace {

struct TCanaleBallad {
    int32_t Programma = -1;
    bool Squalificato = false;
    int32_t Note = 0;
    int32_t Centrali = 0;
    int32_t Attacchi = 0;
    int32_t Accordali = 0;
    int64_t InizioAttacco = 0;
    int32_t NoteAttacco = 0;
    std::array<int64_t, 128> Aperta{};  // start tick of the open note, -1 none
    std::array<uint8_t, 128> VelocitaAperta{};
    std::vector<bool> Suona;

    void ChiudiAttacco() {
        if (NoteAttacco <= 0) return;
        ++Attacchi;
        if (NoteAttacco > 2) ++Accordali;
        NoteAttacco = 0;
    }
};

bool GuidaMuta(int32_t c) {
    return c == StatoMidiCorrector.GuidaMutata || c == StatoMidiCorrector.GuidaMutata2;
}

void Cammina(const TArrayEventi& lista, int64_t divisione, std::array<TCanaleBallad, 16>& canali) {
    const int64_t battiti = static_cast<int64_t>(canali[0].Suona.size());
    const int64_t finestra = std::max<int64_t>(1, divisione / 32);
    for (const TEventoMidi& e : lista) {
        if (!e.EMessaggioCanale()) continue;
        TCanaleBallad& c = canali[e.Canale];
        if (e.Tipo == 0xC0) {
            if (c.Programma >= 0 && c.Programma != e.Dato1) c.Squalificato = true;
            c.Programma = e.Dato1;
        } else if (e.ENotaOn()) {
            if (c.Programma < 0) c.Programma = 0;
            if (!(c.NoteAttacco > 0 && e.Tick - c.InizioAttacco <= finestra)) {
                c.ChiudiAttacco();
                c.InizioAttacco = e.Tick;
            }
            ++c.NoteAttacco;
            ++c.Note;
            if (e.Dato1 >= 40 && e.Dato1 <= 84) ++c.Centrali;
            if (c.Aperta[e.Dato1 & 0x7F] >= 0) c.Squalificato = true;
            c.Aperta[e.Dato1 & 0x7F] = e.Tick;
            c.VelocitaAperta[e.Dato1 & 0x7F] = e.Dato2;
        } else if (e.ENotaOff() && c.Aperta[e.Dato1 & 0x7F] >= 0) {
            const int64_t inizio = c.Aperta[e.Dato1 & 0x7F];
            if (c.VelocitaAperta[e.Dato1 & 0x7F] > 10) {
                const int64_t primo = inizio / divisione;
                const int64_t ultimo = std::min(std::max(primo, (e.Tick - 1) / divisione), battiti - 1);
                for (int64_t b = primo; b <= ultimo; ++b) c.Suona[static_cast<size_t>(b)] = true;
            }
            c.Aperta[e.Dato1 & 0x7F] = -1;
        }
    }
}

void ContaBattiti(std::array<TCanaleBallad, 16>& canali, TContestoBallad& contesto) {
    for (int32_t n = 0; n < 16; ++n) {
        TCanaleBallad& c = canali[n];
        c.ChiudiAttacco();
        if (std::any_of(c.Aperta.begin(), c.Aperta.end(), [](int64_t t) { return t >= 0; })) c.Squalificato = true;
        if (n == 9 || GuidaMuta(n)) continue;
        for (size_t b = 0; b < c.Suona.size(); ++b) {
            if (!c.Suona[b]) continue;
            ++contesto.Densita[b];
            if (c.Programma == 24 || c.Programma == 25) ++contesto.Chitarre[b];
            if (c.Programma >= 32 && c.Programma <= 39) ++contesto.Bassi[b];
        }
    }
}

void ScegliCanale(const std::array<TCanaleBallad, 16>& canali, TContestoBallad& contesto, std::string& rapporto) {
    double migliore = -1.0, secondo = -1.0;
    for (int32_t n = 0; n < 16; ++n) {
        const TCanaleBallad& c = canali[n];
        if (n == 9 || GuidaMuta(n) || c.Programma < 0 || c.Programma > 5 || c.Squalificato || c.Attacchi < 6 ||
            c.Note < 1)
            continue;
        int32_t K = 0, G = 0, D = 0;
        for (size_t b = 0; b < c.Suona.size(); ++b) {
            if (!c.Suona[b]) continue;
            ++K;
            G += contesto.Chitarre[b] > 0;
            D += contesto.Densita[b] > 3;
        }
        const double quota = static_cast<double>(c.Accordali) / c.Attacchi;
        if (quota < 0.55 || static_cast<double>(c.Centrali) / c.Note < 0.8 || K == 0 ||
            static_cast<double>(c.Attacchi) / K > 2.0)
            continue;
        const double punteggio = quota - 0.35 * G / K - 0.15 * D / K;
        char riga[256];
        std::snprintf(riga, sizeof riga,
                      "Ballad candidato ch%d: %d attacchi, %.0f%% accordali, %.0f%% sovrapposti a chitarra, "
                      "punteggio %.2f.\n",
                      n + 1, c.Attacchi, 100.0 * quota, 100.0 * G / K, punteggio);
        rapporto += riga;
        if (punteggio > migliore) {
            secondo = migliore;
            migliore = punteggio;
            contesto.Canale = n;
        } else {
            secondo = std::max(secondo, punteggio);
        }
    }
    if (migliore < 0.25 || (secondo >= 0.0 && migliore - secondo < 0.08)) contesto.Canale = -1;
}

}  // namespace

bool AnalizzaBallad(const std::string& sorgente, TContestoBallad& contesto, std::string& rapporto) {
    contesto = TContestoBallad{};
    rapporto.clear();
    uint16_t divisione = 0;
    TArrayEventi lista;
    if (!LeggiTutteTracceMidiOrdinate(sorgente, divisione, lista) || divisione == 0 || (divisione & 0x8000) != 0) return false;
    contesto.TickPerBattito = divisione;
    int64_t ultimo = 0;
    for (const TEventoMidi& e : lista) ultimo = std::max(ultimo, e.Tick);
    if (ultimo / divisione > 200000) {
        rapporto = "Ballad: durata fuori limite, timbri conservati.";
        return true;
    }
    const size_t battiti = static_cast<size_t>(ultimo / divisione + 2);
    contesto.Chitarre.assign(battiti, 0);
    contesto.Bassi.assign(battiti, 0);
    contesto.Densita.assign(battiti, 0);
    std::array<TCanaleBallad, 16> canali;
    for (TCanaleBallad& c : canali) {
        c.Aperta.fill(-1);
        c.Suona.assign(battiti, false);
    }
    Cammina(lista, divisione, canali);
    ContaBattiti(canali, contesto);
    ScegliCanale(canali, contesto, rapporto);
    if (contesto.Canale < 0)
        rapporto += "Ballad: nessun accompagnamento chiaramente adatto, pianoforti conservati.";
    else
        rapporto += "Ballad: trasformato solo accompagnamento ch" + std::to_string(contesto.Canale + 1) +
                    "; voicing e risonanza alleggeriti nei passaggi densi, nessun riverbero aggiunto.";
    return true;
}

bool SpazioBallad(const TContestoBallad& contesto, int64_t tick, bool& basso) {
    basso = false;
    if (contesto.TickPerBattito <= 0 || tick < 0) return false;
    const int64_t b = tick / contesto.TickPerBattito;
    if (b >= static_cast<int64_t>(contesto.Chitarre.size())) return false;
    basso = contesto.Bassi[static_cast<size_t>(b)] > 0;
    return contesto.Chitarre[static_cast<size_t>(b)] > 0 || contesto.Densita[static_cast<size_t>(b)] > 3;
}
