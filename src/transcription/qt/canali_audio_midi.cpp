/*
 * Lists the channels of the result with a check each and works out which to leave out. Row i of
 * FCanali stands for channel FCanaliUsati[i], so both must be filled in the same order. The volume
 * array is indexed by channel number, not by row.
 */
#include "transcription/qt/canali_audio_midi.h"

#include <QListWidget>
#include <QPushButton>

#include "transcription/qt/costruzione_audio_midi.h"

using namespace audio_midi;

TCanaliAudioMidi::TCanaliAudioMidi(QWidget* finestra) : QGroupBox(finestra) {
    setObjectName(QStringLiteral("GruppoCanali"));
    setGeometry(Sc(400), Sc(307), Sc(264), Sc(429));
    TemaGruppo(this, TemaBg);
    LblCanali = CreaEtichetta(this, "LblCanali", 16, 26, 218, 58);
    FCanali = Crea<QListWidget>(this, "FCanali", 16, 92, 232, 214);
    QFont piccolo = FCanali->font();
    piccolo.setPixelSize(Sc(12));
    FCanali->setFont(piccolo);
    FSalvaMute = Crea<QPushButton>(this, "FSalvaMute", 16, 368, 220, 34);
}

int TCanaliAudioMidi::RigaSelezionata() const {
    const int riga = FCanali->currentRow();
    // -1 also covers a row with no entry in FCanaliUsati.
    return riga >= 0 && riga < static_cast<int>(FCanaliUsati.size()) ? riga : -1;
}

void TCanaliAudioMidi::RiallineaCanali() {
    const int w = contentsRect().width() - Sc(32);
    // Too narrow to lay out; the earlier geometry stays.
    if (w < Sc(40)) return;
    for (QWidget* c : std::initializer_list<QWidget*>{LblCanali, FCanali, FSalvaMute}) {
        c->setGeometry(Sc(16), c->y(), w, c->height());
    }
}

std::vector<int32_t> TCanaliAudioMidi::CanaliEsclusi(bool escludiNonSelezionati, bool volumeMidi) const {
    std::vector<int32_t> esclusi;
    for (int i = 0; i < FCanali->count() && i < static_cast<int>(FCanaliUsati.size()); ++i) {
        const int32_t ch = FCanaliUsati[i];
        // Either reason is enough and adds the channel once: row 2 holding channel 9 at volume 0
        // adds 9.
        if ((escludiNonSelezionati && FCanali->item(i)->checkState() != Qt::Checked) ||
            (volumeMidi && FVolumeCanale[ch] == 0)) {
            esclusi.push_back(ch);
        }
    }
    return esclusi;
}
