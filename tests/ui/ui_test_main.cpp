// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ui_test.h"

#include "support/test_environment.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace tamsel::testing {
std::map<std::string, std::function<QObject*()>>& uiTestRegistry()
{
    static std::map<std::string, std::function<QObject*()>> registry;
    return registry;
}
} // namespace tamsel::testing

// Runs one registered test class (ui_tests ClassName [QTest options]) or all of them.
int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt WebEngine will not start as root with its sandbox; only root (CI containers) turns it off.
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    tamsel::testing::resetEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));

    auto& registry = tamsel::testing::uiTestRegistry();
    int failures = 0;
    if (argc > 1 && argv[1][0] != '-') {
        auto it = registry.find(argv[1]);
        if (it == registry.end()) {
            std::fprintf(stderr, "no test class %s\n", argv[1]);
            return 2;
        }
        std::unique_ptr<QObject> test(it->second());
        // Pass the program name and whatever QTest options follow the class name.
        std::vector<char*> args{argv[0]};
        for (int i = 2; i < argc; ++i)
            args.push_back(argv[i]);
        return QTest::qExec(test.get(), static_cast<int>(args.size()), args.data());
    }
    for (auto& [name, make] : registry) {
        std::unique_ptr<QObject> test(make());
        failures += QTest::qExec(test.get(), argc, argv) != 0;
    }
    return failures;
}
