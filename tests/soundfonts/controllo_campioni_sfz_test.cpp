#include "soundfonts/controllo_campioni_sfz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/file_temp.h"

namespace {

// The bank is <dir>/banchi/banco.sfz; the files are made below <dir> (samples need only exist).
struct TCaso {
    const char* Nome;
    std::string Banco;
    std::map<std::string, std::string> File;
    bool Atteso;
};

void Scrivi(const CartellaTest& dir, const std::string& nome, const std::string& testo) {
    const std::filesystem::path percorso = dir.percorso() / nome;
    std::filesystem::create_directories(percorso.parent_path());
    std::ofstream(percorso, std::ios::binary) << testo;
}

// 40 definitions, each the next one twice: expanded in full, one sample path of 2^40 bytes.
std::string Raddoppi() {
    std::string testo;
    for (int i = 0; i < 40; ++i)
        testo += "#define $A" + std::to_string(i) + " $A" + std::to_string(i + 1) + "$A" + std::to_string(i + 1) + "\n";
    return testo + "#define $A40 xx\n<region> sample=$A0\n";
}

TEST(SfzHaCampioni, ResolvesSamplesTheWayTheRendererDoes) {
    const std::map<std::string, std::string> c4 = {{"banchi/c4.wav", ""}};
    const TCaso casi[] = {
        {"present sample", "<region> sample=c4.wav\n", c4, true},
        {"missing sample", "<region> sample=manca.wav\n", {}, false},
        {"generators only", "<region> sample=*sine\n<region> sample=*noise\n", {}, true},
        {"no sample opcode", "<region> lokey=60\n", {}, true},
        {"five missing, sixth present",
         "<region> sample=a.wav\n<region> sample=b.wav\n<region> sample=c.wav\n<region> sample=d.wav\n"
         "<region> sample=e.wav\n<region> sample=c4.wav\n",
         c4, false},
        {"four missing, fifth present",
         "<region> sample=a.wav\n<region> sample=b.wav\n<region> sample=c.wav\n<region> sample=d.wav\n"
         "<region> sample=c4.wav\n",
         c4, true},
        {"include only, relative to the main folder", "#include \"parti/r.sfz\"\n",
         {{"banchi/parti/r.sfz", "<region> sample=c4.wav\n"}, {"banchi/c4.wav", ""}}, true},
        {"include only, its samples missing", "#include \"parti/r.sfz\"\n",
         {{"banchi/parti/r.sfz", "<region> sample=manca.wav\n"}}, false},
        {"include with equals", "#include = \"r.sfz\"\n", {{"banchi/r.sfz", "<region> sample=manca.wav\n"}}, false},
        {"includes read on until a sample is found", "#include \"a.sfz\"\n#include \"b.sfz\"\n",
         {{"banchi/a.sfz", "<region> sample=manca.wav\n"}, {"banchi/b.sfz", "<region> sample=c4.wav\n"}, {"banchi/c4.wav", ""}},
         true},
        {"main file's own sample decides, includes unread", "#include \"r.sfz\"\n<region> sample=manca.wav\n",
         {{"banchi/r.sfz", "<region> sample=c4.wav\n"}, {"banchi/c4.wav", ""}}, false},
        {"defined name", "#define $DIR \"suoni\"\n<region> sample=$DIR/c4.wav\n", {{"banchi/suoni/c4.wav", ""}}, true},
        {"defined name, sample missing", "#define $DIR suoni\n<region> sample=$DIR/manca.wav\n", {}, false},
        {"undefined name is not tested", "<region> sample=$DIR/manca.wav\n", {}, true},
        {"definitions that double each other are given up, untested", Raddoppi(), {}, true},
        {"default path of a sibling folder", "<control> default_path=..\\campioni\\\n<region> sample=c4.wav\n",
         {{"campioni/c4.wav", ""}}, true},
        {"sample inside a block comment",
         "/* <region> sample=manca.wav\n<region> sample=manca2.wav\n*/ <region> sample=c4.wav\n", c4, true},
        {"block comment closed on the last line, text after it read",
         "/* x\n*/ <region> sample=manca.wav\n", {}, false},
        {"line comment", "<region> lokey=1 // sample=manca.wav\n", {}, true},
        {"longer opcode ending in sample", "<region> loop_sample=manca.wav xfsample=manca.wav\n", {}, true},
        {"file name with a blank then another opcode", "<region> sample=Grand Piano C4.wav lokey=60\n",
         {{"banchi/Grand Piano C4.wav", ""}}, true},
        {"backslashes and absolute default path", "", {}, true},
        {"absolute include", "", {}, false},
    };
    for (const TCaso& caso : casi) {
        CartellaTest dir;
        for (const auto& [nome, testo] : caso.File) Scrivi(dir, nome, testo);
        std::string banco = caso.Banco;
        if (banco.empty() && caso.Atteso) {  // an absolute default folder stands on its own
            Scrivi(dir, "altrove/sub/c4.wav", "");
            banco = "<control> default_path=" + dir.file("altrove") + "\\\n<region> sample=sub\\c4.wav\n";
        } else if (banco.empty()) {  // so does an absolute included file
            Scrivi(dir, "altrove/r.sfz", "<region> sample=manca.wav\n");
            banco = "#include \"" + dir.file("altrove/r.sfz") + "\"\n";
        }
        Scrivi(dir, "banchi/banco.sfz", banco);
        EXPECT_EQ(SfzHaCampioni(dir.file("banchi/banco.sfz")), caso.Atteso) << caso.Nome;
    }
}

TEST(SfzHaCampioni, AMissingBankIsNeverBlocked) {
    CartellaTest dir;
    EXPECT_TRUE(SfzHaCampioni(dir.file("manca.sfz")));
    EXPECT_TRUE(SfzHaCampioni(dir.percorso().string()));
}

}  // namespace
