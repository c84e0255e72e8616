#pragma once
#include <QObject>

class QWidget;

// The About box, built each time it is shown, in the current language.
void MostraInformazioniApp();

// Opens a link line of the About box: a text with "@" as a mail message, any other text as a
// web address.
class TInfoLinkHelper : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void LinkClick(QWidget* mittente);
};
