#include "audio/sfz/sfz_regione.h"

#include <algorithm>
#include <functional>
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

using Lettore = std::function<bool(Conversione&, std::string_view)>;

bool Nota(std::string_view v, int& campo) {
    const std::optional<int> n = LeggiNotaSfz(v);
    if (n) campo = *n;
    return n.has_value();
}

bool Numero(std::string_view v, double& campo, double minimo, double massimo) {
    const std::optional<double> n = LeggiNumeroSfz(v);
    if (n) campo = std::clamp(*n, minimo, massimo);
    return n.has_value();
}

bool Intero(std::string_view v, int& campo, int minimo, int massimo) {
    const std::optional<long long> n = LeggiInteroSfz(v);
    if (n) campo = static_cast<int>(std::clamp<long long>(*n, minimo, massimo));
    return n.has_value();
}

bool Intero64(std::string_view v, int64_t& campo, int64_t minimo, int64_t massimo) {
    const std::optional<long long> n = LeggiInteroSfz(v);
    if (n) campo = std::clamp<int64_t>(*n, minimo, massimo);
    return n.has_value();
}

bool Opzionale64(std::string_view v, std::optional<int64_t>& campo, int64_t minimo, int64_t massimo) {
    int64_t valore = 0;
    if (!Intero64(v, valore, minimo, massimo)) return false;
    campo = valore;
    return true;
}

constexpr double kTempoMassimo = 100.0;  // seconds, for every envelope stage
constexpr double kProfonditaMassima = 12000.0;
constexpr int64_t kFrameMassimo = int64_t{1} << 40;

// The stages of one envelope prefix ("ampeg_", "fileg_", "pitcheg_").
void AggiungiInviluppo(std::unordered_map<std::string, Lettore>& t, const std::string& prefisso,
                       TInviluppoSfz TRegioneSfz::*campo, bool conProfondita) {
    auto tempo = [campo](double TInviluppoSfz::*fase) {
        return [campo, fase](Conversione& c, std::string_view v) {
            return Numero(v, (c.r.*campo).*fase, 0.0, kTempoMassimo);
        };
    };
    t[prefisso + "delay"] = tempo(&TInviluppoSfz::Ritardo);
    t[prefisso + "attack"] = tempo(&TInviluppoSfz::Attacco);
    t[prefisso + "hold"] = tempo(&TInviluppoSfz::Tenuta);
    t[prefisso + "decay"] = tempo(&TInviluppoSfz::Decadimento);
    t[prefisso + "release"] = tempo(&TInviluppoSfz::Rilascio);
    t[prefisso + "sustain"] = [campo](Conversione& c, std::string_view v) {
        double percento = 0.0;
        if (!Numero(v, percento, 0.0, 100.0)) return false;
        (c.r.*campo).Sostegno = percento / 100.0;
        return true;
    };
    if (conProfondita) {
        t[prefisso + "depth"] = [campo](Conversione& c, std::string_view v) {
            return Numero(v, (c.r.*campo).Profondita, -kProfonditaMassima, kProfonditaMassima);
        };
    }
}

bool LeggiLoopMode(Conversione& c, std::string_view v) {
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

bool LeggiFilType(Conversione& c, std::string_view v) {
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

bool LeggiTrigger(Conversione& c, std::string_view v) {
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

std::unordered_map<std::string, Lettore> CreaTabella() {
    std::unordered_map<std::string, Lettore> t;
    t["sample"] = [](Conversione& c, std::string_view v) {
        c.r.Campione = std::string(v);
        std::replace(c.r.Campione.begin(), c.r.Campione.end(), '\\', '/');
        return !v.empty();
    };
    t["key"] = [](Conversione& c, std::string_view v) {
        int n = 0;
        if (!Nota(v, n)) return false;
        c.r.LoKey = c.r.HiKey = c.r.KeyCenter = n;
        return true;
    };
    t["lokey"] = [](Conversione& c, std::string_view v) { return Nota(v, c.r.LoKey); };
    t["hikey"] = [](Conversione& c, std::string_view v) { return Nota(v, c.r.HiKey); };
    t["pitch_keycenter"] = [](Conversione& c, std::string_view v) { return Nota(v, c.r.KeyCenter); };
    t["lovel"] = [](Conversione& c, std::string_view v) { return Intero(v, c.r.LoVel, 0, 127); };
    t["hivel"] = [](Conversione& c, std::string_view v) { return Intero(v, c.r.HiVel, 0, 127); };
    t["tune"] = [](Conversione& c, std::string_view v) { return Numero(v, c.r.Tune, -9600.0, 9600.0); };
    t["transpose"] = [](Conversione& c, std::string_view v) { return Intero(v, c.r.Transpose, -127, 127); };
    t["volume"] = [](Conversione& c, std::string_view v) { return Numero(v, c.r.Volume, -144.0, 48.0); };
    t["pan"] = [](Conversione& c, std::string_view v) { return Numero(v, c.r.Pan, -100.0, 100.0); };
    t["amp_veltrack"] = [](Conversione& c, std::string_view v) {
        double percento = 0.0;
        if (!Numero(v, percento, -100.0, 100.0)) return false;
        c.r.AmpVeltrack = percento / 100.0;
        return true;
    };
    AggiungiInviluppo(t, "ampeg_", &TRegioneSfz::Amp, false);
    AggiungiInviluppo(t, "fileg_", &TRegioneSfz::Fil, true);
    AggiungiInviluppo(t, "pitcheg_", &TRegioneSfz::Pitch, true);
    t["fil_type"] = LeggiFilType;
    t["cutoff"] = [](Conversione& c, std::string_view v) {
        double hz = 0.0;
        if (!Numero(v, hz, 1.0, 1.0e6)) return false;
        c.r.Cutoff = hz;
        return true;
    };
    t["resonance"] = [](Conversione& c, std::string_view v) { return Numero(v, c.r.Resonance, 0.0, 40.0); };
    t["offset"] = [](Conversione& c, std::string_view v) { return Intero64(v, c.r.Offset, 0, kFrameMassimo); };
    t["loop_mode"] = LeggiLoopMode;
    t["loop_start"] = [](Conversione& c, std::string_view v) { return Opzionale64(v, c.r.LoopStart, 0, kFrameMassimo); };
    t["loop_end"] = [](Conversione& c, std::string_view v) { return Opzionale64(v, c.r.LoopEnd, 0, kFrameMassimo); };
    t["trigger"] = LeggiTrigger;
    t["seq_length"] = [](Conversione& c, std::string_view v) { return Intero(v, c.r.SeqLength, 1, 1000); };
    t["seq_position"] = [](Conversione& c, std::string_view v) { return Intero(v, c.r.SeqPosition, 1, 1000); };
    t["lorand"] = [](Conversione& c, std::string_view v) { return Numero(v, c.r.LoRand, 0.0, 1.0); };
    t["hirand"] = [](Conversione& c, std::string_view v) { return Numero(v, c.r.HiRand, 0.0, 1.0); };
    t["sw_lokey"] = [](Conversione& c, std::string_view v) { return Nota(v, c.r.SwLoKey); };
    t["sw_hikey"] = [](Conversione& c, std::string_view v) { return Nota(v, c.r.SwHiKey); };
    t["sw_last"] = [](Conversione& c, std::string_view v) {
        int n = 0;
        if (!Nota(v, n)) return false;
        c.r.SwLoLast = c.r.SwHiLast = n;
        return true;
    };
    t["sw_lolast"] = [](Conversione& c, std::string_view v) { return Nota(v, c.r.SwLoLast); };
    t["sw_hilast"] = [](Conversione& c, std::string_view v) { return Nota(v, c.r.SwHiLast); };
    t["sw_down"] = [](Conversione& c, std::string_view v) { return Nota(v, c.r.SwDown); };
    t["sw_up"] = [](Conversione& c, std::string_view v) { return Nota(v, c.r.SwUp); };
    t["sw_previous"] = [](Conversione& c, std::string_view v) { return Nota(v, c.r.SwPrevious); };
    t["sw_default"] = [](Conversione& c, std::string_view v) { return Nota(v, c.r.SwDefault); };
    t["group"] = [](Conversione& c, std::string_view v) {
        return Intero64(v, c.r.Gruppo, INT64_MIN / 2, INT64_MAX / 2);
    };
    t["off_by"] = [](Conversione& c, std::string_view v) { return Opzionale64(v, c.r.OffBy, INT64_MIN / 2, INT64_MAX / 2); };
    return t;
}

// Names that only label things for an editor: they change nothing in the sound.
bool SoloEtichetta(const std::string& nome) {
    return nome.ends_with("_label") || nome.starts_with("label_cc");
}

void LeggiOpcode(Conversione& c, const TOpcodeSfz& op) {
    static const std::unordered_map<std::string, Lettore> kTabella = CreaTabella();
    const auto it = kTabella.find(op.Nome);
    if (it == kTabella.end()) {
        if (!SoloEtichetta(op.Nome)) c.avvisi.Aggiungi("opcode non supportato ignorato: " + op.Nome);
    } else if (!it->second(c, op.Valore)) {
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
