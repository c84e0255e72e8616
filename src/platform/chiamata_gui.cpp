#include "platform/chiamata_gui.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<TEsecutoreGUI> gEsecutore{nullptr};

}  // namespace

bool EseguiSulThreadGUI(const std::function<void()>& chiamata) {
    const TEsecutoreGUI esecutore = gEsecutore.load();
    if (esecutore != nullptr) return esecutore(chiamata);
    chiamata();
    return true;
}

void ImpostaEsecutoreGUI(TEsecutoreGUI esecutore) { gEsecutore.store(esecutore); }

}  // namespace platform
