#include "lyrics/qt/servizi_app.h"

TServiziAppTesti& ServiziAppTesti() {
    static TServiziAppTesti servizi;
    return servizi;
}
