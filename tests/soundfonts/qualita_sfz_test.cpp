#include "soundfonts/qualita_sfz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "audio/sfz/sfz_testo.h"
#include "platform/processo.h"
#include "soundfonts/cache_qualita_sf.h"
#include "soundfonts/formato_campione.h"
#include "soundfonts/qualita_prova.h"
#include "support/banchi_prova.h"
#include "support/file_temp.h"
#include "support/wav_builder.h"

namespace {

namespace fs = std::filesystem;

struct Wav {
    std::string nome;
    uint32_t hz = 44100;
    uint16_t bit = 16;
    uint16_t canali = 1;
};

// The record a measure of these used samples should give, score and size derived.
struct Atteso {
    bool valida = true;
    int32_t zone = 0, livelli = 0, rr = 0;
    std::vector<std::string> usati = {};  // in order of first use
    int32_t mancanti = 0;
    int32_t hz = 44100, bit = 16;
    bool stereo = false;
};

struct Caso {
    const char* nome;
    std::vector<std::pair<std::string, std::string>> testi;  // the first is the bank
    std::vector<Wav> wav;
    bool batteria;
    Atteso atteso;
    std::vector<std::string> elenco;  // CampioniUsatiSfz, when it differs from the used ones
};

std::vector<Wav> Numerati(int n, const std::map<int, Wav>& speciali = {}) {
    std::vector<Wav> w;
    for (int i = 0; i < n; ++i) {
        const auto s = speciali.find(i);
        w.push_back(s != speciali.end() ? s->second : Wav{"s" + std::to_string(i) + ".wav"});
        w.back().nome = "s" + std::to_string(i) + ".wav";
    }
    return w;
}

std::string Regioni(int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += "<region> sample=s" + std::to_string(i) + ".wav key=" + std::to_string(i) + "\n";
    return t;
}

std::vector<std::string> Nomi(int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back("s" + std::to_string(i) + ".wav");
    return v;
}

class QualitaSfzTest : public ::testing::Test {
protected:
    void SetUp() override { ReimpostaStatoQualitaSF(); }
    void TearDown() override { ReimpostaStatoQualitaSF(); }

    std::string Scrivi(const std::string& nome, const std::string& testo) {
        const std::string p = dir_.file(nome);
        fs::create_directories(fs::path(p).parent_path());
        std::ofstream(p, std::ios::binary) << testo;
        return p;
    }
    void Campione(const Wav& w) {
        const std::string p = dir_.file(w.nome);
        fs::create_directories(fs::path(p).parent_path());
        TFormatoWavProva f;
        f.Bit = w.bit;
        f.Canali = w.canali;
        f.Frequenza = w.hz;
        ScriviWavProva(p, f, Costante(0.1, 10, w.canali));
    }
    TQualitaSF Record(const Atteso& a, bool batteria) {
        TQualitaSF q = QualitaVuota();
        if (!a.valida) return q;
        q.Valida = true;
        q.ZoneTastiera = a.zone;
        q.LivelliDinamica = a.livelli;
        q.RoundRobin = a.rr;
        q.CampioniTotali = static_cast<int32_t>(a.usati.size());
        q.CampioniMancanti = a.mancanti;
        uint64_t byte = 0;
        for (const std::string& u : a.usati)
            if (fs::exists(dir_.file(u))) byte += fs::file_size(dir_.file(u));
        q.DimensioneMB = static_cast<float>(byte) / 1000000.0F;
        q.FrequenzaCampioni = a.hz;
        q.BitCampioni = a.bit;
        q.Stereo = a.stereo;
        (void)batteria;
        CalcolaPuntiQualitaSF(q);
        return q;
    }
    CartellaTest dir_;
};

TEST_F(QualitaSfzTest, GeneratedBanks) {
    const std::vector<Caso> casi = {
        {"includes resolve against the measured bank's folder",
         {{"banco.sfz", "#include \"inc/a.sfz\"\n#include = \"inc/nessuno.sfz\"\n"},
          {"inc/a.sfz", "<region> sample=uno.wav key=60\n#include \"inc/b.sfz\"\n"},
          {"inc/b.sfz", "<region> sample=due.wav lokey=61 hikey=72\n"}},
         {{"uno.wav"}, {"due.wav"}}, false, {true, 2, 1, 0, {"uno.wav", "due.wav"}}, {}},
        {"includes go four deep",
         {{"banco.sfz", "#include \"i1.sfz\"\n"}, {"i1.sfz", "<region> sample=a.wav key=1\n#include \"i2.sfz\""},
          {"i2.sfz", "#include \"i3.sfz\""}, {"i3.sfz", "#include \"i4.sfz\""},
          {"i4.sfz", "<region> sample=b.wav key=60\n#include \"i5.sfz\""}, {"i5.sfz", "<region> sample=c.wav key=72"}},
         {{"a.wav"}, {"b.wav"}, {"c.wav"}}, false, {true, 2, 1, 0, {"a.wav", "b.wav"}}, {}},
        {"definitions with blanks, redefined, quoted",
         {{"banco.sfz", "#define $NOME \"Grand  Piano\"\n<region> sample=$NOME C4.wav key=60\n"
                        "#DEFINE $nome Upright\n<region> sample=$NOME & D#4.wav key=63\n<region> sample=$nome.wav key=2\n"
                        "#define $X\n<region> sample=$X.wav key=1\n"}},
         {{"Grand  Piano C4.wav"}, {"Upright & D#4.wav"}}, false, {true, 2, 1, 0, {"Grand  Piano C4.wav", "Upright & D#4.wav"}},
         {}},
        {"an undefined variable drops the region",
         {{"banco.sfz", "<region> sample=$MANCA.wav key=60\n"}}, {}, false, {false}, {}},
        {"built-in generators give no zone", {{"banco.sfz", "<region> sample=*sine key=60\n"}}, {}, false, {false}, {}},
        {"only the default keyswitch articulation",
         {{"banco.sfz", "<global> sw_default=c4\n<region> sw_last=60 sample=a.wav key=50\n"
                        "<region> sw_last=d4 sample=b.wav key=51\n<region> sample=c.wav key=52\n"}},
         {{"a.wav"}, {"b.wav"}, {"c.wav"}}, false, {true, 2, 0, 0, {"a.wav", "c.wav"}}, {"a.wav", "b.wav", "c.wav"}},
        {"without sw_default every articulation",
         {{"banco.sfz", "<region> sw_last=60 sample=a.wav key=50\n<region> sw_last=d4 sample=b.wav key=51\n"}},
         {{"a.wav"}, {"b.wav"}}, false, {true, 2, 0, 0, {"a.wav", "b.wav"}}, {}},
        {"release triggers add no zone but are listed",
         {{"banco.sfz", "<group> lokey=48 hikey=72\n<region> sample=r.wav trigger=Release\n<region> sample=n.wav\n"
                        "<region> sample=k.wav trigger=release_key\n"}},
         {{"r.wav"}, {"n.wav"}, {"k.wav"}}, false, {true, 1, 1, 0, {"n.wav"}}, {"r.wav", "n.wav", "k.wav"}},
        {"100 samples: headers of 0, 4, ..., 92", {{"banco.sfz", Regioni(100)}},
         Numerati(100, {{92, {"", 44100, 24, 1}}, {96, {"", 44100, 16, 2}}, {0, {"", 22050, 16, 1}}}), false,
         {true, 100, 1, 0, Nomi(100), 0, 44100, 24, false}, {}},
        {"10 samples: every header", {{"banco.sfz", Regioni(10)}},
         Numerati(10, {{9, {"", 48000, 16, 2}}, {1, {"", 22050, 16, 1}}, {2, {"", 22050, 16, 1}}, {3, {"", 22050, 16, 1}}}),
         false, {true, 10, 0, 0, Nomi(10), 0, 22050, 16, true}, {}},
        {"one sample missing of 40", {{"banco.sfz", Regioni(40)}}, Numerati(40), false,
         {true, 40, 1, 0, Nomi(40), 1}, {}},
        {"a kit measured as melodic is probed at the drum keys",
         {{"banco.sfz", "<region> key=36 sample=k1.wav hivel=64\n<region> key=c2 lovel=65 sample=k2.wav\n"}},
         {{"k1.wav"}, {"k2.wav"}}, false, {true, 1, 2, 0, {"k1.wav", "k2.wav"}}, {}},
        {"note names, inheritance, comments, default_path, round robin",
         {{"banco.sfz", "/* a comment\n<region> sample=commento.wav\n*/ <control> default_path=sub\\ sample=ctl.wav\n"
                        "<global> seq_length=3 <group> lokey=c#4 hikey=db5 // <region> sample=x.wav\n"
                        "<region> sample=a.wav /* inline */ <region> sample=b\\c.wav hikey=h4\n"
                        "<master> <region> sample=d.wav lokey=61 hikey=73 <group> seq_length=4\n<curve> sample=e.wav\n"}},
         {{"sub/a.wav"}, {"sub/b/c.wav"}, {"sub/d.wav"}}, false, {true, 2, 1, 3, {"sub/a.wav", "sub/b/c.wav", "sub/d.wav"}},
         {}},
    };
    for (const Caso& c : casi) {
        for (const auto& [nome, testo] : c.testi) Scrivi(nome, testo);
        for (const Wav& w : c.wav) Campione(w);
        if (c.atteso.mancanti > 0) fs::remove(dir_.file("s7.wav"));
        const std::string banco = dir_.file(c.testi.front().first);
        EXPECT_EQ(MisuraQualitaSfzSenzaCache(banco, c.batteria), Record(c.atteso, c.batteria)) << c.nome;
        std::vector<std::string> elenco = {"già qui"};
        CampioniUsatiSfz(banco, elenco);
        std::vector<std::string> attesi = {"già qui"};
        for (const std::string& n : c.elenco.empty() ? c.atteso.usati : c.elenco) attesi.push_back(dir_.file(n));
        EXPECT_EQ(elenco, attesi) << c.nome;
        for (const auto& voce : fs::directory_iterator(dir_.percorso())) fs::remove_all(voce);
    }
}

TEST(NumeroNotaSfz, NoteValues) {
    const std::pair<const char*, int32_t> casi[] = {{"c#4", 61}, {"db4", 61}, {"61", 61}, {" C4 ", 60}, {"c-1", 0},
                                                    {"bb3", 58}, {"g9", 127}, {"-5", -5}, {"h4", -9}, {"", -9},
                                                    {"c", -9},   {"c#x", -9}, {"6x", -9}};
    for (const auto& [testo, nota] : casi) EXPECT_EQ(NumeroNotaSfz(testo, -9), nota) << testo;
}

// A file past the size of any bank is left unread, as the bank itself or as an include: the
// files here are sparse, so they cost no disk, and their region would be found if read.
TEST_F(QualitaSfzTest, FilesTooLargeForABankAreNotRead) {
    const std::string grande = Scrivi("grande.sfz", "<region> sample=due.wav key=61\n");
    fs::resize_file(grande, kDimensioneMassimaFileSfz + 1);
    const std::string banco = Scrivi("banco.sfz", "<region> sample=uno.wav key=60\n#include \"grande.sfz\"\n");
    std::vector<std::string> campioni;
    CampioniUsatiSfz(banco, campioni);
    EXPECT_EQ(campioni, std::vector<std::string>{dir_.file("uno.wav")});
    campioni.clear();
    CampioniUsatiSfz(grande, campioni);
    EXPECT_TRUE(campioni.empty());
    fs::resize_file(grande, kDimensioneMassimaFileSfz);
    CampioniUsatiSfz(grande, campioni);
    EXPECT_EQ(campioni, std::vector<std::string>{dir_.file("due.wav")}) << "a file of the limit's size is read";
}

TEST_F(QualitaSfzTest, OnlyCompleteMeasuresAreCached) {
    StatoQualitaSF.SFQualitaCacheFile = dir_.file(kNomeCacheQualitaSF);
    const std::string buono = Scrivi("buono.sfz", "<region> sample=a.wav key=36\n");
    const std::string rotto = Scrivi("rotto.sfz", "<region> sample=a.wav key=36\n<region> sample=manca.wav key=38\n");
    Campione({"a.wav"});
    const TQualitaSF q = MisuraQualitaSFZ(buono, true);
    ASSERT_TRUE(q.Valida);
    EXPECT_FALSE(MisuraQualitaSFZ(rotto, false).CampioniMancanti == 0);
    TQualitaSF letto;
    EXPECT_TRUE(SfCacheCerca(buono, "Z1", letto));
    EXPECT_EQ(ValoreQualitaCache(letto), ValoreQualitaCache(q));
    EXPECT_FALSE(SfCacheCerca(buono, "Z0", letto));
    EXPECT_FALSE(SfCacheCerca(rotto, "Z0", letto)) << "missing samples are measured again next time";
    // A hit is answered from the cache, even when the samples have gone since.
    fs::remove(dir_.file("a.wav"));
    EXPECT_EQ(ValoreQualitaCache(MisuraQualitaSFZ(buono, true)), ValoreQualitaCache(q));
}

TEST_F(QualitaSfzTest, SampleHeadersWrittenByFfmpeg) {
    const std::string ffmpeg = platform::CercaEseguibile("ffmpeg");
    ASSERT_FALSE(ffmpeg.empty()) << "ffmpeg is missing: run scripts/setup.sh";
    const struct {
        const char* file;
        std::vector<std::string> codifica;
        TFormatoCampione atteso;
    } casi[] = {
        {"s24.wav", {"-ar", "32000", "-ac", "2", "-c:a", "pcm_s24le"}, {32000, 24, 2}},
        {"s16.wav", {"-ar", "44100", "-ac", "1", "-c:a", "pcm_s16le"}, {44100, 16, 1}},
        {"f24.flac", {"-ar", "48000", "-ac", "2", "-c:a", "flac", "-sample_fmt", "s32"}, {48000, 24, 2}},
        {"f16.flac", {"-ar", "22050", "-ac", "1", "-c:a", "flac", "-sample_fmt", "s16"}, {22050, 16, 1}},
        {"v.ogg", {"-ar", "22050", "-ac", "2", "-c:a", "libvorbis"}, {22050, 16, 2}},
    };
    for (const auto& c : casi) {
        std::vector<std::string> argomenti = {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.2"};
        argomenti.insert(argomenti.end(), c.codifica.begin(), c.codifica.end());
        argomenti.insert(argomenti.end(), {"-y", "file:" + dir_.file(c.file)});
        ASSERT_EQ(platform::EseguiProgramma(ffmpeg, argomenti).codiceUscita, 0) << c.file;
        TFormatoCampione f;
        ASSERT_TRUE(LeggiFormatoCampione(dir_.file(c.file), f)) << c.file;
        EXPECT_EQ(f.Frequenza, c.atteso.Frequenza) << c.file;
        EXPECT_EQ(f.Bit, c.atteso.Bit) << c.file;
        EXPECT_EQ(f.Canali, c.atteso.Canali) << c.file;
    }
    // A header too short, a foreign file, a "fmt " too small, none at all.
    Bytes corto = FileRiff({ChunkWavConDimensione("fmt ", Bytes(16, 0), 12), ChunkWav("data", Bytes(40, 0))});
    Bytes senzaFmt = FileRiff({ChunkWav("junk", Bytes(60, 0)), ChunkWav("data", Bytes(40, 0))});
    const std::pair<const char*, Bytes> rifiutati[] = {
        {"corto.wav", Bytes(43, 'R')}, {"testo.wav", Bytes(80, 'x')}, {"fmt12.wav", corto}, {"senza.wav", senzaFmt}};
    for (const auto& [nome, byte] : rifiutati) {
        std::ofstream(dir_.file(nome), std::ios::binary).write(reinterpret_cast<const char*>(byte.data()),
                                                               static_cast<std::streamsize>(byte.size()));
        TFormatoCampione f{1, 1, 1};
        EXPECT_FALSE(LeggiFormatoCampione(dir_.file(nome), f)) << nome;
        EXPECT_EQ(f.Frequenza, 0) << nome;
    }
}

bool Kit(const std::string& nome) {
    for (const char* kit : {"Standard", "Room", "Power", "Electronic", "TR 808", "Jazz", "Brush", "Orchestra"})
        if (nome == std::string(kit) + ".sfz") return true;
    return false;
}

// TimGM6mb as polyphone writes it: backslash paths, blanks and "#" in names.
TEST_F(QualitaSfzTest, BanksExportedByPolyphone) {
    const std::string cartella = CartellaSfzTim();
    ASSERT_FALSE(cartella.empty()) << "test data missing: run scripts/fetch-testdata.sh";
    int32_t banchi = 0, kit = 0;
    for (const auto& voce : fs::directory_iterator(cartella)) {
        if (voce.path().extension() != ".sfz") continue;
        ++banchi;
        const std::string nome = voce.path().filename().string();
        const bool batteria = Kit(nome);
        const TQualitaSF q = MisuraQualitaSfzSenzaCache(voce.path().string(), batteria);
        EXPECT_TRUE(q.Valida) << nome;
        EXPECT_EQ(q.CampioniMancanti, 0) << nome;
        EXPECT_GT(q.CampioniTotali, 0) << nome;
        EXPECT_GT(q.FrequenzaCampioni, 0) << nome;
        EXPECT_EQ(q.BitCampioni, 16) << nome;
        if (batteria) {
            ++kit;
            EXPECT_GE(q.LivelliDinamica, 1) << nome << ": the kick, snare or hi-hat answers";
            EXPECT_GE(q.ZoneTastiera, 30) << nome;
        }
        std::vector<std::string> campioni;
        CampioniUsatiSfz(voce.path().string(), campioni);
        EXPECT_GE(campioni.size(), static_cast<size_t>(q.CampioniTotali)) << nome;
        for (const std::string& c : campioni) EXPECT_TRUE(fs::is_regular_file(c)) << nome << ": " << c;
    }
    EXPECT_EQ(banchi, 136);
    EXPECT_EQ(kit, 8);
}

}  // namespace
