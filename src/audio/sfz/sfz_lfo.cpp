#include "audio/sfz/sfz_lfo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double FormaLfoSfz(TFormaLfoSfz forma, double fase) {
    switch (forma) {
        case TFormaLfoSfz::Triangolo:
            return fase < 0.25 ? 4.0 * fase : fase < 0.75 ? 2.0 - 4.0 * fase : 4.0 * fase - 4.0;
        case TFormaLfoSfz::Seno: return std::sin(2.0 * std::numbers::pi * fase);
        case TFormaLfoSfz::Impulso75: return fase < 0.75 ? 1.0 : -1.0;
        case TFormaLfoSfz::Quadra: return fase < 0.5 ? 1.0 : -1.0;
        case TFormaLfoSfz::Impulso25: return fase < 0.25 ? 1.0 : -1.0;
        case TFormaLfoSfz::Impulso12: return fase < 0.125 ? 1.0 : -1.0;
        case TFormaLfoSfz::DenteSu: return 2.0 * fase - 1.0;
        case TFormaLfoSfz::DenteGiu: return 1.0 - 2.0 * fase;
    }
    return 0.0;
}

void AvviaLfoSfz(TStatoLfoSfz& s, const TLfoSfz& lfo, uint8_t indice, double frequenza) {
    s = {};
    s.Lfo = &lfo;
    s.Indice = indice;
    s.Passo = lfo.Frequenza / frequenza;
    s.Ritardo = static_cast<int64_t>(std::nearbyint(lfo.Ritardo * frequenza));
    const double dissolvenza = lfo.Dissolvenza * frequenza;
    s.Livello = dissolvenza >= 1.0 ? 0.0 : 1.0;
    s.PassoLivello = dissolvenza >= 1.0 ? 1.0 / dissolvenza : 1.0;
    s.Pitch = lfo.Pitch;
    s.Volume = lfo.Volume;
    s.Cutoff = lfo.Cutoff;
}

bool LfoAttivoSfz(const TLfoSfz& lfo, const TRegioneSfz& r, uint8_t indice) {
    if (lfo.Frequenza <= 0.0) return false;
    if (lfo.Pitch != 0.0 || lfo.Volume != 0.0 || lfo.Cutoff != 0.0) return true;
    return std::any_of(r.Modulazioni.begin(), r.Modulazioni.end(), [indice](const TModulazioneCcSfz& m) {
        return m.Lfo == indice && (m.Bersaglio == TBersaglioCcSfz::LfoPitch || m.Bersaglio == TBersaglioCcSfz::LfoVolume ||
                                   m.Bersaglio == TBersaglioCcSfz::LfoCutoff);
    });
}

void PassoLfoSfz(TStatoLfoSfz& s, int frame, TUscitaLfoSfz& uscita) {
    if (s.Ritardo > 0) {
        s.Ritardo -= frame;
        return;
    }
    const double valore = FormaLfoSfz(s.Lfo->Forma, s.Fase) * s.Livello;
    uscita.Centesimi += valore * s.Pitch;
    uscita.Decibel += valore * s.Volume;
    uscita.CentesimiCutoff += valore * s.Cutoff;
    s.Fase += s.Passo * frame;
    s.Fase -= std::floor(s.Fase);
    s.Livello = std::min(1.0, s.Livello + s.PassoLivello * frame);
}
