#include "soundfonts/nomi_famiglie_sf.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "platform/testo_ascii.h"

const std::array<std::string_view, kFamiglieSF> ParoleFamiglieSF = {
    "piano:3|pianoforte:3|grand:2|upright:1|steinway:3|yamaha c:2|bosendorfer:3|salamander:3|pianoteq:3|keys:1|"
    "rhodes:1|epiano:1|wurli:1|ep:1|electric:-2|toy:-1|string:-3|bass:-3",
    "vibraphone:3|vibes:3|vibrafono:3|marimba:3|xylophone:3|xilofono:3|glockenspiel:3|celesta:3|bells:2|campane:2|"
    "music box:3|musicbox:3|carillon:3|tubular:2|dulcimer:2",
    "organ:3|organo:3|hammond:3|b3:2|church:1|accordion:-4|fisarmonica:-4|harmonica:-4|armonica:-4|bandoneon:-4",
    "guitar:3|chitarra:3|gtr:2|nylon:2|steel:1|acoustic guitar:3|electric guitar:3|strat:2|telecaster:2|"
    "jazz guitar:3|drum:-3|bass:-3",
    "bass:3|basso:3|upright bass:3|double bass:3|contrabbasso:3|contrabass:2|fingered:1|picked:1|slap:2|fretless:2|"
    "bassoon:-6|contrabassoon:-6|drum:-4|kick:-4|synth:-1",
    "violin:3|violino:3|viola:3|cello:3|violoncello:3|solo:1|harp:-4|arpa:-4|pizzicato:-2|staccato:-2|spiccato:-2|"
    "sustain:1|legato:1|fiddle:2|ensemble:-1|section:-1",
    "string:3|strings:3|string ensemble:3|archi:3|orchestra:2|ensemble:2|choir:3|coro:3|cori:2|voices:2|voice:2|"
    "aahs:2|oohs:2|section:1|solo:-2|tremolo:-3|pizzicato:-3|staccato:-2|spiccato:-2|marcato:-1|sustain:2|legato:2|"
    "long:1",
    "brass:3|trumpet:3|tromba:3|trombone:3|horn:2|corno:3|french horn:3|tuba:3|ottoni:3|flugel:3|cornet:3|"
    "english horn:-4",
    "sax:3|saxophone:3|sassofono:3|clarinet:3|clarinetto:3|oboe:3|bassoon:3|fagotto:3|english horn:3|reed:1",
    "flute:3|flauto:3|piccolo:1|recorder:3|pan flute:3|panflute:3|whistle:2|ocarina:3|shakuhachi:2|blown:1|great:-4|"
    "organ:-4|4ft:-4|8ft:-4|2ft:-4|stops:-3",
    "lead:3|synth lead:3|saw:2|sawtooth:2|square:2|mono:1|synth:1|rhodes:-5|epiano:-5|piano:-4|bass:-3",
    "pad:3|warm pad:3|choir pad:3|atmosphere:2|sweep:2|halo:2|synth:1|pno:-3|piano:-3|drum:-3",
    "sci fi:2|scifi:2|crystal:2|goblin:2|echoes:2|soundtrack:2|brightness:2|synth fx:3|ep:-5|epiano:-5|e piano:-5|"
    "rhodes:-5|piano:-5|bells:-3|guitar:-4|strings:-3",
    "sitar:3|koto:3|kalimba:3|bagpipe:3|cornamusa:3|banjo:3|shamisen:3|shanai:3|ethnic:2|etnico:2|world:1",
    "steel drum:3|steeldrum:3|timpani:3|taiko:3|woodblock:3|tinkle:2|agogo:2|melodic tom:3|synth drum:2|"
    "reverse cymbal:2",
    "fx:2|sfx:3|effects:2|effetti:2|seashore:3|bird:2|telephone:3|helicopter:3|applause:3|gunshot:3|breath:2|"
    "fret noise:3",
    "drum:3|drums:3|kit:2|drumkit:3|batteria:3|percussion:2|percussioni:2|gm kit:3|standard kit:3|steel drum:-4|"
    "synth drum:-2|bass:-4|organ:-4|jumbo:-3",
    "rhodes:3|epiano:3|e piano:3|electric piano:3|wurli:3|wurlitzer:3|ep:2|suitcase:2|stage:1|dx7:2|fm piano:3|"
    "electric:1|grand:-3|acoustic:-2",
    "harp:3|arpa:3|harfe:3|harpe:3|concert harp:3|celtic harp:3|pedal harp:3|harpsichord:-5|clavicembalo:-5",
    "accordion:3|fisarmonica:3|akkordeon:3|accordeon:3|bandoneon:3|musette:2|tango:2|harmonica:3|armonica:3|"
    "mundharmonika:3|organ:-3",
    "electric guitar:3|elec guitar:3|chitarra elettrica:3|clean guitar:3|jazz guitar:3|strat:3|stratocaster:3|"
    "telecaster:3|tele:2|overdrive:2|distortion:2|guitar:2|gtr:2|chitarra:1|sustain:1|acoustic:-3|nylon:-3|steel:-2|"
    "classical:-3|drum:-3|bass:-3",
    "lead:3|synth lead:3|saw:2|sawtooth:2|square:2|mono:2|solo:1|synth:1|detune:-3|chorus:-3|unison:-3|rhodes:-5|"
    "epiano:-5|piano:-4|bass:-1",
    "jazz:3|clean:3|pulita:3|hollow:2|warm:2|fsbs:2|guitar:1|chitarra:1|distort:-4|overdrive:-3|dist:-3|muted:-2|"
    "acoustic:-3|nylon:-3|steel:-2|bass:-3|drum:-3",
};

namespace {

constexpr std::array<const char*, 9> kParoleKeyswitch = {"ks",       "keyswitch", "keyswitches", "key switch", "mod wheel",
                                                         "modwheel", "dxf",       "cc1",         "xfade"};
constexpr std::array<const char*, 5> kParolePenalita = {"release", "demo", "test", "rt", "legato"};

bool Minuscola(char c) { return c >= 'a' && c <= 'z'; }

int32_t Peso(std::string_view testo) {
    int32_t peso = 0;
    const auto [fine, errore] = std::from_chars(testo.data(), testo.data() + testo.size(), peso);
    return errore == std::errc() && fine == testo.data() + testo.size() ? peso : 0;
}

// A keyword of a family's table as the match looks for it: blank, keyword and, for short
// keywords, another blank.
struct TParolaPesata {
    std::string Modello;
    int32_t Peso = 0;
};

std::string ModelloParola(const std::string& parola) { return " " + parola + (parola.size() <= 3 ? " " : ""); }

// Each family's table, parsed once: a search scores thousands of files for every family.
const std::vector<TParolaPesata>& ParoleFamiglia(int32_t famiglia) {
    static const auto tabelle = [] {
        std::array<std::vector<TParolaPesata>, kFamiglieSF> t;
        for (size_t f = 0; f < t.size(); ++f) {
            std::string_view elenco = ParoleFamiglieSF[f];
            while (!elenco.empty()) {
                const size_t bar = elenco.find('|');
                const std::string_view voce = elenco.substr(0, bar);
                elenco = bar == std::string_view::npos ? std::string_view() : elenco.substr(bar + 1);
                const size_t duePunti = voce.find(':');
                if (duePunti == std::string_view::npos) continue;
                const std::string parola = Rifilato(NormalizzaNomeSF(voce.substr(0, duePunti)));
                if (!parola.empty()) t[f].push_back({ModelloParola(parola), Peso(voce.substr(duePunti + 1))});
            }
        }
        return t;
    }();
    return tabelle[static_cast<size_t>(famiglia)];
}

// The characters that follow a blank in the text: a keyword can only match where a blank is
// followed by its first letter, which rules out most of a table before any search.
std::array<bool, 256> IniziParole(const std::string& testo) {
    std::array<bool, 256> inizi{};
    for (size_t i = 1; i < testo.size(); ++i)
        if (testo[i - 1] == ' ') inizi[static_cast<unsigned char>(testo[i])] = true;
    return inizi;
}

bool Contiene(const std::string& testo, const std::array<bool, 256>& inizi, const std::string& modello) {
    return inizi[static_cast<unsigned char>(modello[1])] && testo.find(modello) != std::string::npos;
}

// The points of the table's keywords, and whether any of positive weight matched.
int32_t PuntiParole(int32_t famiglia, const std::string& nome, const std::string& cartella, bool& positivo) {
    int32_t punti = 0;
    positivo = false;
    const std::array<bool, 256> iniziNome = IniziParole(nome), iniziCartella = IniziParole(cartella);
    for (const TParolaPesata& p : ParoleFamiglia(famiglia)) {
        const bool nelNome = Contiene(nome, iniziNome, p.Modello);
        if (!nelNome && !Contiene(cartella, iniziCartella, p.Modello)) continue;
        punti += nelNome ? 3 * p.Peso : p.Peso;
        if (p.Peso > 0) positivo = true;
    }
    return punti;
}

}  // namespace

std::string NormalizzaNomeSF(std::string_view testo) {
    std::string normale = " ";
    char precedente = ' ';
    for (const char c : testo) {
        if (c >= 'A' && c <= 'Z') {
            if (Minuscola(precedente)) normale += ' ';
            normale += MinuscolaAscii(c);
        } else if (Minuscola(c) || (c >= '0' && c <= '9')) {
            normale += c;
        } else if (normale.back() != ' ') {
            normale += ' ';
        }
        precedente = c;
    }
    if (normale.back() != ' ') normale += ' ';
    return normale;
}

bool ContieneParolaChiave(const std::string& testo, const std::string& parola) {
    return testo.find(ModelloParola(parola)) != std::string::npos;
}

namespace {

template <size_t N>
std::array<std::string, N> Modelli(const std::array<const char*, N>& parole) {
    std::array<std::string, N> modelli;
    for (size_t i = 0; i < N; ++i) modelli[i] = ModelloParola(parole[i]);
    return modelli;
}

template <size_t N>
int32_t Conta(const std::string& testo, const std::array<bool, 256>& inizi, const std::array<std::string, N>& modelli) {
    return static_cast<int32_t>(
        std::count_if(modelli.begin(), modelli.end(), [&](const std::string& m) { return Contiene(testo, inizi, m); }));
}

const std::array<std::string, kParoleKeyswitch.size()>& ModelliKeyswitch() {
    static const auto modelli = Modelli(kParoleKeyswitch);
    return modelli;
}

}  // namespace

bool NomeConKeyswitch(const std::string& testo) { return Conta(testo, IniziParole(testo), ModelliKeyswitch()) > 0; }

int32_t PunteggioNomeFamiglia(int32_t famiglia, const std::string& nome, const std::string& cartella, bool sfz) {
    if (famiglia < 0 || famiglia >= kFamiglieSF) return 0;
    bool positivo = false;
    int32_t punti = PuntiParole(famiglia, nome, cartella, positivo);
    if (!positivo) return 0;
    static const auto effetti = Modelli(std::array<const char*, 2>{"fx", "noise"});
    static const auto penalita = Modelli(kParolePenalita);
    const std::array<bool, 256> iniziNome = IniziParole(nome);
    if (sfz) punti += 2;
    if (famiglia != 12 && famiglia != 15) punti -= Conta(nome, iniziNome, effetti);
    punti -= Conta(nome, iniziNome, penalita);
    if (Conta(nome, iniziNome, ModelliKeyswitch()) > 0 || NomeConKeyswitch(cartella)) punti -= 3;
    return punti;
}
