#include "ui/calibrazione_cartella_sfz.h"

#include <QLabel>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pipeline/calibrazione_sfz.h"
#include "platform/dialoghi.h"
#include "platform/file_ini.h"
#include "platform/tempo.h"
#include "platform/testo_ascii.h"
#include "services/lingua.h"
#include "soundfonts/scansione_banchi.h"
#include "ui/brevinto.h"

namespace {

namespace fs = std::filesystem;

bool Inglese() { return GetLanguage() == langEN; }

std::string Testo(const char* inglese, const char* italiano) { return Inglese() ? inglese : italiano; }

std::string CartellaBanchi(const TFbrevinto& finestra) {
    std::string cartella;
    try {
        cartella = platform::FileIni(finestra.PercorsoIni).ReadString("Opzioni", "UltimaDirRicercaSFZ", "");
    } catch (const std::exception&) {
        cartella.clear();
    }
    std::error_code ec;
    if (!cartella.empty() && fs::is_directory(cartella, ec)) return cartella;
    return platform::DialoghiAttivi()
        .ScegliCartella(Testo("Folder with the SFZ banks to calibrate", "Cartella dei banchi SFZ da calibrare"), "")
        .value_or("");
}

std::vector<std::string> BanchiDaCalibrare(const std::string& cartella) {
    std::vector<std::string> banchi = ElencaFileBanchi(cartella, {".sfz"});
    std::erase_if(banchi, [](const std::string& b) {
        return MinuscoleAscii(fs::path(b).parent_path().filename().string()) == "includes";
    });
    return banchi;
}

}  // namespace

void AvanzamentoCalibrazioneSfz(int32_t fatti, int32_t totale) {
    if (FBrevinto == nullptr) return;
    if (FBrevinto->Job.RichiestaAnnullo.load()) StopCalibrazioneSfz = true;
    char testo[96];
    std::snprintf(testo, sizeof testo, Inglese() ? "SFZ bank calibration: %d / %d" : "Calibrazione banchi SFZ: %d / %d",
                  fatti, totale);
    if (FBrevinto->Label10 != nullptr) FBrevinto->Label10->setText(QString::fromStdString(testo));
}

void CalibraCartellaSfz() {
    TFbrevinto* finestra = FBrevinto;
    if (finestra == nullptr) return;
    if (finestra->OperazioneInCorso()) {
        platform::MostraMessaggio(Testo("Another operation is running: try again when it has finished.",
                                        "Un'altra operazione e' in corso: riprova quando e' terminata."));
        return;
    }
    const std::string cartella = CartellaBanchi(*finestra);
    if (cartella.empty()) return;
    const std::vector<std::string> banchi = BanchiDaCalibrare(cartella);
    if (banchi.empty()) {
        platform::MostraMessaggio(Testo("No .sfz file found in: ", "Nessun file .sfz trovato in: ") + cartella);
        return;
    }
    char domanda[4096];
    std::snprintf(domanda, sizeof domanda,
                  Inglese() ? "%d .sfz files found in:\n%s\n\nOnly the banks not yet measured will be calibrated (about "
                              "1-10 s each, 4 at a time). Continue?"
                            : "Trovati %d file .sfz in:\n%s\n\nVerranno calibrati solo i banchi non ancora misurati "
                              "(circa 1-10 s ciascuno, 4 alla volta). Continuare?",
                  static_cast<int>(banchi.size()), cartella.c_str());
    if (!platform::ChiediConferma(domanda)) return;
    const QString prima = finestra->Label10->text();
    const auto ripristina = [finestra, &prima] {
        finestra->Label10->setText(prima);
        StopCalibrazioneSfz = false;
        finestra->Job.RichiestaAnnullo = false;
    };
    StopCalibrazioneSfz = false;
    finestra->Job.RichiestaAnnullo = false;
    const uint64_t inizio = platform::TickCountMs();
    int32_t misurati = 0;
    try {
        misurati = CalibraBanchiSfz(banchi, 4, AvanzamentoCalibrazioneSfz);
    } catch (...) {
        ripristina();
        throw;
    }
    ripristina();
    char fine[256];
    std::snprintf(fine, sizeof fine,
                  Inglese() ? "Calibration finished: %d banks measured now (the others were already in the cache) in %d s."
                            : "Calibrazione terminata: %d banchi misurati ora (gli altri erano gia' in cache) in %d s.",
                  misurati, static_cast<int>((platform::TickCountMs() - inizio) / 1000));
    platform::MostraMessaggio(fine);
}
