#include "analysis/scansione_midi.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <vector>

#include "midi/chunk_midi.h"
#include "midi/traccia_midi.h"

namespace {

class TScansioneTraccia {
public:
    TScansioneTraccia(std::span<const uint8_t> corpo, int32_t traccia, const TScansioneMidi& s)
        : corpo_(corpo), s_(s) {
        e_.Traccia = traccia;
    }

    void Esegui() {
        while (pos_ < corpo_.size()) {
            uint32_t delta = 0;
            if (!LeggiVLQ(corpo_, pos_, delta) || pos_ >= corpo_.size()) return;
            e_.Tick += delta;
            if (!Evento(corpo_[pos_++])) return;
        }
    }

private:
    // False when the track's scan ends here.
    bool Evento(uint8_t primo) {
        if (primo == 0xFF) return Meta();
        if (primo >= 0xF0) return Sistema(primo);
        uint8_t dato1 = primo;
        if (primo >= 0x80) {
            stato_ = primo;
            if (!Byte(dato1)) return false;
        } else if (stato_ == 0) {
            if (s_.DatoSenzaStato == TDatoSenzaStato::dsTermina) return false;
            uint8_t ignorato = 0;
            return Byte(ignorato);
        }
        const uint8_t alto = TipoStato(stato_);
        uint8_t dato2 = 0;
        if (alto != 0xC0 && alto != 0xD0 && !Byte(dato2)) return false;
        Riporta(stato_, dato1, dato2, 0, {});
        return true;
    }

    bool Meta() {
        uint8_t tipo = 0;
        std::span<const uint8_t> dati;
        if (!Byte(tipo) || !Carico(dati)) return false;
        Riporta(0xFF, 0, 0, tipo, dati);
        return tipo != kMetaFineTraccia;
    }

    bool Sistema(uint8_t stato) {
        std::span<const uint8_t> dati;
        if (!Carico(dati)) return false;
        Riporta(stato, 0, 0, 0, dati);
        return true;
    }

    bool Byte(uint8_t& valore) {
        if (pos_ >= corpo_.size()) return false;
        valore = corpo_[pos_++];
        return true;
    }

    // A length running past the body is cut to what remains; the event still counts.
    bool Carico(std::span<const uint8_t>& dati) {
        uint32_t lunghezza = 0;
        if (!LeggiVLQ(corpo_, pos_, lunghezza)) return false;
        const size_t n = std::min<size_t>(lunghezza, corpo_.size() - pos_);
        dati = corpo_.subspan(pos_, n);
        pos_ += n;
        return true;
    }

    void Riporta(uint8_t stato, uint8_t dato1, uint8_t dato2, uint8_t tipoMeta, std::span<const uint8_t> dati) {
        if (!s_.SuEvento) return;
        e_.Stato = stato;
        e_.Dato1 = dato1;
        e_.Dato2 = dato2;
        e_.TipoMeta = tipoMeta;
        e_.Dati = dati;
        s_.SuEvento(e_);
    }

    std::span<const uint8_t> corpo_;
    const TScansioneMidi& s_;
    size_t pos_ = 0;
    uint8_t stato_ = 0;
    TEventoScansione e_;
};

bool Leggi(std::ifstream& f, uint8_t* dove, size_t quanti) {
    f.read(reinterpret_cast<char*>(dove), static_cast<std::streamsize>(quanti));
    return static_cast<size_t>(f.gcount()) == quanti;
}

void ScansionaTracce(std::ifstream& f, uint64_t dimensione, uint64_t pos, uint16_t tracce,
                     const TScansioneMidi& s) {
    std::vector<uint8_t> corpo;
    for (int32_t t = 0; t < tracce; ++t) {
        std::array<uint8_t, 8> testa{};
        if (pos + 8 > dimensione || !f.seekg(static_cast<std::streamoff>(pos)) || !Leggi(f, testa.data(), 8) ||
            !std::equal(testa.begin(), testa.begin() + 4, "MTrk"))
            return;
        pos += 8;
        const uint64_t lunghezza = std::min<uint64_t>(LeggiBE32(testa, 4), dimensione - pos);
        corpo.resize(lunghezza);
        if (!Leggi(f, corpo.data(), corpo.size())) return;
        pos += lunghezza;
        if (s.SuTraccia) s.SuTraccia(t);
        TScansioneTraccia(corpo, t, s).Esegui();
    }
}

}  // namespace

bool ScansionaMidi(const std::string& nomeFile, const TScansioneMidi& scansione) {
    if (nomeFile.empty()) return false;
    try {
        std::ifstream f(nomeFile, std::ios::binary | std::ios::ate);
        if (!f) return false;
        const auto fine = f.tellg();
        if (fine < 0) return false;
        const auto dimensione = static_cast<uint64_t>(fine);
        std::array<uint8_t, 14> testa{};
        if (!f.seekg(0) || !Leggi(f, testa.data(), testa.size()) || !HaIntestazioneMidi(testa)) return false;
        const TIntestazioneScansione intestazione{LeggiBE16(testa, 8), NumeroTracceIntestazione(testa),
                                               LeggiBE16(testa, 12)};
        if (scansione.SuIntestazione) scansione.SuIntestazione(intestazione);
        // A header chunk longer than the usual six bytes is skipped as a whole.
        const uint64_t primaTraccia = 8 + uint64_t{LeggiBE32(testa, 4)};
        ScansionaTracce(f, dimensione, primaTraccia, intestazione.Tracce, scansione);
        return true;
    } catch (...) {
        return false;
    }
}
