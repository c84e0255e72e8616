#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tobrisa");
    QApplication::setApplicationVersion(TOBRISA_VERSION);
    QMainWindow finestra;
    finestra.setWindowTitle(QStringLiteral("Tobrisa v") + QStringLiteral(TOBRISA_VERSION));
    finestra.resize(900, 600);
    finestra.show();
    return QApplication::exec();
}
