#pragma once
#include <QWidget>
#include <functional>

class QLabel;

// The links of the "Inventa da audio" window under its progress block: the AI models'
// licence pages, each with its address as its hint, and the models' download or repair.
class TLicenzeInventa : public QWidget {
public:
    // `apriLicenza` gets the clicked licence link; `scaricaPesi` runs on the download link.
    TLicenzeInventa(QWidget* genitore, std::function<void(QWidget*)> apriLicenza, std::function<void()> scaricaPesi);

    void AggiornaLingua();

    QLabel* FLinkLicenze;
    QLabel* FLinkStability;
    QLabel* FLinkGemma;
    QLabel* FLinkGemmaUso;
    QLabel* FLinkPesi;
};
