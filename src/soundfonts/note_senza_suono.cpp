#include "soundfonts/note_senza_suono.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "midi/evento_midi.h"
#include "services/log_diagnosi.h"
#include "platform/dialoghi.h"
#include "platform/nomi_percorso.h"
#include "platform/testo_ascii.h"

namespace {


const std::array<const char*, 12> kNomiNote = {"Do", "Do#", "Re", "Re#", "Mi", "Fa",
                                              "Fa#", "Sol", "Sol#", "La", "La#", "Si"};

// General MIDI percussion, keys 35-81.
const std::array<const char*, 47> kNomiBatteria = {
    "cassa acustica", "cassa", "side stick", "rullante", "battito di mani", "rullante elettrico", "tom basso 2",
    "charleston chiuso", "tom basso 1", "charleston a pedale", "tom medio-basso", "charleston aperto", "tom medio",
    "tom medio-alto", "crash 1", "tom alto", "ride 1", "china", "campana ride", "tamburello", "splash",
    "campanaccio", "crash 2", "vibraslap", "ride 2", "bongo alto", "bongo basso", "conga muta", "conga aperta",
    "conga bassa", "timbale alto", "timbale basso", "agogo alto", "agogo basso", "cabasa", "maracas",
    "fischietto corto", "fischietto lungo", "guiro corto", "guiro lungo", "claves", "wood block alto",
    "wood block basso", "cuica muta", "cuica aperta", "triangolo muto", "triangolo aperto"};

// The last warning shown, so the same song and banks warn only once per run.
std::mutex BloccoAvviso;
std::string UltimoAvvisoNoteSenzaSuono;

bool EstensioneSf2(const std::string& percorso) { return MinuscoleAscii(EstensioneInPercorso(percorso)) == ".sf2"; }

struct TNoteMute {
    int64_t Totale = 0;
    int64_t Mute = 0;
    int32_t Massimo = 0;
    std::string Elenco;
};

TNoteMute NoteMute(const TColpiNote& colpi, const TTastiCoperti& tasti, int32_t canale) {
    TNoteMute n;
    for (int32_t k = 0; k < 128; ++k) {
        const int32_t c = colpi[static_cast<size_t>(k)];
        n.Totale += c;
        if (c <= 0 || tasti[static_cast<size_t>(k)]) continue;
        n.Mute += c;
        n.Massimo = std::max(n.Massimo, c);
        if (!n.Elenco.empty()) n.Elenco += ", ";
        n.Elenco += NomeNotaCanale(k, canale) + " (" + std::to_string(c) + ")";
    }
    return n;
}

}  // namespace

std::string NomeNotaCanale(int32_t nota, int32_t canale) {
    if (canale == kCanaleBatteria && nota >= 35 && nota <= 81)
        return std::to_string(nota) + " " + kNomiBatteria[static_cast<size_t>(nota - 35)];
    const int32_t grado = ((nota % 12) + 12) % 12;
    return std::to_string(nota) + " " + kNomiNote[static_cast<size_t>(grado)] + std::to_string(nota / 12 - 1);
}

void ControllaNoteSenzaSuono(const std::string& midi, const std::string& banco, int32_t canale, int32_t programma,
                             std::string& avvisi) {
    TColpiNote colpi{};
    if (!EstensioneSf2(banco) || !ContaNoteCanale(midi, canale, colpi)) return;
    const int32_t numeroBanco = canale == kCanaleBatteria ? 128 : 0;
    TTastiCoperti tasti{};
    std::string preset;
    if (!ZoneSuonantiSF2(banco, numeroBanco, programma < 0 || programma > 127 ? 0 : programma, tasti, preset)) return;
    const TNoteMute n = NoteMute(colpi, tasti, canale);
    // A channel without silent notes has nothing to report, not even when it plays no notes.
    if (n.Mute == 0) return;
    const std::string canaleTesto = std::to_string(canale + 1);
    const std::string nomeBanco(NomeInPercorso(banco));
    LogDiagnosi("note senza suono ch" + canaleTesto + " in " + nomeBanco + " [" + preset + "]: " +
                std::to_string(n.Mute) + " su " + std::to_string(n.Totale) + " colpi -> " + n.Elenco);
    if (n.Mute * 20 >= n.Totale || n.Massimo >= 10)
        avvisi += "\nch" + canaleTesto + "  " + nomeBanco + ": " + n.Elenco;
}

void AvvisaNoteSenzaSuono(const std::string& avvisi) {
    {
        const std::lock_guard<std::mutex> blocco(BloccoAvviso);
        if (avvisi.empty() || avvisi == UltimoAvvisoNoteSenzaSuono) return;
        UltimoAvvisoNoteSenzaSuono = avvisi;
    }
    platform::MostraMessaggio("Attenzione: alcuni SoundFont non contengono tutte le note usate dal brano.\n"
                              "Queste note resteranno in silenzio (tra parentesi quante volte vengono suonate):\n" +
                                  avvisi + "\n\nScegli un altro SoundFont per quel canale o lascia la cella vuota "
                                           "per usare quello generale.",
                              platform::TipoMessaggio::tmAvviso);
}
