#include "core/apprules/AppSwitchPolicy.h"

#include <gtest/gtest.h>

namespace tessera {
namespace {

using namespace std::chrono_literals;
using Clock = AppSwitchPolicy::Clock;

const FocusedApplication kTerminal{{"xterm", "XTerm"}, "shell"};
const FocusedApplication kEditor{{"gedit", "Gedit"}, "notes.txt"};
const FocusedApplication kOther{{"xclock", "XClock"}, "clock"};

class AppSwitchPolicyTest : public ::testing::Test {
  protected:
    AppSwitchPolicyTest() {
        AppRuleSet rules;
        rules.rules = {{AppRuleKind::Application, "xterm", {}, {1, {}}},
                       {AppRuleKind::Application, "gedit", {}, {2, {}}},
                       {AppRuleKind::Process, "game.exe", {}, {2, 4}}};
        rules.fallback = 0;
        policy.setRules(rules);
    }
    // The decision at `now`; a switch made is recorded as the keyboard's active profile.
    std::optional<AppRuleTarget> decide(bool busy = false) {
        auto target = policy.decide(now, active, busy);
        if (target) {
            active = target->profile;
            policy.switched(*target);
        }
        return target;
    }

    AppSwitchPolicy policy;
    Clock::time_point now{};
    int active = 0;
};

TEST_F(AppSwitchPolicyTest, SwitchesOnceFocusHasSettled) {
    policy.focusChanged(kTerminal, now);
    now += 499ms;
    EXPECT_FALSE(decide());
    EXPECT_EQ(policy.nextCheck(), Clock::time_point{} + 500ms);
    now += 1ms;
    EXPECT_EQ(decide(), (AppRuleTarget{1, {}}));
    // Nothing changed: nothing is written again.
    now += 10s;
    EXPECT_FALSE(decide());
}

TEST_F(AppSwitchPolicyTest, RapidFocusChangesGiveOneSwitchToTheLast) {
    for (int i = 0; i < 10; ++i) {
        policy.focusChanged(i % 2 ? kTerminal : kEditor, now);
        now += 20ms;
        EXPECT_FALSE(decide());
    }
    now += 500ms;
    EXPECT_EQ(decide(), (AppRuleTarget{1, {}}));  // the last focused: the terminal
    EXPECT_FALSE(decide());
}

TEST_F(AppSwitchPolicyTest, WaitsWhileBusyOrWithoutKeyboard) {
    policy.focusChanged(kEditor, now);
    now += 1s;
    EXPECT_FALSE(decide(true));
    EXPECT_TRUE(policy.pending());
    active = -1;
    EXPECT_FALSE(decide());
    EXPECT_TRUE(policy.pending());
    active = 0;
    EXPECT_EQ(decide(), (AppRuleTarget{2, {}}));
}

TEST_F(AppSwitchPolicyTest, ManualSwitchHoldsUntilTheApplicationChanges) {
    policy.focusChanged(kTerminal, now);
    now += 1s;
    ASSERT_TRUE(decide());
    active = 2;  // the user picked profile 2 on the keyboard
    policy.manualSwitch();
    // A new title of the same application, and processes coming, keep the user's choice.
    policy.focusChanged({kTerminal.ids, "vim"}, now);
    policy.processesChanged({{{"game.exe"}}});
    now += 1s;
    EXPECT_FALSE(decide());
    policy.focusChanged(kOther, now);
    now += 1s;
    // Another application: the rules act again (the game's process rule, with its mode).
    EXPECT_EQ(decide(), (AppRuleTarget{2, 4}));
}

TEST_F(AppSwitchPolicyTest, ModeIsSentAgainOnlyWhenItsRuleNewlyApplies) {
    policy.focusChanged(kOther, now);
    now += 1s;
    active = 2;
    EXPECT_EQ(decide(), (AppRuleTarget{0, {}}));  // no rule for it: the fallback
    active = 2;                                   // the keyboard is on 2 again
    policy.processesChanged({{{"game.exe"}}});
    EXPECT_EQ(decide(), (AppRuleTarget{2, 4}));  // the same profile, but the mode's page
    policy.processesChanged({{{"game.exe"}}, {{"bash"}}});
    EXPECT_FALSE(decide());
    policy.processesChanged({});  // the game ended: the fallback returns
    EXPECT_EQ(decide(), (AppRuleTarget{0, {}}));
}

TEST_F(AppSwitchPolicyTest, PausedOrLeaveAsItIsWritesNothing) {
    AppRuleSet rules = policy.rules();
    rules.paused = true;
    policy.setRules(rules);
    policy.focusChanged(kTerminal, now);
    now += 1s;
    EXPECT_FALSE(decide());
    rules.paused = false;
    rules.fallback.reset();
    policy.setRules(rules);
    EXPECT_EQ(decide(), (AppRuleTarget{1, {}}));  // resumed: the rule applies now
    policy.focusChanged(kOther, now);
    now += 1s;
    EXPECT_FALSE(decide());  // no rule, no fallback: left as it is
    EXPECT_EQ(active, 1);
}

}  // namespace
}  // namespace tessera
