#include "pipeline/cache_preascolto.h"

#include <sys/stat.h>

#include <cmath>
#include <exception>
#include <filesystem>
#include <future>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "balance/bilancia_canali.h"
#include "balance/curve_ruoli.h"
#include "pipeline/griglia_canali.h"
#include "platform/cartelle_sistema.h"
#include "platform/file_ini.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/md5.h"
#include "services/log_diagnosi.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSezioneCache = "Cache";
constexpr std::string_view kSezioneBilancio = "BilanciamentoAudio";
// Read in place of a missing "Dettagli": no list can hold a line break.
constexpr std::string_view kDettagliAssenti = "\n";
constexpr size_t kMassimoElenco = 400;
constexpr double kMinMediana = -36.0;
constexpr double kMaxMediana = 12.0;

struct TStatoCache {
    std::shared_future<std::string> Impronta;  // started ahead or at the first signature
    std::string Dettagli;
};

std::string CalcolaImprontaEseguibile() { return platform::Md5DiFile(platform::PercorsoEseguibile()); }

TStatoCache& Stato() {
    static TStatoCache stato;
    return stato;
}

std::string Rifilato(const std::string& testo) {
    const size_t inizio = testo.find_first_not_of(" \t");
    if (inizio == std::string::npos) return {};
    return testo.substr(inizio, testo.find_last_not_of(" \t") - inizio + 1);
}

// "path|size|time;" of an existing file, "" otherwise: a file replaced under the same name
// changes the signature.
std::string ImprontaFile(const std::string& percorso) {
    struct stat info {};
    if (percorso.empty() || ::stat(percorso.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    return percorso + "|" + std::to_string(static_cast<int64_t>(info.st_size)) + "|" +
           std::to_string(EtaFilePreascolto(percorso)) + ";";
}

// The pieces of the controls, in the order of TControlliFirma, each with its name.
std::vector<std::pair<std::string, std::string>> PezziControlli(const TControlliFirma& c) {
    std::vector<std::pair<std::string, std::string>> pezzi;
    const auto edit = [&](const char* nome, const std::optional<std::string>& v) {
        if (v) pezzi.emplace_back(nome, std::string(nome) + "=" + *v + "|");
    };
    const auto intero = [&](const char* nome, const std::optional<int32_t>& v) {
        if (v) pezzi.emplace_back(nome, std::string(nome) + "=" + std::to_string(*v) + "|");
    };
    const auto combo = [&](const char* nome, const std::optional<TComboFirma>& v) {
        if (v) pezzi.emplace_back(nome, std::string(nome) + "=" + std::to_string(v->Indice) + v->Testo + "|");
    };
    edit("f_midikar", c.f_midikar);
    edit("f_sf2", c.f_sf2);
    combo("cb_configsf2", c.cb_configsf2);
    combo("cb_riverberoIR", c.cb_riverberoIR);
    intero("tb_tonalita", c.tb_tonalita);
    intero("tb_drumintens", c.tb_drumintens);
    intero("tb_volume", c.tb_volume);
    combo("cb_drumkit", c.cb_drumkit);
    if (c.cb_riverbatt) pezzi.emplace_back("cb_riverbatt", std::string("cb_riverbatt=") + (*c.cb_riverbatt ? "1" : "0") + "|");
    intero("tb_chmute", c.tb_chmute);
    intero("tb_chmute2ch", c.tb_chmute2ch);
    intero("RadioGroupMotore", c.RadioGroupMotore);
    combo("cb_finestra", c.cb_finestra);
    if (c.sg_canaliConfig) {
        std::string pezzo = "[sg_canaliConfig:";
        for (const auto& riga : c.sg_canaliConfig->Righe)
            for (int32_t col = 0; col < c.sg_canaliConfig->Colonne; ++col)
                pezzo += (col < static_cast<int32_t>(riga.size()) ? riga[col] : std::string()) + ";";
        pezzi.emplace_back("sg_canaliConfig", pezzo + "]");
    }
    intero("tb_volcanale", c.tb_volcanale);

    // The files behind the grid's bank cells (the global row and the 16 channels) and behind
    // the reverb item: their texts alone would miss a file replaced under its name.
    std::string banchi;
    if (c.sg_canaliConfig)
        for (int32_t riga = 1; riga < static_cast<int32_t>(c.sg_canaliConfig->Righe.size()) && riga <= 17; ++riga)
            banchi += ImprontaFile(Rifilato(c.sg_canaliConfig->Cella(kColonnaBanco, riga)));
    if (!banchi.empty()) pezzi.emplace_back("banchi", "{banchi:" + banchi + "}");
    const std::string ir = ImprontaFile(c.RispostaImpulso);
    if (!ir.empty()) pezzi.emplace_back("ir", "{ir:" + ir + "}");
    return pezzi;
}

// The entries of a details list, split at ";" and at the first "=" of each; an entry
// without "=" has no name.
std::vector<std::pair<std::string, std::string>> Voci(const std::string& elenco) {
    std::vector<std::pair<std::string, std::string>> voci;
    size_t inizio = 0;
    while (inizio <= elenco.size()) {
        size_t fine = elenco.find(';', inizio);
        if (fine == std::string::npos) fine = elenco.size();
        const std::string voce = elenco.substr(inizio, fine - inizio);
        const size_t uguale = voce.find('=');
        if (uguale == std::string::npos) voci.emplace_back("", voce);
        else voci.emplace_back(voce.substr(0, uguale), voce.substr(uguale + 1));
        inizio = fine + 1;
    }
    return voci;
}

const std::string* Valore(const std::vector<std::pair<std::string, std::string>>& voci, const std::string& nome) {
    for (const auto& [n, v] : voci)
        if (n == nome) return &v;
    return nullptr;
}

platform::FileIni CaricaCache(const std::string& percorso) {
    try {
        return platform::FileIni(percorso);
    } catch (const std::exception&) {
        // An unreadable cache reads as empty values.
        return platform::FileIni();
    }
}

bool BilancioDelBrano(const std::string& midi) {
    return UltimoBilancia.UltimoBilanciaValido &&
           platform::PercorsoCompleto(UltimoBilancia.UltimoBilanciaMidi) == platform::PercorsoCompleto(midi);
}

void ScriviBilancio(platform::FileIni& ini, const std::string& firma) {
    ini.WriteString(kSezioneBilancio, "Firma", firma);
    for (int32_t n = 1; n <= 16; ++n) {
        const std::string numero = std::to_string(n);
        ini.WriteFloat(kSezioneBilancio, "Ch" + numero, UltimoBilancia.UltimoBilanciaDb[n - 1]);
        ini.WriteString(kSezioneBilancio, "RuoliCh" + numero,
                        CodificaInviluppoRuoli(UltimoBilancia.UltimiInviluppiRuoli[n - 1]));
    }
}

// The preview WAVs the song's own previews write into its song folder.
bool AnteprimaDelBrano(const std::string& midi, const std::string& wav) {
    const std::string radice = CartellaFilesDelMidi(midi) + BaseNomeMidi(midi);
    const std::string espanso = platform::PercorsoCompleto(wav);
    return espanso == platform::PercorsoCompleto(radice + "_preview.wav") ||
           espanso == platform::PercorsoCompleto(radice + "_preview_motore0.wav");
}

}  // namespace

void AnticipaImprontaEseguibile() {
    TStatoCache& stato = Stato();
    if (stato.Impronta.valid()) return;
    try {
        stato.Impronta = std::async(std::launch::async, CalcolaImprontaEseguibile).share();
    } catch (const std::system_error&) {
        // No thread to spare: the first signature computes it.
    }
}

std::string ImprontaEseguibile() {
    TStatoCache& stato = Stato();
    if (!stato.Impronta.valid()) {
        std::promise<std::string> subito;
        subito.set_value(CalcolaImprontaEseguibile());
        stato.Impronta = subito.get_future().share();
    }
    return stato.Impronta.get();
}

std::string ImprontaIni(const std::string& fileImpostazioni, const std::string& fileBrano) {
    const auto impronta = [](const std::string& f) {
        return platform::FileEsiste(f) ? platform::Md5DiFile(f) : std::string("missing");
    };
    return impronta(fileImpostazioni) + "|" + impronta(fileBrano);
}

int64_t EtaFilePreascolto(const std::string& percorso) {
    struct stat info {};
    if (percorso.empty() || ::stat(percorso.c_str(), &info) != 0) return -1;
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

TFirmaPreascolto CalcolaFirmaPreascolto(const TIngressiFirma& x) {
    const std::string etaMidi = std::to_string(EtaFilePreascolto(x.Midi));
    const std::string etaSf = std::to_string(EtaFilePreascolto(x.SoundFont));
    const std::string ini = ImprontaIni(x.PercorsoIni, PercorsoSidecar(x.Midi));
    const std::string motore = std::to_string(x.Motore);
    std::string grezzo = (x.Motore == 2 ? "wheel-sfz-attacco-v2|" : "") + std::string("v64-regola-r-master|") +
                         x.ImprontaProgramma + "|" + motore + "|" + x.Midi + "|" + etaMidi + "|" + x.SoundFont + "|" +
                         etaSf + "|" + ini + "|";
    const size_t barra = ini.find('|');
    std::string dettagli = "motore=" + motore + ";build=" + x.ImprontaProgramma.substr(0, 6) +
                           ";midi=" + platform::Md5DiTesto(x.Midi + "|" + etaMidi).substr(0, 6) +
                           ";sf2=" + platform::Md5DiTesto(x.SoundFont + "|" + etaSf).substr(0, 6) +
                           ";ini=" + ini.substr(0, 6) + ";brano=" + ini.substr(barra + 1, 6) + ";";
    for (const auto& [nome, pezzo] : PezziControlli(x.Controlli)) {
        grezzo += pezzo;
        dettagli += nome + "=" + platform::Md5DiTesto(pezzo).substr(0, 5) + ";";
    }
    for (char& c : grezzo)
        if (c == '\r' || c == '\n') c = ' ';
    return {platform::Md5DiTesto(grezzo), std::move(dettagli)};
}

std::string FirmaPreascolto(int32_t motore, const std::string& midi, const std::string& soundFont,
                            const std::string& percorsoIni, const TControlliFirma& controlli) {
    TFirmaPreascolto firma =
        CalcolaFirmaPreascolto({ImprontaEseguibile(), motore, midi, soundFont, percorsoIni, controlli});
    Stato().Dettagli = std::move(firma.Dettagli);
    return firma.Firma;
}

const std::string& DettagliPreascoltoCorrenti() { return Stato().Dettagli; }

void AzzeraStatoCachePreascolto() { Stato() = TStatoCache{}; }

std::string PercorsoCachePreascolto(const std::string& midi) {
    return CartellaFilesDelMidi(midi) + BaseNomeMidi(midi) + "_preview_cache.ini";
}

std::string ElencoCambiamentiPreascolto(const std::string& salvato, const std::string& corrente) {
    const auto vecchie = Voci(salvato);
    const auto nuove = Voci(corrente);
    std::string elenco;
    for (const auto& [nome, valore] : nuove) {
        if (nome.empty()) continue;
        const std::string* prima = Valore(vecchie, nome);
        if (prima == nullptr) elenco += nome + " (nuovo), ";
        else if (*prima != valore) elenco += nome + ", ";
    }
    for (const auto& [nome, valore] : vecchie)
        if (!nome.empty() && Valore(nuove, nome) == nullptr) elenco += nome + " (assente), ";
    if (!elenco.empty()) elenco.resize(elenco.size() - 2);
    if (elenco.size() > kMassimoElenco) elenco = elenco.substr(0, kMassimoElenco) + "...";
    return elenco;
}

bool RiproduciPreascoltoPronto(const std::string& wav, const TAvviaRiproduzioneCache& avvio) {
    if (!avvio || !platform::FileEsiste(RisolviPercorsoEseguibile(PathFFplay, "ffplay"))) return false;
    try {
        return avvio(wav, "ffplay riproduce (preascolto gia' pronto)");
    } catch (const std::exception&) {
        return false;
    }
}

bool RiascoltaDaCachePreascolto(const std::string& midi, const std::string& firma, const std::string& dettagli,
                                const TAvviaRiproduzioneCache& avvio) {
    const std::string percorso = PercorsoCachePreascolto(midi);
    if (!platform::FileEsiste(percorso)) return false;
    const platform::FileIni ini = CaricaCache(percorso);
    std::string wav;
    std::string salvati;
    if (!firma.empty() && ini.ReadString(kSezioneCache, "Firma", "") == firma)
        wav = ini.ReadString(kSezioneCache, "Wav", "");
    else
        salvati = ini.ReadString(kSezioneCache, "Dettagli", kDettagliAssenti);
    const bool delBrano = wav.empty() || AnteprimaDelBrano(midi, wav);
    if (!wav.empty() && delBrano && platform::FileEsiste(wav) && RiproduciPreascoltoPronto(wav, avvio)) {
        LogDiagnosi("preascolto: riascolto immediato dell'elaborato precedente (nulla e' cambiato)");
        return true;
    }
    if (!delBrano)
        LogDiagnosi("preascolto: cache non riusata, il file wav indicato non e' un'anteprima di questo brano");
    else if (!wav.empty())
        LogDiagnosi("preascolto: cache non riusata, file wav precedente mancante o non riproducibile");
    else if (salvati == kDettagliAssenti)
        LogDiagnosi("preascolto: cache non riusata, creata da una versione senza dettagli (non si sa cosa e' cambiato)");
    else
        LogDiagnosi("preascolto: cache non riusata, cambiato: " + ElencoCambiamentiPreascolto(salvati, dettagli));
    platform::Elimina(percorso);
    return false;
}

void SalvaCachePreascolto(const std::string& midi, const std::string& firma, const std::string& filePreascolto,
                          bool annullato) {
    if (annullato || !platform::FileEsiste(filePreascolto)) return;
    try {
        platform::FileIni ini(PercorsoCachePreascolto(midi));
        ini.WriteString(kSezioneCache, "Firma", firma);
        ini.WriteString(kSezioneCache, "Wav", filePreascolto);
        ini.WriteString(kSezioneCache, "Dettagli", DettagliPreascoltoCorrenti());
        ini.EraseSection(kSezioneBilancio);
        if (BilancioDelBrano(midi)) ScriviBilancio(ini, firma);
        if (!ini.UpdateFile()) return;
        LogDiagnosi("preascolto: salvato per il riascolto immediato");
    } catch (const std::exception&) {
        // The next preview simply renders again.
    }
}

void SalvaBilanciamentoDaExport(const std::string& midi, const std::string& soundFont, int32_t motore,
                                const std::string& percorsoIni, const TControlliFirma& controlli) {
    if (!BilancioDelBrano(midi)) return;
    try {
        const std::string firma = FirmaPreascolto(motore, midi, soundFont, percorsoIni, controlli);
        platform::FileIni ini(PercorsoCachePreascolto(midi));
        ini.EraseSection(kSezioneBilancio);
        ScriviBilancio(ini, firma);
        if (!ini.UpdateFile()) return;
        LogDiagnosi("bilanciamento: salvato anche per Esporta MIDI (export audio)");
    } catch (const std::exception&) {
        // Without the stored balance the corrected-MIDI export measures it again.
    }
}

bool BilanciamentoDaCachePreascolto(const std::string& midi, const std::string& firma,
                                    std::array<double, 16>& mediane, std::array<TProfiloLoudness, 16>& curve) {
    const std::string percorso = PercorsoCachePreascolto(midi);
    if (firma.empty() || !platform::FileEsiste(percorso)) return false;
    const platform::FileIni ini = CaricaCache(percorso);
    if (ini.ReadString(kSezioneBilancio, "Firma", "") != firma) return false;
    for (int32_t n = 1; n <= 16; ++n) {
        const std::string numero = std::to_string(n);
        // A value that is not a number is a damaged file, not a level of 0 dB.
        double db = 0.0;
        if (!ini.ValueExists(kSezioneBilancio, "Ch" + numero) ||
            !platform::LeggiReale(ini.ReadString(kSezioneBilancio, "Ch" + numero, ""), db) || !std::isfinite(db) ||
            db < kMinMediana || db > kMaxMediana)
            return false;
        mediane[n - 1] = db;
        if (!DecodificaInviluppoRuoli(ini.ReadString(kSezioneBilancio, "RuoliCh" + numero, ""), curve[n - 1]))
            return false;
    }
    return true;
}
