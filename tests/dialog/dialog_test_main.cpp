// The dialog tests run after the framework's start-up work, as the program does.
#include <gtest/gtest.h>

#include "framework/app.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!AfxWinInit(::GetModuleHandleA(nullptr))) return 2;
    return RUN_ALL_TESTS();
}
