// The floor of a Qt program's first window: an empty QWidget of the size
// given (the converter's window, for its start-up benchmark), shown at once;
// with --menus, the same window under a menu bar of the converter's two
// menus, as a Qt program that shows nothing but its menus starts.
//
//     bareqt [--menus] WIDTH HEIGHT
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const bool menus = argc > 1 && std::strcmp(argv[1], "--menus") == 0;
    if (menus) {
        argv[1] = argv[0];
        argv++;
        argc--;
    }
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QApplication app(argc, argv);
    QWidget window;
    if (menus) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* bar = new QMenuBar;
        bar->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Convert..."));
        bar->addMenu(QStringLiteral("Conversion &Mode"))->addAction(QStringLiteral("Mode &A"));
        layout->setMenuBar(bar);
        layout->addStretch();
    }
    if (argc > 2)
        window.resize(std::atoi(argv[1]), std::atoi(argv[2]));
    window.show();
    return app.exec();
}
