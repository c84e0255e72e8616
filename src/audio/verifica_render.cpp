#include "audio/verifica_render.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "analysis/analisi_canali.h"
#include "services/log_diagnosi.h"
#include "audio/picchi_wav.h"
#include "platform/dialoghi.h"
#include "platform/formato_numeri.h"
#include "platform/blocco_avvio.h"

namespace fs = std::filesystem;

namespace {

std::string NumeroCanale(int32_t canale) { return std::to_string(canale + 1); }

uint32_t Le32(const unsigned char* b) {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

// The stem is usable for the SFZ check: a real file, a clean exit and some signal (or, for a
// cut of the song, no note of the channel in the cut).
bool StemSfzValido(const TRenderCanale& render, bool valido, int32_t codice, bool finestraTagliata) {
    if (!valido || codice != 0) return false;
    return WavHaSegnale(render.Stem) || (finestraTagliata && CanaleNonAttivoNelMidi(render.Midi, render.Canale));
}

}  // namespace

void VerificaWavCreato(const std::string& wav, std::string& descrizione, bool& valido) {
    valido = false;
    std::error_code ec;
    if (!fs::exists(wav, ec)) {
        descrizione = "WAV NON CREATO";
        return;
    }
    std::ifstream in(wav, std::ios::binary | std::ios::ate);
    const std::streamoff dimensione = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (dimensione < 0) {
        descrizione = "WAV NON LEGGIBILE";
        return;
    }
    valido = dimensione > 4096;
    descrizione = std::to_string(dimensione) + " byte";
    if (dimensione > 43) {
        unsigned char testa[44];
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(testa), sizeof testa)) {
            valido = false;
            descrizione = "WAV NON LEGGIBILE";
            return;
        }
        const uint32_t byteAlSecondo = Le32(testa + 28);
        if (byteAlSecondo != 0) {
            descrizione += ", " + platform::FormatFloat("0.0", static_cast<double>(dimensione - 44) / byteAlSecondo) + " s";
        }
    }
    if (!valido) descrizione += " - WAV VUOTO";
}

bool WavHaSegnale(const std::string& wav) {
    try {
        return PiccoWavOltre(wav, 0.0001);
    } catch (const std::exception&) {
        return false;
    }
}

bool CanaleNonAttivoNelMidi(const std::string& midi, int32_t canale) {
    TCanaliInfoArray info;
    if (canale < 0 || canale > 15 || !AnalizzaMidiCanali(midi, info)) return false;
    return !info[static_cast<size_t>(canale)].Usato;
}

bool AvviaRenderCanale(TRenderCanale& render, std::string& errore) {
    // A stem left by an earlier run must not pass for the output of this one.
    std::error_code ec;
    if (fs::exists(render.Stem, ec) && !fs::remove(render.Stem, ec)) {
        errore = "stem non eliminabile: " + ec.message();
        return false;
    }
    auto nuovo = std::make_unique<platform::Processo>();
    try {
        if (!LanciaProcessoSicuro(*nuovo, render.Eseguibile, render.Argomenti, render.Opzioni)) {
            errore = nuovo->Errore();
            return false;
        }
    } catch (const std::exception& e) {
        errore = e.what();
        return false;
    }
    render.Processo = std::move(nuovo);
    return true;
}

bool RitentaRenderCanale(TRenderCanale& render, int32_t codiceUscita, const std::string& descrizioneWav) {
    const std::string ch = NumeroCanale(render.Canale);
    LogDiagnosi("fine ch" + ch + ": uscita motore=" + std::to_string(codiceUscita) + "  " + descrizioneWav +
                "  -> NUOVO TENTATIVO");
    std::string errore;
    if (AvviaRenderCanale(render, errore)) return true;
    LogDiagnosi("ch" + ch + ": nuovo tentativo non avviato (" + errore + ")");
    return false;
}

void AggiungiCanaleAElenco(std::string& elenco, int32_t canale) {
    if (!elenco.empty()) elenco += ", ";
    elenco += "ch" + NumeroCanale(canale);
}

void AvvisaCanaliEsclusi(const std::string& esclusi, const std::string& cosa, int32_t nelMix, int32_t previsti) {
    LogDiagnosi(cosa + ": nel mix " + std::to_string(nelMix) + " canali su " + std::to_string(previsti) + " previsti");
    if (esclusi.empty()) return;
    LogDiagnosi("ATTENZIONE canali esclusi dal mix: " + esclusi);
    platform::MostraMessaggio("Attenzione: " + cosa + " senza questi canali: " + esclusi + ".\n" +
                              "Il loro rendering non ha prodotto audio, quindi nel risultato non si sentiranno.\n\n" +
                              "Riprova; se succede di nuovo, invia al supporto il file \"..._log_diagnosi.txt\" " +
                              "che trovi nella cartella _Files del brano.");
}

TVerdettoRender VerdettoRenderCanale(TRenderCanale& render, const TContestoRecupero& contesto, bool annullato,
                                     bool finestraTagliata) {
    TVerdettoRender v;
    if (render.DaCache) {
        v.CodiceUscita = 0;
    } else if (render.Processo) {
        v.CodiceUscita = render.FermatoAllaDurata ? 0 : render.Processo->CodiceUscita();
    }
    render.FermatoAllaDurata = false;
    bool valido = false;
    VerificaWavCreato(render.Stem, v.DescrizioneWav, valido);
    if (render.Sfz || render.StatoAlternativo > 0) {
        valido = StemSfzValido(render, valido, v.CodiceUscita, finestraTagliata);
        if (!valido) {
            if (render.DaCache) {
                std::error_code ec;
                fs::remove(render.FileCacheBatteria, ec);
                render.DaCache = false;
                render.FileCacheBatteria.clear();
            }
            v.DescrizioneWav += " - SFZ senza audio valido";
            if (!annullato && RecuperaCanaleSfz(render, contesto)) {
                v.Attendi = true;
                return v;
            }
            render.Ritentato = true;
        }
    }
    if (v.CodiceUscita != 0 && !render.AccettaCodiceUscita) valido = false;
    if (!valido && !render.Ritentato && !annullato) {
        render.Ritentato = true;
        if (RitentaRenderCanale(render, v.CodiceUscita, v.DescrizioneWav)) {
            v.Attendi = true;
            return v;
        }
    }
    v.Valido = valido;
    return v;
}
