#include "audio/sfz/render_sfz.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "audio/sfz/sfz_midi.h"
#include "audio/sfz/sfz_prova.h"
#include "platform/file_binario.h"

namespace {

using namespace sfz_prova;

// One measure of the render: pitch (0: not checked) and RMS level as a fraction of a unity
// sine's (negative: not checked; 0: silence), between two times of one channel.
struct TAttesa {
    int Canale;  // 0 left, 1 right
    double Da, A;
    double Hz;
    double Livello;
    double Tolleranza = 0.05;  // of the level, relative
};

struct TCasoRender {
    const char* Nome;
    std::vector<TCampioneProva> Campioni;
    std::vector<std::pair<std::string, std::string>> File;
    std::string Sfz;
    std::vector<TEventoGrezzo> Eventi;
    double Fine;
    std::vector<TAttesa> Attese;
};

std::vector<TEventoGrezzo> Nota(double da, double a, uint8_t nota, uint8_t velocita = 127, uint8_t canale = 0) {
    return {NotaOn(T(da), canale, nota, velocita), NotaOff(T(a), canale, nota)};
}

std::vector<TEventoGrezzo> Unisci(std::initializer_list<std::vector<TEventoGrezzo>> parti) {
    std::vector<TEventoGrezzo> tutti;
    for (const auto& p : parti) tutti.insert(tutti.end(), p.begin(), p.end());
    return tutti;
}

const TCampioneProva k440{"s440.wav", 440.0};
const TCampioneProva k660{"s660.wav", 660.0};
// At the output rate: the filter tests measure the filter alone, without the faint images
// that any interpolation folds below the cutoff.
const TCampioneProva k4000{"s4000.wav", 4000.0, 1.0, 0.0, std::nullopt, 0.0, kFrequenzaUscita};
// 44 whole periods: a seamless loop of frames 0..4409.
const TCampioneProva kBreve{"breve.wav", 440.0, 0.1};

double Semitoni(double hz, double semitoni) { return hz * std::pow(2.0, semitoni / 12.0); }

const std::vector<TCasoRender> kCasi = {
    {"intervalli di tasti con nomi di nota",
     {k440, k660},
     {},
     "<region> sample=s440.wav lokey=c0 hikey=b3 pitch_keycenter=a3\n"
     "<region> sample=s660.wav lokey=c4 hikey=127 pitch_keycenter=c4\n",
     Unisci({Nota(0.0, 0.5, 57), Nota(0.5, 1.0, 60), Nota(1.0, 1.5, 62)}),
     1.6,
     {{0, 0.1, 0.4, 440.0, 1.0}, {0, 0.6, 0.9, 660.0, 1.0}, {0, 1.1, 1.4, Semitoni(660.0, 2), 1.0},
      {1, 1.1, 1.4, Semitoni(660.0, 2), 1.0}}},
    {"strati di velocity",
     {k440, k660},
     {},
     "<group> amp_veltrack=0 key=69\n<region> sample=s440.wav hivel=63\n<region> sample=s660.wav lovel=64\n",
     Unisci({Nota(0.0, 0.5, 69, 40), Nota(0.5, 1.0, 69, 100)}),
     1.1,
     {{0, 0.1, 0.4, 440.0, 1.0}, {0, 0.6, 0.9, 660.0, 1.0}}},
    {"keyswitch con sw_default",
     {k440, k660},
     {},
     "<global> sw_lokey=c1 sw_hikey=d1 sw_default=c1\n"
     "<region> sw_last=c1 sample=s440.wav key=69\n<region> sw_last=d1 sample=s660.wav key=69\n",
     Unisci({Nota(0.0, 0.4, 69), Nota(0.45, 0.5, 26), Nota(0.5, 0.9, 69), Nota(0.95, 1.0, 24), Nota(1.0, 1.4, 69)}),
     1.5,
     {{0, 0.1, 0.35, 440.0, 1.0}, {0, 0.6, 0.85, 660.0, 1.0}, {0, 1.1, 1.35, 440.0, 1.0}}},
    {"sw_up, sw_down e sw_previous",
     {k440, k660},
     {},
     "<region> sw_up=c1 sample=s440.wav key=69\n<region> sw_down=c1 sample=s660.wav key=69\n"
     "<region> sw_previous=69 sample=s440.wav key=71\n",
     Unisci({Nota(0.0, 0.4, 69), Nota(0.45, 1.0, 24), Nota(0.5, 0.9, 69), Nota(1.0, 1.4, 69), Nota(1.5, 1.9, 71),
             Nota(2.0, 2.4, 71)}),
     2.5,
     {{0, 0.1, 0.35, 440.0, 1.0}, {0, 0.6, 0.85, 660.0, 1.0}, {0, 1.1, 1.35, 440.0, 1.0}, {0, 1.6, 1.85, 440.0, 1.0},
      {0, 2.05, 2.5, 0.0, 0.0}}},
    {"round robin di seq_length",
     {k440, k660},
     {},
     "<group> key=69 seq_length=2\n<region> seq_position=1 sample=s440.wav\n<region> seq_position=2 sample=s660.wav\n",
     Unisci({Nota(0.0, 0.4, 69), Nota(0.5, 0.9, 69), Nota(1.0, 1.4, 69), Nota(1.5, 1.9, 69)}),
     2.0,
     {{0, 0.1, 0.35, 440.0, 1.0}, {0, 0.6, 0.85, 660.0, 1.0}, {0, 1.1, 1.35, 440.0, 1.0}, {0, 1.6, 1.85, 660.0, 1.0}}},
    {"loop continuo e campione senza loop",
     {kBreve},
     {},
     "<region> sample=breve.wav key=69 loop_mode=loop_continuous loop_start=0 loop_end=4409\n"
     "<region> sample=breve.wav key=71 pitch_keycenter=71\n",
     Unisci({Nota(0.0, 1.0, 69), Nota(1.0, 2.0, 71)}),
     2.0,
     {{0, 0.5, 0.95, 440.0, 1.0}, {0, 1.02, 1.08, 440.0, 1.0}, {0, 1.2, 1.9, 0.0, 0.0}}},
    {"loop del file (smpl), spento da no_loop",
     {{"smpl.wav", 440.0, 0.1, 0.0, std::pair<uint32_t, uint32_t>{0, 4409}}},
     {},
     "<region> sample=smpl.wav key=69\n<region> sample=smpl.wav key=71 pitch_keycenter=71 loop_mode=no_loop\n",
     Unisci({Nota(0.0, 1.0, 69), Nota(1.0, 2.0, 71)}),
     2.0,
     {{0, 0.5, 0.95, 440.0, 1.0}, {0, 1.2, 1.9, 0.0, 0.0}}},
    {"loop_sustain: dopo il rilascio il campione va alla fine",
     {{"sost.wav", 440.0, 0.3, 0.0, std::pair<uint32_t, uint32_t>{0, 4409}}},
     {},
     "<region> sample=sost.wav key=69 loop_mode=loop_sustain ampeg_release=5\n",
     Nota(0.0, 1.0, 69),
     2.0,
     {{0, 0.5, 0.95, 440.0, 1.0}, {0, 1.02, 1.15, 440.0, -1.0}, {0, 1.35, 1.9, 0.0, 0.0}}},
    {"one_shot ignora il note off",
     {{"mezzo.wav", 440.0, 0.5}},
     {},
     "<region> sample=mezzo.wav key=69 loop_mode=one_shot\n",
     Nota(0.0, 0.1, 69),
     1.0,
     {{0, 0.2, 0.45, 440.0, 1.0}, {0, 0.55, 0.95, 0.0, 0.0}}},
    {"include, define e default_path",
     {{"campioni/s440.wav", 440.0}, {"campioni/s660.wav", 660.0}},
     {{"inc/parte.sfz", "<region> sample=s440.wav key=$TASTO\n#include \"altro.sfz\"\n"},
      {"inc/altro.sfz", "<region> sample=s660.wav key=$ALTRO\n"}},
     "<control> default_path=campioni/\n#define $TASTO 69\n#define $ALTRO 72\n#include \"inc/parte.sfz\"\n",
     Unisci({Nota(0.0, 0.5, 69), Nota(0.5, 1.0, 72), Nota(1.0, 1.5, 70)}),
     1.6,
     {{0, 0.1, 0.4, 440.0, 1.0}, {0, 0.6, 0.9, 660.0, 1.0}, {0, 1.05, 1.5, 0.0, 0.0}}},
    {"attacco lineare",
     {k440},
     {},
     "<region> sample=s440.wav key=69 ampeg_attack=0.5\n",
     Nota(0.0, 1.0, 69),
     1.1,
     {{0, 0.0, 0.04, 0.0, 0.04, 0.5}, {0, 0.2, 0.3, 440.0, 0.5}, {0, 0.6, 0.9, 440.0, 1.0}}},
    {"ritardo, decadimento e sostegno",
     {k440},
     {},
     "<region> sample=s440.wav key=69 ampeg_delay=0.3 ampeg_decay=0.2 ampeg_sustain=25\n",
     Nota(0.0, 1.0, 69),
     1.1,
     {{0, 0.0, 0.29, 0.0, 0.0}, {0, 0.6, 0.9, 440.0, 0.25}}},
    {"rilascio esponenziale: -80 dB alla fine del tempo",
     {k440},
     {},
     "<region> sample=s440.wav key=69 ampeg_release=1\n",
     Nota(0.0, 0.5, 69),
     2.0,
     {{0, 0.74, 0.76, 0.0, 0.1, 0.1}, {0, 0.99, 1.01, 0.0, 0.01, 0.1}, {0, 1.55, 2.0, 0.0, 0.0}}},
    {"filtro passa basso a 1 e 2 poli",
     {k4000},
     {},
     "<group> sample=s4000.wav\n<region> key=69\n"
     "<region> key=70 cutoff=500 fil_type=lpf_2p\n<region> key=71 cutoff=500 fil_type=lpf_1p\n",
     Unisci({Nota(0.0, 0.3, 69), Nota(0.3, 0.6, 70), Nota(0.6, 0.9, 71)}),
     1.0,
     {{0, 0.05, 0.25, 4000.0, 1.0}, {0, 0.35, 0.55, 4000.0, 0.0149, 0.1}, {0, 0.65, 0.85, 4000.0, 0.1255, 0.05}}},
    {"inviluppo del filtro",
     {k4000},
     {},
     "<region> sample=s4000.wav key=69 cutoff=500 fileg_depth=4800 fileg_decay=0.5 fileg_sustain=0\n",
     Nota(0.0, 0.9, 69),
     1.0,
     {{0, 0.002, 0.02, 0.0, 0.8, 0.3}, {0, 0.6, 0.85, 4000.0, 0.0149, 0.15}}},
    {"tune, transpose e inviluppo del pitch",
     {k440},
     {},
     "<group> sample=s440.wav\n<region> key=69 tune=100\n<region> key=70 pitch_keycenter=70 transpose=-12\n"
     "<region> key=71 pitch_keycenter=71 pitcheg_depth=1200 pitcheg_sustain=100\n"
     "<region> key=72 pitch_keycenter=72 pitcheg_depth=1200 pitcheg_decay=0.1\n",
     Unisci({Nota(0.0, 0.4, 69), Nota(0.5, 0.9, 70), Nota(1.0, 1.4, 71), Nota(1.5, 1.9, 72)}),
     2.0,
     {{0, 0.1, 0.35, Semitoni(440.0, 1), 1.0},
      {0, 0.6, 0.85, 220.0, 1.0},
      {0, 1.1, 1.35, 880.0, 1.0},
      {0, 1.7, 1.85, 440.0, 1.0}}},
    {"pitch bend con l'estensione di RPN 0 e l'intonazione fine di RPN 1",
     {k440},
     {},
     "<region> sample=s440.wav key=69\n",
     Unisci({{Bend(0, 0, 8191)},
             Nota(0.0, 0.4, 69),
             {Controllo(T(0.45), 0, 101, 0), Controllo(T(0.45), 0, 100, 0), Controllo(T(0.45), 0, 6, 12)},
             Nota(0.5, 0.9, 69),
             {Bend(T(0.95), 0, 0), Controllo(T(0.95), 0, 100, 1), Controllo(T(0.95), 0, 6, 96),
              Controllo(T(0.95), 0, 38, 0)},
             Nota(1.0, 1.4, 69),
             {Bend(T(1.45), 0, -8192)},
             Nota(1.5, 1.9, 69)}),
     2.0,
     {{0, 0.1, 0.35, Semitoni(440.0, 2), 1.0},
      {0, 0.6, 0.85, 880.0, 1.0},
      {0, 1.1, 1.35, Semitoni(440.0, 0.5), 1.0},
      {0, 1.6, 1.85, Semitoni(220.0, 0.5), 1.0}}},
    {"volume, pan, amp_veltrack, CC7, CC10 e CC11",
     {k440},
     {},
     "<group> sample=s440.wav\n<region> key=69 volume=-6\n<region> key=70 pitch_keycenter=70 pan=-100\n"
     "<region> lokey=71 hikey=72 pitch_keycenter=71\n",
     Unisci({Nota(0.0, 0.4, 69), Nota(0.5, 0.9, 70),
             {Controllo(T(0.95), 0, 11, 64)},
             Nota(1.0, 1.4, 71),
             {Controllo(T(1.45), 0, 11, 127), Controllo(T(1.45), 0, 10, 0)},
             Nota(1.5, 1.9, 71),
             {Controllo(T(1.95), 0, 10, 64), Controllo(T(1.95), 0, 7, 64)},
             Nota(2.0, 2.4, 71),
             {Controllo(T(2.45), 0, 7, 127)},
             Nota(2.5, 2.9, 71, 64)}),
     3.0,
     {{0, 0.1, 0.35, 440.0, 0.5012}, {1, 0.1, 0.35, 440.0, 0.5012},
      {0, 0.6, 0.85, 440.0, 1.4142}, {1, 0.6, 0.85, 0.0, 0.0},
      {0, 1.1, 1.35, 440.0, 0.2540}, {1, 1.1, 1.35, 440.0, 0.2540},
      {0, 1.6, 1.85, 440.0, 1.4142}, {1, 1.6, 1.85, 0.0, 0.0},
      {0, 2.1, 2.35, 440.0, 0.2540}, {0, 2.6, 2.85, 440.0, 0.2540}}},
    {"pedale di sostegno",
     {k440},
     {},
     "<region> sample=s440.wav key=69 ampeg_release=0.05\n",
     Unisci({{Controllo(0, 0, 64, 127)}, Nota(0.0, 0.3, 69), {Controllo(T(1.0), 0, 64, 0)}}),
     1.5,
     {{0, 0.5, 0.95, 440.0, 1.0}, {0, 1.1, 1.5, 0.0, 0.0}}},
    {"trigger di rilascio, anche dopo il pedale",
     {k440, {"r660.wav", 660.0, 0.4}},
     {},
     "<region> sample=s440.wav key=69 ampeg_release=0.02\n<region> sample=r660.wav key=69 trigger=release\n",
     Unisci({Nota(0.0, 0.5, 69), {Controllo(T(1.0), 0, 64, 127)}, Nota(1.0, 1.1, 69), {Controllo(T(1.5), 0, 64, 0)}}),
     2.0,
     {{0, 0.1, 0.45, 440.0, 1.0}, {0, 0.6, 0.85, 660.0, 1.0}, {0, 1.2, 1.45, 440.0, 1.0}, {0, 1.6, 1.85, 660.0, 1.0},
      {0, 1.95, 2.0, 0.0, 0.0}}},
    {"group e off_by",
     {k440, k660},
     {},
     "<region> sample=s440.wav key=60 pitch_keycenter=60 group=1 off_by=2\n"
     "<region> sample=s660.wav key=62 pitch_keycenter=62 group=2\n",
     Unisci({Nota(0.0, 1.5, 60), Nota(0.5, 1.5, 62)}),
     1.6,
     {{0, 0.1, 0.45, 440.0, 1.0}, {0, 0.6, 1.45, 660.0, 1.0}}},
    {"offset",
     {{"due.wav", 440.0, 2.0, 0.0, std::nullopt, 660.0}},
     {},
     "<region> sample=due.wav key=69 offset=44100\n",
     Nota(0.0, 0.5, 69),
     1.5,
     {{0, 0.1, 0.45, 660.0, 1.0}, {0, 1.05, 1.5, 0.0, 0.0}}},
    {"campioni stereo, FLAC e Ogg",
     {{"st.wav", 440.0, 2.0, 660.0}, {"s.flac", 440.0}, {"s.ogg", 440.0}},
     {},
     "<region> sample=st.wav key=69\n<region> sample=s.flac key=70 pitch_keycenter=70\n"
     "<region> sample=s.ogg key=71 pitch_keycenter=71\n",
     Unisci({Nota(0.0, 0.5, 69), Nota(0.5, 1.0, 70), Nota(1.0, 1.5, 71)}),
     1.6,
     {{0, 0.1, 0.45, 440.0, 1.0}, {1, 0.1, 0.45, 660.0, 1.0}, {0, 0.6, 0.95, 440.0, 1.0}, {1, 0.6, 0.95, 440.0, 1.0},
      {0, 1.1, 1.45, 440.0, 1.0, 0.1}}},
    {"all notes off e reset controllers (che lascia il volume)",
     {k440},
     {},
     "<region> sample=s440.wav key=69 ampeg_release=0.05\n",
     Unisci({{NotaOn(0, 0, 69, 127), Controllo(T(0.5), 0, 123, 0), Bend(T(0.9), 0, 8191), Controllo(T(0.95), 0, 7, 64),
              Controllo(T(0.95), 0, 121, 0)},
             Nota(1.0, 1.4, 69)}),
     1.5,
     {{0, 0.1, 0.45, 440.0, 1.0}, {0, 0.7, 0.95, 0.0, 0.0}, {0, 1.1, 1.35, 440.0, 0.2540}}},
    {"pitch_keytrack 0, 50, 100 e 1200; pitch_veltrack",
     {k440},
     {},
     "<group> sample=s440.wav\n"
     "<region> lokey=60 hikey=64 pitch_keycenter=60 pitch_keytrack=0\n"
     "<region> lokey=65 hikey=69 pitch_keycenter=65 pitch_keytrack=50\n"
     "<region> lokey=70 hikey=74 pitch_keycenter=70\n"
     "<region> lokey=75 hikey=79 pitch_keycenter=75 pitch_keytrack=1200\n"
     "<region> key=80 pitch_veltrack=1200 amp_veltrack=0\n",
     Unisci({Nota(0.0, 0.4, 62), Nota(0.5, 0.9, 67), Nota(1.0, 1.4, 72), Nota(1.5, 1.9, 76), Nota(2.0, 2.4, 80),
             Nota(2.5, 2.9, 80, 64)}),
     3.0,
     {{0, 0.1, 0.35, 440.0, 1.0},
      {0, 0.6, 0.85, Semitoni(440.0, 1), 1.0},
      {0, 1.1, 1.35, Semitoni(440.0, 2), 1.0},
      {0, 1.6, 1.85, 880.0, 1.0},
      {0, 2.1, 2.35, 880.0, 1.0},
      {0, 2.6, 2.85, Semitoni(440.0, 12.0 * 64 / 127), 1.0}}},
    {"lochan e hichan",
     {k440},
     {},
     "<region> sample=s440.wav key=69 lochan=2 hichan=3\n",
     Unisci({Nota(0.0, 0.4, 69, 127, 0), Nota(0.5, 0.9, 69, 127, 1), Nota(1.0, 1.4, 69, 127, 2),
             Nota(1.5, 1.9, 69, 127, 3), {Controllo(0, 1, 7, 127), Controllo(0, 2, 7, 127), Controllo(0, 3, 7, 127)}}),
     2.0,
     {{0, 0.05, 0.45, 0.0, 0.0}, {0, 0.6, 0.85, 440.0, 1.0}, {0, 1.1, 1.35, 440.0, 1.0}, {0, 1.55, 1.95, 0.0, 0.0}}},
    {"end, end=-1, count e loop_count",
     {{"due.wav", 440.0, 2.0, 0.0, std::nullopt, 660.0}, {"tre.wav", 440.0, 0.3}, kBreve},
     {},
     "<region> sample=due.wav key=69 end=44099\n<region> sample=due.wav key=70 pitch_keycenter=70 end=-1\n"
     "<region> sample=tre.wav key=71 pitch_keycenter=71 count=2\n"
     "<region> sample=breve.wav key=72 pitch_keycenter=72 loop_mode=loop_continuous loop_start=0 loop_end=4409 "
     "loop_count=2\n",
     Unisci({Nota(0.0, 1.5, 69), Nota(1.5, 2.0, 70), Nota(2.0, 2.1, 71), Nota(3.0, 4.0, 72)}),
     4.0,
     {{0, 0.1, 0.85, 440.0, 1.0}, {0, 1.05, 1.45, 0.0, 0.0}, {0, 1.5, 2.0, 0.0, 0.0},
      {0, 2.05, 2.25, 440.0, 1.0}, {0, 2.35, 2.55, 440.0, 1.0}, {0, 2.65, 2.95, 0.0, 0.0},
      {0, 3.02, 3.28, 440.0, 1.0}, {0, 3.35, 3.95, 0.0, 0.0}}},
    {"tempi dell'inviluppo mossi dai controller e dal tasto",
     {k440},
     {},
     "<group> sample=s440.wav\n<region> key=69 ampeg_attack=0.1 ampeg_attackcc1=0.9\n"
     "<region> key=70 pitch_keycenter=70 ampeg_decay=0 ampeg_decaycc133=1.27 ampeg_sustain=0\n"
     "<region> key=71 pitch_keycenter=71 ampeg_release=0 ampeg_releasecc1=2\n",
     Unisci({{Controllo(0, 0, 1, 127)}, Nota(0.0, 1.5, 69), Nota(1.5, 2.5, 70), {Controllo(T(2.6), 0, 1, 64)},
             Nota(3.0, 3.2, 71)}),
     4.5,
     {{0, 0.49, 0.51, 0.0, 0.5, 0.1}, {0, 1.1, 1.4, 440.0, 1.0},
      // Key 70 of 127: a decay of 0.7 s, 40 dB down halfway; with CC1 at 64 a release of 1 s.
      {0, 1.84, 1.86, 0.0, 0.01, 0.15}, {0, 2.3, 2.5, 0.0, 0.0},
      {0, 3.69, 3.71, 0.0, 0.01, 0.15}, {0, 4.3, 4.5, 0.0, 0.0}}},
    {"volume, pan, cutoff e pitch mossi dai controller",
     {k440, k4000},
     {},
     "<region> sample=s440.wav key=69 volume_oncc1=-12 pan_oncc2=-100 pitch_oncc3=1200\n"
     "<region> sample=s4000.wav key=70 pitch_keycenter=70 cutoff=500 cutoff_oncc1=2400\n",
     Unisci({Nota(0.0, 0.4, 69), {Controllo(T(0.45), 0, 1, 127)}, Nota(0.5, 0.9, 69), {Controllo(T(1.0), 0, 1, 0)},
             Nota(1.0, 1.9, 69), {Controllo(T(1.2), 0, 2, 127), Controllo(T(1.5), 0, 3, 127)}, Nota(2.0, 2.4, 70),
             {Controllo(T(2.45), 0, 1, 127)}, Nota(2.5, 2.9, 70)}),
     3.0,
     {{0, 0.1, 0.35, 440.0, 1.0}, {0, 0.6, 0.85, 440.0, 0.2512}, {1, 1.25, 1.45, 0.0, 0.0},
      {0, 1.25, 1.45, 440.0, 1.4142}, {0, 1.55, 1.85, 880.0, 1.4142}, {0, 2.1, 2.35, 4000.0, 0.0149, 0.1},
      {0, 2.6, 2.85, 4000.0, 0.2425, 0.1}}},
    {"canali diversi: controller indipendenti",
     {k440},
     {},
     "<region> sample=s440.wav key=69\n",
     Unisci({{Controllo(0, 1, 7, 127), Bend(0, 1, 8191)}, Nota(0.0, 0.4, 69, 127, 0), Nota(0.5, 0.9, 69, 127, 1)}),
     1.0,
     {{0, 0.1, 0.35, 440.0, 1.0}, {0, 0.6, 0.85, Semitoni(440.0, 2), 1.0}}},
};

void Prepara(const CartellaTest& dir, const TCasoRender& caso) {
    for (const TCampioneProva& c : caso.Campioni) {
        std::filesystem::create_directories(std::filesystem::path(dir.file(c.Nome)).parent_path());
        ScriviCampione(dir, c);
    }
    for (const auto& [nome, testo] : caso.File) {
        std::filesystem::create_directories(std::filesystem::path(dir.file(nome)).parent_path());
        std::ofstream(dir.file(nome), std::ios::binary) << testo;
    }
}

void PrintTo(const TCasoRender& caso, std::ostream* os) { *os << caso.Nome; }

class RenderSfzCaso : public ::testing::TestWithParam<TCasoRender> {};

TEST_P(RenderSfzCaso, AltezzaELivello) {
    const TCasoRender& caso = GetParam();
    CartellaTest dir;
    Prepara(dir, caso);
    const TRender r = Rendi(dir, caso.Sfz, Canzone(caso.Eventi, caso.Fine));
    ASSERT_EQ(r.Risultato.Esito, TEsitoRenderSfz::Riuscito) << r.Risultato.Errore;
    EXPECT_TRUE(r.Avvisi.empty()) << r.Avvisi.front();
    EXPECT_EQ(r.Sinistro.size(), static_cast<size_t>(std::nearbyint(caso.Fine * kFrequenzaUscita)));
    for (const TAttesa& a : caso.Attese) {
        const std::vector<float>& x = a.Canale == 0 ? r.Sinistro : r.Destro;
        SCOPED_TRACE(std::string(a.Canale == 0 ? "sinistro " : "destro ") + std::to_string(a.Da) + "-" + std::to_string(a.A));
        if (a.Hz > 0.0) {
            EXPECT_NEAR(FrequenzaStimata(x, a.Da, a.A), a.Hz, a.Hz * 0.003);
        }
        if (a.Livello == 0.0) {
            EXPECT_LT(Rms(x, a.Da, a.A), 1e-3);
        } else if (a.Livello > 0.0) {
            EXPECT_NEAR(Rms(x, a.Da, a.A) / kRmsPieno, a.Livello, a.Livello * a.Tolleranza);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Banchi, RenderSfzCaso, ::testing::ValuesIn(kCasi),
                         [](const ::testing::TestParamInfo<TCasoRender>& p) { return "caso" + std::to_string(p.index); });

TEST(RenderSfz, LorandSceglieUnaRegioneSolaEDaSempreLeStesse) {
    CartellaTest dir;
    ScriviCampione(dir, k440);
    ScriviCampione(dir, k660);
    const std::string sfz = "<group> key=69\n<region> hirand=0.5 sample=s440.wav\n<region> lorand=0.5 sample=s660.wav\n";
    std::vector<TEventoGrezzo> eventi;
    for (int i = 0; i < 12; ++i) {
        const auto n = Nota(i * 0.25, i * 0.25 + 0.2, 69);
        eventi.insert(eventi.end(), n.begin(), n.end());
    }
    const TRender r = Rendi(dir, sfz, Canzone(eventi, 3.0));
    ASSERT_EQ(r.Risultato.Esito, TEsitoRenderSfz::Riuscito) << r.Risultato.Errore;
    std::vector<uint8_t> primo;
    ASSERT_TRUE(platform::LeggiFileBinario(dir.file("uscita.wav"), primo));
    std::set<double> altezze;
    for (int i = 0; i < 12; ++i) {
        const double hz = FrequenzaStimata(r.Sinistro, i * 0.25 + 0.03, i * 0.25 + 0.18);
        EXPECT_TRUE(std::fabs(hz - 440.0) < 1.5 || std::fabs(hz - 660.0) < 2.0) << i << ": " << hz;
        EXPECT_NEAR(Rms(r.Sinistro, i * 0.25 + 0.03, i * 0.25 + 0.18) / kRmsPieno, 1.0, 0.05) << i;
        altezze.insert(std::round(hz / 100.0));
    }
    EXPECT_EQ(altezze.size(), 2u) << "both regions over twelve notes";

    const TRender ancora = Rendi(dir, sfz, Canzone(eventi, 3.0));
    std::vector<uint8_t> secondo;
    ASSERT_TRUE(platform::LeggiFileBinario(dir.file("uscita.wav"), secondo));
    EXPECT_TRUE(primo == secondo) << "the same inputs give the same bytes";
}

TEST(RenderSfz, FiltriPiuRipidiAttenuanoDiPiuELaRisonanzaAlzaIlTaglio) {
    CartellaTest dir;
    ScriviCampione(dir, k4000);
    const TRender r = Rendi(dir,
                            "<group> sample=s4000.wav cutoff=1000\n"
                            "<region> key=69 fil_type=lpf_1p\n<region> key=70 pitch_keycenter=70 fil_type=lpf_2p\n"
                            "<region> key=71 pitch_keycenter=71 fil_type=lpf_4p\n"
                            "<region> key=72 pitch_keycenter=72 fil_type=lpf_6p\n"
                            "<region> key=73 pitch_keycenter=73 cutoff=4000\n"
                            "<region> key=74 pitch_keycenter=74 cutoff=4000 resonance=12\n",
                            Canzone(Unisci({Nota(0.0, 0.3, 69), Nota(0.3, 0.6, 70), Nota(0.6, 0.9, 71),
                                            Nota(0.9, 1.2, 72), Nota(1.2, 1.5, 73), Nota(1.5, 1.8, 74)}),
                                    1.8));
    ASSERT_EQ(r.Risultato.Esito, TEsitoRenderSfz::Riuscito) << r.Risultato.Errore;
    const double p1 = Rms(r.Sinistro, 0.1, 0.25), p2 = Rms(r.Sinistro, 0.4, 0.55), p4 = Rms(r.Sinistro, 0.7, 0.85),
                 p6 = Rms(r.Sinistro, 1.0, 1.15);
    EXPECT_GT(p1, p2 * 2.0);
    EXPECT_GT(p2, p4 * 5.0);
    EXPECT_GT(p4, p6 * 5.0);
    EXPECT_GT(p6, 0.0);
    // At the cutoff the flat filter is 3 dB down and 12 dB of resonance lift it by 12 dB.
    EXPECT_NEAR(Rms(r.Sinistro, 1.3, 1.45) / kRmsPieno, 0.7071, 0.02);
    EXPECT_NEAR(Rms(r.Sinistro, 1.6, 1.75) / kRmsPieno, 2.815, 0.08);
}

struct TCasoTempo {
    const char* Nome;
    Bytes Midi;
    double Attacco;  // seconds of the note-on
    double Fine;     // seconds of the end of track
};

std::vector<TCasoTempo> CasiTempo() {
    // Tempo 120 for two quarters, then 60: tick 1440 is 1 s + 1 s.
    const Bytes cambioTempo = FileMidi(0, 1, 480, {ChunkTraccia(CorpoTracciaGrezzo(
                                                       {Tempo(0, 500000), Controllo(0, 0, 7, 127), Tempo(960, 1000000),
                                                        NotaOn(1440, 0, 69, 127), NotaOff(1680, 0, 69), Controllo(1920, 15, 3, 0)}))});
    // SMPTE 25 frames of 40 ticks: 1000 ticks a second, whatever the tempo.
    const Bytes smpte = FileMidi(0, 1, static_cast<uint16_t>((256 - 25) << 8 | 40),
                                 {ChunkTraccia(CorpoTracciaGrezzo({Tempo(0, 250000), Controllo(0, 0, 7, 127),
                                                                   NotaOn(1500, 0, 69, 127), NotaOff(1800, 0, 69),
                                                                   Controllo(2000, 15, 3, 0)}))});
    // Format 1, 96 ticks a quarter, tempo 100 in its own track; the other track ends later.
    const Bytes formato1 = FileMidi(
        1, 2, 96,
        {ChunkTraccia(CorpoTracciaGrezzo({Tempo(0, 600000)})),
         ChunkTraccia(CorpoTracciaGrezzo({Controllo(0, 0, 7, 127), NotaOn(192, 0, 69, 127), NotaOff(240, 0, 69),
                                          Controllo(320, 15, 3, 0)}))});
    return {{"cambio di tempo", cambioTempo, 2.0, 3.0}, {"SMPTE", smpte, 1.5, 2.0}, {"formato 1", formato1, 1.2, 2.0}};
}

TEST(RenderSfz, TempiEDivisioniPortanoLaNotaAlSuoIstante) {
    for (const TCasoTempo& caso : CasiTempo()) {
        SCOPED_TRACE(caso.Nome);
        CartellaTest dir;
        ScriviCampione(dir, k440);
        const TRender r = Rendi(dir, "<region> sample=s440.wav key=69\n", caso.Midi);
        ASSERT_EQ(r.Risultato.Esito, TEsitoRenderSfz::Riuscito) << r.Risultato.Errore;
        EXPECT_NEAR(Inizio(r.Sinistro, 0.0, 0.01), caso.Attacco, 0.001);
        EXPECT_EQ(r.Sinistro.size(), static_cast<size_t>(std::nearbyint(caso.Fine * kFrequenzaUscita)));
    }
}

TEST(RenderSfz, SenzaFineTracciaDuraFinoAllaFineDelleCode) {
    CartellaTest dir;
    ScriviCampione(dir, k440);
    const std::string sfz = "<region> sample=s440.wav key=69 ampeg_release=0.5\n";
    // The end of track at the note off: the tail of 0.5 s follows it.
    const TRender breve = Rendi(dir, sfz, Canzone(Nota(0.0, 1.0, 69), 1.0), false);
    ASSERT_EQ(breve.Risultato.Esito, TEsitoRenderSfz::Riuscito) << breve.Risultato.Errore;
    const double durata = static_cast<double>(breve.Sinistro.size()) / kFrequenzaUscita;
    EXPECT_GE(durata, 1.5);
    EXPECT_LT(durata, 1.51);
    EXPECT_GT(Rms(breve.Sinistro, 1.05, 1.1), 0.1 * kRmsPieno);
    EXPECT_LT(Rms(breve.Sinistro, durata - 0.01, durata), 1e-3);
    // A note held past the end is released there; an end of track after the tail still counts.
    const TRender tenuta = Rendi(dir, sfz, Canzone({NotaOn(0, 0, 69, 127)}, 1.0), false);
    EXPECT_EQ(tenuta.Sinistro.size(), breve.Sinistro.size());
    const TRender lunga = Rendi(dir, sfz, Canzone(Nota(0.0, 1.0, 69), 3.0), false);
    EXPECT_EQ(lunga.Sinistro.size(), static_cast<size_t>(3 * kFrequenzaUscita));
    // With the end-of-track length the tail is cut there.
    const TRender tagliata = Rendi(dir, sfz, Canzone(Nota(0.0, 1.0, 69), 1.0), true);
    EXPECT_EQ(tagliata.Sinistro.size(), static_cast<size_t>(kFrequenzaUscita));
}

TEST(RenderSfz, CampioneIllegibileEOpcodeIgnoratiSonoAvvisi) {
    CartellaTest dir;
    ScriviCampione(dir, k440);
    std::ofstream(dir.file("rotto.wav"), std::ios::binary) << "RIFF....WAVEnot really";
    const TRender r = Rendi(dir,
                            "<region> sample=s440.wav key=69 eq1_freq=5\n<region> sample=rotto.wav key=69\n"
                            "<region> sample=manca.wav key=69\n",
                            Canzone(Nota(0.0, 0.5, 69), 0.6));
    ASSERT_EQ(r.Risultato.Esito, TEsitoRenderSfz::Riuscito) << r.Risultato.Errore;
    EXPECT_NEAR(FrequenzaStimata(r.Sinistro, 0.1, 0.4), 440.0, 1.0);
    EXPECT_NEAR(Rms(r.Sinistro, 0.1, 0.4) / kRmsPieno, 1.0, 0.05);
    ASSERT_EQ(r.Avvisi.size(), 3u);
    EXPECT_EQ(r.Avvisi[0], "opcode non supportato ignorato: eq1_freq");
    EXPECT_EQ(r.Avvisi[1], "campione mancante, regione saltata: " + dir.file("manca.wav"));
    EXPECT_TRUE(r.Avvisi[2].starts_with("campione illeggibile, regione saltata: " + dir.file("rotto.wav"))) << r.Avvisi[2];
}

TEST(RenderSfz, UscitaOltreIlFondoScalaNonVieneTagliata) {
    CartellaTest dir;
    ScriviCampione(dir, k440);
    const TRender r = Rendi(dir, "<region> sample=s440.wav key=69 volume=12\n", Canzone(Nota(0.0, 0.5, 69), 0.6));
    ASSERT_EQ(r.Risultato.Esito, TEsitoRenderSfz::Riuscito) << r.Risultato.Errore;
    EXPECT_NEAR(r.Risultato.Picco, kAmpiezza * std::pow(10.0, 12.0 / 20.0), 0.02);
    ASSERT_EQ(r.Avvisi.size(), 1u);
    EXPECT_TRUE(r.Avvisi[0].starts_with("picco oltre il fondo scala: +")) << r.Avvisi[0];
}

TEST(RenderSfz, PolifoniaOltreLeVociRubaSenzaRompersi) {
    CartellaTest dir;
    ScriviCampione(dir, k440);
    std::vector<TEventoGrezzo> eventi;
    for (int i = 0; i < 400; ++i) eventi.push_back(NotaOn(i, 0, static_cast<uint8_t>(i % 128), 100));
    const TRender r = Rendi(dir, "<region> sample=s440.wav\n", Canzone(eventi, 1.0));
    ASSERT_EQ(r.Risultato.Esito, TEsitoRenderSfz::Riuscito) << r.Risultato.Errore;
    for (const float v : r.Sinistro) ASSERT_TRUE(std::isfinite(v));
}

TEST(RenderSfz, InputSbagliatiSonoErroriSenzaWav) {
    CartellaTest dir;
    ScriviCampione(dir, k440);
    const std::string buono = "<region> sample=s440.wav key=69\n";
    const Bytes canzone = Canzone(Nota(0.0, 0.5, 69), 0.6);
    const std::vector<std::pair<std::string, Bytes>> midiRotti = {
        {"non MIDI", Bytes{'n', 'o', 't', ' ', 'm', 'i', 'd', 'i'}},
        {"intestazione corta", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}},
        {"vuoto", Bytes{}},
        {"senza tracce", FileMidi(0, 0, 480, {})},
    };
    for (const auto& [nome, byte] : midiRotti) {
        const TRender r = Rendi(dir, buono, byte);
        EXPECT_EQ(r.Risultato.Esito, TEsitoRenderSfz::Errore) << nome;
        EXPECT_FALSE(std::filesystem::exists(dir.file("uscita.wav"))) << nome;
    }
    const TRender senzaRegioni = Rendi(dir, "<region> sample=manca.wav\n", canzone);
    EXPECT_EQ(senzaRegioni.Risultato.Esito, TEsitoRenderSfz::Errore);
    EXPECT_FALSE(std::filesystem::exists(dir.file("uscita.wav")));
    // A corrupt far tick would ask for a WAV larger than the format holds.
    const Bytes lontano = FileMidi(0, 1, 1, {ChunkTraccia(CorpoTracciaGrezzo({NotaOn(0x0FFFFFFF, 0, 69, 100)}))});
    const TRender troppo = Rendi(dir, buono, lontano, false);
    EXPECT_EQ(troppo.Risultato.Esito, TEsitoRenderSfz::Errore);
    EXPECT_EQ(troppo.Risultato.Errore, "il brano e' troppo lungo per un file WAV");
}

TEST(RenderSfz, BanchiEMidiGuastatiACasoNonFannoCadere) {
    CartellaTest dir;
    ScriviCampione(dir, {"s440.wav", 440.0, 0.5, 0.0, std::pair<uint32_t, uint32_t>{0, 2204}});
    const std::string banco =
        "<control> default_path=./\n#define $K 69\n<global> ampeg_release=0.1 fil_type=lpf_4p\n"
        "<group> lokey=c3 hikey=$K seq_length=2 group=1 off_by=1\n"
        "<region> sample=s440.wav cutoff=900 resonance=20 fileg_depth=9600 pitcheg_depth=-2400 offset=100\n"
        "<region> sample=s440.wav seq_position=2 trigger=release loop_mode=loop_sustain loop_start=10 loop_end=20\n"
        "<region> sample=s440.wav sw_lokey=c1 sw_hikey=c2 sw_last=c1 lorand=0.2 hirand=0.9 tune=-1200\n";
    const Bytes canzone = Canzone(Unisci({{Controllo(0, 0, 64, 127), Bend(T(0.1), 0, -8000), Controllo(T(0.2), 0, 6, 127)},
                                          Nota(0.0, 0.3, 60), Nota(0.1, 0.2, 24), Nota(0.15, 0.4, 69),
                                          {Controllo(T(0.35), 0, 64, 0), Controllo(T(0.36), 0, 121, 0)}}),
                                  0.5);
    const std::string simboli = "<>=#$/\n\"\\ 0123456789-.abcegklnprstuvwy_";
    uint32_t x = 12345;
    auto caso = [&](uint32_t n) {
        x = x * 1664525u + 1013904223u;
        return (x >> 8) % n;
    };
    for (int giro = 0; giro < 150; ++giro) {
        std::string sfz = banco;
        Bytes midi = canzone;
        for (int i = 0; i < 6; ++i) sfz[caso(static_cast<uint32_t>(sfz.size()))] = simboli[caso(static_cast<uint32_t>(simboli.size()))];
        for (int i = 0; i < 3; ++i) midi[14 + caso(static_cast<uint32_t>(midi.size() - 14))] = static_cast<uint8_t>(caso(256));
        // A changed delta time may move the end by hours: valid, but not for a quick test.
        TSequenzaSfz sequenza;
        std::string errore;
        ScriviFile(dir.file("prova.mid"), midi);
        if (LeggiSequenzaSfz(dir.file("prova.mid"), kFrequenzaUscita, sequenza, errore) &&
            sequenza.FrameFine > 2 * kFrequenzaUscita)
            continue;
        const TRender r = Rendi(dir, sfz, midi, giro % 2 == 0);
        if (r.Risultato.Esito == TEsitoRenderSfz::Errore) {
            EXPECT_FALSE(r.Risultato.Errore.empty());
            continue;
        }
        ASSERT_EQ(r.Risultato.Esito, TEsitoRenderSfz::Riuscito);
        for (const float v : r.Sinistro) ASSERT_TRUE(std::isfinite(v)) << sfz;
    }
}

TEST(RenderSfz, AnnullatoNonLasciaIlWav) {
    CartellaTest dir;
    ScriviCampione(dir, k440);
    std::ofstream(dir.file("banco.sfz")) << "<region> sample=s440.wav key=69\n";
    ScriviFile(dir.file("canzone.mid"), Canzone(Nota(0.0, 0.5, 69), 5.0));
    std::atomic<bool> annulla{true};
    TOpzioniRenderSfz o{dir.file("banco.sfz"), dir.file("canzone.mid"), dir.file("uscita.wav"), kFrequenzaUscita, true, &annulla};
    TAvvisiSfz avvisi;
    EXPECT_EQ(RenderSfz(o, avvisi).Esito, TEsitoRenderSfz::Annullato);
    EXPECT_FALSE(std::filesystem::exists(o.Wav));
    o.FinoFineTraccia = false;
    EXPECT_EQ(RenderSfz(o, avvisi).Esito, TEsitoRenderSfz::Annullato);
    EXPECT_FALSE(std::filesystem::exists(o.Wav));
}

}  // namespace

namespace {

// The pitch trace of a render in cents from `riferimento`.
std::vector<std::pair<double, double>> Centesimi(const std::vector<float>& x, double da, double a, double riferimento) {
    std::vector<std::pair<double, double>> t = TracciaAltezza(x, da, a);
    for (auto& [secondi, hz] : t) hz = 1200.0 * std::log2(hz / riferimento);
    return t;
}

double Massimo(const std::vector<std::pair<double, double>>& t) {
    double m = -1e9;
    for (const auto& p : t) m = std::max(m, p.second);
    return m;
}

double Minimo(const std::vector<std::pair<double, double>>& t) {
    double m = 1e9;
    for (const auto& p : t) m = std::min(m, p.second);
    return m;
}

// Upward crossings of zero a second.
double Frequenza(const std::vector<std::pair<double, double>>& t) {
    int passaggi = 0;
    for (size_t i = 1; i < t.size(); ++i) passaggi += t[i - 1].second < 0.0 && t[i].second >= 0.0;
    return passaggi / (t.back().first - t.front().first);
}

// The share of time the trace spends above zero (a higher period lasts less).
double SopraZero(const std::vector<std::pair<double, double>>& t) {
    double sopra = 0.0, tutto = 0.0;
    for (const auto& p : t) {
        const double periodo = std::exp2(-p.second / 1200.0);
        tutto += periodo;
        if (p.second > 0.0) sopra += periodo;
    }
    return sopra / tutto;
}

}  // namespace

TEST(RenderSfz, LfoDiPitchVolumeEFiltroConFormeRitardiEDissolvenze) {
    CartellaTest dir;
    ScriviCampione(dir, {"lungo.wav", 440.0, 4.0});
    ScriviCampione(dir, {"s4000.wav", 4000.0, 4.0, 0.0, std::nullopt, 0.0, kFrequenzaUscita});
    const TRender r = Rendi(dir,
                            "<group> sample=lungo.wav\n"
                            "<region> key=69 pitchlfo_freq=5 pitchlfo_depth=50 pitchlfo_delay=0.5\n"
                            "<region> key=70 pitch_keycenter=70 lfo1_freq=4 lfo1_pitch=100 lfo1_wave=3\n"
                            "<region> key=71 pitch_keycenter=71 lfo2_freq=4 lfo2_pitch=100 lfo2_wave=2\n"
                            "<region> key=72 pitch_keycenter=72 lfo1_freq=2 lfo1_pitch=100 lfo1_wave=6\n"
                            "<region> key=73 pitch_keycenter=73 amplfo_freq=4 amplfo_depth=6\n"
                            "<region> key=74 pitch_keycenter=74 pitchlfo_freq=5 pitchlfo_depthcc1=100 lfo3_freq=5 "
                            "lfo3_volume=3 lfo3_fade=1\n"
                            "<region> key=75 sample=s4000.wav pitch_keycenter=75 cutoff=4000 fillfo_freq=4 "
                            "fillfo_depth=1200\n",
                            Canzone(Unisci({Nota(0.0, 2.0, 69), Nota(2.0, 3.0, 70), Nota(3.0, 4.0, 71), Nota(4.0, 5.0, 72),
                                            Nota(5.0, 6.0, 73), {Controllo(T(6.0), 0, 1, 64)}, Nota(6.0, 8.0, 74),
                                            Nota(8.0, 9.0, 75)}),
                                    9.0));
    ASSERT_EQ(r.Risultato.Esito, TEsitoRenderSfz::Riuscito) << r.Risultato.Errore;
    EXPECT_TRUE(r.Avvisi.empty()) << r.Avvisi.front();
    const std::vector<float>& x = r.Sinistro;
    // Sine vibrato after its delay: steady before, then 5 Hz at +-50 cents.
    const auto ritardo = Centesimi(x, 0.05, 0.45, 440.0);
    EXPECT_LT(Massimo(ritardo) - Minimo(ritardo), 1.0);
    const auto seno = Centesimi(x, 0.6, 1.9, 440.0);
    EXPECT_NEAR(Massimo(seno), 50.0, 3.0);
    EXPECT_NEAR(Minimo(seno), -50.0, 3.0);
    EXPECT_NEAR(Frequenza(seno), 5.0, 0.5);
    // The square spends half its time up a semitone, the 75% pulse three quarters.
    const auto quadra = Centesimi(x, 2.05, 2.95, 440.0);
    EXPECT_NEAR(Massimo(quadra), 100.0, 3.0);
    EXPECT_NEAR(Minimo(quadra), -100.0, 3.0);
    EXPECT_NEAR(SopraZero(quadra), 0.5, 0.05);
    EXPECT_NEAR(SopraZero(Centesimi(x, 3.05, 3.95, 440.0)), 0.75, 0.05);
    // The rising saw: each cycle climbs and falls back at once.
    const auto dente = Centesimi(x, 4.0, 4.5, 440.0);
    EXPECT_LT(dente[dente.size() / 4].second, dente[dente.size() / 2].second);
    EXPECT_LT(dente[dente.size() / 2].second, dente[3 * dente.size() / 4].second);
    // Tremolo of 6 dB at 4 Hz: the level swings 12 dB between crest and trough.
    double alto = 0.0, basso = 1e9;
    for (double t = 5.1; t < 5.9; t += 0.01) {
        alto = std::max(alto, Rms(x, t, t + 0.01));
        basso = std::min(basso, Rms(x, t, t + 0.01));
    }
    EXPECT_NEAR(20.0 * std::log10(alto / basso), 12.0, 1.0);
    // The depth follows CC1 (64 of 127: about 50 cents); the volume LFO fades in over a second.
    const auto cc = Centesimi(x, 6.1, 7.9, 440.0);
    EXPECT_NEAR(Massimo(cc), 50.4, 3.0);
    EXPECT_NEAR(Frequenza(cc), 5.0, 0.5);
    double primo = 0.0, secondo = 0.0;
    for (double t = 6.0; t < 6.4; t += 0.01) primo = std::max(primo, Rms(x, t, t + 0.01));
    for (double t = 7.4; t < 7.8; t += 0.01) secondo = std::max(secondo, Rms(x, t, t + 0.01));
    EXPECT_GT(20.0 * std::log10(secondo / primo), 1.0);
    // The filter LFO moves the cutoff an octave either way: the 4 kHz tone swells and sinks.
    double forte = 0.0, debole = 1e9;
    for (double t = 8.1; t < 8.9; t += 0.01) {
        forte = std::max(forte, Rms(x, t, t + 0.01));
        debole = std::min(debole, Rms(x, t, t + 0.01));
    }
    EXPECT_GT(forte / kRmsPieno, 0.9);
    EXPECT_LT(debole / kRmsPieno, 0.3);
}
