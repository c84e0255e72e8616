#include "ai/qt/variazione_inventa.h"

#include <QLabel>
#include <QSlider>
#include <algorithm>

#include "ai/qt/controlli_inventa.h"
#include "platform/qt/chiamate_accodate.h"

TVariazioneInventa::TVariazioneInventa(QWidget* genitore) : QGroupBox(genitore) {
    setObjectName(QStringLiteral("GruppoVariazione"));
    setGeometry(Sc(24), Sc(260), Sc(640), Sc(190));
    TemaGruppo(this);
    FVariazione = CreaControllo<QSlider>(this, "FVariazione", 16, 14, 608, 40);
    FVariazione->setOrientation(Qt::Horizontal);
    FVariazione->setRange(0, 3);
    FVariazione->setPageStep(1);
    FVariazione->setValue(1);
    FLblScattoLeggera = EtichettaInventa(this, "FLblScattoLeggera", 16, 56, 150, 20, TemaMut);
    FLblScattoMedia = EtichettaInventa(this, "FLblScattoMedia", 158, 56, 120, 20, TemaMut);
    FLblScattoMedia->setAlignment(Qt::AlignCenter);
    FLblScattoAlta = EtichettaInventa(this, "FLblScattoAlta", 360, 56, 120, 20, TemaMut);
    FLblScattoAlta->setAlignment(Qt::AlignCenter);
    FLblScattoLibera = EtichettaInventa(this, "FLblScattoLibera", 474, 56, 150, 20, TemaMut);
    FLblScattoLibera->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FLblNomeVariazione = EtichettaInventa(this, "FLblNomeVariazione", 16, 90, 608, 22, TemaTxt, true);
    FLblDescrVariazione = EtichettaInventa(this, "FLblDescrVariazione", 16, 114, 608, 40, TemaMut);
    FLblDescrVariazione->setWordWrap(true);
    FLblAvvisoLibera = EtichettaInventa(this, "FLblAvvisoLibera", 16, 150, 608, 36, QColor(176, 58, 46), true);
    FLblAvvisoLibera->setWordWrap(true);
    FLblAvvisoLibera->hide();
    connect(FVariazione, &QSlider::valueChanged, this, platform::Protetto([this] { AggiornaVariazione(); }));
}

void TVariazioneInventa::AggiornaLingua() {
    setTitle(QL("Variazione dell’arrangiamento", "Arrangement variation"));
    FLblScattoLeggera->setText(QL("Leggera", "Light"));
    FLblScattoMedia->setText(QL("Media", "Medium"));
    FLblScattoAlta->setText(QL("Alta", "High"));
    FLblScattoLibera->setText(QL("Libera", "Free"));
}

void TVariazioneInventa::AggiornaVariazione() {
    struct TLivello {
        const char *Nome, *Name, *Descrizione, *Description;
    };
    static const TLivello kLivelli[] = {
        {"Leggera", "Light", "Quasi l’originale: cambia soltanto qualche timbro. Melodia e armonia restano.",
         "Almost the original: only a few timbres change. Melody and harmony stay."},
        {"Media (consigliata)", "Medium (recommended)",
         "Buon compromesso: alcuni strumenti cambiano, melodia e armonia restano riconoscibili.",
         "Good compromise: some instruments change, melody and harmony stay recognizable."},
        {"Alta", "High", "Arrangiamento molto variato. La melodia di norma resta presente.",
         "Heavily varied arrangement. The melody usually stays present."},
        {"Libera", "Free", "Un nuovo stile sullo stesso tempo e ritmo del brano.",
         "A new style on the same tempo and rhythm as the song."},
    };
    const int posizione = FVariazione->value();
    const TLivello& livello = kLivelli[posizione >= 0 && posizione <= 2 ? posizione : 3];
    FLblNomeVariazione->setText(QL(livello.Nome, livello.Name));
    FLblDescrVariazione->setText(QL(livello.Descrizione, livello.Description));
    FLblAvvisoLibera->setVisible(posizione == 3);
    if (posizione == 3)
        FLblAvvisoLibera->setText(
            QL("Attenzione: con questo livello la melodia dell’originale può non essere riconoscibile.",
               "Warning: at this level the melody of the original may not be recognizable."));
}

double TVariazioneInventa::ValoreVariazione() const {
    static const double kValori[] = {0.2, 0.35, 0.45};
    const int posizione = FVariazione->value();
    return posizione >= 0 && posizione <= 2 ? kValori[posizione] : 0.6;
}

std::string TVariazioneInventa::TagVariazione() const {
    static const char* const kTag[] = {"leggera", "media", "alta", "libera"};
    return kTag[std::clamp(FVariazione->value(), 0, 3)];
}
