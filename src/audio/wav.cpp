#include "audio/wav.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <stdexcept>

#include "platform/byte_le.h"

namespace {

[[noreturn]] void Rifiuta(const char* messaggio) { throw std::runtime_error(messaggio); }

}  // namespace

TWav::TWav(const std::string& NomeFile) : Flusso_(NomeFile) {
    platform::TBlocchiWav blocchi = BlocchiWav(Flusso_);
    if (blocchi.Forma() != platform::TFormaWav::Riff) Rifiuta("WAV RIFF richiesto");
    bool trovatoFmt = false;
    bool trovatoData = false;
    platform::TBloccoWav blocco;
    while (blocchi.Prossimo(blocco)) {
        if (blocco.Troncato()) Rifiuta("WAV troncato");
        if (blocco.Id == "fmt ") {
            LeggiFmt(blocco);
            trovatoFmt = true;
        } else if (blocco.Id == "data" && !trovatoData) {
            InizioDati_ = blocco.Inizio;
            ByteDati_ = blocco.Dimensione;
            trovatoData = true;
        }
    }
    if (blocchi.Interrotta()) Rifiuta("WAV troncato");
    Convalida(trovatoFmt, trovatoData);
    NumFrame_ = ByteDati_ / BloccoByte_;
    Flusso_.Vai(InizioDati_);
}

void TWav::LeggiFmt(const platform::TBloccoWav& blocco) {
    if (blocco.Dimensione < 16) Rifiuta("fmt WAV incompleto");
    uint8_t byte[40];
    const size_t daLeggere = blocco.Dimensione >= 40 ? 40 : 16;
    Flusso_.Vai(blocco.Inizio);
    Flusso_.LeggiEsatti(byte, daLeggere, "WAV troncato");
    platform::TFmtWav fmt;
    platform::DecodificaFmtWav(std::span<const uint8_t>(byte, daLeggere), fmt);
    Formato_ = fmt.Codice;
    Canali_ = fmt.Canali;
    Frequenza_ = fmt.Frequenza;
    BloccoByte_ = fmt.ByteFrame;
    BitCampione_ = fmt.Bit;
    if (!fmt.Esteso()) return;
    if (!fmt.EstensioneIntera()) Rifiuta("fmt esteso incompleto");
    if (fmt.Estensione < 22 || fmt.BitValidi != fmt.Bit || !fmt.SottoformatoStandard) {
        Rifiuta("WAV esteso non supportato");
    }
}

void TWav::Convalida(bool trovatoFmt, bool trovatoData) const {
    const bool campioneNoto =
        (Formato_ == platform::kTagPcmWav && (BitCampione_ == 16 || BitCampione_ == 24 || BitCampione_ == 32)) ||
        (Formato_ == platform::kTagFloatWav && BitCampione_ == 32);
    const bool accettato = trovatoFmt && trovatoData && Frequenza_ >= 8000 && Frequenza_ <= 192000 &&
                           Canali_ >= 1 && Canali_ <= 8 && (BitCampione_ / 8) * Canali_ == BloccoByte_ &&
                           campioneNoto && BloccoByte_ != 0 && ByteDati_ % BloccoByte_ == 0;
    if (!accettato) Rifiuta("Formato WAV non supportato");
}

namespace {

// Raw samples to floats, one loop per format, each with a fixed step, so that none tests the
// format on every sample.
template <size_t Passo, typename TConverti>
void Converti(const uint8_t* p, std::span<float> v, TConverti converti) {
    for (size_t i = 0; i < v.size(); ++i) v[i] = converti(p + i * Passo);
}

bool TuttiFiniti(std::span<const float> v) {
    bool finiti = true;
    for (const float x : v) finiti &= std::isfinite(x);
    return finiti;
}

}  // namespace

int32_t TWav::LeggiFloat(int32_t MaxFrame, std::vector<float>& Campioni) {
    const int64_t quanti = std::clamp<int64_t>(NumFrame_ - FrameLetti_, 0, std::max(MaxFrame, 0));
    Campioni.resize(static_cast<size_t>(quanti) * Canali_);
    if (quanti == 0) return 0;
    Grezzi_.resize(static_cast<size_t>(quanti) * BloccoByte_);
    Flusso_.Vai(InizioDati_ + FrameLetti_ * BloccoByte_);
    // The header was checked against the file's size; a shorter read means it shrank since.
    Flusso_.LeggiEsatti(Grezzi_.data(), Grezzi_.size(), "WAV troncato");
    const uint8_t* p = Grezzi_.data();
    if (Formato_ == platform::kTagFloatWav) {
        Converti<4>(p, Campioni, LeF32);
        if (!TuttiFiniti(Campioni)) Rifiuta("Campione WAV non finito");
    } else if (BitCampione_ == 16) {
        Converti<2>(p, Campioni, [](const uint8_t* q) { return static_cast<float>(LeI16(q)) * 0x1p-15f; });
    } else if (BitCampione_ == 24) {
        Converti<3>(p, Campioni, [](const uint8_t* q) { return static_cast<float>(LeI24(q)) * 0x1p-23f; });
    } else {
        Converti<4>(p, Campioni, [](const uint8_t* q) { return static_cast<float>(LeI32(q)) * 0x1p-31f; });
    }
    FrameLetti_ += quanti;
    return static_cast<int32_t>(quanti);
}

int32_t TWav::Leggi(int32_t MaxFrame, TPunteSerie& Campioni) {
    const int32_t quanti = LeggiFloat(MaxFrame, Float_);
    Campioni.assign(Float_.begin(), Float_.end());
    return quanti;
}

void TWav::Vai(int64_t Frame) { FrameLetti_ = std::clamp<int64_t>(Frame, 0, NumFrame_); }

void TWav::Riavvolgi() {
    FrameLetti_ = 0;
    Flusso_.Vai(InizioDati_);
}
