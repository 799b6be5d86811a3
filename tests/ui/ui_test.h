#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <string>

namespace tamsel::testing {

/// Every screen test class registers itself with TAMSEL_UI_TEST(ClassName) at the end of its file;
/// `ui_tests ClassName` runs that class (CTest runs each class as its own test).
std::map<std::string, std::function<QObject*()>>& uiTestRegistry();

struct UiTestRegistration
{
    UiTestRegistration(const char* name, std::function<QObject*()> make) { uiTestRegistry()[name] = std::move(make); }
};

} // namespace tamsel::testing

#define TAMSEL_UI_TEST(Class)                                                                                          \
    static ::tamsel::testing::UiTestRegistration tamsel_ui_test_##Class(#Class, [] { return new Class; });
