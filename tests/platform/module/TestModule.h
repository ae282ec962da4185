#pragma once
// The interface of the loader tests' module (TestModule.cpp), built in two versions.
#include <cstdint>

inline constexpr char TEST_MODULE_ENTRY[] = "kelvane_test_module";
inline constexpr std::uint32_t TEST_MODULE_VERSION = 7;

struct TestModuleInterface {
    int (*answer)();
};
