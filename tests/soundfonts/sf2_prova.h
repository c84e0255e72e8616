#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Small SoundFont 2 files built in memory: the presets, instruments and zones the tests
// need, with the standard's terminal records, a short sample block and the records a real
// file carries around them (INFO list, modulator tables, sample headers).

namespace sf2prova {

using Bytes = std::vector<uint8_t>;

// Writes a built bank under its name in the system's temporary folder; its path.
inline std::string ScriviInTemp(const Bytes& dati, const std::string& nome) {
    const std::string percorso = (std::filesystem::temp_directory_path() / nome).string();
    std::ofstream(percorso, std::ios::binary).write(reinterpret_cast<const char*>(dati.data()),
                                                   static_cast<std::streamsize>(dati.size()));
    return percorso;
}

struct Zona {
    std::optional<std::pair<uint8_t, uint8_t>> Tasti;  // key range generator (43)
    std::optional<uint16_t> Strumento;                  // instrument generator (41), presets only
    bool Campione = false;                              // sample generator (53), instruments only
};

struct Preset {
    std::string Nome;
    uint16_t Banco = 0;
    uint16_t Programma = 0;
    std::vector<Zona> Zone;
};

struct Strumento {
    std::vector<Zona> Zone;
};

// An instrument zone that names any sample and may limit velocities; without a sample it is
// the instrument's global zone.
struct ZonaCampione {
    std::optional<std::pair<uint8_t, uint8_t>> Tasti;
    std::optional<std::pair<uint8_t, uint8_t>> Velocita;  // generator 44
    std::optional<uint16_t> Campione;
};
using StrumentoCampioni = std::vector<ZonaCampione>;

// One sample header; the default is the builder's one short mono sample.
struct Campione {
    uint32_t Inizio = 0;
    uint32_t Fine = 8;
    uint32_t Frequenza = 0;
    uint16_t Tipo = 0;
};

// The sample headers of a bank and whether its sample list carries 24-bit data ("sm24").
struct Campioni {
    std::vector<Campione> Header = {Campione{}};
    bool Sm24 = false;
};

inline void U16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void U32(Bytes& b, uint32_t v) {
    U16(b, v & 0xFFFF);
    U16(b, v >> 16);
}
inline void Nome20(Bytes& b, const std::string& nome) {
    for (size_t i = 0; i < 20; ++i) b.push_back(i < nome.size() ? static_cast<uint8_t>(nome[i]) : 0);
}
inline Bytes Chunk(const std::string& id, const Bytes& dati) {
    Bytes b(id.begin(), id.end());
    U32(b, static_cast<uint32_t>(dati.size()));
    b.insert(b.end(), dati.begin(), dati.end());
    if (dati.size() % 2 == 1) b.push_back(0);
    return b;
}
inline Bytes Lista(const std::string& tipo, const std::vector<Bytes>& figli) {
    Bytes dati(tipo.begin(), tipo.end());
    for (const Bytes& f : figli) dati.insert(dati.end(), f.begin(), f.end());
    return Chunk("LIST", dati);
}

// One zone's bag and generators appended to the tables.
inline void Zone(const std::vector<Zona>& zone, Bytes& bag, Bytes& gen, uint32_t& generatori) {
    for (const Zona& z : zone) {
        U16(bag, generatori);
        U16(bag, 0);
        if (z.Tasti) {
            U16(gen, 43);
            gen.push_back(z.Tasti->first);
            gen.push_back(z.Tasti->second);
            ++generatori;
        }
        if (z.Strumento) {
            U16(gen, 41);
            U16(gen, *z.Strumento);
            ++generatori;
        }
        if (z.Campione) {
            U16(gen, 53);
            U16(gen, 0);
            ++generatori;
        }
    }
}

inline void Intervallo(Bytes& gen, uint16_t operatore, const std::pair<uint8_t, uint8_t>& intervallo) {
    U16(gen, operatore);
    gen.push_back(intervallo.first);
    gen.push_back(intervallo.second);
}

// The preset-data tables of a bank, terminal records included.
struct Tabelle {
    Bytes Phdr, Pbag, Pgen, Inst, Ibag, Igen;
};

// The whole file around the tables: the sample headers, the sample block and the INFO list.
inline Bytes Banco(const Tabelle& t, const Campioni& campioni) {
    const Bytes modulatori(10, 0);
    Bytes shdr;
    std::vector<Campione> header = campioni.Header;
    header.push_back({0, 0, 0, 0});
    for (size_t i = 0; i < header.size(); ++i) {
        const Campione& c = header[i];
        Nome20(shdr, i + 1 < header.size() ? "campione" : "EOS");
        for (const uint32_t v : {c.Inizio, c.Fine, 0U, 0U, c.Frequenza}) U32(shdr, v);
        for (int j = 0; j < 2; ++j) U16(shdr, 0);  // pitch and correction, link
        U16(shdr, c.Tipo);
    }
    Bytes ifil;
    U16(ifil, 2);
    U16(ifil, 1);
    const std::string forma = "sfbk";
    Bytes dati(forma.begin(), forma.end());
    for (const Bytes& c : {Lista("INFO", {Chunk("ifil", ifil), Chunk("INAM", Bytes{'p', 'r', 'o', 'v', 'a', 0})}),
                           campioni.Sm24 ? Lista("sdta", {Chunk("smpl", Bytes(16, 0)), Chunk("sm24", Bytes(8, 0))})
                                         : Lista("sdta", {Chunk("smpl", Bytes(16, 0))}),
                           Lista("pdta", {Chunk("phdr", t.Phdr), Chunk("pbag", t.Pbag), Chunk("pmod", modulatori),
                                          Chunk("pgen", t.Pgen), Chunk("inst", t.Inst), Chunk("ibag", t.Ibag),
                                          Chunk("imod", modulatori), Chunk("igen", t.Igen), Chunk("shdr", shdr)})})
        dati.insert(dati.end(), c.begin(), c.end());
    return Chunk("RIFF", dati);
}

inline Bytes Sf2(const std::vector<Preset>& preset, const std::vector<StrumentoCampioni>& strumenti,
                 const Campioni& campioni) {
    Bytes phdr, pbag, pgen, inst, ibag, igen;
    uint32_t bagP = 0, genP = 0, bagI = 0, genI = 0;
    for (const Preset& p : preset) {
        Nome20(phdr, p.Nome);
        U16(phdr, p.Programma);
        U16(phdr, p.Banco);
        U16(phdr, bagP);
        U32(phdr, 0);
        U32(phdr, 0);
        U32(phdr, 0);
        Zone(p.Zone, pbag, pgen, genP);
        bagP += static_cast<uint32_t>(p.Zone.size());
    }
    Nome20(phdr, "EOP");
    for (int i = 0; i < 2; ++i) U16(phdr, 0);
    U16(phdr, bagP);
    for (int i = 0; i < 3; ++i) U32(phdr, 0);
    U16(pbag, genP);
    U16(pbag, 0);
    U32(pgen, 0);
    for (const StrumentoCampioni& s : strumenti) {
        Nome20(inst, "strumento");
        U16(inst, bagI);
        for (const ZonaCampione& z : s) {
            U16(ibag, genI);
            U16(ibag, 0);
            if (z.Tasti) Intervallo(igen, 43, *z.Tasti);
            if (z.Velocita) Intervallo(igen, 44, *z.Velocita);
            if (z.Campione) {
                U16(igen, 53);
                U16(igen, *z.Campione);
            }
            genI += static_cast<uint32_t>(z.Tasti.has_value()) + z.Velocita.has_value() + z.Campione.has_value();
        }
        bagI += static_cast<uint32_t>(s.size());
    }
    Nome20(inst, "EOI");
    U16(inst, bagI);
    U16(ibag, genI);
    U16(ibag, 0);
    U32(igen, 0);
    return Banco({phdr, pbag, pgen, inst, ibag, igen}, campioni);
}

// A zone given as its generators (operator, value), in the order written.
using Generatori = std::vector<std::pair<uint16_t, uint16_t>>;

struct PresetGeneratori {
    std::string Nome;
    uint16_t Banco = 0;
    uint16_t Programma = 0;
    std::vector<Generatori> Zone;
};

inline void ZoneGeneratori(const std::vector<Generatori>& zone, Bytes& bag, Bytes& gen, uint32_t& generatori) {
    for (const Generatori& z : zone) {
        U16(bag, generatori);
        U16(bag, 0);
        for (const auto& [operatore, valore] : z) {
            U16(gen, operatore);
            U16(gen, valore);
            ++generatori;
        }
    }
}

// A bank whose zones carry any generators.
inline Bytes Sf2Generatori(const std::vector<PresetGeneratori>& preset, const std::vector<std::vector<Generatori>>& strumenti,
                           const Campioni& campioni) {
    Tabelle t;
    uint32_t bag = 0, gen = 0;
    for (const PresetGeneratori& p : preset) {
        Nome20(t.Phdr, p.Nome);
        U16(t.Phdr, p.Programma);
        U16(t.Phdr, p.Banco);
        U16(t.Phdr, bag);
        for (int i = 0; i < 3; ++i) U32(t.Phdr, 0);
        ZoneGeneratori(p.Zone, t.Pbag, t.Pgen, gen);
        bag += static_cast<uint32_t>(p.Zone.size());
    }
    Nome20(t.Phdr, "EOP");
    for (int i = 0; i < 2; ++i) U16(t.Phdr, 0);
    U16(t.Phdr, bag);
    for (int i = 0; i < 3; ++i) U32(t.Phdr, 0);
    U16(t.Pbag, gen);
    U16(t.Pbag, 0);
    U32(t.Pgen, 0);
    bag = 0;
    gen = 0;
    for (const std::vector<Generatori>& s : strumenti) {
        Nome20(t.Inst, "strumento");
        U16(t.Inst, bag);
        ZoneGeneratori(s, t.Ibag, t.Igen, gen);
        bag += static_cast<uint32_t>(s.size());
    }
    Nome20(t.Inst, "EOI");
    U16(t.Inst, bag);
    U16(t.Ibag, gen);
    U16(t.Ibag, 0);
    U32(t.Igen, 0);
    return Banco(t, campioni);
}

// Instruments whose sampled zones all name sample 0.
inline Bytes Sf2(const std::vector<Preset>& preset, const std::vector<Strumento>& strumenti) {
    std::vector<StrumentoCampioni> conCampioni;
    for (const Strumento& s : strumenti) {
        StrumentoCampioni zone;
        for (const Zona& z : s.Zone)
            zone.push_back({z.Tasti, std::nullopt, z.Campione ? std::optional<uint16_t>(0) : std::nullopt});
        conCampioni.push_back(zone);
    }
    return Sf2(preset, conCampioni, Campioni{});
}

// A crafted bank of one preset over one instrument whose bags alternate between all of
// their generator table and none (index 0, then the table's end): the preset's generators
// give keys 40-100 and name instrument 0 again and again, the instrument's give keys
// 60-90 and name the sample again and again. A reader that lets the bags overlap walks
// the instrument's whole table once per preset bag.
inline Bytes Sf2Alternato(uint16_t bag) {
    Bytes phdr, pbag, pgen, inst, ibag, igen;
    Nome20(phdr, "alternato");
    for (int i = 0; i < 3; ++i) U16(phdr, 0);  // program, bank, first bag
    for (int i = 0; i < 3; ++i) U32(phdr, 0);
    Nome20(phdr, "EOP");
    for (int i = 0; i < 2; ++i) U16(phdr, 0);
    U16(phdr, bag - 1U);
    for (int i = 0; i < 3; ++i) U32(phdr, 0);
    Nome20(inst, "strumento");
    U16(inst, 0);
    Nome20(inst, "EOI");
    U16(inst, bag - 1U);
    for (uint32_t b = 0; b < bag; ++b) {
        for (Bytes* t : {&pbag, &ibag}) {
            U16(*t, b % 2 == 0 ? 0U : bag);
            U16(*t, 0);
        }
        U16(pgen, b == 0 ? 43U : 41U);
        U16(pgen, b == 0 ? 40U | (100U << 8) : 0U);
        U16(igen, b == 0 ? 43U : 53U);
        U16(igen, b == 0 ? 60U | (90U << 8) : 0U);
    }
    return Chunk("RIFF", [&] {
        const std::string forma = "sfbk";
        Bytes dati(forma.begin(), forma.end());
        const Bytes pdta = Lista("pdta", {Chunk("phdr", phdr), Chunk("pbag", pbag), Chunk("pgen", pgen),
                                          Chunk("inst", inst), Chunk("ibag", ibag), Chunk("igen", igen),
                                          Chunk("shdr", Bytes(2 * 46, 0))});
        dati.insert(dati.end(), pdta.begin(), pdta.end());
        return dati;
    }());
}

// A crafted bank of one preset whose `bag` zones all name instrument 0, an instrument of
// `bag` zones. Crossed: the instrument's zones are empty but the last, which names the
// sample over the whole keyboard, so each preset zone keeps one zone. Disjoint (at most
// 32,767 bags, the generator indexes being 16-bit): every preset zone plays key 0 and every
// instrument zone key 1, so nothing is kept. A reader that walks the instrument once per
// preset zone pays the product of the two tables.
inline Bytes Sf2Incrociato(uint16_t bag, bool disgiunti) {
    std::vector<Generatori> preset(bag, disgiunti ? Generatori{{43, 0}, {41, 0}} : Generatori{{41, 0}});
    std::vector<Generatori> strumento(bag, disgiunti ? Generatori{{43, 1 | (1 << 8)}, {53, 0}} : Generatori{});
    if (!disgiunti) strumento.back() = {{53, 0}};
    return Sf2Generatori({{"incrociato", 0, 0, preset}}, {strumento}, Campioni{});
}

}  // namespace sf2prova
