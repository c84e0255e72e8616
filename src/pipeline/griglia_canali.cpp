#include "pipeline/griglia_canali.h"

#include <charconv>

#include "analysis/analisi_canali.h"
#include "analysis/gm_strumenti.h"
#include "midi/evento_midi.h"
#include "pipeline/griglia_famiglie.h"
#include "services/lingua.h"
#include "soundfonts/sf2_preset.h"
#include "services/sidecar.h"
#include "services/registro_errori.h"
#include "soundfonts/opcode_sfz.h"
#include "platform/testo_ascii.h"

namespace {

std::string Trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

void Imposta(TTestiGriglia& g, int32_t colonna, int32_t riga, const std::string& testo) {
    if (riga < static_cast<int32_t>(g.Righe.size()) && colonna < static_cast<int32_t>(g.Righe[riga].size()))
        g.Righe[riga][colonna] = testo;
}

void ValoriIniziali(TTestiGriglia& g) {
    Imposta(g, 1, 1, "");
    Imposta(g, 3, 1, "100");
    for (int32_t r = 2; r < 18; ++r) {
        Imposta(g, 1, r, "");
        Imposta(g, 3, r, "100");
        Imposta(g, 4, r, "No");
        Imposta(g, 5, r, "0");
    }
}

std::string TestoTraccia(int32_t canale, const TCanaleInfo& info) {
    if (!info.Usato) return "Non attivo";
    if (canale == kCanaleBatteria) return "Attivo - Batteria/Percussioni";
    if (info.Programma < 0 || info.Programma > 127) return "Attivo - strumento non specificato";
    return "Attivo - " + NomeStrumentoGM(info.Programma) + " (" + std::to_string(info.Programma) + ")";
}

std::string AvvisiBanco(int32_t canale, const TCanaleInfo& info, const std::string& cella) {
    const std::string banco = Trim(cella);
    const std::string estensione = EstensioneMinuscola(banco);
    std::string avvisi;
    if (estensione == ".sfz" && canale != kCanaleBatteria) {
        const int32_t semitoni = TrasposizioneSfz(banco);
        if (semitoni != 0) avvisi += " - SFZ trasposto di " + std::to_string(semitoni) + " semitoni (compensato)";
    }
    if (estensione == ".sf2") {
        const int32_t p = (info.Programma >= 0 && info.Programma <= 127) ? info.Programma : 0;
        int32_t trovato = canale == kCanaleBatteria ? Sf2HaPreset(banco, 128, p) : Sf2HaPreset(banco, 0, p);
        if (canale == kCanaleBatteria && trovato == 0) trovato = Sf2HaPreset(banco, 128, 0);
        if (trovato == 0) avvisi += " - ATTENZIONE: SF2 senza questo strumento (suonera' un altro, es. piano)";
    }
    return avvisi;
}

}  // namespace

int32_t InteroCella(const std::string& testo, int32_t riserva) {
    const std::string t = Trim(testo);
    if (t.empty()) return riserva;
    const char* primo = t.data() + (t.front() == '+' ? 1 : 0);
    const char* fine = t.data() + t.size();
    int32_t valore = 0;
    const auto [ptr, ec] = std::from_chars(primo, fine, valore);
    return (ec == std::errc{} && ptr == fine) ? valore : riserva;
}

TTestiGriglia GrigliaCanaliIniziale() {
    const bool en = GetLanguage() == langEN;
    TTestiGriglia g;
    g.Colonne = 6;
    g.Righe.assign(18, std::vector<std::string>(6));
    g.Righe[0] = {en ? "Channel" : "Canale",
                  en ? "SoundFont Path (.sf2/.sfz)" : "Percorso SoundFont (.sf2/.sfz)",
                  en ? "Track / Instrument" : "Traccia / Strumento",
                  "Vol %",
                  en ? "Mute" : "Muto",
                  en ? "Pitch" : "Ton"};
    g.Righe[1][0] = "Globale";
    g.Righe[1][5] = "0";
    for (int32_t r = 2; r < 18; ++r) g.Righe[r][0] = "Ch" + std::to_string(r - 1);
    ValoriIniziali(g);
    return g;
}

void CaricaDatiSidecarGriglia(const std::string& midi, TTestiGriglia& g) {
    if (g.Colonne <= 3 || midi.empty()) return;
    std::string soundFont;
    int32_t volume = 100;
    TCanaliSidecarArray canali;
    if (!CaricaSidecarGriglia(midi, soundFont, volume, canali)) {
        ValoriIniziali(g);
        return;
    }
    Imposta(g, 1, 1, soundFont);
    Imposta(g, 3, 1, std::to_string(volume));
    for (int32_t c = 0; c < 16; ++c) {
        Imposta(g, 1, c + 2, canali[c].SoundFont);
        Imposta(g, 3, c + 2, std::to_string(canali[c].Volume));
        if (g.Colonne > 4) Imposta(g, 4, c + 2, canali[c].Muto ? "Si" : "No");
        if (g.Colonne > 5) Imposta(g, 5, c + 2, std::to_string(canali[c].Tonalita));
    }
}

bool SalvaSidecarGrigliaSilenzioso(const std::string& midi, const TTestiGriglia& g, std::string* errore) {
    if (g.Colonne <= 3 || midi.empty()) return true;
    TCanaliSidecarArray canali;
    for (int32_t c = 0; c < 16; ++c) {
        canali[c].SoundFont = g.Cella(1, c + 2);
        canali[c].Volume = InteroCella(g.Cella(3, c + 2), 100);
        canali[c].Muto = g.Colonne > 4 && g.Cella(4, c + 2) == "Si";
        canali[c].Tonalita = g.Colonne > 5 ? InteroCella(g.Cella(5, c + 2), 0) : 0;
    }
    return SalvaInSilenzio(
        "griglia dei canali " + midi,
        [&] { SalvaSidecarGriglia(midi, g.Cella(1, 1), InteroCella(g.Cella(3, 1), 100), canali); }, errore);
}

bool AggiornaInfoTracceGriglia(const std::string& midi, TTestiGriglia& g, int32_t motore, const std::string& percorsoIni) {
    TCanaliInfoArray info{};
    const bool letto = !midi.empty() && AnalizzaMidiCanali(midi, info);
    return AggiornaInfoTracceGriglia(midi, info, letto, g, motore, percorsoIni);
}

bool AggiornaInfoTracceGriglia(const std::string& midi, const TCanaliInfoArray& info, bool letto, TTestiGriglia& g,
                               int32_t motore, const std::string& percorsoIni, const TMedianeMidi* mediane) {
    if (!letto) {
        for (int32_t c = 0; c < 16; ++c) Imposta(g, 2, c + 2, "");
        return false;
    }
    for (int32_t c = 0; c < 16; ++c) Imposta(g, 2, c + 2, TestoTraccia(c, info[c]));
    ApplicaSoundFontFamiglie(midi, g, info, motore, percorsoIni, mediane);
    for (int32_t c = 0; c < 16; ++c)
        if (info[c].Usato) Imposta(g, 2, c + 2, g.Cella(2, c + 2) + AvvisiBanco(c, info[c], g.Cella(1, c + 2)));
    return true;
}
