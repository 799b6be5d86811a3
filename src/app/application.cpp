#include "app/application.h"

#include "app/screen_wiring.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

namespace tamsel {

int runApplication(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tamsel");
    registerScreens();
    QMainWindow window;
    window.setWindowTitle("Tamsel");
    window.setCentralWidget(new QLabel("Tamsel"));
    window.resize(1040, 600);
    window.show();
    return app.exec();
}

} // namespace tamsel
