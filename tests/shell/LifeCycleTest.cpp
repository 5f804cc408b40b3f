// Life-cycle events arrive in the platform's order and never twice.
#include "shell/LifeCycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Records each callback by name, so the test can compare the exact sequence the LifeCycle
// delivers.
struct Log : LifeCycleTarget {
  std::vector<std::string> events;
  void willResignActive() override { events.push_back("resign"); }
  void didEnterBackground() override { events.push_back("background"); }
  void willEnterForeground() override { events.push_back("foreground"); }
  void didBecomeActive() override { events.push_back("active"); }
  void willTerminate() override { events.push_back("terminate"); }
};
using Events = std::vector<std::string>;
}  // namespace

// Each case runs its requests on a fresh LifeCycle and checks the callbacks and the final state. A
// request that skips states gets the steps in between (becomeActive then terminate gives resign,
// background, terminate). A repeated request adds nothing. After termination, requests are
// ignored. enterForeground from Inactive delivers nothing.
TEST(LifeCycle, RequestsDeliverTheMissingStepsInOrder) {
  struct Case {
    std::vector<void (LifeCycle::*)()> requests;
    Events events;
    AppState end;
  };
  const Case cases[] = {
      {{&LifeCycle::becomeActive}, {"active"}, AppState::Active},
      {{&LifeCycle::becomeActive, &LifeCycle::becomeActive}, {"active"}, AppState::Active},
      {{&LifeCycle::becomeActive, &LifeCycle::enterBackground},
       {"active", "resign", "background"}, AppState::Background},
      {{&LifeCycle::becomeActive, &LifeCycle::enterBackground, &LifeCycle::becomeActive},
       {"active", "resign", "background", "foreground", "active"}, AppState::Active},
      {{&LifeCycle::becomeActive, &LifeCycle::terminate},
       {"active", "resign", "background", "terminate"}, AppState::Terminated},
      {{&LifeCycle::terminate, &LifeCycle::terminate, &LifeCycle::becomeActive},
       {"background", "terminate"}, AppState::Terminated},
      {{&LifeCycle::resignActive, &LifeCycle::enterForeground}, {}, AppState::Inactive},
      {{&LifeCycle::becomeActive, &LifeCycle::resignActive, &LifeCycle::becomeActive},
       {"active", "resign", "active"}, AppState::Active},
  };
  for (const Case& c : cases) {
    Log log;
    LifeCycle life(log);
    // Calls each member-function pointer on this LifeCycle instance, in list order.
    for (auto r : c.requests) (life.*r)();
    EXPECT_EQ(log.events, c.events);
    EXPECT_EQ(life.state(), c.end);
  }
}
