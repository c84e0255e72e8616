#pragma once
#include <QObject>

#include <string>

#include "styles/catalogo_stili.h"
#include "styles/qt/batteria_arrangiamento.h"

class TFbrevinto;

// The Brevinto window's style commands: the style dialog of the loaded song, the styled
// version made beside the source song, registered in its settings file and loaded, and the
// arrangement check of a styled song written to its log.
class TStileBrano : public QObject {
    Q_OBJECT
public:
    explicit TStileBrano(TFbrevinto& finestra);

    void bt_sceltaStileClick();
    void ApplicaStileSuBrano(const std::string& sorgente, const TSceltaStile& scelta, bool mostraMessaggio);
    void ControllaStileNelLog();

    // The drum kit and reverb of the window before a dry-drums version switched them.
    TMemoriaBatteriaArrangiamento MemoriaBatteria;

private:
    TFbrevinto& finestra_;
    std::string firmaControlloStile_;  // the last combination the arrangement check examined
};
