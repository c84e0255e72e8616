#pragma once
#include <functional>
#include <string>

#include "services/archivio.h"

class QWidget;

// What the lyrics windows use of the application shell, which lives above them: the song
// archive window and the About box. The shell installs them at start; an empty one does
// nothing (no song is chosen).
struct TServiziAppTesti {
    std::function<std::string(QWidget* proprietario, TFormatoArchivio formato)> ScegliBranoDaArchivio;
    std::function<void()> MostraInformazioniApp;
};

TServiziAppTesti& ServiziAppTesti();
