// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <clocale>

// Sets the C locale and a reset environment before GoogleTest reads its flags and runs tests.
int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    tamsel::testing::resetEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
