// The shell's tests run with what start-up installs for the layers below:
// alerts shown in the window, the finish-up, the file panel's frame.
#include "shell/startup.h"

#include <gtest/gtest.h>

namespace
{

class ShellHooks : public testing::Environment
{
  public:
    void SetUp() override { MACIBM_install_hooks(); }
};

const testing::Environment* const shell_hooks = testing::AddGlobalTestEnvironment(new ShellHooks);

} // namespace
