// The program tests run inside a Qt application on the offscreen platform.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "host/qt.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    zplatform::SetDriver(&zplatform::QtDriver());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
