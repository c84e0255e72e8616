#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

// Runs azione on the modal dialog once it is shown (a window may pump events before it
// opens the dialog, so the timer keeps looking); nome is its expected object name. A dialog
// still open after azione is rejected, so that a failed check cannot block the test.
inline void QuandoAperto(const char* nome, std::function<void(QDialog*)> azione) {
    auto* timer = new QTimer;
    auto tentativi = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tentativi, nome, azione = std::move(azione)] {
        auto* dialogo = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialogo == nullptr) {
            if (++*tentativi > 500) {
                ADD_FAILURE() << nome << " never opened";
                timer->deleteLater();
                timer->stop();
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        EXPECT_EQ(dialogo->objectName().toStdString(), nome);
        azione(dialogo);
        if (dialogo->isVisible()) dialogo->reject();
    });
    timer->start(10);
}
