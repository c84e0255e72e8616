#include "audio/sfz/sfz_sintetizzatore.h"

#include <algorithm>

#include "platform/casuale.h"

namespace {

// Channel volume and expression follow the General MIDI curve, 40 log10(value / 127) dB.
double GuadagnoCanale(const TCanaleSfz& c) {
    const double volume = c.Controlli[7] / 127.0;
    const double espressione = c.Controlli[11] / 127.0;
    return volume * volume * espressione * espressione;
}

double PanCanale(const TCanaleSfz& c) {
    const int pan = c.Controlli[10];
    return (pan - 64) / (pan >= 64 ? 63.0 : 64.0);
}

// After a controller of the channel moved: the voices' modulations and gains follow it.
void AggiornaGuadagni(TSintetizzatoreSfz& s, uint8_t canale) {
    const TCanaleSfz& c = s.Canali[canale];
    for (TVoceSfz& v : s.Voci) {
        if (!v.Attiva() || v.Canale != canale) continue;
        if (!v.R->Modulazioni.empty()) ModulaVoceSfz(v, c.Controlli);
        GuadagniVoceSfz(v, GuadagnoCanale(c), PanCanale(c), false);
    }
}

// A free voice, or the one to steal: the quietest released voice, else the oldest.
TVoceSfz& VoceLibera(TSintetizzatoreSfz& s) {
    TVoceSfz* scelta = nullptr;
    for (TVoceSfz& v : s.Voci) {
        if (!v.Attiva()) return v;
        if (scelta == nullptr) {
            scelta = &v;
        } else if (v.Rilasciata() != scelta->Rilasciata()) {
            if (v.Rilasciata()) scelta = &v;
        } else if (v.Rilasciata() ? v.Amp.Livello < scelta->Amp.Livello : v.Ordine < scelta->Ordine) {
            scelta = &v;
        }
    }
    return *scelta;
}

bool Keyswitch(const TRegioneSfz& r, const TCanaleSfz& c) {
    if (r.SwLoLast >= 0 && (c.UltimoKeyswitch < r.SwLoLast || c.UltimoKeyswitch > std::max(r.SwLoLast, r.SwHiLast)))
        return false;
    if (r.SwDown >= 0 && !c.Premuto[static_cast<size_t>(r.SwDown)]) return false;
    if (r.SwUp >= 0 && c.Premuto[static_cast<size_t>(r.SwUp)]) return false;
    return r.SwPrevious < 0 || c.NotaPrecedente == r.SwPrevious;
}

// The regions of the list that this note plays; the round-robin counters of the regions
// that pass every other test move on.
void Scegli(TSintetizzatoreSfz& s, const std::vector<uint32_t>& candidate, uint8_t canale, int velocita,
            double caso) {
    const TCanaleSfz& c = s.Canali[canale];
    s.Scelte.clear();
    for (const uint32_t i : candidate) {
        const TRegioneSfz& r = s.Banco->Regioni[i];
        if (canale + 1 < r.LoChan || canale + 1 > r.HiChan) continue;
        if (velocita < r.LoVel || velocita > r.HiVel || !Keyswitch(r, c)) continue;
        if (caso < r.LoRand || (caso >= r.HiRand && r.HiRand < 1.0)) continue;
        const uint32_t giro = s.ContatoriSeq[i]++;
        if (static_cast<int>(giro % static_cast<uint32_t>(r.SeqLength)) != r.SeqPosition - 1) continue;
        s.Scelte.push_back(i);
    }
}

void Avvia(TSintetizzatoreSfz& s, uint8_t canale, uint8_t nota, uint8_t velocita, bool daRilascio) {
    const TCanaleSfz& c = s.Canali[canale];
    for (const uint32_t i : s.Scelte) {
        const TCampioneSfz* campione = CampioneRegioneSfz(*s.Banco, i, *s.Avvisi);
        if (campione == nullptr) continue;
        const TRegioneSfz& r = s.Banco->Regioni[i];
        // Drawn only where a region asks, so that the lorand draws stay as they were.
        const double caso = r.PitchRandom > 0.0 ? platform::CasualeReale() : 0.5;
        TVoceSfz& v = VoceLibera(s);
        const TAvvioVoceSfz avvio{&r, campione, canale, nota, velocita, daRilascio, s.ProssimoOrdine++, &c.Controlli, caso};
        if (!AvviaVoceSfz(v, avvio, s.Frequenza)) continue;
        GuadagniVoceSfz(v, GuadagnoCanale(c), PanCanale(c), true);
    }
}

// Choke groups: the groups about to sound end the voices that name them in off_by.
void Soffoca(TSintetizzatoreSfz& s, uint8_t canale) {
    for (const uint32_t i : s.Scelte) {
        const int64_t gruppo = s.Banco->Regioni[i].Gruppo;
        for (TVoceSfz& v : s.Voci)
            if (v.Attiva() && v.Vita != TVitaVoceSfz::Fermata && v.Canale == canale && v.R->OffBy == gruppo)
                FermaVoceSfz(v, s.Frequenza);
    }
}

void AvviaRilasci(TSintetizzatoreSfz& s, uint8_t canale, uint8_t nota) {
    TCanaleSfz& c = s.Canali[canale];
    const uint8_t velocita = c.VelocitaNota[nota];
    c.VelocitaNota[nota] = 0;
    if (velocita == 0 || s.Banco->RilasciPerTasto[nota].empty()) return;
    Scegli(s, s.Banco->RilasciPerTasto[nota], canale, velocita, platform::CasualeReale());
    Avvia(s, canale, nota, velocita, true);
}

void NoteOn(TSintetizzatoreSfz& s, uint8_t canale, uint8_t nota, uint8_t velocita) {
    TCanaleSfz& c = s.Canali[canale];
    c.Premuto[nota] = true;
    c.VelocitaNota[nota] = velocita;
    c.RilascioSospeso[nota] = false;
    if (s.Banco->TastoKeyswitch[nota]) c.UltimoKeyswitch = nota;
    // One draw per note whatever it plays, so a change in one region leaves the others' draws.
    const double caso = platform::CasualeReale();
    Scegli(s, s.Banco->AttacchiPerTasto[nota], canale, velocita, caso);
    Soffoca(s, canale);
    Avvia(s, canale, nota, velocita, false);
    c.NotaPrecedente = nota;
}

void NoteOff(TSintetizzatoreSfz& s, uint8_t canale, uint8_t nota) {
    TCanaleSfz& c = s.Canali[canale];
    c.Premuto[nota] = false;
    for (TVoceSfz& v : s.Voci) {
        if (!v.Attiva() || v.Canale != canale || v.Nota != nota || v.IgnoraNoteOff || v.Rilasciata()) continue;
        if (c.Pedale) {
            v.Vita = TVitaVoceSfz::TenutaDalPedale;
        } else {
            RilasciaVoceSfz(v);
        }
    }
    if (c.Pedale) {
        c.RilascioSospeso[nota] = true;
    } else {
        AvviaRilasci(s, canale, nota);
    }
}

void PedaleSu(TSintetizzatoreSfz& s, uint8_t canale) {
    TCanaleSfz& c = s.Canali[canale];
    if (!c.Pedale) return;
    c.Pedale = false;
    for (TVoceSfz& v : s.Voci) {
        if (v.Vita == TVitaVoceSfz::TenutaDalPedale && v.Canale == canale) RilasciaVoceSfz(v);
    }
    for (uint8_t k = 0; k < 128; ++k) {
        if (!c.RilascioSospeso[k]) continue;
        c.RilascioSospeso[k] = false;
        if (!c.Premuto[k]) AvviaRilasci(s, canale, k);
    }
}

void TuttiOff(TSintetizzatoreSfz& s, uint8_t canale) {
    for (uint8_t k = 0; k < 128; ++k)
        if (s.Canali[canale].Premuto[k]) NoteOff(s, canale, k);
}

// Data entry for the selected registered parameter: 0 is the bend range, 1 the fine tuning.
void DatoRpn(TCanaleSfz& c, bool msb, int valore) {
    if (c.RpnMsb != 0) return;
    if (c.RpnLsb == 0) {
        if (msb) {
            c.EstensioneMsb = valore;
            c.EstensioneLsb = 0;
        } else {
            c.EstensioneLsb = valore;
        }
    } else if (c.RpnLsb == 1) {
        (msb ? c.IntonazioneMsb : c.IntonazioneLsb) = valore;
    }
}

void AzzeraControlli(TSintetizzatoreSfz& s, uint8_t canale) {
    PedaleSu(s, canale);
    TCanaleSfz& c = s.Canali[canale];
    c.Controlli[11] = 127;
    c.Bend = 0;
    c.RpnMsb = c.RpnLsb = 127;
    AggiornaGuadagni(s, canale);
}

void Controllo(TSintetizzatoreSfz& s, uint8_t canale, uint8_t numero, uint8_t valore) {
    TCanaleSfz& c = s.Canali[canale];
    if (numero < 120) {
        c.Controlli[numero] = valore;
        if (numero == 7 || numero == 10 || numero == 11 || s.Banco->CcModulato[numero]) AggiornaGuadagni(s, canale);
    }
    switch (numero) {
        case 6: DatoRpn(c, true, valore); break;
        case 38: DatoRpn(c, false, valore); break;
        case 64:
            if (valore >= 64) {
                c.Pedale = true;
            } else {
                PedaleSu(s, canale);
            }
            break;
        case 98:
        case 99: c.RpnMsb = c.RpnLsb = 127; break;  // an NRPN: data entry no longer goes to an RPN
        case 100: c.RpnLsb = valore; break;
        case 101: c.RpnMsb = valore; break;
        case 120:
            for (TVoceSfz& v : s.Voci)
                if (v.Attiva() && v.Canale == canale) FermaVoceSfz(v, s.Frequenza);
            break;
        case 121: AzzeraControlli(s, canale); break;
        case 123:
        case 124:
        case 125:
        case 126:
        case 127: TuttiOff(s, canale); break;
        default: break;
    }
}

}  // namespace

double CentesimiCanaleSfz(const TCanaleSfz& c) {
    const double estensione = c.EstensioneMsb * 100.0 + c.EstensioneLsb;
    const double bend = c.Bend >= 0 ? c.Bend / 8191.0 : c.Bend / 8192.0;
    const double intonazione = (((c.IntonazioneMsb << 7) | c.IntonazioneLsb) - 8192) / 8192.0 * 100.0;
    return bend * estensione + intonazione;
}

void PreparaSintetizzatoreSfz(TSintetizzatoreSfz& s, TBancoSfz& banco, TAvvisiSfz& avvisi, double frequenza) {
    s.Banco = &banco;
    s.Avvisi = &avvisi;
    s.Frequenza = frequenza;
    s.Canali = {};
    for (TCanaleSfz& c : s.Canali) c.UltimoKeyswitch = banco.KeyswitchIniziale;
    s.Voci.assign(kVociSfz, TVoceSfz{});
    s.ContatoriSeq.assign(banco.Regioni.size(), 0);
    s.Scelte.clear();
    s.Scelte.reserve(banco.Regioni.size());
    s.ProssimoOrdine = 0;
    platform::ImpostaSeme(kSemeCasualeSfz);
}

void EventoSintetizzatoreSfz(TSintetizzatoreSfz& s, const TEventoSfz& e) {
    const uint8_t canale = e.Canale & 0x0F;
    const uint8_t d1 = e.Dato1 & 0x7F, d2 = e.Dato2 & 0x7F;
    switch (e.Tipo) {
        case 0x90:
            if (d2 > 0) {
                NoteOn(s, canale, d1, d2);
            } else {
                NoteOff(s, canale, d1);
            }
            break;
        case 0x80: NoteOff(s, canale, d1); break;
        case 0xB0: Controllo(s, canale, d1, d2); break;
        case 0xE0: s.Canali[canale].Bend = ((d2 << 7) | d1) - 8192; break;
        default: break;
    }
}

void RenderSintetizzatoreSfz(TSintetizzatoreSfz& s, float* sinistro, float* destro, int frame) {
    for (TVoceSfz& v : s.Voci)
        if (v.Attiva()) RenderVoceSfz(v, CentesimiCanaleSfz(s.Canali[v.Canale]), sinistro, destro, frame, s.Frequenza);
}

bool VociAttiveSfz(const TSintetizzatoreSfz& s) {
    return std::any_of(s.Voci.begin(), s.Voci.end(), [](const TVoceSfz& v) { return v.Attiva(); });
}

void RilasciaTuttoSfz(TSintetizzatoreSfz& s) {
    for (uint8_t canale = 0; canale < 16; ++canale) {
        TuttiOff(s, canale);
        PedaleSu(s, canale);
    }
}
