#include "audio/sfz/sfz_prova.h"

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include "audio/wav.h"
#include "support/wav_builder.h"

namespace sfz_prova {
namespace {

std::vector<double> Segnale(const TCampioneProva& c, int canali) {
    const auto frame = static_cast<int64_t>(c.Secondi * c.Frequenza);
    std::vector<double> x(static_cast<size_t>(frame * canali));
    for (int64_t i = 0; i < frame; ++i) {
        const double t = static_cast<double>(i) / c.Frequenza;
        const double hz = c.HzSecondaMeta > 0.0 && i >= frame / 2 ? c.HzSecondaMeta : c.Hz;
        x[static_cast<size_t>(i * canali)] = kAmpiezza * std::sin(2.0 * std::numbers::pi * hz * t);
        if (canali == 2) x[static_cast<size_t>(i * 2 + 1)] = kAmpiezza * std::sin(2.0 * std::numbers::pi * c.HzDestro * t);
    }
    return x;
}

void Le32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The "smpl" chunk of one forward loop.
Bytes ChunkSmpl(uint32_t inizio, uint32_t fine) {
    Bytes p;
    for (const uint32_t v : {0u, 0u, 22675u, 60u, 0u, 0u, 0u, 1u, 0u}) Le32(p, v);
    for (const uint32_t v : {0u, 0u, inizio, fine, 0u, 0u}) Le32(p, v);
    return ChunkWav("smpl", p);
}

void ScriviConSndfile(const std::string& percorso, int formato, const std::vector<double>& x, int canali,
                      uint32_t frequenza) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(frequenza);
    info.channels = canali;
    info.format = formato;
    SNDFILE* f = sf_open(percorso.c_str(), SFM_WRITE, &info);
    if (f == nullptr) throw std::runtime_error(sf_strerror(nullptr));
    sf_writef_double(f, x.data(), static_cast<sf_count_t>(x.size()) / canali);
    sf_close(f);
}

}  // namespace

void ScriviCampione(const CartellaTest& dir, const TCampioneProva& c) {
    const int canali = c.HzDestro > 0.0 ? 2 : 1;
    const std::vector<double> x = Segnale(c, canali);
    const std::string percorso = dir.file(c.Nome);
    if (c.Nome.ends_with(".flac")) return ScriviConSndfile(percorso, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, x, canali, c.Frequenza);
    if (c.Nome.ends_with(".ogg")) return ScriviConSndfile(percorso, SF_FORMAT_OGG | SF_FORMAT_VORBIS, x, canali, c.Frequenza);
    TFormatoWavProva f;
    f.Formato = 3;
    f.Bit = 32;
    f.Canali = static_cast<uint16_t>(canali);
    f.Frequenza = c.Frequenza;
    std::vector<Bytes> chunk{ChunkFmt(f)};
    if (c.Loop) chunk.push_back(ChunkSmpl(c.Loop->first, c.Loop->second));
    chunk.push_back(ChunkWav("data", CodificaCampioni(f, x)));
    ScriviFile(percorso, FileRiff(chunk));
}

Bytes Canzone(std::vector<TEventoGrezzo> eventi, double fine) {
    eventi.insert(eventi.begin(), Controllo(0, 0, 7, 127));
    // An undefined controller on the last channel places the end of track.
    eventi.push_back(Controllo(T(fine), 15, 3, 0));
    return FileMidi(0, 1, 480, {ChunkTraccia(CorpoTracciaGrezzo(eventi))});
}

void LeggiStereo(const std::string& wav, std::vector<float>& sinistro, std::vector<float>& destro) {
    const std::vector<double> tutti = LeggiTuttiCampioni(wav);
    sinistro.clear();
    destro.clear();
    for (size_t i = 0; i + 1 < tutti.size(); i += 2) {
        sinistro.push_back(static_cast<float>(tutti[i]));
        destro.push_back(static_cast<float>(tutti[i + 1]));
    }
}

TRender Rendi(const CartellaTest& dir, const std::string& sfz, const Bytes& midi, bool fineTraccia) {
    std::ofstream(dir.file("banco.sfz"), std::ios::binary | std::ios::trunc) << sfz;
    ScriviFile(dir.file("canzone.mid"), midi);
    TOpzioniRenderSfz o;
    o.Sfz = dir.file("banco.sfz");
    o.Midi = dir.file("canzone.mid");
    o.Wav = dir.file("uscita.wav");
    o.Frequenza = kFrequenzaUscita;
    o.FinoFineTraccia = fineTraccia;
    TAvvisiSfz avvisi;
    TRender r;
    r.Risultato = RenderSfz(o, avvisi);
    r.Avvisi = avvisi.Righe;
    if (r.Risultato.Esito == TEsitoRenderSfz::Riuscito) LeggiStereo(o.Wav, r.Sinistro, r.Destro);
    return r;
}

namespace {

std::pair<size_t, size_t> Finestra(const std::vector<float>& x, double da, double a) {
    const auto i = std::min(x.size(), static_cast<size_t>(std::max(da, 0.0) * kFrequenzaUscita));
    const auto j = std::min(x.size(), static_cast<size_t>(std::max(a, 0.0) * kFrequenzaUscita));
    return {i, std::max(i, j)};
}

}  // namespace

double FrequenzaStimata(const std::vector<float>& x, double da, double a) {
    const auto [i0, i1] = Finestra(x, da, a);
    double primo = -1.0, ultimo = -1.0;
    int passaggi = 0;
    for (size_t i = i0 + 1; i < i1; ++i) {
        if (!(x[i - 1] < 0.0f && x[i] >= 0.0f)) continue;
        const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
        if (primo < 0.0) primo = t;
        ultimo = t;
        ++passaggi;
    }
    if (passaggi < 2) return 0.0;
    return (passaggi - 1) * kFrequenzaUscita / (ultimo - primo);
}

std::vector<std::pair<double, double>> TracciaAltezza(const std::vector<float>& x, double da, double a) {
    const auto [i0, i1] = Finestra(x, da, a);
    std::vector<std::pair<double, double>> traccia;
    double ultimo = -1.0;
    for (size_t i = i0 + 1; i < i1; ++i) {
        if (!(x[i - 1] < 0.0f && x[i] >= 0.0f)) continue;
        const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
        if (ultimo >= 0.0) traccia.emplace_back((t + ultimo) / 2.0 / kFrequenzaUscita, kFrequenzaUscita / (t - ultimo));
        ultimo = t;
    }
    return traccia;
}

double Rms(const std::vector<float>& x, double da, double a) {
    const auto [i0, i1] = Finestra(x, da, a);
    if (i1 == i0) return 0.0;
    double somma = 0.0;
    for (size_t i = i0; i < i1; ++i) somma += static_cast<double>(x[i]) * x[i];
    return std::sqrt(somma / static_cast<double>(i1 - i0));
}

double Inizio(const std::vector<float>& x, double da, double soglia) {
    for (size_t i = Finestra(x, da, da).first; i < x.size(); ++i)
        if (std::fabs(x[i]) > soglia) return static_cast<double>(i) / kFrequenzaUscita;
    return -1.0;
}

}  // namespace sfz_prova
