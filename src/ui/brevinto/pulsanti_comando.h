#pragma once
#include <QObject>

class QLabel;
class QPushButton;
class TFbrevinto;

// The Brevinto window's command panels: the song-folder, synced-lyrics, style, audio-rules,
// options, channel-panel and corrected-MIDI buttons, and the caption labels of the preview,
// stop and "Crea File Audio" panels. They are the window's children, placed by its layout.
class TPulsantiComando : public QObject {
    Q_OBJECT
public:
    explicit TPulsantiComando(TFbrevinto& finestra);

    QLabel* bt_preascoltaLbl;
    QLabel* bt_stoppreascoltaLbl;
    QLabel* bt_creafileaudioLbl;
    QPushButton* bt_apriCartellaMidi;
    QPushButton* bt_testiSync;
    QPushButton* bt_sceltaStile;
    QPushButton* bt_regoleAudio;
    QPushButton* bt_opzioni;
    QPushButton* bt_configcanali;
    QPushButton* bt_esportaMidi;
};
