#include "ai/dispositivi_ia.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ai/inventa_testi.h"
#include "platform/formato_numeri.h"
#include "platform/processo.h"
#include "platform/testo_ascii.h"
#include "services/sidecar.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxTesto = 300;


std::string Decimale(double valore, int cifre) { return platform::FormatFloat(cifre == 1 ? "0.0" : "0.00", valore); }

std::string Minuti(double secondi) {
    const int s = static_cast<int>(secondi);
    char testo[32];
    std::snprintf(testo, sizeof testo, "%d:%.2d", s / 60, s % 60);
    return testo;
}

std::string Operazione(const TDatiLogInventa& d) {
    if (!d.Genera) return "Solo base senza voce";
    const std::string cosa = d.SenzaModello
                                 ? "Genera (nessun modello di generazione installato: la base è l'ingresso rimodellato)"
                                 : "Genera (nuovo arrangiamento), modello " + d.Modello;
    return cosa + ", variazione " + Decimale(d.Variazione, 2) + (d.Anteprima ? ", anteprima 120 s" : "");
}

std::string Esito(const TDatiLogInventa& d) {
    if (d.Annullato) return "annullato";
    if (!d.Errore.empty()) return "errore: " + AccorciaTesto(d.Errore);
    return "riuscito";
}

}  // namespace

std::string CampoPipe(std::string_view riga, int n) {
    for (int i = 0; i < n; ++i) {
        const size_t barra = riga.find('|');
        if (barra == std::string_view::npos) return {};
        riga.remove_prefix(barra + 1);
    }
    return std::string(riga.substr(0, riga.find('|')));
}

TRispostaGpu RispostaGpuDaUscita(std::string_view uscita) {
    TRispostaGpu r;
    size_t inizio = 0;
    while (inizio < uscita.size()) {
        const size_t fine = std::min(uscita.find('\n', inizio), uscita.size());
        const std::string riga = Rifilato(uscita.substr(inizio, fine - inizio));
        inizio = fine + 1;
        if (riga.substr(0, 4) != "GPU|") continue;
        const std::string nome = CampoPipe(riga, 1);
        if (nome == "none") {
            r.Motivo = CampoPipe(riga, 2);
            return r;
        }
        r.Trovata = true;
        r.Nome = nome;
        if (!platform::LeggiReale(CampoPipe(riga, 3), r.LiberaGB)) r.LiberaGB = 0;
        return r;
    }
    r.Motivo = "risposta non riconosciuta";
    return r;
}

TRispostaGpu RilevaGpuHelper(const std::string& python, const std::string& cartellaHelper) {
    TRispostaGpu r;
    const std::string script = cartellaHelper + "zor_gpu.py";
    std::error_code ec;
    if (!fs::is_regular_file(script, ec)) {
        r.Motivo = "manca zor_gpu.py";
        return r;
    }
    platform::OpzioniProcesso opzioni;
    opzioni.erroriUniti = false;
    const platform::RisultatoProgramma corsa = platform::EseguiProgramma(python, {script}, opzioni);
    if (!corsa.avviato || corsa.esito != platform::EsitoAttesa::Finito || corsa.codiceUscita != 0) {
        r.Motivo = "rilevamento non riuscito";
        return r;
    }
    return RispostaGpuDaUscita(corsa.uscita);
}

TDispositiviIA ScegliDispositivi(const TRispostaGpu& risposta, const std::string& modello) {
    TDispositiviIA d{"cpu", "cpu", "cpu", ""};
    if (!risposta.Trovata) {
        d.DescrizioneGpu = "nessuna GPU usata (" + risposta.Motivo + ")";
        return d;
    }
    const double libera = risposta.LiberaGB;
    d.DescrizioneGpu = risposta.Nome + ", memoria libera " + Decimale(libera, 1) + " GB";
    if (libera >= 4) d.Demucs = "cuda";
    if (libera >= 3) d.Whisper = "cuda";
    if (libera >= (modello == "medium" ? 12 : 6)) d.StableAudio = "cuda";
    return d;
}

std::string FormattaDurata(int64_t millisecondi) {
    const int64_t s = (millisecondi + 500) / 1000;
    char testo[64];
    if (s >= 3600) {
        std::snprintf(testo, sizeof testo, "%lld h %.2lld min %.2lld s", static_cast<long long>(s / 3600),
                      static_cast<long long>(s % 3600 / 60), static_cast<long long>(s % 60));
    } else {
        std::snprintf(testo, sizeof testo, "%lld min %.2lld s", static_cast<long long>(s / 60),
                      static_cast<long long>(s % 60));
    }
    return testo;
}

std::string AccorciaTesto(std::string_view testo) {
    std::string r(testo);
    for (char& c : r)
        if (c == '\n') c = ' ';
    r = std::string(Rifilato(r));
    if (r.size() > kMaxTesto) r = r.substr(0, kMaxTesto) + "...";
    return r;
}

std::string TestoLogInventa(const TDatiLogInventa& d) {
    std::string t = "=== " + d.Inizio + " ===\n";
    t += "Brano: " + fs::path(d.Ingresso).filename().string() +
         (d.DurataBaseSec > 0 ? " (" + Minuti(d.DurataBaseSec) + ")" : "") + "\n";
    t += "Operazione: " + Operazione(d) + "\n";
    const std::string prompt(Rifilato(d.Prompt));
    if (d.Genera && !prompt.empty()) t += "Stile: " + prompt + "\n";
    t += d.Testi ? "Trascrizione del testo: si (lingua " + d.Lingua + ")\n" : "Trascrizione del testo: no\n";
    t += "Computer: " + d.Processore + ", " + std::to_string(d.Thread) + " thread, RAM " +
         (d.MemoriaTotaleGB < 0 ? "?" : Decimale(d.MemoriaTotaleGB, 1)) + " GB\n";
    if (!d.Dispositivi.DescrizioneGpu.empty()) t += "Scheda grafica: " + AccorciaTesto(d.Dispositivi.DescrizioneGpu) + "\n";
    if (d.SeparazioneCentro) {
        t += "Separazione della voce: cancellazione del centro al posto di Demucs" +
             (d.MotivoCentro.empty() ? std::string() : " (" + AccorciaTesto(d.MotivoCentro) + ")") +
             ": la base perde anche gli strumenti al centro del mix\n";
    }
    if (!d.Dispositivi.Demucs.empty()) {
        const std::string separazione =
            d.SeparazioneCentro ? std::string("cancellazione del centro") : "Demucs " + d.Dispositivi.Demucs;
        t += "Dispositivi: " + separazione + ", Whisper " + d.Dispositivi.Whisper + ", Stable Audio " +
             d.Dispositivi.StableAudio + "\n";
    }
    if (!d.NotaGpu.empty()) t += "Nota GPU: " + AccorciaTesto(d.NotaGpu) + "\n";
    t += "Tempi:\n";
    if (d.MsDownload > 0) t += "  Scaricamento del modello IA: " + FormattaDurata(d.MsDownload) + "\n";
    if (d.MsSeparazione > 0) {
        t += "  Separazione della voce (" + std::string(d.SeparazioneCentro ? "cancellazione del centro" : "Demucs") +
             "): " + FormattaDurata(d.MsSeparazione) + "\n";
    }
    if (d.MsTesti > 0) t += "  Trascrizione del testo (Whisper): " + FormattaDurata(d.MsTesti) + "\n";
    if (d.MsGenerazione > 0) {
        t += (d.SenzaModello ? "  Rimodellamento dell'ingresso: " : "  Nuovo arrangiamento (Stable Audio): ") +
             FormattaDurata(d.MsGenerazione);
        if (d.SecIngressoGenerazione > 0)
            t += " (" + Decimale(static_cast<double>(d.MsGenerazione) / 1000.0 / d.SecIngressoGenerazione, 1) +
                 " min per ogni minuto di audio)";
        t += "\n";
    }
    t += "  Totale: " + FormattaDurata(d.MsTotale) + "\n";
    if (!d.ErroreTesti.empty()) t += "Testo non trascritto: " + AccorciaTesto(d.ErroreTesti) + "\n";
    t += "Esito: " + Esito(d) + "\n";
    if (d.Annullato || !d.Errore.empty()) t += "Fase in corso: " + d.Fase + " (da " + FormattaDurata(d.MsFase) + ")\n";
    return t + "\n";
}

void ScriviLogInventa(const TDatiLogInventa& d) {
    const std::string cartella = fs::path(TestiPercorsoVoce(d.Ingresso)).parent_path().string();
    std::error_code ec;
    fs::create_directories(cartella, ec);
    if (!fs::is_directory(cartella, ec)) return;
    std::ofstream log(cartella + "/" + BaseNomeMidi(d.Ingresso) + ".log", std::ios::binary | std::ios::app);
    log << TestoLogInventa(d);
}
