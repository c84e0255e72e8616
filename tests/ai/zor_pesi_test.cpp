// The project's weights script, run for real through the weights job against a local web
// server of the test that serves a model's files and takes byte ranges.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ai/lavori_motore_ia.h"
#include "ai/motore_ia.h"
#include "platform/processo.h"
#include "support/ambiente_prova.h"
#include "support/file_temp.h"
#include "support/processi_prova.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kServer = R"(import http.server, os, sys, time
radice = sys.argv[1]
class Gestore(http.server.BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_GET(self):
        with open(os.path.join(radice, "richieste.txt"), "a") as f:
            f.write(self.path + " " + (self.headers.get("Range") or "-") + "\n")
        p = os.path.join(radice, self.path.lstrip("/"))
        if not os.path.isfile(p):
            self.send_response(404); self.end_headers(); return
        dati = open(p, "rb").read()
        da = int(self.headers["Range"][6:-1]) if self.headers.get("Range") else 0
        self.send_response(206 if da else 200)
        self.send_header("Content-Length", str(len(dati) - da)); self.end_headers()
        lento = os.path.exists(os.path.join(radice, "lento"))
        for i in range(da, len(dati), 65536):
            self.wfile.write(dati[i:i + 65536])
            if lento: time.sleep(0.2)
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Gestore)
print(s.server_address[1], flush=True)
s.serve_forever()
)";

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

std::string Sha256(const std::string& file) {
    const platform::RisultatoProgramma r = platform::EseguiProgramma("/usr/bin/sha256sum", {file});
    return r.uscita.substr(0, 64);
}

class ZorPesi : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists("/usr/bin/python3") || !fs::exists("/usr/bin/sha256sum")) GTEST_SKIP() << "python3 missing";
        ambiente_.Imposta("ZOR_PESI_HTTP_LOCALE", "1");
        ambiente_.Imposta("HF_HOME", dir_.file("hf"));
        fs::create_directories(helper_);
        for (const char* script : {"zor_pesi.py", "zor_audio.py"})
            fs::copy_file(std::string(TOBRISA_SOURCE_DIR) + "/resources/share/tools/inventa/" + script, helper_ + script);
        // The model on the server: a small file and a large one.
        fs::create_directories(dir_.file("server/zor_pesi/medium"));
        Modello({{"config.json", std::string(300, 'c')}, {"model.bin", Dati(3 << 20)}});
        std::ofstream(dir_.file("server.py")) << kServer;
        ASSERT_TRUE(server_.Avvia("/usr/bin/python3", {dir_.file("server.py"), dir_.file("server")}));
        for (int i = 0; i < 100 && server_.Uscita().find('\n') == std::string::npos; ++i) server_.LeggiUscita(50);
        url_ = "http://127.0.0.1:" + server_.Uscita().substr(0, server_.Uscita().find('\n')) + "/zor_pesi";
    }
    static std::string Dati(size_t n) {
        std::string d(n, '\0');
        for (size_t i = 0; i < n; ++i) d[i] = static_cast<char>((i * 2654435761u) >> 13);
        return d;
    }
    void Modello(const std::vector<std::pair<std::string, std::string>>& file, bool impronteGiuste = true) {
        std::string manifesto = R"({"files": [)";
        for (size_t i = 0; i < file.size(); ++i) {
            const std::string p = dir_.file("server/zor_pesi/medium/" + file[i].first);
            std::ofstream(p, std::ios::binary) << file[i].second;
            manifesto += (i ? "," : "") + std::string(R"({"name": ")") + file[i].first + R"(", "size": )" +
                         std::to_string(file[i].second.size()) + R"(, "sha256": ")" +
                         (impronteGiuste ? Sha256(p) : std::string(64, '0')) + "\"}";
        }
        std::ofstream(dir_.file("server/zor_pesi/medium/manifest.json")) << manifesto << "]}";
    }
    struct TCorsa {
        std::vector<int32_t> Avanzamenti;
        bool Ok = false, Annullato = false;
        std::string Errore;
    };
    TCorsa Ripara(const std::string& url, int fermaDopoMs = 0) {
        TCorsa c;
        TScaricaPesiWorker w({[&](int32_t p) { c.Avanzamenti.push_back(p); },
                              [&](bool ok, bool annullato, const std::string& e) {
                                  c.Ok = ok;
                                  c.Annullato = annullato;
                                  c.Errore = e;
                              }},
                             "/usr/bin/python3", helper_, dati_, "medium", url);
        w.Avvia();
        if (fermaDopoMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(fermaDopoMs));
            w.Termina();
        }
        w.Attendi();
        return c;
    }
    std::string Stato() const { return StatoPesi("medium", "/usr/bin/python3", helper_, dati_); }

    CartellaTest dir_;
    AmbienteProva ambiente_;
    std::string helper_ = dir_.file("helper") + "/", dati_ = dir_.file("pesi"), url_;
    platform::Processo server_;
};

TEST_F(ZorPesi, DownloadRepairAndStatus) {
    EXPECT_EQ(Stato(), "MISSING");
    TCorsa c = Ripara(url_);
    ASSERT_TRUE(c.Ok) << c.Errore;
    EXPECT_GT(c.Avanzamenti.size(), 3u) << "progress lines ended by carriage returns";
    EXPECT_EQ(c.Avanzamenti.back(), 100);
    EXPECT_EQ(Leggi(dati_ + "/medium/model.bin"), Dati(3 << 20));
    EXPECT_EQ(Stato(), "zor");

    // A file damaged in place (same size) is fetched again; the run still succeeds.
    std::fstream(dati_ + "/medium/config.json", std::ios::in | std::ios::out | std::ios::binary) << "XX";
    c = Ripara(url_);
    EXPECT_TRUE(c.Ok) << c.Errore;
    EXPECT_EQ(c.Errore, "ERRORE file danneggiato, lo scarico di nuovo: config.json");
    EXPECT_EQ(Leggi(dati_ + "/medium/config.json"), std::string(300, 'c'));

    // Weights in their standard place come first.
    fs::create_directories(dir_.file("hf/tobrisa"));
    fs::copy(dati_ + "/medium", dir_.file("hf/tobrisa/medium"));
    EXPECT_EQ(Stato(), "default");
}

TEST_F(ZorPesi, BadDataAddressesAndStop) {
    Modello({{"model.bin", Dati(1000)}}, false);
    TCorsa c = Ripara(url_);
    EXPECT_FALSE(c.Ok);
    EXPECT_EQ(c.Errore, "ERRORE file danneggiato: model.bin");
    EXPECT_FALSE(fs::exists(dati_ + "/medium/model.bin"));
    EXPECT_FALSE(fs::exists(dati_ + "/medium/model.bin.part"));

    ambiente_.Imposta("ZOR_PESI_HTTP_LOCALE", "");
    c = Ripara(url_);
    EXPECT_FALSE(c.Ok);
    EXPECT_EQ(c.Errore, "ERRORE indirizzo non ammesso (solo https): " + url_);
    ambiente_.Imposta("ZOR_PESI_HTTP_LOCALE", "1");
    c = Ripara(url_ + "/../nessuno");
    EXPECT_FALSE(c.Ok);
    EXPECT_EQ(c.Errore.rfind("ERRORE manifesto non leggibile: ", 0), 0u) << c.Errore;

    // A stopped download keeps its partial file, and the next run resumes from it.
    Modello({{"model.bin", Dati(3 << 20)}});
    std::ofstream(dir_.file("server/lento")) << "";
    c = Ripara(url_, 1500);
    EXPECT_TRUE(c.Annullato);
    ASSERT_TRUE(fs::exists(dati_ + "/medium/model.bin.part"));
    const auto parziale = fs::file_size(dati_ + "/medium/model.bin.part");
    EXPECT_GT(parziale, 0u);
    EXPECT_FALSE(fs::exists(dati_ + "/medium/model.bin"));
    EXPECT_EQ(Stato(), "MISSING");
    fs::remove(dir_.file("server/lento"));
    c = Ripara(url_);
    ASSERT_TRUE(c.Ok) << c.Errore;
    EXPECT_EQ(Leggi(dati_ + "/medium/model.bin"), Dati(3 << 20));
    EXPECT_NE(Leggi(dir_.file("server/richieste.txt")).find("/zor_pesi/medium/model.bin bytes="), std::string::npos);
    server_.Ferma();
    EXPECT_TRUE(ProcessiRimasti(helper_).empty()) << "the stopped script left nothing running";
}

// An engine without a generation model needs no weights: run by that engine's python, the
// script says so and fetches nothing. With no server set, nothing is fetched either and the
// error names the folder the files go into by hand.
TEST_F(ZorPesi, AnEngineWithoutModelAndNoServerFetchNothing) {
    TCorsa c = Ripara("");
    EXPECT_FALSE(c.Ok);
    EXPECT_EQ(c.Errore, "ERRORE nessun server dei pesi impostato: copia a mano i file del modello e il loro "
                        "manifest.json in " + dati_ + "/medium");

    const std::string venv = dir_.file("venv");
    ASSERT_EQ(platform::EseguiProgramma("/usr/bin/python3", {"-m", "venv", "--without-pip", venv}).codiceUscita, 0);
    std::ofstream(venv + "/zor-senza-modello") << "";
    EXPECT_EQ(StatoPesi("medium", venv + "/bin/python", helper_, dati_), "default");
    TScaricaPesiWorker w({[](int32_t) {}, [&](bool ok, bool, const std::string& e) {
                              c.Ok = ok;
                              c.Errore = e;
                          }},
                         venv + "/bin/python", helper_, dati_, "medium", url_);
    w.Avvia();
    w.Attendi();
    EXPECT_TRUE(c.Ok) << c.Errore;
    EXPECT_FALSE(fs::exists(dir_.file("server/richieste.txt"))) << "no request reached the server";
    EXPECT_FALSE(fs::exists(dati_ + "/medium"));
}

}  // namespace
