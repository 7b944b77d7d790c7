// A keyboard node this user may not open, through the hidraw backend with the hidapi double
// preloaded (ctest's Hidraw.NodeWithoutAccess; HIDAPI_DOUBLE_DENY makes opening the node
// fail with EACCES). The tool says what is wrong and how to mend it; without the
// configuration node the keyboard is not counted, without the LED node it still works.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "nexlink/common/KeyboardAccess.h"
#include "support/IsolatedEnvironment.h"
#include "support/TempDir.h"
#include "support/VkbdProcess.h"

namespace tessera::test {
namespace {

TEST(HidrawAccess, NodeThisUserMayNotOpen) {
    const char* backend = std::getenv("TESSERA_TEST_BACKEND");
    if (!backend || std::string(backend) != "hidraw")
        GTEST_SKIP() << "needs the hidraw backend on the hidapi double";

    struct Case {
        const char* deniedNode;
        int exitCode;
        const char* output;  // a part of it
    };
    const Case cases[] = {
        {"", 0, "firmware: 0x0105"},
        {"double:hidraw0", 1, "no keyboard found"},  // the configuration collection
        {"double:hidraw1", 0, "firmware: 0x0105"},   // the keyboard LEDs only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("denied: ") + c.deniedNode);
        IsolatedEnvironment env;
        env.set("HIDAPI_DOUBLE_DENY", std::string(c.deniedNode));
        VkbdProcess vkbd(env.root());
        ASSERT_TRUE(vkbd.running()) << vkbd.startError();

        const CtlResult info = runProgram({programFolder() + "/tessera-cli", "info"});
        EXPECT_EQ(info.exitCode, c.exitCode) << info.output;
        EXPECT_NE(info.output.find(c.output), std::string::npos) << info.output;
        const std::string advice = keyboardAccessAdvice({c.deniedNode});
        EXPECT_EQ(info.output.find(advice) != std::string::npos, *c.deniedNode != '\0')
            << info.output;
    }
}

}  // namespace
}  // namespace tessera::test
