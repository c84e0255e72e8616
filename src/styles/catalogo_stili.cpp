#include "styles/catalogo_stili.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "platform/file_ini.h"
#include "services/lingua.h"

const std::array<TVoceCatalogoStile, kNumeroStili> CatalogoStili = {{
    {"Ballad morbida acustica", "Soft Acoustic Ballad", "ballad_morbida"},
    {"Pop veloce", "Fast Pop", "pop_veloce"},
    {"Blues lento", "Slow Blues", "blues_lento"},
    {"Blues shuffle", "Blues Shuffle", "blues_shuffle"},
    {"Rock blues", "Rock Blues", "rock_blues"},
    {"Funk", "Funk", "funk"},
    {"Melodico italiano", "Italian Melodic", "melodico_it"},
    {"Disco", "Disco", "disco"},
    {"Jazz", "Jazz", "jazz"},
    {"Latin / Bossa", "Latin / Bossa", "latin"},
    {"Country / Folk", "Country / Folk", "country"},
    {"Reggae", "Reggae", "reggae"},
    {"House", "House", "house"},
    {"Hip Hop", "Hip Hop", "hiphop"},
    {"Elettronica", "Electronic", "elettronica"},
    {"R&B", "R&B", "rnb"},
}};

namespace {

struct TTestiStile {
    const char* Sintesi;
    const char* Arrangiamento;
    const char* Interpretazione;
    const char* Produzione;
};

// The five styles with their own transformation, then the genre styles' summary and
// production (their two middle paragraphs are shared).
const TTestiStile kTestiIt[5] = {
    {"Ballad morbida con una chitarra acustica scelta dal contesto.",
     "Arrangiamento: al massimo un accompagnamento di pianoforte chiaramente accordale diventa una chitarra steel o "
     "nylon con accordi aperti in prima posizione, pennata in giu' sui battiti e in su, piu' leggera, in "
     "controtempo; meno raddoppi e risonanza fino a 900 ms nei passaggi densi, nessun riverbero in piu'; una nota "
     "per corda; chitarre appena fuori centro; il basso elettrico diventa acustico; kit a spazzole se il SoundFont "
     "della batteria lo ha.",
     "Interpretazione: dinamica piu' morbida e raccolta, batteria piu' leggera, rallentando graduale sulle ultime "
     "due battute.",
     "Produzione: suono piu' caldo (bassi piu' pieni, meno medio-alti e acuti), compressione morbida, un po' piu' "
     "di riverbero, sfumata finale."},
    {"Pop veloce per MIDI guida gia' arrangiati (basso, chitarra o synth ritmici, batteria).",
     "Arrangiamento: nessuna modifica.",
     "Interpretazione: nessuna nota cambiata; se attiva, un leggero crescendo verso il finale (fino al 25% di "
     "velocity in piu' a piena intensita'), batteria e archi o pad limati nei ritornelli in proporzione.",
     "Produzione: la brillantezza e la presenza che i SoundFont di base non hanno rispetto a un mix pop "
     "professionale (fino a +11 dB a 6-12 kHz, +8 dB a 2-6 kHz, +6 dB a 12-16 kHz, +4 dB su sub e bassi), "
     "compressione piu' rapida e incisiva, riverbero corto e chiaro, stereo appena piu' stretto."},
    {"Blues lento (12/8 o 4/4 lento, soul blues) per MIDI guida arrangiati.",
     "Arrangiamento: le chitarre acustiche diventano una chitarra elettrica pulita; organi e pad diventano un organo "
     "a registri; i bassi a plettro, fretless, slap e synth diventano un basso finger; pianoforte, piano elettrico, "
     "fiati e melodia restano.",
     "Interpretazione: nessuna modifica di note o ritmo (niente swing), batteria un po' piu' leggera e piatti ancora "
     "di piu', rallentando sulle ultime 2 battute solo se il MIDI non ne ha.",
     "Produzione: meno fango a 150-400 Hz, piu' presenza a 1-6 kHz, un tocco di brillantezza, stereo invariato se "
     "gia' nella norma, compressione morbida, nessuna sfumata."},
    {"Blues shuffle (band con fiati) per MIDI guida arrangiati.", "Arrangiamento: come il Blues lento.",
     "Interpretazione: nessuna nota cambiata; controlla se il MIDI e' gia' in shuffle (ottavi terzinati) e lo "
     "riferisce; leggero crescendo nei ritornelli con il margine lasciato dalle velocity alte; batteria piena; "
     "nessun rallentando.",
     "Produzione: meno bassi e medio-bassi, molta piu' presenza e brillantezza, stereo piu' largo, limitatore dei "
     "picchi, nessuna sfumata."},
    {"Rock blues (ottavi e sedicesimi dritti, chitarre distorte e fiati) per MIDI guida arrangiati.",
     "Arrangiamento: timbri di basso, chitarra e pianoforte a scelta; batteria asciutta facoltativa; cassa e "
     "rullante proporzionati al contesto con il bilanciamento dei volumi; sax e altre famiglie conservati.",
     "Interpretazione: nessuna nota cambiata; crescendo nei ritornelli piu' deciso degli stili blues (+20% a "
     "intensita' 70) con il margine delle velocity alte.",
     "Produzione: piu' presenza a 2-10 kHz, un po' meno aria, stereo appena piu' stretto, limitatore dei picchi, "
     "nessuna sfumata."},
};

const TTestiStile kTestiEn[5] = {
    {"Soft ballad with one acoustic guitar chosen from the context.",
     "Arrangement: at most one clearly chordal piano accompaniment becomes a steel or nylon guitar playing open "
     "first-position chords, strummed down on the beats and up, lighter, on the off-beats; fewer doublings and "
     "resonance up to 900 ms in dense passages, no extra reverb; one note per string; guitars slightly off centre; "
     "electric bass becomes acoustic bass; brush kit when the drum SoundFont has one.",
     "Interpretation: softer, more intimate dynamics, lighter drums, gradual ritardando over the last two bars.",
     "Production: warmer sound (fuller bass, less upper mids and treble), soft compression, a little more reverb, "
     "final fade-out."},
    {"Fast pop for guide MIDIs that are already arranged (bass, rhythm guitar or synth, drums).", "Arrangement: none.",
     "Interpretation: no note changes; when on, a slight crescendo toward the end (up to 25% more velocity at full "
     "intensity), drums and strings or pads trimmed in the choruses in proportion.",
     "Production: the brightness and presence that basic SoundFonts lack against a professional pop mix (up to "
     "+11 dB at 6-12 kHz, +8 dB at 2-6 kHz, +6 dB at 12-16 kHz, +4 dB in the sub and bass), faster, punchier "
     "compression, short clear reverb, stereo slightly narrower."},
    {"Slow blues (12/8 or slow 4/4, soul blues) for arranged guide MIDIs.",
     "Arrangement: acoustic guitars become a clean electric guitar; organs and synth pads become a drawbar organ; "
     "pick, fretless, slap and synth basses become a finger bass; piano, electric piano, winds and melody stay.",
     "Interpretation: no note or rhythm changes (no swing), drums a little lighter and cymbals more so, ritardando "
     "on the last 2 bars only when the MIDI has none.",
     "Production: less mud at 150-400 Hz, more presence at 1-6 kHz, a touch of brightness, stereo unchanged when "
     "already in range, soft compression, no fade-out."},
    {"Blues shuffle (band with horns) for arranged guide MIDIs.", "Arrangement: as Slow Blues.",
     "Interpretation: no note changes; checks whether the MIDI is already shuffled (triplet eighths) and reports it; "
     "slight crescendo in the choruses using the headroom left by high velocities; full drums; no ritardando.",
     "Production: less bass and low mids, much more presence and brightness, wider stereo, peak limiter, no "
     "fade-out."},
    {"Rock blues (straight eighths and sixteenths, distorted guitars and horns) for arranged guide MIDIs.",
     "Arrangement: selectable bass, guitar and piano timbres; optional dry drums; kick and snare proportioned to the "
     "context with the volume balancing; sax and other families kept.",
     "Interpretation: no note changes; chorus crescendo stronger than the blues styles (+20% at intensity 70) using "
     "the headroom of high velocities.",
     "Production: more presence at 2-10 kHz, slightly less air, stereo a little narrower, peak limiter, no "
     "fade-out."},
};

// Styles 5-15: the summary names the genre; the production line tells what its profile
// balances.
const char* const kProduzioneGenereIt[11] = {
    "basso e cassa in evidenza, medi asciutti, compressione rapida, stereo compatto",
    "voce e melodia calde al centro, medi pieni, riverbero ampio, sfumata finale",
    "bassi e medio-bassi pieni, alti brillanti, dinamica compatta, stereo ampio",
    "suono naturale e arioso, dinamica ampia, riverbero di sala, sfumata finale",
    "medi caldi, acuti morbidi, stereo largo, dinamica naturale, sfumata finale",
    "medi presenti, stereo largo, dinamica naturale, un po' di riverbero, sfumata finale",
    "basso profondo, acuti morbidi, stereo raccolto, dinamica compatta, sfumata finale",
    "sub e bassi pieni, aria presente, dinamica ampia, sfumata finale",
    "bassi profondi e puliti, medi asciutti, dinamica compatta, sfumata finale",
    "bassi pieni, alti brillanti, stereo largo, dinamica ampia, sfumata finale",
    "medi e alti presenti e morbidi, stereo largo, sfumata finale",
};
const char* const kProduzioneGenereEn[11] = {
    "bass and kick to the front, dry mids, fast compression, compact stereo",
    "warm centred voice and melody, full mids, wide reverb, final fade-out",
    "full bass and low mids, bright highs, compact dynamics, wide stereo",
    "natural airy sound, wide dynamics, room reverb, final fade-out",
    "warm mids, soft highs, wide stereo, natural dynamics, final fade-out",
    "present mids, wide stereo, natural dynamics, some reverb, final fade-out",
    "deep bass, soft highs, narrow stereo, compact dynamics, final fade-out",
    "full sub and bass, present air, wide dynamics, final fade-out",
    "deep clean bass, dry mids, compact dynamics, final fade-out",
    "full bass, bright highs, wide stereo, wide dynamics, final fade-out",
    "present, smooth mids and highs, wide stereo, final fade-out",
};

bool Inglese() {
    return GetLanguage() == langEN;
}

bool Valido(int32_t indice) {
    return indice >= 0 && indice < kNumeroStili;
}

std::string DescrizioneGenere(int32_t indice, bool en) {
    const std::string nome = en ? CatalogoStili[indice].NomeEn : CatalogoStili[indice].NomeIt;
    const bool corpo = indice == 5 || indice == 7;
    std::string s;
    if (en) {
        s = "The song's own instruments with the sound of a " + nome + " record.\n\n";
        s += "Arrangement: conservative; a synth bass becomes an electric bass, the rest is unchanged.";
        if (corpo) s += " Kick and snare balanced in context with Balance volumes.";
        s += "\n\nInterpretation: no separate change.\n\nProduction: tuned by comparison with a reference recording "
             "of the genre: ";
        s += kProduzioneGenereEn[indice - 5];
        s += " (applied in the preview and in the MP3).";
    } else {
        s = "Gli strumenti del brano con il suono di un disco " + nome + ".\n\n";
        s += "Arrangiamento: conservativo; se il basso e' sintetico passa a basso elettrico, il resto non cambia.";
        if (corpo) s += " Cassa e rullante proporzionati al contesto con Bilancia i volumi.";
        s += "\n\nInterpretazione: nessuna modifica separata.\n\nProduzione: tarata sul confronto con una "
             "registrazione di riferimento del genere: ";
        s += kProduzioneGenereIt[indice - 5];
        s += " (applicata nel preascolto e nell'MP3).";
    }
    return s;
}

bool LeggiLivello(const platform::FileIni& ini, const std::string& sezione, const char* chiave) {
    const std::string v = ini.ReadString(sezione, chiave, "");
    return v.empty() || v[0] == '1';
}

}  // namespace

std::string NomeStileGenere(int32_t indice) {
    if (!Valido(indice)) return {};
    return Inglese() ? CatalogoStili[indice].NomeEn : CatalogoStili[indice].NomeIt;
}

std::string DescrizioneStileGenere(int32_t indice) {
    if (!Valido(indice)) return {};
    const bool en = Inglese();
    if (indice >= 5) return DescrizioneGenere(indice, en);
    const TTestiStile& t = en ? kTestiEn[indice] : kTestiIt[indice];
    return std::string(t.Sintesi) + "\n\n" + t.Arrangiamento + "\n\n" + t.Interpretazione + "\n\n" + t.Produzione;
}

TSceltaStile SceltaStileDefault() {
    return TSceltaStile{};
}

void LeggiStileIni(const std::string& file, const std::string& sezione, TSceltaStile& scelta, std::string& origine) {
    scelta = SceltaStileDefault();
    scelta.Stile = -1;
    origine.clear();
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec)) return;
    platform::FileIni ini;
    try {
        ini = platform::FileIni(file);
    } catch (const std::exception&) {
        return;  // an unreadable file holds no style
    }
    scelta.Stile = ini.ReadInteger(sezione, "Stile", -1);
    if (scelta.Stile < -1 || scelta.Stile > 15) scelta.Stile = -1;
    scelta.Arrangiamento = LeggiLivello(ini, sezione, "Arrangiamento");
    scelta.Interpretazione = LeggiLivello(ini, sezione, "Interpretazione");
    scelta.Produzione = LeggiLivello(ini, sezione, "Produzione");
    scelta.Intensita = std::clamp(ini.ReadInteger(sezione, "Intensita", 70), 0, 100);
    origine = ini.ReadString(sezione, "Origine", "");
}

void ScriviStileIni(const std::string& file, const std::string& sezione, const TSceltaStile& scelta,
                    const std::string& origine) {
    if (file.empty()) return;
    const std::filesystem::path cartella = std::filesystem::path(file).parent_path();
    if (!cartella.empty()) std::filesystem::create_directories(cartella);
    platform::FileIni ini(file);
    ini.WriteInteger(sezione, "Stile", scelta.Stile);
    if (Valido(scelta.Stile)) ini.WriteString(sezione, "Nome", NomeStileGenere(scelta.Stile));
    ini.WriteBool(sezione, "Arrangiamento", scelta.Arrangiamento);
    ini.WriteBool(sezione, "Interpretazione", scelta.Interpretazione);
    ini.WriteBool(sezione, "Produzione", scelta.Produzione);
    ini.WriteInteger(sezione, "Intensita", scelta.Intensita);
    if (!origine.empty()) ini.WriteString(sezione, "Origine", origine);
    std::string messaggio;
    if (!ini.UpdateFile(messaggio)) throw std::runtime_error(messaggio);
}
