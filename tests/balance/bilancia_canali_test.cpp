// The channel level balancing and its entry points on a small song rendered channel by
// channel with the real fluidsynth and TimGM6mb, measured and rewritten by the real ffmpeg.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "analysis/bilancia_livelli.h"
#include "audio/stato_mixer.h"
#include "balance/bilancia_canali.h"
#include "balance/brani_ruoli.h"
#include "balance/cache_loudness.h"
#include "balance/diagnosi_motore_zero.h"
#include "balance/ingressi_bilanciamento.h"
#include "balance/misura_loudness_stem.h"
#include "balance/registro_piatti.h"
#include "balance/registro_render.h"
#include "balance/regole_ruoli.h"
#include "balance/regole_volume.h"
#include "balance/riferimento_sfz.h"
#include "balance/stato_bilanciamento.h"
#include "pipeline/intestazione_log.h"
#include "platform/cartella_temp.h"
#include "platform/cede_ui.h"
#include "platform/processo.h"
#include "services/log_diagnosi.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "support/canzone_densa.h"
#include "support/file_temp.h"
#include "support/programmi_finti.h"
#include "support/stati_moduli.h"
#include "support/wav_builder.h"

namespace {

namespace fs = std::filesystem;
using namespace brani_ruoli;

const char* const kBanco = "/usr/share/sounds/sf2/TimGM6mb.sf2";

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

std::vector<std::string> ArgomentiRender(const std::string& wav, const std::string& midi) {
    return {"-ni", "-q", "-g", "0.6", "-r", "44100", "-O", "float", "-T", "wav", "-F", wav, kBanco, midi};
}

// A lead that rests from 4 to 6 s, a bass, a pad and the drums with a crash or a ride every
// second, 12 s at 120 bpm.
std::vector<std::pair<int32_t, TArrayEventi>> Parti() {
    TArrayEventi guida = Parte(0, 56, Serie(0.0, 4.0, 0.5, 0.45, {60, 62, 64, 65, 67, 65, 64, 62}));
    for (const auto& n : Serie(6.0, 12.0, 0.5, 0.45, {64, 65, 67, 69, 67, 65, 64, 62})) {
        AggiungiNota(guida, Tick(n.Inizio), Tick(n.Durata), 0, n.Nota, 100);
    }
    TArrayEventi batteria = Parte(9, 0, Serie(0.0, 12.0, 0.25, 0.1, {36, 42, 38, 42}));
    for (const auto& n : Serie(0.0, 12.0, 1.0, 0.5, {49, 51})) {
        AggiungiNota(batteria, Tick(n.Inizio), Tick(n.Durata), 9, n.Nota, 120);
    }
    return {{0, guida},
            {3, Parte(3, 33, Serie(0.0, 12.0, 0.5, 0.45, {36, 43, 41, 38}))},
            {4, Parte(4, 89, Serie(0.0, 12.0, 4.0, 3.95, {60, 64, 67}))},
            {9, batteria}};
}

// A song and its stems, rendered once per suite into the private temporary folder (gone
// with the process): "<cartella>/brano.mid" and one "brano_chN.wav" per channel, each from a
// MIDI file of that channel alone. Each test works on copies.
struct TBranoRenderizzato {
    fs::path Cartella;
    std::vector<int32_t> Canali;
    std::vector<std::string> Stem;  // file names
    bool Pronto = false;
};

// byte(-1) is the whole song, byte(c) the file of channel c alone.
TBranoRenderizzato Renderizza(const std::string& cartella, const std::vector<int32_t>& canali,
                              const std::function<Bytes(int32_t)>& byte) {
    TBranoRenderizzato b;
    const std::string fluidsynth = platform::CercaEseguibile("fluidsynth");
    if (fluidsynth.empty() || !fs::exists(kBanco)) return b;
    b.Cartella = fs::path(platform::CartellaTemporanea()) / cartella;
    b.Canali = canali;
    fs::create_directories(b.Cartella);
    ScriviFile((b.Cartella / "brano.mid").string(), byte(-1));
    std::vector<std::unique_ptr<platform::Processo>> render;
    for (const int32_t canale : canali) {
        const std::string nome = "brano_ch" + std::to_string(canale + 1);
        const std::string midi = (b.Cartella / (nome + ".mid")).string();
        ScriviFile(midi, byte(canale));
        b.Stem.push_back(nome + ".wav");
        render.push_back(std::make_unique<platform::Processo>());
        platform::OpzioniProcesso opzioni;
        opzioni.catturaUscita = false;
        render.back()->Avvia(fluidsynth, ArgomentiRender((b.Cartella / b.Stem.back()).string(), midi), opzioni);
    }
    b.Pronto = true;
    for (auto& r : render) {
        b.Pronto = b.Pronto && platform::AttendiProcesso(*r) == platform::EsitoAttesa::Finito && r->CodiceUscita() == 0;
    }
    return b;
}

const TBranoRenderizzato& Brano() {
    static const TBranoRenderizzato brano = [] {
        std::vector<int32_t> canali;
        for (const auto& parte : Parti()) canali.push_back(parte.first);
        return Renderizza("brano_bilanciamento", canali, [](int32_t canale) {
            std::vector<TArrayEventi> tracce;
            for (const auto& [c, parte] : Parti()) {
                if (canale < 0 || c == canale) tracce.push_back(parte);
            }
            return BytesCanzone(tracce);
        });
    }();
    return brano;
}

// Eight bars of the dense benchmark song, piano, bass and drums: enough for the roles to give
// the bass a curve.
const TBranoRenderizzato& BranoDenso() {
    static const TBranoRenderizzato brano = Renderizza("brano_denso", {0, 1, 9}, [](int32_t canale) {
        TFileMidiTracce file;
        file.Intestazione = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, static_cast<uint8_t>(canale < 0 ? 4 : 2),
                             canzone_densa::kDivisione >> 8, canzone_densa::kDivisione & 0xFF};
        file.Tracce.push_back(canzone_densa::TracciaDirettore(8));
        for (const uint8_t c : {0, 1, 9}) {
            if (canale < 0 || c == canale) file.Tracce.push_back(canzone_densa::TracciaCanale(c, 8));
        }
        return ScriviFileMidiTracce(file);
    });
    return brano;
}

// The cancel moment: the flag is set on the first pump, or once a gain run has started (the
// ffmpeg stand-in leaves a mark before it runs).
std::atomic<bool> gAnnulla{false};
fs::path gCartellaAnnullo;
bool gAnnullaDurantePompa = false;

void PompaAnnullo() {
    if (gAnnullaDurantePompa) gAnnulla = true;
    for (const auto& voce : fs::directory_iterator(gCartellaAnnullo)) {
        if (voce.path().filename() == "copia_in_corso") gAnnulla = true;
    }
}

class BilanciaCanaliBrano : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Brano().Pronto) GTEST_SKIP() << "fluidsynth or TimGM6mb missing";
        midi_ = cartella_.file("brano.mid");
        Usa(Brano());
        PathFFmpeg = platform::CercaEseguibile("ffmpeg");
        ReimpostaStatoBilanciamento();
        ImpostaBilanciaAttiva(true);
        StatoAudioMixer.Interruttori.MixerGuidaRiferimento = -1;
        ApriLogDiagnosiBrano(midi_);
        griglia_.Colonne = 6;
        griglia_.Righe.assign(18, std::vector<std::string>(6));
        for (const auto& [canale, programma] : std::map<int32_t, int32_t>{{0, 56}, {3, 33}, {4, 89}, {9, 0}}) {
            griglia_.Righe[static_cast<size_t>(canale + 2)][2] = "Parte (" + std::to_string(programma) + ")";
            griglia_.Righe[static_cast<size_t>(canale + 2)][3] = "100";
        }
        controlli_.Motore = 1;
        controlli_.Griglia = &griglia_;
        controlli_.CursoreBatteria = 90;
        controlli_.Midi = midi_;
        controlli_.Annulla = &gAnnulla;
        gAnnulla = false;
        gCartellaAnnullo = cartella_.percorso();
        gAnnullaDurantePompa = false;
    }
    void TearDown() override { HookCedeUI = nullptr; }

    // Fresh copies of a rendered song in the test folder.
    void Usa(const TBranoRenderizzato& brano) {
        brano_ = &brano;
        stem_.clear();
        originali_.clear();
        for (const std::string& nome : brano.Stem) {
            stem_.push_back(cartella_.file(nome));
            fs::copy_file(brano.Cartella / nome, stem_.back(), fs::copy_options::overwrite_existing);
            originali_.push_back(Leggi(stem_.back()));
        }
        fs::copy_file(brano.Cartella / "brano.mid", midi_, fs::copy_options::overwrite_existing);
    }
    std::string Log() const { return Leggi(PercorsoLogDiagnosi()); }
    void RegistraRender() const {
        for (size_t i = 0; i < stem_.size(); ++i) {
            const int32_t canale = CanaleDaStem(stem_[i]);
            const std::string midi = (brano_->Cartella / fs::path(stem_[i]).stem()).string() + ".mid";
            const std::vector<std::string> argomenti = ArgomentiRender(stem_[i], midi);
            if (canale == 9) {
                RegistraRenderPiatti(platform::CercaEseguibile("fluidsynth"), argomenti, midi, stem_[i]);
            } else {
                RegistraRenderParte(platform::CercaEseguibile("fluidsynth"), argomenti, midi, stem_[i], canale, 1.0, false);
            }
        }
    }
    bool StemComeRenderizzati() const {
        for (size_t i = 0; i < stem_.size(); ++i) {
            if (Leggi(stem_[i]) != originali_[i]) return false;
        }
        return true;
    }
    // Only the stems themselves, the song and its folder are left in the test folder.
    std::vector<std::string> Avanzi() const {
        std::vector<std::string> avanzi;
        for (const auto& voce : fs::directory_iterator(cartella_.percorso())) {
            const std::string nome = voce.path().filename().string();
            if (nome.find("_norm") != std::string::npos || nome.find(".prima_guadagno_") != std::string::npos) {
                avanzi.push_back(nome);
            }
        }
        return avanzi;
    }
    // An ffmpeg that runs the real one, after the given shell line for the runs that write a
    // processed copy.
    void FFmpegSuCopie(const std::string& riga) {
        PathFFmpeg = ScriviProgrammaFinto(cartella_.percorso() / "bin", "ffmpeg",
                                          "for a in \"$@\"; do case \"$a\" in *_norm.wav) " + riga +
                                              ";; esac; done\nexec " + platform::CercaEseguibile("ffmpeg") + " \"$@\"");
    }

    CartellaTest cartella_;
    const TBranoRenderizzato* brano_ = nullptr;
    std::vector<std::string> stem_;
    std::vector<std::string> originali_;
    std::string midi_;
    TTestiGriglia griglia_;
    TControlliBilanciamento controlli_;
    TStatiModuliAzzerati stati_;
};

// Every stem that got a gain or a curve is rewritten and measures where the decision put it;
// every other stem keeps its bytes; the store describes the run. The renders are registered
// as the export job registers them, so the cymbal control renders the drums again.
TEST_F(BilanciaCanaliBrano, StemsRewrittenAsTheStoreSays) {
    RegistraRender();
    std::vector<double> prima;
    TProfiliLoudness profili;
    MisuraLoudnessParallela(stem_, prima, profili);

    BilanciaCanali(stem_, midi_, controlli_);

    EXPECT_TRUE(UltimoBilancia.UltimoBilanciaValido);
    EXPECT_EQ(UltimoBilancia.UltimoBilanciaMidi, midi_);
    std::vector<double> dopo;
    MisuraLoudnessParallela(stem_, dopo, profili);
    int32_t riscritti = 0;
    for (size_t i = 0; i < stem_.size(); ++i) {
        const size_t c = static_cast<size_t>(CanaleDaStem(stem_[i]));
        const double guadagno = UltimoBilancia.UltimoBilanciaDb[c];
        const bool curva = !UltimoBilancia.UltimiInviluppiRuoli[c].empty();
        const bool cambiato = Leggi(stem_[i]) != originali_[i];
        EXPECT_EQ(cambiato, guadagno != 0.0 || curva) << stem_[i];
        riscritti += cambiato;
        if (cambiato && !curva && guadagno < 0.0) {
            EXPECT_NEAR(dopo[i] - prima[i], guadagno, 0.3) << stem_[i];
        }
    }
    EXPECT_GT(riscritti, 0);
    for (size_t c : {1, 2, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15}) {
        EXPECT_EQ(UltimoBilancia.UltimoBilanciaDb[c], 0.0) << "channel without a stem " << c + 1;
    }
    const std::string log = Log();
    EXPECT_NE(log.find("bilanciamento brano_ch4.wav: "), std::string::npos);
    EXPECT_NE(log.find("bilanciamento: mediana "), std::string::npos);
    EXPECT_NE(log.find("TEMPI bilanciamento - applicazione guadagni parallela: "), std::string::npos);
    EXPECT_NE(log.find("piatti crash: "), std::string::npos) << "the drums rendered again by class";
    EXPECT_NE(log.find("TEMPI bilanciamento - controllo piatti: "), std::string::npos);
    EXPECT_EQ(Avanzi(), std::vector<std::string>{});
}

size_t ScriptRuoliTemporanei() {
    size_t n = 0;
    for (const auto& voce : fs::directory_iterator(platform::CartellaTemporanea())) {
        n += voce.path().filename().string().starts_with("zor_ruoli_");
    }
    return n;
}

// A role curve reaches its stem through the command script: the stem follows curve and static
// gain window by window, the store keeps the curve without the static gain, part recovery
// stays out and no script is left behind.
TEST_F(BilanciaCanaliBrano, RoleCurveAppliedThroughItsScript) {
    if (!BranoDenso().Pronto) GTEST_SKIP() << "dense song not rendered";
    Usa(BranoDenso());
    griglia_.Righe[2][2] = "Piano (0)";
    griglia_.Righe[3][2] = "Basso (33)";
    griglia_.Righe[3][3] = "100";
    std::vector<double> lufs;
    TProfiliLoudness prima;
    MisuraLoudnessParallela(stem_, lufs, prima);

    BilanciaCanali(stem_, midi_, controlli_);

    const TProfiloLoudness& curva = UltimoBilancia.UltimiInviluppiRuoli[1];
    ASSERT_FALSE(curva.empty());
    EXPECT_NE(Leggi(stem_[1]), originali_[1]);
    TProfiliLoudness dopo;
    MisuraLoudnessParallela(stem_, lufs, dopo);
    // Where the curve moves the stem clearly, the stem moves with it (momentary loudness smooths
    // over 400 ms, hence the margin).
    std::vector<double> mosse, scarti;
    for (size_t w = 0; w < curva.size() && w < prima[1].size() && w < dopo[1].size(); ++w) {
        const double atteso = curva[w] + UltimoBilancia.UltimoBilanciaDb[1];
        if (prima[1][w] <= -40.0 || std::fabs(atteso) < 0.5) continue;
        mosse.push_back(std::fabs(dopo[1][w] - prima[1][w]));
        scarti.push_back(dopo[1][w] - prima[1][w] - atteso);
    }
    ASSERT_GT(scarti.size(), 10u);
    std::sort(mosse.begin(), mosse.end());
    std::sort(scarti.begin(), scarti.end());
    EXPECT_GT(mosse[mosse.size() / 2], 0.4);
    EXPECT_NEAR(scarti[scarti.size() / 2], 0.0, 0.3);
    const std::string log = Log();
    EXPECT_NE(log.find("guadagni brano_ch2.wav: statico (bilanciamento) "), std::string::npos);
    EXPECT_NE(log.find("recupero statico delle parti escluso: guadagno gia deciso per ruolo nel tempo"),
              std::string::npos);
    EXPECT_EQ(ScriptRuoliTemporanei(), 0u);
}

// The drum step reads only the drum stem: with no gain on it, the step runs while the other
// stems take theirs, so it starts before the bass's copy is put in place (the ffmpeg stand-in
// makes that copy take a second); the copy still lands afterwards.
TEST_F(BilanciaCanaliBrano, TheDrumStepRunsWhileTheOtherStemsTakeTheirGains) {
    if (!BranoDenso().Pronto) GTEST_SKIP() << "dense song not rendered";
    Usa(BranoDenso());
    griglia_.Righe[2][2] = "Piano (0)";
    griglia_.Righe[3][2] = "Basso (33)";
    griglia_.Righe[3][3] = "100";
    FFmpegSuCopie("sleep 1");
    std::optional<bool> bassoAlPostoAiPiatti;
    controlli_.Stato = [&](const std::string& testo) {
        if (testo == "Controllo batteria contestuale...") bassoAlPostoAiPiatti = Leggi(stem_[1]) != originali_[1];
    };

    BilanciaCanali(stem_, midi_, controlli_);

    ASSERT_TRUE(bassoAlPostoAiPiatti.has_value());
    EXPECT_FALSE(*bassoAlPostoAiPiatti);
    EXPECT_NE(Leggi(stem_[1]), originali_[1]);
    EXPECT_EQ(Leggi(stem_[2]), originali_[2]);
    EXPECT_TRUE(UltimoBilancia.UltimoBilanciaValido);
    EXPECT_EQ(Avanzi(), std::vector<std::string>{});
}

// Engine 0's step writes the four reports beside the log and balances with threshold 0.
TEST_F(BilanciaCanaliBrano, EngineZeroStepReportsAndBalances) {
    InizioMotoreZero = 0;
    PassoMotoreZero(stem_, controlli_);

    const fs::path cartella = fs::path(PercorsoLogDiagnosi()).parent_path();
    for (const char* coda : {"_diagnosi_base.tsv", "_diagnosi_base_motore0.tsv", "_picchi_sostenuti_motore0.tsv",
                             "_bilanciamento_ruoli.tsv"}) {
        EXPECT_TRUE(fs::exists(cartella / (std::string("brano") + coda))) << coda;
    }
    EXPECT_EQ(Leggi((cartella / "brano_diagnosi_base.tsv").string()),
              Leggi((cartella / "brano_diagnosi_base_motore0.tsv").string()));
    EXPECT_TRUE(UltimoBilancia.UltimoBilanciaValido);
    const std::string log = Log();
    EXPECT_NE(log.find("TEMPI motore 0 - render parti: "), std::string::npos);
    EXPECT_NE(log.find("soglia "), std::string::npos);
    EXPECT_NE(log.find("TEMPI motore 0 - misura LUFS e guadagni: "), std::string::npos);
}

// Reports of an earlier run are gone when this run cannot make its own.
TEST_F(BilanciaCanaliBrano, StaleReportsRemovedWhenNoDiagnosisCanBeMade) {
    const fs::path cartella = fs::path(PercorsoLogDiagnosi()).parent_path();
    const std::vector<std::string> code = {"_diagnosi_base.tsv", "_diagnosi_base_motore0.tsv",
                                           "_picchi_sostenuti_motore0.tsv", "_bilanciamento_ruoli.tsv"};
    for (const std::string& coda : code) std::ofstream(cartella / ("brano" + coda)) << "vecchio\n";
    fs::remove(midi_);

    DiagnosiMotoreZero(stem_, midi_);

    for (const std::string& coda : code) EXPECT_FALSE(fs::exists(cartella / ("brano" + coda))) << coda;
    EXPECT_NE(Log().find("diagnosi base motore 0: report non creato (dati MIDI non disponibili)"), std::string::npos);
}

// A cancel before the run, while the stems are measured or while the gains are applied
// leaves every stem as rendered and the store without a decision.
TEST_F(BilanciaCanaliBrano, CancelAtEachStageLeavesTheStemsAsRendered) {
    enum class Momento { Prima, Misura, Applicazione };
    for (const Momento momento : {Momento::Prima, Momento::Misura, Momento::Applicazione}) {
        SCOPED_TRACE(static_cast<int>(momento));
        AzzeraCacheLoudness();
        UltimoBilancia = TUltimoBilancia{};
        gAnnulla = momento == Momento::Prima;
        gAnnullaDurantePompa = momento == Momento::Misura;
        FFmpegSuCopie("touch '" + cartella_.file("copia_in_corso") + "'; sleep 2");
        HookCedeUI = PompaAnnullo;
        AzzeraStatoCedeUI();

        BilanciaCanali(stem_, midi_, controlli_);

        HookCedeUI = nullptr;
        EXPECT_TRUE(gAnnulla);
        EXPECT_TRUE(StemComeRenderizzati());
        EXPECT_FALSE(UltimoBilancia.UltimoBilanciaValido);
        EXPECT_EQ(Avanzi(), std::vector<std::string>{});
        fs::remove(cartella_.file("copia_in_corso"));
    }
}

// A gain that cannot be applied: both doors of the jobs log it and return, the stems stay as
// rendered for the mix and the store holds no decision.
TEST_F(BilanciaCanaliBrano, FailedApplicationLoggedStemsKeptStoreInvalid) {
    FFmpegSuCopie("exit 1");
    EXPECT_FALSE(BilanciaCanaliProtetto(stem_, midi_, controlli_));
    EXPECT_FALSE(UltimoBilancia.UltimoBilanciaValido);
    EXPECT_TRUE(StemComeRenderizzati());
    EXPECT_THROW(BilanciaCanali(stem_, midi_, controlli_), std::runtime_error);
    AzzeraCacheLoudness();
    EXPECT_NO_THROW(PassoMotoreZero(stem_, controlli_));
    EXPECT_FALSE(UltimoBilancia.UltimoBilanciaValido);
    EXPECT_TRUE(StemComeRenderizzati());
    const std::string log = Log();
    const std::string riga = "bilanciamento non completato, audio lasciato com'era: Applicazione bilanciamento non riuscita: ";
    EXPECT_NE(log.find(riga), log.rfind(riga)) << "logged by both doors";
    EXPECT_EQ(Avanzi(), std::vector<std::string>{});
}

// The doors' switches: rules Q and R on engine 1 balance, then limit the peaks; rule Q
// alone on engine 0 only logs; the balance switch off leaves the balancing out of both doors
// while engine 0 still writes its diagnoses.
TEST_F(BilanciaCanaliBrano, SwitchesOfTheDoors) {
    ImpostaRegoleVolume("QR");
    BilanciaCanali(stem_, midi_, controlli_);
    const std::string prima = Log();
    const size_t bilanciamento = prima.find("bilanciamento: mediana ");
    ASSERT_NE(bilanciamento, std::string::npos);
    EXPECT_NE(prima.find("regola Q limita picchi canali (idx1/idx2)", bilanciamento), std::string::npos);
    EXPECT_TRUE(UltimoBilancia.UltimoBilanciaValido);

    UltimoBilancia = TUltimoBilancia{};
    Usa(Brano());
    ImpostaRegoleVolume("Q");
    controlli_.Motore = 0;
    BilanciaCanali(stem_, midi_, controlli_);
    EXPECT_NE(Log().find("picchi acustici Q: regola applicata solo con idx1 e idx2; nessuna modifica"),
              std::string::npos);
    EXPECT_EQ(UltimoBilancia.UltimoBilanciaMidi, "") << "no balancing without rule R";

    ImpostaRegoleVolume("*");
    ImpostaBilanciaAttiva(false);
    BilanciaCanali(stem_, midi_, controlli_);
    PassoMotoreZero(stem_, controlli_);
    EXPECT_EQ(UltimoBilancia.UltimoBilanciaMidi, "");
    EXPECT_TRUE(StemComeRenderizzati());
    EXPECT_TRUE(fs::exists(fs::path(PercorsoLogDiagnosi()).parent_path() / "brano_bilanciamento_ruoli.tsv"));
}

// The guide's stem is never balanced however loud; a run left with one counted stem stops
// with a valid, empty store and touches nothing.
TEST_F(BilanciaCanaliBrano, GuideAndSilentStemsExcluded) {
    StatoAudioMixer.Interruttori.MixerGuidaRiferimento = 0;
    ScriviWavFloat(stem_[2], 2, 44100, Costante(0.0, 44100, 2));
    ScriviWavFloat(stem_[3], 2, 44100, Costante(0.0, 44100, 2));
    originali_[2] = Leggi(stem_[2]);
    originali_[3] = Leggi(stem_[3]);

    BilanciaCanali(stem_, midi_, controlli_);

    const std::string log = Log();
    for (const char* nome : {"brano_ch1.wav", "brano_ch5.wav", "brano_ch10.wav"}) {
        EXPECT_NE(log.find(std::string("bilanciamento ") + nome + ": MANCANTE O MUTO (escluso)"), std::string::npos)
            << nome;
    }
    EXPECT_EQ(log.find("bilanciamento: mediana"), std::string::npos);
    EXPECT_TRUE(UltimoBilancia.UltimoBilanciaValido);
    EXPECT_EQ(UltimoBilancia.UltimoBilanciaDb, (std::array<double, 16>{}));
    EXPECT_TRUE(StemComeRenderizzati());
}

// With the SFZ reference's drum profile fixed, bass and drums keep the level the reference
// gave them: no contextual gain is decided.
TEST_F(BilanciaCanaliBrano, FixedDrumReferenceSkipsTheContextualMix) {
    RiferimentoBatteriaFisso.assign(120, -20.0);
    BilanciamentoCanali(stem_, 5.0, controlli_, midi_);
    const std::string log = Log();
    EXPECT_NE(log.find("mix contestuale: saltato, i livelli seguono il nominale MIDI ancorato alla batteria"),
              std::string::npos);
    EXPECT_NE(log.find("mix contestuale brano_ch4.wav: rapporto 0.0 dB, finestre 0, correzione 0.0 dB"),
              std::string::npos);
    EXPECT_EQ(log.find("mix contestuale finale"), std::string::npos);
    EXPECT_EQ(UltimoBilancia.UltimoBilanciaDb[3], 0.0);
}

// The number logged right after the text, "." decimals.
double NumeroDopo(const std::string& log, const std::string& testo) {
    const size_t p = log.find(testo);
    if (p == std::string::npos) return NAN;
    return std::strtod(log.c_str() + p + testo.size(), nullptr);
}

// A stem at half the user volume is judged 6.02 dB higher; an effect channel is brought to
// 10 dB under the median and never raised, without a curve.
TEST_F(BilanciaCanaliBrano, UserVolumeAndEffectChannel) {
    griglia_.Righe[6][3] = "50";
    griglia_.Righe[2][2] = "Effetto (122)";

    BilanciaCanali(stem_, midi_, controlli_);

    const std::string log = Log();
    const double lufs = NumeroDopo(log, "bilanciamento brano_ch5.wav: ");
    EXPECT_NEAR(NumeroDopo(log, "fattore utente 0.50, al 100% "), lufs + 6.02, 0.06);
    const double livello = NumeroDopo(log, "bilanciamento brano_ch1.wav: ");
    const double atteso = std::min(0.0, NumeroDopo(log, "bilanciamento: mediana ") - 10.0 - livello);
    EXPECT_NEAR(UltimoBilancia.UltimoBilanciaDb[0], atteso, 0.06);
    EXPECT_NEAR(NumeroDopo(log, "canale effetto brano_ch1.wav: livello fisso "), atteso, 0.06);
    EXPECT_TRUE(UltimoBilancia.UltimiInviluppiRuoli[0].empty());
    EXPECT_EQ(Leggi(stem_[0]) != originali_[0], atteso != 0.0);
}

TEST(BatteriaSfzMotore2, BankOfChannelTenOnTheSfzEngine) {
    struct Caso {
        std::string banco;
        int32_t motore;
        size_t righe;
        bool atteso;
    };
    const std::vector<Caso> casi = {{" /kit/Batteria.SFZ ", 2, 18, true}, {"/kit/batteria.sfz", 1, 18, false},
                                    {"/kit/batteria.sf2", 2, 18, false}, {"", 2, 18, false},
                                    {"/kit/batteria.sfz", 2, 11, false}};
    for (const Caso& c : casi) {
        TTestiGriglia griglia;
        griglia.Colonne = 6;
        griglia.Righe.assign(c.righe, std::vector<std::string>(6));
        if (c.righe > 11) griglia.Righe[11][1] = c.banco;
        EXPECT_EQ(BatteriaSfzMotore2(&griglia, c.motore), c.atteso) << c.banco << " " << c.motore;
    }
    EXPECT_FALSE(BatteriaSfzMotore2(nullptr, 2));
}

// The song's own volume references are read before anything else, channel by channel.
TEST(BilanciamentoCanali, ManualReferencesFromTheSongSettings) {
    CartellaTest cartella;
    const std::string midi = cartella.file("brano.mid");
    fs::create_directories(fs::path(PercorsoSidecar(midi)).parent_path());
    std::ofstream(PercorsoSidecar(midi)) << "[RiferimentiVolume]\nGuadagnoCh2=-6.5\nSecondiCh2=12\n"
                                            "AttivoCh3=0\nGuadagnoCh3=3\nSecondiCh3=1\nGuadagnoCh4=40\nSecondiCh4=1\n";
    ImpostaRiferimentoVolume(6, 1.0, 1.0);
    BilanciamentoCanali({cartella.file("brano_ch2.wav")}, 5.0, TControlliBilanciamento{}, midi);
    const auto& r = StatoRegoleVolume.RiferimentiVolumeCanale;
    EXPECT_TRUE(r[1].Attivo);
    EXPECT_EQ(r[1].Guadagno, -6.5);
    EXPECT_EQ(r[1].Secondi, 12.0);
    EXPECT_FALSE(r[2].Attivo) << "switched off";
    EXPECT_FALSE(r[3].Attivo) << "gain out of range";
    EXPECT_FALSE(r[6].Attivo) << "references of an earlier run are forgotten";
    ReimpostaStatoRegoleVolume();
}

// Fewer than two stems: nothing measured or changed; the store is valid only for a song.
TEST(BilanciamentoCanali, OneStemStoreValidForASongOnly) {
    UltimoBilancia.UltimoBilanciaDb[3] = 2.0;
    BilanciamentoCanali({"/nessuno/brano_ch4.wav"}, 5.0, TControlliBilanciamento{}, "/nessuno/brano.mid");
    EXPECT_TRUE(UltimoBilancia.UltimoBilanciaValido);
    EXPECT_EQ(UltimoBilancia.UltimoBilanciaDb, (std::array<double, 16>{}));
    BilanciamentoCanali({}, 5.0, TControlliBilanciamento{}, "");
    EXPECT_FALSE(UltimoBilancia.UltimoBilanciaValido);
}

}  // namespace
