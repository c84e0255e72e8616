// sfizz_render: renders a MIDI file with an SFZ bank into a 32-bit float stereo WAV.
//   sfizz_render --sfz FILE --midi FILE --wav FILE --samplerate N [--use-eot]
// Exit 0 with the WAV written; otherwise one error line on standard error, no WAV, and 2 for
// a wrong command line, 1 for a failed render, 128 + the signal on SIGTERM or SIGINT.

#include <csignal>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "audio/sfz/render_sfz.h"

namespace {

std::atomic<bool> gFermato{false};
volatile std::sig_atomic_t gSegnale = 0;
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler stores into it");

extern "C" void AlSegnale(int segnale) {
    gSegnale = segnale;
    gFermato.store(true);
}

void Installa(int segnale) {
    struct sigaction azione {};
    azione.sa_handler = AlSegnale;
    sigemptyset(&azione.sa_mask);
    sigaction(segnale, &azione, nullptr);
}

constexpr const char* kUso =
    "uso: sfizz_render --sfz FILE --midi FILE --wav FILE --samplerate N [--use-eot]\n"
    "  Suona il file MIDI con il banco SFZ in un WAV stereo float a 32 bit.\n"
    "  --use-eot  il WAV dura fino alla fine traccia del MIDI (senza: fino alla fine delle code)\n"
    "  Livello: un campione a 0 dB suona a guadagno 1 su ogni lato con pan al centro (legge a\n"
    "  potenza costante), velocity 127, CC7 e CC11 a 127 (CC7 parte da 100); le voci si sommano\n"
    "  senza normalizzazione, e i campioni float oltre 1.0 restano nel WAV senza taglio.\n";

int ErroreUso(const std::string& testo) {
    std::fprintf(stderr, "sfizz_render: %s\n%s", testo.c_str(), kUso);
    return 2;
}

bool LeggiFrequenza(std::string_view testo, uint32_t& frequenza) {
    const auto [fine, errore] = std::from_chars(testo.data(), testo.data() + testo.size(), frequenza);
    return errore == std::errc() && fine == testo.data() + testo.size();
}

// Fills the options; "" when the command line is right, else what is wrong with it.
std::string LeggiArgomenti(int argc, char** argv, TOpzioniRenderSfz& o, bool& aiuto) {
    bool conFrequenza = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help") {
            aiuto = true;
            return "";
        }
        if (a == "--use-eot") {
            o.FinoFineTraccia = true;
            continue;
        }
        std::string* campo = a == "--sfz" ? &o.Sfz : a == "--midi" ? &o.Midi : a == "--wav" ? &o.Wav : nullptr;
        if (campo == nullptr && a != "--samplerate") return "opzione sconosciuta: " + std::string(a);
        if (i + 1 >= argc) return "manca il valore di " + std::string(a);
        const std::string_view valore = argv[++i];
        if (campo != nullptr) {
            *campo = valore;
        } else if (!LeggiFrequenza(valore, o.Frequenza)) {
            return "frequenza non valida: " + std::string(valore);
        } else {
            conFrequenza = true;
        }
    }
    if (o.Sfz.empty()) return "manca --sfz";
    if (o.Midi.empty()) return "manca --midi";
    if (o.Wav.empty()) return "manca --wav";
    if (!conFrequenza) return "manca --samplerate";
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    TOpzioniRenderSfz opzioni;
    bool aiuto = false;
    const std::string sbagliato = LeggiArgomenti(argc, argv, opzioni, aiuto);
    if (aiuto) {
        std::fputs(kUso, stdout);
        return 0;
    }
    if (!sbagliato.empty()) return ErroreUso(sbagliato);
    Installa(SIGTERM);
    Installa(SIGINT);
    opzioni.Annulla = &gFermato;
    TAvvisiSfz avvisi;
    avvisi.Uscita = [](const std::string& riga) { std::fprintf(stderr, "sfizz_render: avviso: %s\n", riga.c_str()); };
    const TRisultatoRenderSfz r = RenderSfz(opzioni, avvisi);
    switch (r.Esito) {
        case TEsitoRenderSfz::Riuscito: return 0;
        case TEsitoRenderSfz::Annullato:
            std::fprintf(stderr, "sfizz_render: interrotto dal segnale %d, nessun WAV scritto\n", static_cast<int>(gSegnale));
            return 128 + static_cast<int>(gSegnale);
        case TEsitoRenderSfz::Errore: break;
    }
    std::fprintf(stderr, "sfizz_render: errore: %s\n", r.Errore.c_str());
    return 1;
}
