#include "audio/stereo_compensato.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "audio/file_lettura.h"
#include "audio/trasformata_fft.h"
#include "platform/formato_numeri.h"
#include "platform/unita.h"

namespace {

constexpr size_t kBin = kPuntiFFT / 2 + 1;

struct TMixStereo {
    uint32_t frequenza = 0;
    int64_t inizioDati = 0;
    int64_t frame = 0;
};

TMixStereo LeggiIntestazione(FileLettura& f) {
    platform::TBlocchiWav blocchi = BlocchiWav(f);
    if (blocchi.IdFile() != "RIFF") throw std::runtime_error("WAV RIFF richiesto");
    if (blocchi.TipoFile() != "WAVE") throw std::runtime_error("WAV richiesto");
    uint16_t tag = 0, canali = 0, bit = 0;
    uint32_t frequenza = 0;
    bool trovatoData = false;
    int64_t inizioDati = 0, byteDati = 0;
    platform::TBloccoWav blocco;
    while (blocchi.Prossimo(blocco)) {
        if (blocco.Troncato()) throw std::runtime_error("chunk WAV incompleto");
        if (blocco.Id == "fmt " && blocco.Dimensione >= 16) {
            uint8_t byte[40] = {};
            const size_t voglio = static_cast<size_t>(std::min<int64_t>(blocco.Dimensione, 40));
            if (blocchi.Leggi(blocco, byte, voglio) != voglio) throw std::runtime_error("chunk WAV incompleto");
            platform::TFmtWav fmt;
            platform::DecodificaFmtWav(std::span<const uint8_t>(byte, voglio), fmt);
            // An extensible chunk names its samples only with its whole extension.
            tag = fmt.Esteso() && !fmt.EstensioneIntera() ? fmt.Tag : fmt.Codice;
            canali = fmt.Canali;
            frequenza = fmt.Frequenza;
            bit = fmt.Bit;
        } else if (blocco.Id == "data") {
            trovatoData = true;
            inizioDati = blocco.Inizio;
            byteDati = blocco.Dimensione;
        }
    }
    if (blocchi.Interrotta()) throw std::runtime_error("chunk WAV incompleto");
    if (tag != 3 || canali != 2 || bit != 32 || frequenza < 8000 || !trovatoData) {
        throw std::runtime_error("serve WAV float32 stereo");
    }
    TMixStereo w{frequenza, inizioDati, byteDati / 8};
    if (w.frame == 0) throw std::runtime_error("WAV vuoto");
    return w;
}

std::string TestoDurata(const TMixStereo& w) {
    return platform::FormatFloat("0.000000000", static_cast<double>(w.frame) / w.frequenza);
}

std::string RitempraRiferimento(const std::string& riferimento, const TMixStereo& w) {
    const std::string chiave = ":end=";
    const size_t k = riferimento.find(chiave);
    if (k == std::string::npos) throw std::runtime_error("curva stereo non valida");
    const size_t inizioValore = k + chiave.size();
    const size_t virgola = riferimento.find(',', inizioValore);
    const std::string resto = virgola == std::string::npos ? "" : riferimento.substr(virgola);
    return riferimento.substr(0, inizioValore) + TestoDurata(w) + resto;
}

struct TSpettri {
    std::vector<double> medio = std::vector<double>(kBin, 0.0);
    std::vector<double> laterale = std::vector<double>(kBin, 0.0);
};

// Power spectra of mid and side summed over Hann windows spread evenly over the file.
TSpettri AnalizzaSpettri(FileLettura& f, const TMixStereo& w, const TStereoContinua& continua) {
    std::array<double, kPuntiFFT> finestra;
    for (size_t n = 0; n < kPuntiFFT; ++n) {
        const double centro = static_cast<float>(n + 0.5);
        finestra[n] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * centro / static_cast<double>(kPuntiFFT));
    }
    const int64_t passo = std::max<int64_t>((w.frame + 2047) / 2048, kPuntiFFT);
    std::vector<float> campioni(2 * kPuntiFFT);
    std::vector<double> reM(kPuntiFFT), imM(kPuntiFFT), reS(kPuntiFFT), imS(kPuntiFFT);
    TSpettri p;
    for (int64_t s = 0; s < w.frame; s += passo) {
        if (continua && !continua()) throw std::runtime_error("Interrotto dall'utente.");
        const size_t quanti = static_cast<size_t>(std::min<int64_t>(kPuntiFFT, w.frame - s));
        std::fill(campioni.begin(), campioni.end(), 0.0f);
        f.Vai(w.inizioDati + s * 8);
        // Little-endian floats, the machine's own.
        f.LeggiEsatti(campioni.data(), quanti * 8, "chunk WAV incompleto");
        for (size_t n = 0; n < kPuntiFFT; ++n) {
            const float l = campioni[2 * n];
            const float r = campioni[2 * n + 1];
            if (!std::isfinite(l) || !std::isfinite(r)) throw std::runtime_error("campioni WAV non finiti");
            const float medio = (l + r) * 0.5f;
            const float laterale = (l - r) * 0.5f;
            reM[n] = medio * finestra[n];
            reS[n] = laterale * finestra[n];
        }
        std::fill(imM.begin(), imM.end(), 0.0);
        std::fill(imS.begin(), imS.end(), 0.0);
        TrasformataFFT(reM, imM);
        TrasformataFFT(reS, imS);
        for (size_t k = 0; k < kBin; ++k) {
            p.medio[k] += reM[k] * reM[k] + imM[k] * imM[k];
            p.laterale[k] += reS[k] * reS[k] + imS[k] * imS[k];
        }
    }
    return p;
}

// Third-octave bands a sixth of an octave apart from 30 Hz up to half the rate, each given
// back the power that scaling the side by the width takes from it or adds to it.
std::string VociEqualizzatore(const TSpettri& p, uint32_t frequenza, double larghezza) {
    double pMax = 0.0;
    for (size_t k = 0; k < kBin; ++k) pMax = std::max(pMax, p.medio[k] + p.laterale[k]);
    const double sesto = std::pow(2.0, 1.0 / 6.0);
    const double nyquist = frequenza / 2.0;
    const double binPerHz = static_cast<double>(kPuntiFFT) / frequenza;
    std::string voci;
    for (double f = 30.0;;) {
        const int64_t lo = std::max<int64_t>(static_cast<int64_t>(std::floor(f / sesto * binPerHz)), 0);
        const int64_t hi = std::min<int64_t>(static_cast<int64_t>(std::ceil(sesto * f * binPerHz)), kBin - 1);
        double sm = 0.0, ss = 0.0;
        for (int64_t k = lo; k <= hi; ++k) {
            sm += p.medio[static_cast<size_t>(k)];
            ss += p.laterale[static_cast<size_t>(k)];
        }
        const double totale = sm + ss;
        double g = 0.0;
        if (pMax > 1e-20 && totale > pMax * 0.00000001) {
            g = std::clamp(platform::DbDaPotenza(totale / std::max(larghezza * larghezza * ss + sm, 1e-30)), -12.0, 12.0);
        }
        if (voci.empty()) voci = VoceGuadagno(0.0, g) + ";" + VoceGuadagno(f, g);
        else voci += ";" + VoceGuadagno(f, g);
        if (f >= nyquist) break;
        f = std::min(f * sesto, nyquist);
    }
    return voci;
}

std::string Costruisci(const std::string& file, const TStereoContinua& continua, const std::string& riferimento,
                       double larghezza) {
    FileLettura f(file);
    const TMixStereo w = LeggiIntestazione(f);
    if (!riferimento.empty()) return RitempraRiferimento(riferimento, w);
    const std::string voci = VociEqualizzatore(AnalizzaSpettri(f, w, continua), w.frequenza, larghezza);
    return "extrastereo=m=" + platform::FormatFloat("0.0000", larghezza) +
           ":c=disabled,firequalizer=gain_entry='" + voci +
           "':zero_phase=on:delay=0.03:accuracy=2,atrim=start=0:end=" + TestoDurata(w) + ",asetpts=PTS-STARTPTS";
}

}  // namespace

std::string VoceGuadagno(double frequenza, double guadagno) {
    return "entry(" + platform::FormatFloat("0.00", frequenza) + "," + platform::FormatFloat("0.0000", guadagno) +
           ")";
}

bool FiltroStereoCompensato(const std::string& FileWav, std::string& Filtro, std::string& Errore,
                            const TStereoContinua& Continua, const std::string& Riferimento, double Larghezza) {
    Filtro.clear();
    Errore.clear();
    if (!std::isfinite(Larghezza) || std::fabs(Larghezza) < 0.1 || std::fabs(Larghezza) > 10.0) {
        Errore = "larghezza stereo fuori intervallo 0.1..10";
        return false;
    }
    if (Riferimento.empty() && std::fabs(Larghezza - 1.0) < 0.00001) {
        Filtro = "anull";
        return true;
    }
    try {
        Filtro = Costruisci(FileWav, Continua, Riferimento, Larghezza);
        return true;
    } catch (const std::exception& e) {
        Errore = e.what();
        return false;
    }
}
