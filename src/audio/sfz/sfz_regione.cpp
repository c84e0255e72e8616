#include "audio/sfz/sfz_regione.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "audio/sfz/sfz_valori.h"

namespace {

// Whether the region can play: the trigger may rule it out.
struct Conversione {
    TRegioneSfz& r;
    TAvvisiSfz& avvisi;
    bool suonabile = true;
};

// The numbers of a name in order ("lfo2_pitch_oncc1": 2 and 1), their places written "N".
struct NomeScomposto {
    std::string modello;
    std::array<long long, 2> numeri{};
    int quanti = 0;
};

NomeScomposto Scomponi(std::string_view nome) {
    NomeScomposto n;
    for (size_t i = 0; i < nome.size();) {
        if (!std::isdigit(static_cast<unsigned char>(nome[i]))) {
            n.modello += nome[i++];
            continue;
        }
        long long valore = 0;
        for (; i < nome.size() && std::isdigit(static_cast<unsigned char>(nome[i])); ++i)
            valore = std::min<long long>(valore * 10 + (nome[i] - '0'), 1'000'000);
        if (n.quanti < 2) n.numeri[static_cast<size_t>(n.quanti)] = valore;
        ++n.quanti;
        n.modello += 'N';
    }
    return n;
}

// A value as the table reads it: clamped to the range, a percent as a fraction.
using Scrittore = std::function<bool(Conversione&, double, const NomeScomposto&)>;
using Lettore = std::function<bool(Conversione&, std::string_view, const NomeScomposto&)>;

double Converti(const TDescrittoreSfz& d, double valore) {
    valore = std::clamp(valore, d.Minimo, d.Massimo);
    return d.Unita == TUnitaSfz::Percento ? valore / 100.0 : valore;
}

void Aggiungi(std::unordered_map<std::string, Lettore>& t, std::string_view nome, Scrittore scrivi) {
    const TDescrittoreSfz* d = CercaDescrittoreSfz(nome);
    if (d == nullptr) throw std::logic_error("opcode senza descrittore: " + std::string(nome));
    t[std::string(nome)] = [d, scrivi = std::move(scrivi)](Conversione& c, std::string_view v, const NomeScomposto& n) {
        std::optional<double> valore;
        if (d->Unita != TUnitaSfz::Nota) {
            valore = LeggiNumeroSfz(v);
        } else if (const std::optional<int> nota = LeggiNotaSfz(v)) {
            valore = *nota;
        }
        return valore.has_value() && scrivi(c, Converti(*d, *valore), n);
    };
}

template <typename T>
Scrittore Campo(T TRegioneSfz::*campo) {
    return [campo](Conversione& c, double v, const NomeScomposto&) {
        c.r.*campo = static_cast<T>(v);
        return true;
    };
}

Scrittore Opzionale(std::optional<int64_t> TRegioneSfz::*campo) {
    return [campo](Conversione& c, double v, const NomeScomposto&) {
        c.r.*campo = static_cast<int64_t>(v);
        return true;
    };
}

// The stages of one envelope prefix ("ampeg_", "fileg_", "pitcheg_").
void AggiungiInviluppo(std::unordered_map<std::string, Lettore>& t, const std::string& prefisso,
                       TInviluppoSfz TRegioneSfz::*campo, bool conProfondita) {
    auto fase = [campo](double TInviluppoSfz::*f) {
        return [campo, f](Conversione& c, double v, const NomeScomposto&) {
            (c.r.*campo).*f = v;
            return true;
        };
    };
    Aggiungi(t, prefisso + "delay", fase(&TInviluppoSfz::Ritardo));
    Aggiungi(t, prefisso + "attack", fase(&TInviluppoSfz::Attacco));
    Aggiungi(t, prefisso + "hold", fase(&TInviluppoSfz::Tenuta));
    Aggiungi(t, prefisso + "decay", fase(&TInviluppoSfz::Decadimento));
    Aggiungi(t, prefisso + "sustain", fase(&TInviluppoSfz::Sostegno));
    Aggiungi(t, prefisso + "release", fase(&TInviluppoSfz::Rilascio));
    if (conProfondita) Aggiungi(t, prefisso + "depth", fase(&TInviluppoSfz::Profondita));
}

bool ControlloValido(Conversione& c, long long cc) {
    if ((cc >= 0 && cc <= 127) || cc == kCcVelocitaSfz || cc == kCcTastoSfz) return true;
    c.avvisi.Aggiungi("controller non supportato, modulazione ignorata: cc" + std::to_string(cc));
    return false;
}

// A controller modulation; a later one of the same controller and target replaces it.
void Modula(Conversione& c, int cc, TBersaglioCcSfz bersaglio, size_t lfo, double quantita) {
    for (TModulazioneCcSfz& m : c.r.Modulazioni) {
        if (m.Cc == cc && m.Bersaglio == bersaglio && m.Lfo == lfo) {
            m.Quantita = quantita;
            return;
        }
    }
    c.r.Modulazioni.push_back({cc, bersaglio, static_cast<uint8_t>(lfo), quantita});
}

// Modulation by the name's last number (its controller), of LFO `lfo` where it has one.
Scrittore PerCc(TBersaglioCcSfz bersaglio, size_t lfo = 0) {
    return [bersaglio, lfo](Conversione& c, double v, const NomeScomposto& n) {
        const long long cc = n.numeri[static_cast<size_t>(std::min(n.quanti, 2) - 1)];
        if (ControlloValido(c, cc)) Modula(c, static_cast<int>(cc), bersaglio, lfo, v);
        return true;
    };
}

// The LFO of a numbered lfoN_ name, made when first named; nullptr past the ones played.
TLfoSfz* LfoV2(Conversione& c, const NomeScomposto& n) {
    const long long indice = n.numeri[0];
    if (indice < 1 || indice > kMassimoLfoV2) {
        c.avvisi.Aggiungi("LFO oltre il numero " + std::to_string(kMassimoLfoV2) + " ignorato: lfo" + std::to_string(indice));
        return nullptr;
    }
    const size_t i = kLfoV1 + static_cast<size_t>(indice) - 1;
    if (c.r.Lfo.size() <= i) c.r.Lfo.resize(i + 1);
    return &c.r.Lfo[i];
}

void AggiungiLfo(std::unordered_map<std::string, Lettore>& t) {
    const std::pair<const char*, size_t> v1[] = {{"pitchlfo_", kLfoPitch}, {"amplfo_", kLfoAmp}, {"fillfo_", kLfoFil}};
    const TBersaglioCcSfz profondita[] = {TBersaglioCcSfz::LfoPitch, TBersaglioCcSfz::LfoVolume, TBersaglioCcSfz::LfoCutoff};
    double TLfoSfz::*campiProfondita[] = {&TLfoSfz::Pitch, &TLfoSfz::Volume, &TLfoSfz::Cutoff};
    for (const auto& [prefisso, indice] : v1) {
        const size_t i = indice;
        auto campo = [i](double TLfoSfz::*f) {
            return [i, f](Conversione& c, double v, const NomeScomposto&) {
                c.r.Lfo[i].*f = v;
                return true;
            };
        };
        const std::string p = prefisso;
        Aggiungi(t, p + "freq", campo(&TLfoSfz::Frequenza));
        Aggiungi(t, p + "delay", campo(&TLfoSfz::Ritardo));
        Aggiungi(t, p + "fade", campo(&TLfoSfz::Dissolvenza));
        Aggiungi(t, p + "depth", campo(campiProfondita[i]));
        Aggiungi(t, p + "depthccN", PerCc(profondita[i], i));
    }
    auto campoV2 = [](double TLfoSfz::*f) {
        return [f](Conversione& c, double v, const NomeScomposto& n) {
            if (TLfoSfz* lfo = LfoV2(c, n)) lfo->*f = v;
            return true;
        };
    };
    Aggiungi(t, "lfoN_freq", campoV2(&TLfoSfz::Frequenza));
    Aggiungi(t, "lfoN_delay", campoV2(&TLfoSfz::Ritardo));
    Aggiungi(t, "lfoN_fade", campoV2(&TLfoSfz::Dissolvenza));
    Aggiungi(t, "lfoN_pitch", campoV2(&TLfoSfz::Pitch));
    Aggiungi(t, "lfoN_volume", campoV2(&TLfoSfz::Volume));
    Aggiungi(t, "lfoN_cutoff", campoV2(&TLfoSfz::Cutoff));
    Aggiungi(t, "lfoN_wave", [](Conversione& c, double v, const NomeScomposto& n) {
        if (TLfoSfz* lfo = LfoV2(c, n)) lfo->Forma = static_cast<TFormaLfoSfz>(static_cast<int>(v));
        return true;
    });
    const std::pair<const char*, TBersaglioCcSfz> ccV2[] = {{"lfoN_pitch_onccN", TBersaglioCcSfz::LfoPitch},
                                                           {"lfoN_volume_onccN", TBersaglioCcSfz::LfoVolume},
                                                           {"lfoN_cutoff_onccN", TBersaglioCcSfz::LfoCutoff}};
    for (const auto& [nome, bersaglio] : ccV2) {
        Aggiungi(t, nome, [b = bersaglio](Conversione& c, double v, const NomeScomposto& n) {
            if (LfoV2(c, n) == nullptr) return true;
            return PerCc(b, kLfoV1 + static_cast<size_t>(n.numeri[0]) - 1)(c, v, n);
        });
    }
}

void AggiungiModulazioni(std::unordered_map<std::string, Lettore>& t) {
    using B = TBersaglioCcSfz;
    const std::pair<const char*, B> perCc[] = {
        {"volume_onccN", B::Volume},       {"gain_ccN", B::Volume},           {"pan_onccN", B::Pan},
        {"cutoff_onccN", B::Cutoff},       {"cutoff_ccN", B::Cutoff},         {"pitch_onccN", B::Pitch},
        {"tune_onccN", B::Pitch},          {"ampeg_delayccN", B::AmpRitardo}, {"ampeg_attackccN", B::AmpAttacco},
        {"ampeg_holdccN", B::AmpTenuta},   {"ampeg_decayccN", B::AmpDecadimento},
        {"ampeg_sustainccN", B::AmpSostegno}, {"ampeg_releaseccN", B::AmpRilascio}};
    for (const auto& [nome, bersaglio] : perCc) Aggiungi(t, nome, PerCc(bersaglio));
}

bool LeggiLoopMode(Conversione& c, std::string_view v, const NomeScomposto&) {
    static const std::unordered_map<std::string_view, TModoLoopSfz> kModi = {
        {"no_loop", TModoLoopSfz::NoLoop},
        {"one_shot", TModoLoopSfz::OneShot},
        {"loop_continuous", TModoLoopSfz::Continuo},
        {"loop_sustain", TModoLoopSfz::Sostenuto}};
    const auto it = kModi.find(v);
    if (it == kModi.end()) return false;
    c.r.Loop = it->second;
    return true;
}

bool LeggiFilType(Conversione& c, std::string_view v, const NomeScomposto&) {
    static const std::unordered_map<std::string_view, TFiltroSfz> kTipi = {
        {"lpf_1p", TFiltroSfz::PassaBasso1},
        {"lpf_2p", TFiltroSfz::PassaBasso2},
        {"lpf_4p", TFiltroSfz::PassaBasso4},
        {"lpf_6p", TFiltroSfz::PassaBasso6}};
    const auto it = kTipi.find(v);
    if (it != kTipi.end()) {
        c.r.Filtro = it->second;
    } else {
        c.avvisi.Aggiungi("fil_type non supportato, filtro spento: " + std::string(v));
        c.r.Filtro = TFiltroSfz::Nessuno;
    }
    return true;
}

bool LeggiTrigger(Conversione& c, std::string_view v, const NomeScomposto&) {
    if (v == "attack") {
        c.r.Trigger = TTriggerSfz::Attacco;
    } else if (v == "release") {
        c.r.Trigger = TTriggerSfz::Rilascio;
    } else {
        c.avvisi.Aggiungi("trigger non supportato, regione saltata: " + std::string(v));
        c.suonabile = false;
    }
    return true;
}

bool LeggiSample(Conversione& c, std::string_view v, const NomeScomposto&) {
    c.r.Campione = std::string(v);
    std::replace(c.r.Campione.begin(), c.r.Campione.end(), '\\', '/');
    return !v.empty();
}

// The sends to the effect buses: this renderer has no reverb or chorus, so one line for both.
bool IgnoraEffetto(Conversione& c, std::string_view, const NomeScomposto& n) {
    if (n.numeri[0] == 1 || n.numeri[0] == 2) {
        c.avvisi.Aggiungi("effect1/effect2 ignorati: il renderer non ha riverbero ne' chorus");
    } else {
        c.avvisi.Aggiungi("opcode non supportato ignorato: effect" + std::to_string(n.numeri[0]));
    }
    return true;
}

void AggiungiRegione(std::unordered_map<std::string, Lettore>& t) {
    Aggiungi(t, "key", [](Conversione& c, double v, const NomeScomposto&) {
        c.r.LoKey = c.r.HiKey = c.r.KeyCenter = static_cast<int>(v);
        return true;
    });
    Aggiungi(t, "lokey", Campo(&TRegioneSfz::LoKey));
    Aggiungi(t, "hikey", Campo(&TRegioneSfz::HiKey));
    Aggiungi(t, "pitch_keycenter", Campo(&TRegioneSfz::KeyCenter));
    Aggiungi(t, "lovel", Campo(&TRegioneSfz::LoVel));
    Aggiungi(t, "hivel", Campo(&TRegioneSfz::HiVel));
    Aggiungi(t, "lochan", Campo(&TRegioneSfz::LoChan));
    Aggiungi(t, "hichan", Campo(&TRegioneSfz::HiChan));
    Aggiungi(t, "tune", Campo(&TRegioneSfz::Tune));
    Aggiungi(t, "transpose", Campo(&TRegioneSfz::Transpose));
    Aggiungi(t, "pitch_keytrack", Campo(&TRegioneSfz::PitchKeytrack));
    Aggiungi(t, "pitch_veltrack", Campo(&TRegioneSfz::PitchVeltrack));
    Aggiungi(t, "pitch_random", Campo(&TRegioneSfz::PitchRandom));
    Aggiungi(t, "volume", Campo(&TRegioneSfz::Volume));
    Aggiungi(t, "pan", Campo(&TRegioneSfz::Pan));
    Aggiungi(t, "amp_veltrack", Campo(&TRegioneSfz::AmpVeltrack));
    Aggiungi(t, "cutoff", [](Conversione& c, double v, const NomeScomposto&) {
        c.r.Cutoff = v;
        return true;
    });
    Aggiungi(t, "resonance", Campo(&TRegioneSfz::Resonance));
    Aggiungi(t, "offset", Campo(&TRegioneSfz::Offset));
    Aggiungi(t, "end", Opzionale(&TRegioneSfz::End));
    Aggiungi(t, "count", Campo(&TRegioneSfz::Count));
    Aggiungi(t, "loop_count", Campo(&TRegioneSfz::LoopCount));
    Aggiungi(t, "loop_start", Opzionale(&TRegioneSfz::LoopStart));
    Aggiungi(t, "loop_end", Opzionale(&TRegioneSfz::LoopEnd));
    Aggiungi(t, "seq_length", Campo(&TRegioneSfz::SeqLength));
    Aggiungi(t, "seq_position", Campo(&TRegioneSfz::SeqPosition));
    Aggiungi(t, "lorand", Campo(&TRegioneSfz::LoRand));
    Aggiungi(t, "hirand", Campo(&TRegioneSfz::HiRand));
    Aggiungi(t, "sw_lokey", Campo(&TRegioneSfz::SwLoKey));
    Aggiungi(t, "sw_hikey", Campo(&TRegioneSfz::SwHiKey));
    Aggiungi(t, "sw_last", [](Conversione& c, double v, const NomeScomposto&) {
        c.r.SwLoLast = c.r.SwHiLast = static_cast<int>(v);
        return true;
    });
    Aggiungi(t, "sw_lolast", Campo(&TRegioneSfz::SwLoLast));
    Aggiungi(t, "sw_hilast", Campo(&TRegioneSfz::SwHiLast));
    Aggiungi(t, "sw_down", Campo(&TRegioneSfz::SwDown));
    Aggiungi(t, "sw_up", Campo(&TRegioneSfz::SwUp));
    Aggiungi(t, "sw_previous", Campo(&TRegioneSfz::SwPrevious));
    Aggiungi(t, "sw_default", Campo(&TRegioneSfz::SwDefault));
    Aggiungi(t, "group", Campo(&TRegioneSfz::Gruppo));
    Aggiungi(t, "off_by", Opzionale(&TRegioneSfz::OffBy));
}

std::unordered_map<std::string, Lettore> CreaTabella() {
    std::unordered_map<std::string, Lettore> t;
    t["sample"] = LeggiSample;
    t["loop_mode"] = LeggiLoopMode;
    t["fil_type"] = LeggiFilType;
    t["trigger"] = LeggiTrigger;
    t["effectN"] = IgnoraEffetto;
    AggiungiRegione(t);
    AggiungiInviluppo(t, "ampeg_", &TRegioneSfz::Amp, false);
    AggiungiInviluppo(t, "fileg_", &TRegioneSfz::Fil, true);
    AggiungiInviluppo(t, "pitcheg_", &TRegioneSfz::Pitch, true);
    AggiungiLfo(t);
    AggiungiModulazioni(t);
    return t;
}

// Names that only label things for an editor: they change nothing in the sound.
bool SoloEtichetta(const std::string& nome) {
    return nome.ends_with("_label") || nome.starts_with("label_cc");
}

void LeggiOpcode(Conversione& c, const TOpcodeSfz& op) {
    static const std::unordered_map<std::string, Lettore> kTabella = CreaTabella();
    const NomeScomposto nome = Scomponi(op.Nome);
    const auto it = kTabella.find(nome.modello);
    if (it == kTabella.end()) {
        if (!SoloEtichetta(op.Nome)) c.avvisi.Aggiungi("opcode non supportato ignorato: " + op.Nome);
    } else if (!it->second(c, op.Valore, nome)) {
        c.avvisi.Aggiungi("valore non valido ignorato: " + op.Nome + "=" + op.Valore);
    }
}

}  // namespace

bool ConvertiRegioneSfz(const TRegioneTestoSfz& testo, TRegioneSfz& regione, TAvvisiSfz& avvisi,
                        TEreditatoConvertitoSfz& ereditato) {
    const std::array<const TListaOpcodeSfz*, 3> liste = {testo.Ereditati[0].get(), testo.Ereditati[1].get(),
                                                         testo.Ereditati[2].get()};
    if (!ereditato.Pronto || ereditato.Liste != liste) {
        ereditato.Liste = liste;
        ereditato.Regione = {};
        Conversione base{ereditato.Regione, avvisi};
        for (const TListaOpcodeSfz* lista : liste)
            if (lista) for (const TOpcodeSfz& op : *lista) LeggiOpcode(base, op);
        ereditato.Suonabile = base.suonabile;
        ereditato.Pronto = true;
    }
    regione = ereditato.Regione;
    if (testo.CartellaPredefinita) regione.CartellaPredefinita = *testo.CartellaPredefinita;
    Conversione c{regione, avvisi, ereditato.Suonabile};
    for (const TOpcodeSfz& op : testo.Opcode) LeggiOpcode(c, op);
    if (regione.Campione.empty()) {
        avvisi.Aggiungi("regione senza sample saltata");
        return false;
    }
    return c.suonabile;
}
