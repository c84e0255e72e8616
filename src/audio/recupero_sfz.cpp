#include <algorithm>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "analysis/gm_strumenti.h"
#include "midi/evento_midi.h"
#include "soundfonts/opcode_sfz.h"
#include "services/log_diagnosi.h"
#include "platform/stesso_file.h"
#include "audio/trasponi_copia.h"
#include "audio/verifica_render.h"
#include "platform/file_ini.h"
#include "platform/formato_numeri.h"
#include "platform/blocco_avvio.h"
#include "soundfonts/controllo_campioni_sfz.h"
#include "soundfonts/scansione_banchi.h"
#include "platform/testo_ascii.h"

namespace fs = std::filesystem;

std::array<bool, 16> CanaleRecuperatoSf2{};
std::function<void(const std::string& eseguibile, std::vector<std::string>& argomenti)> ControlloIntonazioneRecupero;

namespace {

bool Cartella(const std::string& percorso) {
    std::error_code ec;
    return !percorso.empty() && fs::is_directory(percorso, ec);
}

std::string CartellaRicercaSfz(const std::string& fileImpostazioni) {
    try {
        const platform::FileIni ini(fileImpostazioni);
        const std::string sfz = ini.ReadString("Opzioni", "UltimaDirRicercaSFZ", "");
        if (Cartella(sfz)) return sfz;
        const std::string famiglie = ini.ReadString("Opzioni", "UltimaDirSF2Famiglie", "");
        return Cartella(famiglie) ? famiglie : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

// The English word banks are usually named with, for the programs where it differs.
std::string NomeIngleseGM(int32_t programma) {
    switch (programma) {
        case 40: return "violin";
        case 42: return "cello";
        case 56: return "trumpet";
        case 65: return "alto sax";
        case 66: return "tenor sax";
        case 70: return "bassoon";
        case 71: return "clarinet";
        case 73: return "flute";
        default: return {};
    }
}

bool IniziaCon(const std::string& testo, const std::string& inizio) { return testo.rfind(inizio, 0) == 0; }

bool Contiene(const std::string& testo, const char* parte) { return testo.find(parte) != std::string::npos; }

// 4 for the instrument's own name, 1-3 for a variant of it, 0 for anything else.
int32_t PunteggioNome(const std::string& n, const std::string& a, const std::string& g) {
    if (n == a || n == g) return 4;
    if (!IniziaCon(n, a + " ") && !IniziaCon(n, g + " ")) return 0;
    const std::string p = " " + n + " ";
    if (Contiene(p, " ks ")) return 0;
    int32_t punti = 1;
    if (Contiene(p, " sustain ") || Contiene(p, " hit ")) ++punti;
    if (Contiene(p, " solo ")) ++punti;
    return punti;
}

std::string ArgomentoDopo(const std::vector<std::string>& argomenti, const std::string& opzione) {
    const auto it = std::find(argomenti.begin(), argomenti.end(), opzione);
    return it != argomenti.end() && it + 1 != argomenti.end() ? *(it + 1) : std::string();
}

bool SostituisciDopo(std::vector<std::string>& argomenti, const std::string& opzione, const std::string& valore) {
    const auto it = std::find(argomenti.begin(), argomenti.end(), opzione);
    if (it == argomenti.end() || it + 1 == argomenti.end()) return false;
    *(it + 1) = valore;
    return true;
}

// The failed run's sample rate; a command that names none renders at the jobs' rate.
std::string FrequenzaRender(const std::vector<std::string>& argomenti) {
    std::string f = ArgomentoDopo(argomenti, "--samplerate");
    if (f.empty()) f = ArgomentoDopo(argomenti, "-r");
    return f.empty() ? "48000" : f;
}

std::vector<std::string> ArgomentiFluidsynth(const TRenderCanale& render, const std::string& frequenza,
                                             const std::string& testoGuadagno, const std::string& opzioneChorus,
                                             const std::string& banco, const std::string& midi) {
    return {"-F", render.Stem, "-n", "-i", "-r", frequenza, "-z", "1024", "-c", "2", "-g", testoGuadagno,
            "-o", "synth.dynamic-sample-loading=no", "-o", "synth.cpu-cores=1", "-o", "synth.polyphony=512",
            "-o", std::string("synth.reverb.active=") + (render.Riverbero ? "yes" : "no"), "-o", opzioneChorus,
            banco, midi};
}

double LeggiGuadagno(const std::string& testo) {
    double g = 0.0;
    return platform::LeggiReale(testo, g) ? g : 0.0;
}

std::string TestoGuadagno(double valore) { return platform::FormatFloat("0.0###", valore); }

// Another SFZ in the slot: the MIDI is shifted by the difference of the two banks'
// transpositions, and the gain carries the new bank's compensation.
bool RenderAltroSfz(TRenderCanale& render, const std::string& banco, double base, const std::string& fluidsynth,
                    const std::string& opzioneChorus) {
    const int32_t t = TrasposizioneSfz(banco);
    const double compensazione = GuadagnoCompensazioneSfz(banco);
    if (!RenderRecuperoCanale(render, banco, fluidsynth, render.TestoGuadagno, opzioneChorus,
                              render.TrasposizioneBanco - t)) {
        return false;
    }
    render.TrasposizioneBanco = t;
    render.GuadagnoCompensazione = compensazione;
    render.TestoGuadagno = TestoGuadagno(base * compensazione);
    return true;
}

}  // namespace

std::string NomeNormalizzato(const std::string& testo) {
    std::string n;
    bool separa = false;
    for (const char c : testo) {
        const char m = MinuscolaAscii(c);
        if ((m >= 'a' && m <= 'z') || (m >= '0' && m <= '9')) {
            if (separa && !n.empty()) n += ' ';
            separa = false;
            n += m;
        } else {
            separa = true;
        }
    }
    return n;
}

std::string TrovaSfzAlternativo(const std::string& fileImpostazioni, const std::string& sfzEscluso,
                                int32_t programma) {
    if (programma < 0 || programma > 127 || fileImpostazioni.empty()) return {};
    const std::string cartella = CartellaRicercaSfz(fileImpostazioni);
    if (cartella.empty()) return {};
    const std::string g = NomeNormalizzato(NomeStrumentoGM(programma));
    const std::string inglese = NomeIngleseGM(programma);
    const std::string a = inglese.empty() ? g : inglese;

    std::vector<std::string> file = ElencaFileBanchi(cartella, {".sfz"});
    std::stable_sort(file.begin(), file.end(),
                     [](const std::string& x, const std::string& y) { return MinuscoleAscii(x) < MinuscoleAscii(y); });
    int32_t migliore = 0;
    std::string scelto;
    for (const std::string& percorso : file) {
        const fs::path p(percorso);
        if (MinuscoleAscii(p.parent_path().filename().string()) == "includes") continue;
        if (!sfzEscluso.empty() && platform::StessoFile(percorso, sfzEscluso)) continue;
        const int32_t punti = PunteggioNome(NomeNormalizzato(p.stem().string()), a, g);
        if (punti > migliore && SfzHaCampioni(percorso)) {
            migliore = punti;
            scelto = percorso;
        }
    }
    return scelto;
}

bool RenderRecuperoCanale(TRenderCanale& render, const std::string& banco, const std::string& fluidsynth,
                          const std::string& testoGuadagno, const std::string& opzioneChorus,
                          int32_t trasposizione) {
    std::error_code ec;
    if (banco.empty() || !fs::is_regular_file(banco, ec)) return false;
    const std::string estensione = EstensioneMinuscola(banco);
    const bool sfz = estensione == ".sfz";
    if (!sfz && (estensione != ".sf2" || fluidsynth.empty() || !fs::exists(fluidsynth, ec))) return false;
    const std::string ch = std::to_string(render.Canale + 1);
    std::string copia;
    try {
        const std::string frequenza = FrequenzaRender(render.Argomenti);
        std::string midi = render.Midi;
        if (trasposizione != 0) {
            if (!TrasponiCopia(render.Midi, render.Midi + "_recupero.mid", render.Canale, trasposizione)) return false;
            copia = render.Midi + "_recupero.mid";
            midi = copia;
        }
        std::string eseguibile = fluidsynth;
        std::vector<std::string> argomenti;
        if (sfz) {
            eseguibile = render.Eseguibile;
            argomenti = render.Argomenti;
            if (!SostituisciDopo(argomenti, "--sfz", banco) || !SostituisciDopo(argomenti, "--midi", midi)) {
                throw std::runtime_error("comando sfizz_render senza --sfz o --midi");
            }
        } else {
            argomenti = ArgomentiFluidsynth(render, frequenza, testoGuadagno, opzioneChorus, banco, midi);
        }
        if (fs::exists(render.Stem, ec) && !fs::remove(render.Stem, ec)) {
            fs::remove(copia, ec);
            return false;
        }
        if (ControlloIntonazioneRecupero) ControlloIntonazioneRecupero(eseguibile, argomenti);
        auto nuovo = std::make_unique<platform::Processo>();
        if (!LanciaProcessoSicuro(*nuovo, eseguibile, argomenti, render.Opzioni)) throw std::runtime_error(nuovo->Errore());
        render.Processo = std::move(nuovo);
        render.Eseguibile = eseguibile;
        render.Argomenti = std::move(argomenti);
        render.Banco = banco;
        if (!copia.empty()) {
            fs::remove(render.Midi, ec);
            render.Midi = copia;
        }
        if (render.Canale >= 0 && render.Canale < 16) CanaleRecuperatoSf2[static_cast<size_t>(render.Canale)] = !sfz;
        LogDiagnosi("recupero SFZ ch" + ch + ": nuovo render con " + fs::path(banco).filename().string());
        return true;
    } catch (const std::exception& e) {
        LogDiagnosi("recupero SFZ ch" + ch + ": " + e.what());
        if (!copia.empty()) fs::remove(copia, ec);
        return false;
    }
}

bool RecuperaCanaleSfz(TRenderCanale& render, const TContestoRecupero& contesto) {
    if (!render.Sfz) return false;
    const double base = render.GuadagnoCompensazione != 0.0
                            ? LeggiGuadagno(render.TestoGuadagno) / render.GuadagnoCompensazione
                            : LeggiGuadagno(render.TestoGuadagno);
    if (render.StatoAlternativo == 0) {
        render.StatoAlternativo = 1;
        if (render.Canale != kCanaleBatteria) {
            const std::string altro = TrovaSfzAlternativo(contesto.FileImpostazioni, render.Banco, render.ProgrammaGM);
            if (!altro.empty() && RenderAltroSfz(render, altro, base, contesto.Fluidsynth, contesto.OpzioneChorus)) {
                return true;
            }
        }
    }
    render.StatoAlternativo = 2;
    // A global bank that is itself an SFZ is played like any other SFZ, so the stem keeps
    // the gain that only the SFZ post-process applies.
    if (EstensioneMinuscola(contesto.SoundFontGlobale) == ".sfz") {
        return RenderAltroSfz(render, contesto.SoundFontGlobale, base, contesto.Fluidsynth, contesto.OpzioneChorus);
    }
    if (!RenderRecuperoCanale(render, contesto.SoundFontGlobale, contesto.Fluidsynth, TestoGuadagno(base),
                              contesto.OpzioneChorus, render.TrasposizioneBanco)) {
        return false;
    }
    render.Sfz = false;
    return true;
}
