#include "pipeline/ottava_bassi.h"

#include "midi/evento_midi.h"
#include "pipeline/griglia_canali.h"
#include "pipeline/intestazione_log.h"
#include "soundfonts/note_senza_suono.h"

#include <cstdio>

namespace {

constexpr int32_t kTastoDo2 = 36;

// A channel that plays a bass (GM programs 32-39), never the drums.
bool CanaleBasso(const TCanaliInfoArray& info, int32_t c) {
    return c != kCanaleBatteria && info[c].Usato && info[c].Programma >= 32 && info[c].Programma <= 39;
}

int32_t TotaleNote(const TConteggiNote& conteggi) {
    int32_t totale = 0;
    for (int32_t n : conteggi) totale += n;
    return totale;
}

std::string Riga(const char* formato, int32_t a, int32_t b, int32_t c, int32_t d) {
    char testo[200];
    std::snprintf(testo, sizeof testo, formato, a, b, c, d);
    return testo;
}

// One bass channel; returns its new octave.
int32_t AllineaCanale(const std::string& midi, int32_t canale, int32_t v, const TConteggiNote& conteggi, int32_t k, TMemoriaOttavaBassi& m) {
    if (m.AlzataAutomatica[canale] && v != m.UltimaAutomatica[canale]) {
        m.SceltaAMano[canale] = true;
        m.AlzataAutomatica[canale] = false;
        if (PercorsoLogDiagnosi().empty()) ApriLogDiagnosiBrano(midi);
        LogDiagnosi(Riga("AllineaOttavaBassi ch%d: Ton %d scelto a mano (era %d automatico): non viene piu' modificato",
                         canale + 1, v, m.UltimaAutomatica[canale], 0));
    }
    if (m.SceltaAMano[canale]) return v;
    if (m.AlzataAutomatica[canale] && v > 0 && !OttavaTroppoBassa(conteggi, (v - 1) * 12 + k)) {
        --v;
        m.AlzataAutomatica[canale] = false;
    }
    while (v < 2 && OttavaTroppoBassa(conteggi, v * 12 + k)) {
        ++v;
        m.AlzataAutomatica[canale] = true;
    }
    return v;
}

}  // namespace

bool OttavaTroppoBassa(const TConteggiNote& conteggi, int32_t s) {
    if (s >= 0) return false;
    const int32_t totale = TotaleNote(conteggi);
    if (totale == 0) return false;
    int32_t sotto = 0;
    for (int32_t n = 0; n < 128; ++n)
        if (n + s < kTastoDo2) sotto += conteggi[n];
    return sotto * 2 > totale;
}

void AllineaOttavaBassiGriglia(const std::string& midi, TTestiGriglia& griglia, const TCanaliInfoArray& info,
                               const std::array<TConteggiNote, 16>& conteggi, int32_t k,
                               TMemoriaOttavaBassi& memoria, std::string& messaggio) {
    if (griglia.Colonne <= kColonnaOttava || griglia.Righe.size() < 18) return;
    for (int32_t c = 0; c < 16; ++c) {
        if (!CanaleBasso(info, c)) continue;
        if (TotaleNote(conteggi[c]) == 0) continue;
        auto& riga = griglia.Righe[c + 2];
        if (riga.size() <= kColonnaOttava) riga.resize(kColonnaOttava + 1);
        const int32_t p = InteroCella(riga[kColonnaOttava], 0);
        const int32_t v = AllineaCanale(midi, c, p, conteggi[c], k, memoria);
        if (v == p) continue;
        riga[kColonnaOttava] = std::to_string(v);
        memoria.UltimaAutomatica[c] = v;
        LogDiagnosi(Riga("AllineaOttavaBassi ch%d: Ton %d -> %d (tonalita %d)", c + 1, p, v, k));
        if (p < 0) messaggio += Riga("- Ch%d: Ton %d -> %d", c + 1, p, v, 0) + "\n";
    }
}

std::array<TConteggiNote, 16> ConteggiNoteBassi(const std::string& midi, const TCanaliInfoArray& info) {
    std::array<TConteggiNote, 16> conteggi{};
    bool bassi = false;
    for (int32_t c = 0; c < 16; ++c) bassi = bassi || CanaleBasso(info, c);
    if (bassi) {
        std::array<TColpiNote, 16> tutti{};
        ContaNoteCanali(midi, tutti);
        for (int32_t c = 0; c < 16; ++c)
            if (CanaleBasso(info, c)) conteggi[c] = tutti[c];
    }
    return conteggi;
}
