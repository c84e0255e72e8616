#pragma once
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace platform {

// Lets the window take local files dropped on it; the handler gets their paths in the order
// the drop lists them. Other drops (text, remote addresses) are refused.
void AccettaFileTrascinati(QWidget* finestra, std::function<void(const std::vector<std::string>&)> gestore);

}  // namespace platform
