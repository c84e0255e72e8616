#include "ui/brevinto/testi_sincronizzati.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "audio/stato_mixer.h"
#include "lyrics/crea_srt.h"
#include "lyrics/file_srt_lettura.h"
#include "platform/cartella_temp.h"
#include "platform/file_semplici.h"
#include "platform/qt/tema.h"
#include "platform/tempo.h"
#include "platform/testo_ascii.h"
#include "services/lingua_avvio.h"
#include "ui/brevinto.h"
#include "ui/brevinto/barra_lettore.h"
#include "ui/brevinto/pannello_canali.h"

namespace fs = std::filesystem;

namespace {

const QColor kBluTestiSync{59, 119, 183};

// Draws each line as LB_TestiSyncDrawItem says: its start in minutes and seconds, then its
// text, the current line on the chip colour in bold accent.
class TDisegnoTestiSync : public QStyledItemDelegate {
public:
    TDisegnoTestiSync(const TTestiSincronizzati& testi, const TFbrevinto& finestra, QObject* genitore)
        : QStyledItemDelegate(genitore), testi_(testi), f_(finestra) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opzioni, const QModelIndex& indice) const override {
        testi_.LB_TestiSyncDrawItem(*p, opzioni.rect, indice.row());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, f_.S(30)}; }

private:
    const TTestiSincronizzati& testi_;
    const TFbrevinto& f_;
};

std::string LeggiFile(const std::string& percorso) {
    std::ifstream f(percorso, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

TTestiSincronizzati::TTestiSincronizzati(TFbrevinto& finestra) : QObject(&finestra), finestra_(finestra) {
    setObjectName(QStringLiteral("TestiSync"));
}

bool TTestiSincronizzati::Visibile() const { return PannelloTestiSync && !PannelloTestiSync->isHidden(); }

void TTestiSincronizzati::BT_TestiSyncClick() { MostraTestiSync(!Visibile()); }

void TTestiSincronizzati::CreaPannelloTestiSync() {
    if (PannelloTestiSync || !finestra_.P_sf2) return;
    PannelloTestiSync = new QFrame(finestra_.P_sf2);
    PannelloTestiSync->setObjectName(QStringLiteral("PannelloTestiSync"));
    PannelloTestiSync->setStyleSheet(QStringLiteral("QFrame#PannelloTestiSync{background:white;}"));
    auto* colonna = new QVBoxLayout(PannelloTestiSync);
    colonna->setContentsMargins(0, 0, 0, 0);
    TitoloTestiSync = new QLabel(PannelloTestiSync);
    TitoloTestiSync->setObjectName(QStringLiteral("TitoloTestiSync"));
    TitoloTestiSync->setFixedHeight(finestra_.S(30));
    TitoloTestiSync->setAlignment(Qt::AlignCenter);
    TitoloTestiSync->setStyleSheet(
        QStringLiteral("color:%1;font-weight:bold;font-size:%2px;").arg(TemaTxt.name()).arg(finestra_.S(15)));
    LB_TestiSync = new QListWidget(PannelloTestiSync);
    LB_TestiSync->setObjectName(QStringLiteral("LB_TestiSync"));
    LB_TestiSync->setFrameShape(QFrame::NoFrame);
    LB_TestiSync->setUniformItemSizes(true);
    LB_TestiSync->setItemDelegate(new TDisegnoTestiSync(*this, finestra_, LB_TestiSync));
    colonna->addWidget(TitoloTestiSync);
    colonna->addWidget(LB_TestiSync);
    PannelloTestiSync->hide();
}

void TTestiSincronizzati::MostraTestiSync(bool mostra) {
    if (!finestra_.P_sf2) return;
    CreaPannelloTestiSync();
    if (mostra) {
        PannelloTestiSync->setGeometry(finestra_.P_sf2->rect());
        const std::string midi = finestra_.f_midikar->FileName();
        const std::string completo = TestoVuoto(midi) ? "" : platform::PercorsoCompleto(midi);
        if (InizioRigheTestiSync.empty() || BranoTestiSync != completo) CaricaTestiSync();
        PannelloTestiSync->show();
        PannelloTestiSync->raise();
        if (finestra_.Job.InRiproduzione) AggiornaTestiSync(finestra_.Lettore->PosizioneRiproduzione());
    } else {
        PannelloTestiSync->hide();
    }
    AggiornaColoreTestiSync();
}

void TTestiSincronizzati::AggiornaColoreTestiSync() {
    if (!finestra_.Pulsanti->bt_testiSync) return;
    const bool visibile = Visibile();
    finestra_.Pulsanti->bt_testiSync->setProperty("testiVisibili", visibile);
    finestra_.Pulsanti->bt_testiSync->setStyleSheet(
        visibile ? QStringLiteral("QPushButton{background:%1;color:white;border:none;font-weight:bold;font-size:%2px;}")
                       .arg(kBluTestiSync.name())
                       .arg(finestra_.S(12))
                 : StileTestiSyncNormale);
}

void TTestiSincronizzati::MostraAvvisoTestiSync(const std::string& italiano, const std::string& inglese) {
    if (TitoloTestiSync) TitoloTestiSync->setText(QString::fromStdString(TestoLingua(italiano, inglese)));
}

void TTestiSincronizzati::CaricaTestiSync() {
    InizioRigheTestiSync.clear();
    TestiRigheSync.clear();
    RigaTestiSync = -1;
    if (!LB_TestiSync || !TitoloTestiSync) return;
    LB_TestiSync->clear();
    const std::string midi = finestra_.f_midikar->FileName();
    std::string brano = TestoVuoto(midi) ? "" : platform::PercorsoCompleto(midi);
    if (StatoAudioMixer.Anteprima.AnteprimaRapidaAttiva && !StatoAudioMixer.Anteprima.AnteprimaMidiOriginale.empty())
        brano = StatoAudioMixer.Anteprima.AnteprimaMidiOriginale;
    BranoTestiSync = brano;
    std::error_code ec;
    if (brano.empty() || !fs::exists(brano, ec)) {
        MostraAvvisoTestiSync("Carica un MIDI per vedere i testi.", "Load a MIDI to see the lyrics.");
        return;
    }
    const std::string srt =
        platform::CartellaTemporanea() + "/zor_testisync_" + std::to_string(platform::TickCountMs()) + ".srt";
    try {
        int32_t righe = 0;
        std::string messaggio;
        if (!CreaSrtDaMidi(brano, srt, righe, &messaggio, -1) || !fs::exists(srt, ec)) {
            MostraAvvisoTestiSync("Questo MIDI non contiene testi utilizzabili.", "This MIDI has no usable lyrics.");
        } else {
            for (const TRigaSrtPannello& riga : LeggiRigheSrtPannello(LeggiFile(srt))) {
                InizioRigheTestiSync.push_back(riga.Inizio);
                TestiRigheSync.push_back(riga.Testo);
                LB_TestiSync->addItem(QString::fromStdString(riga.Testo));
            }
            if (TestiRigheSync.empty())
                MostraAvvisoTestiSync("Questo MIDI non contiene testi utilizzabili.",
                                      "This MIDI has no usable lyrics.");
            else
                MostraAvvisoTestiSync(
                    "Testi sincronizzati - " + std::to_string(TestiRigheSync.size()) + " righe dal MIDI",
                    "Synced lyrics - " + std::to_string(TestiRigheSync.size()) + " lines from the MIDI");
        }
    } catch (const std::exception& e) {
        MostraAvvisoTestiSync(std::string("Testi non leggibili: ") + e.what(),
                              std::string("Lyrics not readable: ") + e.what());
    }
    // The SRT build leaves its side files (word timings, melody sync) beside the SRT: all go.
    const std::string radice = fs::path(srt).stem().string() + ".";
    for (const auto& voce : fs::directory_iterator(platform::CartellaTemporanea(), ec))
        if (voce.path().filename().string().rfind(radice, 0) == 0) fs::remove(voce.path(), ec);
}

void TTestiSincronizzati::AggiornaTestiSync(double secondi) {
    if (!Visibile() || InizioRigheTestiSync.empty()) return;
    const double t = secondi + StatoAudioMixer.Anteprima.AnteprimaOffsetSec;
    int32_t riga = -1;
    for (size_t i = 0; i < InizioRigheTestiSync.size() && InizioRigheTestiSync[i] <= t; ++i)
        riga = static_cast<int32_t>(i);
    if (riga == RigaTestiSync) return;
    RigaTestiSync = riga;
    if (riga >= 0) {
        const int altezza = std::max(1, finestra_.S(30));
        const int visibili = std::max(1, LB_TestiSync->viewport()->height() / altezza);
        const int primo = std::max(0, riga - visibili / 3);
        LB_TestiSync->scrollToItem(LB_TestiSync->item(primo), QAbstractItemView::PositionAtTop);
    }
    LB_TestiSync->viewport()->update();
}

void TTestiSincronizzati::LB_TestiSyncDrawItem(QPainter& p, const QRect& rettangolo, int indice) const {
    if (indice < 0 || indice >= static_cast<int>(TestiRigheSync.size())) return;
    const bool corrente = indice == RigaTestiSync;
    p.fillRect(rettangolo, corrente ? TemaChip : QColor(Qt::white));
    const int secondi = static_cast<int>(InizioRigheTestiSync[indice]);
    QFont font = p.font();
    font.setPixelSize(finestra_.S(12));
    font.setBold(false);
    p.setFont(font);
    p.setPen(TemaMut);
    p.drawText(rettangolo.adjusted(finestra_.S(10), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QString::asprintf("%.2d:%.2d", secondi / 60, secondi % 60));
    font.setPixelSize(finestra_.S(15));
    font.setBold(corrente);
    p.setFont(font);
    p.setPen(corrente ? TemaAcc : TemaTxt);
    p.drawText(rettangolo.adjusted(finestra_.S(62), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(TestiRigheSync[indice]));
}
