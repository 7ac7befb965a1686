#include "src/ui/UIController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas/Button.h"
#include "engine/canvas/CanvasGroup.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "src/ui/IActiveUIListener.h"
#include "src/ui/IRefreshUIListener.h"
#include "tests/src/ui/UIFixture.h"

using Velmoth::Common::UI::IActiveUIListener;
using Velmoth::Common::UI::IRefreshUIListener;
using Velmoth::Common::UI::UIController;

namespace {

// Writes "<tag>.<call>" into the screens' journal, with the screen's flags at that moment.
class Listener : public IActiveUIListener, public IRefreshUIListener {
 public:
  explicit Listener(std::string tag) : _tag(std::move(tag)) {}
  void OnStartUI(UIController* c) override { Note("Start", c); }
  void OnActiveUI(UIController* c) override { Note("Active", c); }
  void OnDeactiveUI(UIController* c) override { Note("Deactive", c); }
  void OnRemoveUI(UIController* c) override { Note("Remove", c); }
  void OnRefreshUI(UIController* c) override { Note("Refresh", c); }

 private:
  void Note(const char* call, UIController* c) {
    ui_test::RecordingScreen::Journal().push_back(_tag + "." + call + (c->IsActive() ? "+a" : "") +
                                                  (c->IsStarted() ? "+s" : ""));
  }
  std::string _tag;
};

class UIControllerTest : public ui_test::UIFixture {
 protected:
  UIControllerTest() { screen = world.CreateObject("S")->AddComponent<ui_test::RecordingScreen>(); }
  ui_test::RecordingScreen* screen;
  Listener first{"L1"}, second{"L2"};
};

TEST_F(UIControllerTest, HooksAndListenersRunInTheirOrdersWithFlagsSetAroundThem) {
  screen->RegisterActiveListener(&first);
  screen->RegisterActiveListener(&second);
  screen->RegisterRefreshListener(&first);
  screen->RegisterRefreshListener(&second);
  EXPECT_TRUE(TakeJournal().empty());  // inactive: no immediate call

  screen->UIActive(1);
  EXPECT_EQ(screen->UILayer(), 1);
  // The flag is set after the hook, listeners run first to last.
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"S.Active", "L1.Active+a", "L2.Active+a"}));
  screen->UIStart();
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"S.Start", "L2.Start+a+s", "L1.Start+a+s"}));
  screen->UIRefresh();
  EXPECT_EQ(TakeJournal(),
            (std::vector<std::string>{"S.Refresh", "L2.Refresh+a+s", "L1.Refresh+a+s"}));
  screen->UIDeactive();
  // The flag is cleared before the hook, listeners run last to first.
  EXPECT_EQ(TakeJournal(),
            (std::vector<std::string>{"S.Deactive", "L2.Deactive+s", "L1.Deactive+s"}));
  screen->Back();
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"S.Back"}));
  screen->UIActive(0);
  TakeJournal();
  screen->UIRemoved();
  EXPECT_EQ(TakeJournal(),
            (std::vector<std::string>{"L2.Remove+a+s", "L1.Remove+a+s", "S.Removed"}));
  EXPECT_FALSE(screen->IsActive());
  EXPECT_FALSE(screen->IsStarted());

  // Both lists were emptied; listeners registered afterwards hear later calls.
  screen->UIActive(0);
  screen->UIRefresh();
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"S.Active", "S.Refresh"}));
  screen->RegisterRefreshListener(&second);
  screen->UIRefresh();
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"S.Refresh", "L2.Refresh+a"}));
}

TEST_F(UIControllerTest, RegisteringOnAnActiveScreenCallsOnActiveAtOnceAndUnregisterStopsCalls) {
  screen->UIActive(0);
  TakeJournal();
  screen->RegisterActiveListener(&first);
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"L1.Active+a"}));
  screen->UnregisterActiveListener(&first);
  screen->UnregisterRefreshListener(&second);  // never registered: no effect
  screen->UIDeactive();
  EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"S.Deactive"}));
}

// The closing convention on the shipped sample screen: "Hide" plays, its end calls
// OnClosed, and at the end of that frame the screen is released and destroyed before the
// closing button's action runs.
class ClosingTest : public ui_test::UIFixture {
 protected:
  ClosingTest() {
    MakeManager();
    screen = manager->ShowUIOnTop<UIController>("SampleScreen");
    button = screen->Object()
                 .GetTransform()
                 .Find("Panel/ButtonContinue")
                 ->Object()
                 .GetComponent<engine::Button>();
    RunFrames(20);  // the show animation is over
  }
  // Taps the continue button like a finger: down, then up a frame later.
  void Tap() {
    // Screens draw through the UI camera: the button's pixels come from the manager.
    engine::ScreenRect r = manager->GetScreenRect(button->GetComponent<engine::RectTransform>());
    engine::Vector2 at{r.X + r.Width / 2, r.Y + r.Height / 2};
    engine::InputSimulator finger(world);
    finger.Down(at);
    RunFrame();
    finger.Up(at);
    RunFrame();
  }
  UIController* screen = nullptr;
  engine::Button* button = nullptr;
};

TEST_F(ClosingTest, HideEndsInOnClosedAndTheActionRunsAfterTheReleaseAtTheEndOfThatFrame) {
  std::vector<std::string> order;
  engine::ObjectId id = screen->Object().Id();
  ASSERT_TRUE(screen->CloseWith(Game::C::BtnType::Home, [&] {
    order.push_back(world.IsAlive(id) && !manager->IsActive(screen) ? "action-after-release"
                                                                    : "action-before-release");
  }));
  EXPECT_EQ(screen->ClosedBy(), Game::C::BtnType::Home);
  EXPECT_TRUE(screen->IsClosing());
  RunFrames(14);  // 0.233 s of the 0.25 s clip
  EXPECT_TRUE(order.empty());
  EXPECT_TRUE(manager->IsActiveOnTop(screen));
  RunFrames(2);
  EXPECT_EQ(order, (std::vector<std::string>{"action-after-release"}));
  EXPECT_FALSE(world.IsAlive(id));
  EXPECT_TRUE(manager->VisibleUI(0)->ActiveControllers.empty());
  EXPECT_FALSE(manager->IsUILoaded("SampleScreen"));
}

TEST_F(ClosingTest, ADoubleTapOnAClosingScreenRunsTheButtonsActionOnce) {
  int charged = 0;
  button->OnClick.Subscribe([&] {
    if (screen->CloseWith(Game::C::BtnType::Resume, [] {})) ++charged;
  });
  Tap();
  ASSERT_EQ(charged, 1);
  // Non-interactable at once, though it is still on screen and animating out.
  EXPECT_FALSE(screen->GetComponent<engine::CanvasGroup>()->Interactable);
  EXPECT_TRUE(screen->Object().ActiveInHierarchy());
  Tap();
  Tap();
  EXPECT_EQ(charged, 1);
  EXPECT_FALSE(screen->CloseWith(Game::C::BtnType::Home, [&] { ++charged; }));
  RunFrames(20);
  EXPECT_EQ(charged, 1);
}

TEST_F(ClosingTest, ATemplateWithoutHideClosesAtOnceWithAWarning) {
  auto* plain = manager->ShowUIOnTop<UIController>("Plain");
  ASSERT_NE(plain, nullptr);
  engine::LogCapture log;
  bool ran = false;
  ASSERT_TRUE(plain->CloseWith(Game::C::BtnType::Play, [&] { ran = true; }));
  EXPECT_TRUE(log.Contains("has no animator state \"Hide\""));
  RunFrame();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(manager->VisibleUI(0)->ActiveControllers.size() == 1);  // the sample screen only
}

// A screen that stops pending work of its own when it closes, as screens with timed steps do.
class StoppingScreen : public UIController {
  VELMOTH_COMPONENT(StoppingScreen)
 public:
  bool Close() override {
    ++closeCalls;
    StopAllRoutines();
    return UIController::Close();
  }
  int closeCalls = 0;
};

TEST_F(ClosingTest, AnOverriddenCloseRunsForCloseAndCloseWithAndKeepsTheConvention) {
  engine::ComponentRegistry::Instance().Register<StoppingScreen>();
  Write("UI/Stopping.json", R"({"components": [{"type": "RectTransform"},
    {"type": "StoppingScreen"}, {"type": "Animator", "clips": {
      "Hide": {"length": 0.1, "onEnd": "OnClosed", "curves": []}}}]})");
  struct Row {
    const char* name;
    bool withAction;
  };
  for (const Row& row : {Row{"Close", false}, Row{"CloseWith", true}}) {
    SCOPED_TRACE(row.name);
    auto* stopping = manager->ShowUIOnTop<StoppingScreen>("Stopping");
    ASSERT_NE(stopping, nullptr);
    engine::ObjectId id = stopping->Object().Id();
    bool pendingStepRan = false;
    stopping->StartRoutine([](bool& ran) -> engine::Routine {
      co_await engine::Seconds(0.05f);
      ran = true;
    }(pendingStepRan));
    int actions = 0;
    UIController* base = stopping;  // called through the base, as the manager and tests do
    ASSERT_TRUE(row.withAction ? base->CloseWith(Game::C::BtnType::Home, [&] { ++actions; })
                               : base->Close());
    EXPECT_EQ(stopping->closeCalls, 1);
    EXPECT_FALSE(stopping->GetComponent<engine::CanvasGroup>()->Interactable);
    EXPECT_FALSE(base->Close());  // a second close is refused, by the base
    RunFrames(12);
    EXPECT_FALSE(pendingStepRan);
    EXPECT_FALSE(world.IsAlive(id));
    EXPECT_EQ(actions, row.withAction ? 1 : 0);
  }
}

}  // namespace
