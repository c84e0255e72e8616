#include "soundfonts/sonda_intonazione.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <thread>

#include "midi/evento_canale.h"
#include "midi/nome_temp.h"
#include "platform/blocco_avvio.h"
#include "platform/file_binario.h"
#include "platform/file_semplici.h"
#include "platform/md5.h"
#include "platform/processo.h"
#include "platform/tempo.h"
#include "platform/testo_ascii.h"
#include "soundfonts/log_intonazione.h"
#include "soundfonts/midi_intonazione.h"
#include "soundfonts/sf2_preset.h"
#include "soundfonts/stima_frequenza.h"

namespace {

constexpr size_t kUscitaMassima = 65536;
constexpr size_t kCampioniMinimi = 20000;  // 1.25 s at 16 kHz
constexpr int32_t kFinestre = 13;

bool UscitaSegnalaErrore(const std::string& uscita) {
    for (const char* segno : {"error:", "failed", "not found"})
        if (uscita.find(segno) != std::string::npos) return true;
    return false;
}

std::string ChiaveSonda(const TSondaTune& s, int32_t nota, int32_t velocita, int32_t registro, int32_t fine) {
    std::string testo = s.Banco + "|" + s.Renderer + "|" + std::to_string(s.Programma) + "|" +
                        std::to_string(s.NumeroBanco) + "|" + std::to_string(nota) + "|" + std::to_string(velocita) +
                        "|" + std::to_string(registro) + "|" + std::to_string(fine);
    for (const TEventoMidi& c : s.Controlli) testo += "|" + std::to_string(c.Dato1) + ":" + std::to_string(c.Dato2);
    return platform::Md5DiTesto(testo);
}

// Every probe event is on the first channel.
TEventoMidi Evento(int64_t tick, uint8_t tipo, uint8_t d1, uint8_t d2) { return EventoCanale(tick, tipo, 0, d1, d2); }

void ScriviMidiSonda(const std::string& nome, const TSondaTune& s, int32_t nota, int32_t velocita, int32_t fine) {
    TArrayEventi eventi;
    eventi.push_back(Evento(0, 0xB0, 0, static_cast<uint8_t>(s.NumeroBanco / 128)));
    eventi.push_back(Evento(0, 0xB0, 32, static_cast<uint8_t>(s.NumeroBanco % 128)));
    eventi.push_back(Evento(0, 0xC0, static_cast<uint8_t>(s.Programma), 0));
    for (const TEventoMidi& c : s.Controlli) eventi.push_back(Evento(0, 0xB0, c.Dato1, c.Dato2));
    if (fine != 0) {
        const int32_t v = ValoreFineTuning(fine);
        for (const auto& [numero, valore] : {std::pair<int, int>{101, 0}, {100, 1}, {6, v / 128}, {38, v % 128}, {101, 127}, {100, 127}})
            eventi.push_back(Evento(0, 0xB0, static_cast<uint8_t>(numero), static_cast<uint8_t>(valore)));
    }
    eventi.push_back(Evento(0, 0x90, static_cast<uint8_t>(nota), static_cast<uint8_t>(velocita)));
    eventi.push_back(Evento(1440, 0x80, static_cast<uint8_t>(nota), 0));
    for (size_t i = 0; i < eventi.size(); ++i) eventi[i].Ordine = static_cast<int32_t>(i);
    ScriviMidiFormato0(nome, 480, eventi);
}

std::vector<std::string> ArgomentiRender(const TSondaTune& s, const std::string& midi, const std::string& wav) {
    if (s.Sfz) return {"--sfz", s.Banco, "--midi", midi, "--wav", wav, "--samplerate", "16000", "--use-eot"};
    return {"-ni", "-F", wav, "-r", "16000", "-g", "0.4", "-R", "0", "-C", "0", "-o", "synth.cpu-cores=1", s.Banco, midi};
}

bool LeggiPcm(const std::string& pcm, TCampioniTune& campioni) {
    std::vector<uint8_t> byte;
    if (!platform::LeggiFileBinario(pcm, byte)) return false;
    campioni.resize(byte.size() / 2);
    for (size_t i = 0; i < campioni.size(); ++i)
        campioni[i] = static_cast<int16_t>(byte[2 * i] | (byte[2 * i + 1] << 8)) / 32768.0;
    return campioni.size() >= kCampioniMinimi;
}

bool MisuraFinestre(const TCampioniTune& campioni, double attesa, int32_t nota, int32_t velocita, double& scarto) {
    TScartiTune scarti;
    for (int32_t i = 0; i < kFinestre; ++i) {
        if (!ContinuaIntonazione()) return false;
        double f0 = 0;
        if (!StimaFrequenza(campioni, kFrequenzaTune, 3200 + i * 1280, f0)) return false;
        scarti.push_back(1200.0 * std::log2(f0 / attesa));
    }
    if (CentroStabile(scarti, scarto)) return true;
    const auto [minimo, massimo] = std::minmax_element(scarti.begin(), scarti.end());
    char testo[128];
    std::snprintf(testo, sizeof testo, "nota%d velocity%d: centro non stabile, escursione %.2f cent", nota, velocita,
                  *massimo - *minimo);
    LogIntonazione(testo);
    return false;
}

// Deletes the probe's files whatever way the probe ends.
struct TFileSonda {
    std::string Midi = NomeFileTempUnico("zor_tune_probe_", ".mid");
    std::string Wav = Midi + ".wav";
    std::string Pcm = Midi + ".pcm";
    ~TFileSonda() {
        std::error_code ec;
        for (const std::string* f : {&Midi, &Wav, &Pcm}) std::filesystem::remove(*f, ec);
    }
};

bool RenderEMisura(const TSondaTune& s, const TFileSonda& f, int32_t nota, int32_t velocita, double attesa,
                   int32_t fine, double& scarto) {
    ScriviMidiSonda(f.Midi, s, nota, velocita, fine);
    if (!EseguiProcessoIntonazione(s.Renderer, ArgomentiRender(s, f.Midi, f.Wav), kLimiteProcessoTuneMs) ||
        !platform::FileEsiste(f.Wav))
        return false;
    const std::vector<std::string> decodifica = {"-nostdin", "-v",  "error", "-y",   "-i",    "file:" + f.Wav, "-t",
                                                 "1.4",      "-ac", "1",     "-ar", "16000", "-f",           "s16le",
                                                 "file:" + f.Pcm};
    if (!EseguiProcessoIntonazione(s.FFmpeg, decodifica, kLimiteProcessoTuneMs) || !platform::FileEsiste(f.Pcm))
        return false;
    TCampioniTune campioni;
    if (!LeggiPcm(f.Pcm, campioni)) return false;
    return MisuraFinestre(campioni, attesa, nota, velocita, scarto);
}

}  // namespace

thread_local int32_t ProcessiIntonazioneFalliti = 0;

bool EseguiProcessoIntonazione(const std::string& programma, const std::vector<std::string>& argomenti,
                               int32_t limiteMs) {
    if (!ContinuaIntonazione()) return false;
    platform::Processo processo;
    if (!LanciaProcessoSicuro(processo, programma, argomenti)) {
        ++ProcessiIntonazioneFalliti;
        return false;
    }
    const uint64_t inizio = platform::TickCountMs();
    while (processo.InEsecuzione()) {
        const bool scaduto = platform::TickCountMs() - inizio > static_cast<uint64_t>(limiteMs);
        if (!ContinuaIntonazione() || scaduto) {
            processo.Ferma();
            if (scaduto) ++ProcessiIntonazioneFalliti;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::string uscita = MinuscoleAscii(std::string_view(processo.Uscita()).substr(0, kUscitaMassima));
    const bool riuscito = processo.CodiceUscita() == 0 && ContinuaIntonazione() && !UscitaSegnalaErrore(uscita);
    if (!riuscito && ContinuaIntonazione()) ++ProcessiIntonazioneFalliti;
    if (!riuscito && !uscita.empty()) LogIntonazione("prova motore non valida: " + uscita.substr(0, 300));
    return riuscito;
}

bool MisuraSonda(const TSondaTune& sonda, int32_t nota, int32_t velocita, int32_t registro, double& scarto,
                 int32_t fineTuning) {
    scarto = 0;
    const double attesa = 440.0 * std::pow(2.0, (nota + registro - 69) / 12.0);
    if (attesa < 45.0 || attesa > 1800.0 || !ContinuaIntonazione()) return false;
    if (!sonda.Sfz && (sonda.NumeroBanco != 0 || !Sf2ContienePreset(sonda.Banco, sonda.Programma))) return false;
    const std::string chiave = ChiaveSonda(sonda, nota, velocita, registro, fineTuning);
    if (!CacheSondeTune) CacheSondeTune.emplace();
    if (const auto trovata = CacheSondeTune->find(chiave); trovata != CacheSondeTune->end()) {
        if (trovata->second == "uncertain") return false;
        scarto = std::stod(trovata->second);
        return true;
    }
    bool riuscito = false;
    const auto memorizza = [&] {
        if (!ContinuaIntonazione()) return;
        char testo[64];
        std::snprintf(testo, sizeof testo, "%.17g", scarto);
        (*CacheSondeTune)[chiave] = riuscito ? std::string(testo) : std::string("uncertain");
    };
    try {
        const TFileSonda file;
        riuscito = RenderEMisura(sonda, file, nota, velocita, attesa, fineTuning, scarto);
    } catch (...) {
        riuscito = false;
        memorizza();
        throw;
    }
    if (!riuscito) scarto = 0;
    memorizza();
    return riuscito;
}
