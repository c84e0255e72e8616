#include "platform/qt/apertura_finestra.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

namespace {

std::string Descrivi(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// Where a window of a given size and place opens on a 1600 x 1000 screen: clamped to the
// free area, centred or moved in the least, its frame always inside.
TEST(AperturaFinestra, RettangoloDentroLoSchermo) {
    const QRect schermo(0, 0, 1600, 1000);
    const QRect conPannello(0, 32, 1600, 968);  // a panel along the top
    const QMargins senza;
    const QMargins cornice(2, 28, 2, 2);  // border and title bar
    struct TCaso {
        const char* nome;
        QRect voluto, area;
        QMargins cornice;
        bool centrata;
        QRect atteso;
    };
    const TCaso casi[] = {
        {"taller than the screen, centred", {0, 0, 852, 1100}, schermo, senza, true, {374, 0, 852, 1000}},
        {"taller than the screen, framed", {0, 0, 852, 1100}, schermo, cornice, true, {374, 28, 852, 970}},
        {"at the left edge, running off the bottom", {0, 500, 852, 640}, schermo, senza, false, {0, 360, 852, 640}},
        {"off to the left and above, kept in place", {-40, -10, 400, 300}, conPannello, cornice, false,
         {2, 60, 400, 300}},
        {"fits, kept where it was put", {100, 200, 400, 300}, schermo, cornice, false, {100, 200, 400, 300}},
        {"fits, centred under the panel", {0, 0, 400, 300}, conPannello, senza, true, {600, 366, 400, 300}},
        {"wider and taller than the area", {0, 0, 2000, 1200}, conPannello, cornice, false, {2, 60, 1596, 938}},
    };
    for (const TCaso& c : casi) {
        EXPECT_EQ(Descrivi(platform::RettangoloApertura(c.voluto, c.area, c.cornice, c.centrata)), Descrivi(c.atteso))
            << c.nome;
    }
}

// A real window: its first show clamps and centres it, a place given by the code is kept (and
// brought inside), and a later show leaves it where the user moved it.
TEST(AperturaFinestra, PrimaAperturaDellaFinestra) {
    QWidget alta;
    platform::ApriNelloSchermo(&alta);
    const QRect area = platform::AreaSchermo(&alta);
    alta.resize(600, area.height() + 300);
    alta.show();
    const QRect cornice = alta.frameGeometry();
    const int bordi = cornice.width() - alta.width();
    EXPECT_EQ(Descrivi(cornice), Descrivi(QRect(area.x() + (area.width() - 600 - bordi) / 2, area.y(), 600 + bordi,
                                                area.height())));
    alta.hide();
    alta.move(area.x() + 10, area.y() + 20);
    alta.show();
    EXPECT_EQ(alta.pos(), QPoint(area.x() + 10, area.y() + 20)) << "a later show keeps the user's place";

    QWidget posata;
    platform::ApriNelloSchermo(&posata);
    posata.resize(400, 300);
    posata.move(area.right() - 100, area.y() + 50);
    posata.show();
    EXPECT_TRUE(area.contains(posata.frameGeometry())) << Descrivi(posata.frameGeometry());
    EXPECT_EQ(posata.frameGeometry().right(), area.right());
    EXPECT_EQ(posata.pos().y(), area.y() + 50);
}

}  // namespace
