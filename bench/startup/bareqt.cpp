// The floor of a Qt program's first window: an empty QWidget of the size
// given (the converter's window, for its start-up benchmark), shown at once.
//
//     bareqt WIDTH HEIGHT
#include <QApplication>
#include <QWidget>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    if (argc > 2)
        window.resize(std::atoi(argv[1]), std::atoi(argv[2]));
    window.show();
    return app.exec();
}
