#pragma once
#include <QDialog>
#include <string>
#include <vector>

#include "lyrics/revisione_video.h"

class QLabel;
class QListWidget;
class QPushButton;

// The modal list of a video's lyric lines, each with its cue's times, where the user unchecks
// the lines to leave out.
class TFRevisioneTesti : public QDialog {
    Q_OBJECT
public:
    explicit TFRevisioneTesti(QWidget* proprietario);

    QWidget* Header;
    QLabel* Info;
    QListWidget* Righe;
    QWidget* Footer;
    QLabel* Conteggio;
    QPushButton* BtnTutte;
    QPushButton* BtnTogli;
    QPushButton* BtnAnnulla;
    QPushButton* BtnContinua;

    void AggiornaConteggio();
    void TutteClick();
    void TogliClick();
    void ContinuaClick();
};

// Shows the review of the cue texts; on Apply the rows and the texts are rewritten and the
// result is true, otherwise the rows stay as they were.
bool RivediTestiVideo(std::vector<std::string>& testi, const std::vector<std::string>& tempi, TRigheVideo& righe,
                      const std::string& nomeAudio);
