// A program module for the loader's tests, offering interface version
// TEST_MODULE_BUILT_VERSION (the current one, or an older one for the refusal).
#include "tests/platform/module/TestModule.h"

#include "platform/module/ModuleEntry.h"

namespace {
int Answer() { return 42; }
} // namespace

KELVANE_MODULE_ENTRY const void* kelvane_test_module(std::uint32_t wanted, std::uint32_t* offered)
{
    static constexpr TestModuleInterface TEST_MODULE{Answer};
    *offered = TEST_MODULE_BUILT_VERSION;
    return wanted == TEST_MODULE_BUILT_VERSION ? &TEST_MODULE : nullptr;
}
