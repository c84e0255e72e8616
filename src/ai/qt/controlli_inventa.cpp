#include "ai/qt/controlli_inventa.h"

#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include "platform/file_semplici.h"
#include "services/lingua_avvio.h"
#include "services/percorsi_programmi.h"

QString Q(const std::string& testo) { return QString::fromStdString(testo); }

QString QL(const char* italiano, const char* inglese) { return Q(TestoLingua(italiano, inglese)); }

platform::Pannello* CreaPulsanteInventa(QWidget* genitore, const char* nome, int x, int y, int larghezza,
                                        int altezza) {
    auto* pulsante = CreaControllo<platform::Pannello>(genitore, nome, x, y, larghezza, altezza);
    pulsante->setCursor(Qt::PointingHandCursor);
    return pulsante;
}

void ColoreTestoInventa(QWidget* controllo, const QColor& colore) {
    QPalette tavolozza = controllo->palette();
    tavolozza.setColor(QPalette::WindowText, colore);
    controllo->setPalette(tavolozza);
}

QLabel* EtichettaInventa(QWidget* genitore, const char* nome, int x, int y, int larghezza, int altezza,
                         const QColor& colore, bool grassetto) {
    auto* etichetta = CreaControllo<QLabel>(genitore, nome, x, y, larghezza, altezza);
    ColoreTestoInventa(etichetta, colore);
    if (grassetto) {
        QFont font = etichetta->font();
        font.setBold(true);
        etichetta->setFont(font);
    }
    return etichetta;
}

void SottolineataInventa(QLabel* etichetta) {
    QFont font = etichetta->font();
    font.setUnderline(true);
    etichetta->setFont(font);
    etichetta->setCursor(Qt::PointingHandCursor);
}

void AltezzaFontInventa(QWidget* controllo, int pixel) {
    QFont font = controllo->font();
    font.setPixelSize(Sc(pixel));
    controllo->setFont(font);
}

QGroupBox* GruppoInventa(QWidget* genitore, const char* nome, int x, int y, int larghezza, int altezza) {
    auto* gruppo = CreaControllo<QGroupBox>(genitore, nome, x, y, larghezza, altezza);
    TemaGruppo(gruppo);
    return gruppo;
}

void ImpostaPulsanteInventa(platform::Pannello* pulsante, bool abilitato, bool primario) {
    pulsante->setEnabled(abilitato);
    if (!abilitato) {
        TemaStilePulsante(pulsante, TemaSec, TemaMut, -13);
    } else if (primario) {
        TemaStilePulsante(pulsante, TemaAcc, Qt::white, -14);
    } else {
        TemaStilePulsante(pulsante, TemaChip, TemaAcc, -13);
    }
}

std::string CercaFFplayInventa() {
    if (!PathFFplay.empty() && platform::FileEsiste(PathFFplay)) return PathFFplay;
    std::string trovato = EseguibileInCartella(CartelleDipendenze().Eseguibile, "ffplay");
    if (trovato.empty()) trovato = CercaInPath("ffplay");
    if (!trovato.empty()) return trovato;
    for (const char* percorso : {"/usr/bin/ffplay", "/usr/local/bin/ffplay", "/opt/homebrew/bin/ffplay"})
        if (platform::FileEsiste(percorso)) return percorso;
    return "";
}
