/*
 * Drives a real UIManager in a headless world and checks how it lists, stacks, hides, refreshes,
 * caches and releases screens, including screens shown over a captured picture of the game. A
 * layer holds a stack of sets with the visible set at index 0, and within a set the last entry is
 * the top screen. RecordingScreen writes its hooks to one static journal, so a test calls
 * TakeJournal() to drop the hooks of its setup before it compares those of the step under test.
 * Destruction, refresh, the back key and captures need RunFrame() to take effect, whereas listing
 * and hooks change within the call.
 */
#include "src/ui/UIManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas/CanvasGroup.h"
#include "engine/canvas/UiImage.h"
#include "engine/core/Log.h"
#include "engine/gfx/GfxScene.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/Input.h"
#include "tests/src/ui/UIFixture.h"

using ui_test::RecordingScreen;
using Velmoth::Common::UI::UIController;
using Velmoth::Common::UI::UIManager;
using Strings = std::vector<std::string>;

namespace {

// The fixture's constructor builds the layers but no manager. Each test calls MakeManager()
// itself, which leaves room to put screens under the layer roots first.
class UIManagerTest : public ui_test::UIFixture {
 protected:
  // With overlap false the screen joins the visible set; with true a new set is pushed and the old
  // one hidden. EXPECT is used because gtest's ASSERT macros need a void function, so after a
  // failed show the caller still receives null.
  RecordingScreen* Show(const std::string& name, bool overlap = false) {
    auto* s = manager->ShowUIOnTop<RecordingScreen>(name, overlap);
    EXPECT_NE(s, nullptr) << name;
    return s;
  }
  // A screen without a CanvasGroup counts as fully visible.
  float Alpha(UIController* s) {
    auto* g = s->GetComponent<engine::CanvasGroup>();
    return g ? g->Alpha : 1.0f;
  }
};

TEST_F(UIManagerTest, ScreensAlreadyUnderTheLayerRootsAreListedAndStartedAtCreation) {
  auto* loading = world.CreateObject("Loading", layers[1])->AddComponent<RecordingScreen>();
  // An inactive screen under a layer root gets neither Active nor Start when the manager is made,
  // so the journal below holds Loading's hooks only.
  auto* hidden = world.CreateObject("Hidden", layers[0]);
  hidden->AddComponent<RecordingScreen>();
  hidden->SetActive(false);
  MakeManager();
  EXPECT_EQ(UIManager::Instance(), manager);
  EXPECT_EQ(TakeJournal(), (Strings{"Loading.Active", "Loading.Start"}));
  EXPECT_EQ(loading->UILayer(), 1);
  EXPECT_TRUE(manager->IsVisibleOnTop(loading));
}

TEST_F(UIManagerTest, NamedShowsWithOverlapStackSetsAndReleasesBringThemBack) {
  MakeManager();
  auto* a = Show("A");
  auto* b = Show("B");
  EXPECT_EQ(TakeJournal(), (Strings{"A.Active", "A.Start", "B.Active", "B.Start"}));
  EXPECT_EQ(Names(*manager->VisibleUI(0)), (Strings{"A", "B"}));
  EXPECT_EQ(a->GetTransform().Parent(), &layers[0]->GetTransform());

  auto* c = Show("C", true);
  // The current set is hidden in list order, then the new one is pushed.
  EXPECT_EQ(TakeJournal(), (Strings{"A.Deactive", "B.Deactive", "C.Active", "C.Start"}));
  auto stack = manager->LayerStack(0);
  ASSERT_EQ(stack.size(), 2u);
  EXPECT_EQ(Names(*stack[0]), (Strings{"C"}));
  EXPECT_EQ(Names(*stack[1]), (Strings{"A", "B"}));
  // Hiding a set makes its screens transparent and stops them blocking raycasts, so C receives the
  // touches.
  EXPECT_EQ(Alpha(a), 0);
  EXPECT_FALSE(a->GetComponent<engine::CanvasGroup>()->BlocksRaycasts);
  EXPECT_TRUE(manager->IsVisibleOnTop(c));
  EXPECT_FALSE(manager->IsActive(a));

  RunFrame();
  // Only the visible set is refreshed, last entry first.
  EXPECT_EQ(TakeJournal(), (Strings{"C.Refresh"}));

  // C was alone in its set, so releasing it removes that set and brings {A, B} back in list order.
  // They get Active but no second Start, because their entries were never removed.
  manager->ReleaseUI(c, true);
  EXPECT_EQ(TakeJournal(), (Strings{"C.Removed", "A.Active", "B.Active"}));
  EXPECT_EQ(manager->LayerStack(0).size(), 1u);
  EXPECT_EQ(Alpha(a), 1);
  EXPECT_TRUE(a->GetComponent<engine::CanvasGroup>()->Interactable);
  EXPECT_TRUE(manager->IsActiveOnTop(b));
  EXPECT_FALSE(manager->IsUILoaded("C"));
}

TEST_F(UIManagerTest, ShowingAListedScreenMovesItToTheTopWithoutAStart) {
  MakeManager();
  auto* a = Show("A");
  Show("B");
  TakeJournal();
  // A named show of a listed screen reuses its entry: the same instance comes back, with Active
  // only. Its transform moves along with the entry, to sibling index 1, so A also draws over B.
  EXPECT_EQ(Show("A"), a);
  EXPECT_EQ(TakeJournal(), (Strings{"A.Active"}));
  EXPECT_EQ(Names(*manager->VisibleUI(0)), (Strings{"B", "A"}));
  EXPECT_EQ(a->GetTransform().SiblingIndex(), 1);

  // Reused from a hidden set that then empties: that set leaves the stack.
  Show("C", true);
  TakeJournal();
  // From the top, the stack is {C}, {B, A}. Showing B takes it out of the lower set and gives {B},
  // {C}, {A}. Showing A then empties the last set, which is dropped, leaving {A}, {B}, {C}: still
  // three sets, not four.
  Show("B", true);
  EXPECT_EQ(manager->LayerStack(0).size(), 3u);
  Show("A", true);
  auto stack = manager->LayerStack(0);
  ASSERT_EQ(stack.size(), 3u);
  EXPECT_EQ(Names(*stack[0]), (Strings{"A"}));
  EXPECT_EQ(Names(*stack[1]), (Strings{"B"}));
  EXPECT_EQ(Names(*stack[2]), (Strings{"C"}));
}

// A screen destroyed behind the manager's back (a scene unload, a stray Destroy) reads as
// gone at once: hiding, bringing back and releasing its set skip it, the cache has no
// instance of it, and its entry is dropped at the next refresh.
TEST_F(UIManagerTest, ScreenDestroyedElsewhereIsSkippedAndDropped) {
  struct Row {
    const char* name;
    bool immediately;
  };
  // Destroy() leaves the object in place until the end of the frame, while DestroyImmediate()
  // removes it at once. No frame runs before the checks, so the manager has to treat both cases
  // alike.
  const Row rows[] = {{"destroyed, end of frame not reached", false}, {"destroyed at once", true}};
  MakeManager();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Show("A");
    auto* b = Show("B");
    TakeJournal();
    if (row.immediately)
      world.DestroyImmediate(&b->Object());
    else
      world.Destroy(&b->Object());
    EXPECT_EQ(manager->GetLoadedUI("B"), nullptr);
    auto* c = Show("C", true);
    // There is no B.Deactive here and no B.Active after the release, though B's entry is still in
    // the list until the next refresh.
    EXPECT_EQ(TakeJournal(), (Strings{"A.Deactive", "C.Active", "C.Start"}));
    manager->ReleaseUI(c, true);
    EXPECT_EQ(TakeJournal(), (Strings{"C.Removed", "A.Active"}));
    // Names() dereferences each controller, so it may be called only after this frame has dropped
    // B's dead entry.
    RunFrame();
    EXPECT_EQ(Names(*manager->VisibleUI(0)), (Strings{"A"}));
    // Empties the layer and discards the hooks this causes, so that the next row starts from the
    // same state.
    manager->ReleaseAllUIInstances(0);
    RunFrame();
    TakeJournal();
  }
}

TEST_F(UIManagerTest, ReleaseWithAndWithoutDestroy) {
  MakeManager();
  auto* a = Show("A");
  auto* b = Show("B");
  TakeJournal();
  // Without destroy, the entry goes and the object is deactivated, but the cache keeps it. The
  // next show therefore reuses the instance yet makes a new entry, which is why Start runs again,
  // unlike for a screen that is still listed.
  manager->ReleaseUI(a, false);
  EXPECT_EQ(TakeJournal(), (Strings{"A.Removed"}));
  EXPECT_FALSE(a->Object().ActiveSelf());
  EXPECT_EQ(manager->GetLoadedUI("A"), &a->Object());  // still cached
  EXPECT_EQ(Show("A"), a);                             // shown again: a new entry, started
  EXPECT_EQ(TakeJournal(), (Strings{"A.Active", "A.Start"}));

  // The id is taken now because b dangles once the frame has run. The cache forgets B inside
  // ReleaseUI, while the object itself lives, inactive, until the end of the frame.
  engine::ObjectId id = b->Object().Id();
  manager->ReleaseUI(b, true);
  EXPECT_FALSE(b->Object().ActiveInHierarchy());
  EXPECT_EQ(manager->GetLoadedUI("B"), nullptr);
  RunFrame();
  EXPECT_FALSE(world.IsAlive(id));
  auto* b2 = Show("B");
  EXPECT_NE(b2->Object().Id(), id);

  // A screen not on any stack is only destroyed when asked to.
  auto* stray = world.CreateObject("Stray", layers[0])->AddComponent<RecordingScreen>();
  // The stray was added after the manager listed the layer roots, so it has no entry; releasing it
  // without destroy leaves it active.
  manager->ReleaseUI(stray, false);
  EXPECT_TRUE(stray->Object().ActiveSelf());
  manager->ReleaseUI(stray, true);
  manager->ReleaseUI(nullptr, true);
  RunFrame();
  // The set went from {B, A} when A was shown again, to {A} when B was released, to {A, B} with
  // the new B.
  EXPECT_EQ(Names(*manager->VisibleUI(0)), (Strings{"A", "B"}));
}

TEST_F(UIManagerTest, AnInstanceShownTwiceIsListedTwiceAndReleasedOnceAtATime) {
  MakeManager();
  auto* loading = world.CreateObject("Loading")->AddComponent<RecordingScreen>();
  // Showing an instance, unlike showing by name, adds a new entry every time and runs Active and
  // Start again. One release then removes one entry, so two shows need two releases.
  manager->ShowUIOnTop(loading, 1);
  manager->ShowUIOnTop(loading, 1);
  EXPECT_EQ(TakeJournal(),
            (Strings{"Loading.Active", "Loading.Start", "Loading.Active", "Loading.Start"}));
  EXPECT_EQ(manager->VisibleUI(1)->ActiveControllers.size(), 2u);
  manager->ReleaseUI(loading, false);
  EXPECT_EQ(manager->VisibleUI(1)->ActiveControllers.size(), 1u);
}

TEST_F(UIManagerTest, TheBackKeyGoesToTheTopScreenOfTheHighestNonEmptyLayer) {
  MakeManager();
  engine::InputSimulator keys(world);
  keys.Back();
  RunFrame();  // no screen anywhere: nothing happens
  Show("A");
  Show("B");
  auto* loading = world.CreateObject("Loading")->AddComponent<RecordingScreen>();
  TakeJournal();
  keys.Back();
  RunFrame();
  // Both screens are refreshed, last entry first, before the key is handled, and only the top one
  // gets Back.
  EXPECT_EQ(TakeJournal(), (Strings{"B.Refresh", "A.Refresh", "B.Back"}));
  manager->ShowUIOnTop(loading, 1);
  TakeJournal();
  keys.Back();
  RunFrame();
  // Only the last call is compared, so the order in which the two layers refresh is left open.
  EXPECT_EQ(TakeJournal().back(), "Loading.Back");
}

TEST_F(UIManagerTest, BadNamesGiveOneClearErrorNoScreenAndLeaveTheStacksAsTheyWere) {
  MakeManager();
  Show("A");
  Show("B", true);
  TakeJournal();
  struct Row {
    const char* name;
    const char* screen;
    const char* says;
  };
  const Row rows[] = {
      {"no template", "Nowhere", "UI/Nowhere"},
      {"root without the screen type", "Plain", "has no RecordingScreen"},
      {"field naming a missing child", "BrokenField", "Panel/Missing"},
      {"unsafe path", "../A", "UI/../A"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Made anew for each row, so the count of one error below covers this row alone.
    engine::LogCapture log;
    size_t objects = world.ObjectCount();
    // Overlap is requested on purpose: a show that hid {B} or pushed its set before finding the
    // error would leave a Deactive in the journal or a third set on the stack.
    auto shown = manager->TryShowUIOnTop<RecordingScreen>(row.screen, true, 0);
    ASSERT_FALSE(shown.Ok());
    EXPECT_NE(shown.ErrorMessage().find(row.says), std::string::npos) << shown.ErrorMessage();
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_FALSE(manager->IsUILoaded(row.screen));
    // BrokenField has a child object as well as its root, so this also shows that a half-built
    // screen leaves nothing behind.
    EXPECT_EQ(world.ObjectCount(), objects);
    auto stack = manager->LayerStack(0);
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(Names(*stack[0]), (Strings{"B"}));
    EXPECT_EQ(Names(*stack[1]), (Strings{"A"}));
    EXPECT_TRUE(TakeJournal().empty());
  }
  // The fixture has layers 0 and 1 only; an index out of range gives null even though A is loaded.
  EXPECT_EQ(manager->ShowUIOnTop<RecordingScreen>("A", false, 7), nullptr);
}

TEST_F(UIManagerTest, InteractableSwitchesTheInputDispatchersObject) {
  MakeManager();
  EXPECT_TRUE(manager->IsUIInteractable());
  // Input is switched through the EventSystem object handed over in the manager's settings, which
  // is deactivated as a whole.
  manager->SetUIInteractable(false);
  EXPECT_FALSE(eventSystem->ActiveSelf());
  EXPECT_FALSE(manager->IsUIInteractable());
  manager->SetUIInteractable(true);
  EXPECT_TRUE(manager->IsUIInteractable());
}

TEST_F(UIManagerTest, PreloadMakesAnInstanceOnlyAFrameAfterTheLoadArrives) {
  MakeManager();
  manager->PreloadUI("A", true);
  // A requested load already counts as loaded; passing true asks whether an instance exists, which
  // takes until later. The wait is bounded at ten seconds, so a load that never arrives fails the
  // test instead of hanging it.
  EXPECT_TRUE(manager->IsUILoaded("A"));
  EXPECT_FALSE(manager->IsUILoaded("A", true));
  host.RunUntilWithin([&] { return manager->IsUILoaded("A", true); }, std::chrono::seconds(10));
  ASSERT_TRUE(manager->IsUILoaded("A", true));
  engine::SceneObject* made = manager->GetLoadedUI("A");
  EXPECT_FALSE(made->ActiveSelf());
  EXPECT_TRUE(manager->CheckAndLoadUI("A", false));
  auto* a = Show("A");
  EXPECT_EQ(&a->Object(), made);  // no second load
  // Preloading made the instance inactive and ran no hooks, so the first show still gives both
  // Active and Start.
  EXPECT_EQ(TakeJournal(), (Strings{"A.Active", "A.Start"}));
}

TEST_F(UIManagerTest, CleanCachedInstancesReleasesNamedScreensAndEmptiesTheCache) {
  MakeManager();
  Show("A");
  Show("B");
  manager->PreloadUI("C");
  // The routine runs up to its first wait inside StartRoutine, so A is already gone from the list
  // before a frame has passed. "Never" was not loaded and is skipped, and C was requested just
  // before, yet the cache still ends up empty.
  auto handle = manager->StartRoutine(manager->CleanCachedUIInstances({"A", "Never"}));
  EXPECT_EQ(Names(*manager->VisibleUI(0)), (Strings{"B"}));
  RunFrames(3);
  EXPECT_TRUE(handle.IsDone());
  EXPECT_EQ(manager->CachedCount(), 0u);
}

// The overlay background: a capture, then the screen over it, the screens below hidden.
class OverlayBackgroundTest : public UIManagerTest {};

TEST_F(OverlayBackgroundTest, CapturesThenShowsOverAHalfSizePictureAndPoolsItWhenTheSetEmpties) {
  MakeManager();
  world.SetScreenSize(540, 960);
  auto* a = Show("A");
  TakeJournal();
  RecordingScreen* shown = nullptr;
  // Starts as true so that the check below fails unless the callback really ran and saw a screen
  // not yet started.
  bool startedBeforeCallback = true;
  manager->ShowUIWithOverlayBackgroundAsync<RecordingScreen>("B", [&](RecordingScreen* s) {
    shown = s;
    startedBeforeCallback = s->IsStarted();
  });
  RunFrame();  // the capture is asked for at the end of this frame
  EXPECT_EQ(shown, nullptr);
  RunFrames(3);
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(startedBeforeCallback);
  EXPECT_TRUE(shown->IsStarted());
  EXPECT_EQ(Alpha(a), 0);

  auto stack = manager->LayerStack(0);
  ASSERT_EQ(stack.size(), 2u);
  engine::SceneObject* bg = stack[0]->Background.Get();
  ASSERT_NE(bg, nullptr);
  EXPECT_TRUE(bg->ActiveSelf());
  EXPECT_EQ(bg->Name(), "GameUI-Overlay");
  // Behind the screen, as a child of the layer.
  EXPECT_EQ(bg->GetTransform().Parent(), &layers[0]->GetTransform());
  // A lower sibling index draws earlier, which puts the picture behind the screen.
  EXPECT_LT(bg->GetTransform().SiblingIndex(), shown->GetTransform().SiblingIndex());
  auto texture = bg->GetComponent<engine::UiImage>()->GetSprite()->Texture;
  // Half of the 540 x 960 screen set above.
  EXPECT_EQ(texture->Width(), 270);
  EXPECT_EQ(texture->Height(), 480);

  manager->ReleaseUI(shown, true);
  RunFrame();
  EXPECT_EQ(Alpha(a), 1);
  // The emptied set gives its background back to the pool, deactivated but not destroyed, so the
  // same object can serve again.
  ASSERT_EQ(manager->PoolOverlayBackgrounds().size(), 1u);
  EXPECT_EQ(manager->PoolOverlayBackgrounds().front(), bg);
  EXPECT_FALSE(bg->ActiveSelf());
}

TEST_F(OverlayBackgroundTest, ReleasingTheFirstScreenOfTheSetKeepsTheBackgroundAlive) {
  MakeManager();
  Show("A");
  RecordingScreen* first = nullptr;
  manager->ShowUIWithOverlayBackgroundAsync<RecordingScreen>(
      "B", [&](RecordingScreen* s) { first = s; });
  RunFrames(4);
  ASSERT_NE(first, nullptr);
  Show("C");  // joins the set over the background
  engine::SceneObject* bg = manager->VisibleUI(0)->Background.Get();
  ASSERT_NE(bg, nullptr);
  // Kept so that the background's life can be checked without touching a pointer that might
  // dangle.
  engine::ObjectId bgId = bg->Id();

  // The background belongs to the set, not to the screen that brought it: B goes, but C still
  // keeps the set in use.
  manager->ReleaseUI(first, true);
  RunFrame();
  ASSERT_TRUE(world.IsAlive(bgId));
  EXPECT_TRUE(bg->ActiveSelf());  // still behind C

  // C is listed already, so this show only returns its instance; releasing it empties the set and
  // pools the background.
  manager->ReleaseUI(manager->ShowUIOnTop<RecordingScreen>("C"), true);
  RunFrame();
  ASSERT_EQ(manager->PoolOverlayBackgrounds().size(), 1u);
  EXPECT_EQ(manager->PoolOverlayBackgrounds().front(), bg);
  EXPECT_TRUE(world.IsAlive(bgId));

  // And the pooled background is handed out alive to the next overlay screen.
  RecordingScreen* next = nullptr;
  manager->ShowUIWithOverlayBackgroundAsync<RecordingScreen>("B",
                                                             [&](RecordingScreen* s) { next = s; });
  RunFrames(4);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(manager->VisibleUI(0)->Background, bg);
  EXPECT_TRUE(manager->PoolOverlayBackgrounds().empty());
}

TEST_F(OverlayBackgroundTest, ABadNameReturnsTheBackgroundAndCallsNothing) {
  MakeManager();
  manager->InitPoolBackgrounds(2);
  bool called = false;
  engine::LogCapture log;
  manager->ShowUIWithOverlayBackgroundAsync<RecordingScreen>(
      "Nowhere", [&](RecordingScreen*) { called = true; });
  RunFrames(4);
  EXPECT_FALSE(called);
  // A background that was taken and not returned would leave 1 of the 2.
  EXPECT_EQ(manager->PoolOverlayBackgrounds().size(), 2u);
  EXPECT_TRUE(log.Contains("UI/Nowhere"));
  // A layer without screens still has one set, an empty one, so a size of 1 means that nothing was
  // pushed.
  EXPECT_EQ(manager->LayerStack(0).size(), 1u);
}

TEST_F(OverlayBackgroundTest, TheCaptureLeavesHigherLayersOutAndRestoresThem) {
  MakeManager();
  auto* canvas1 = layers[1]->GetComponent<engine::Canvas>();
  auto texture = engine::Image::Create(4, 4);
  bool drawnDuringCapture = true;
  auto handle = manager->StartRoutine(manager->CaptureUIScreen(texture, 0));
  RunFrame();  // asked at the end of this frame
  // Read between frames, while the capture asked for at the end of the last frame is still
  // pending. Layer 1 is kept out of the picture by disabling its Canvas, which must be enabled
  // again once the routine is done.
  drawnDuringCapture = canvas1->Enabled();
  RunFrames(2);
  EXPECT_TRUE(handle.IsDone());
  EXPECT_FALSE(drawnDuringCapture);
  EXPECT_TRUE(canvas1->Enabled());
  EXPECT_TRUE(layers[0]->ActiveSelf());
}

}  // namespace

TEST_F(UIManagerTest, ScreensDrawThroughTheUICameraAndScreenRectsComeBackInPixels) {
  world.SetScreenSize(1080, 1920);
  MakeManager();
  auto* a = Show("A");
  RunFrame();
  auto* rect = a->GetComponent<engine::RectTransform>();
  ASSERT_NE(rect, nullptr);
  // The layer's canvas is placed in front of the UI camera, so world corners are not pixels.
  EXPECT_EQ(layers[0]->GetComponent<engine::Canvas>()->RenderCamera(), camera);
  engine::ScreenRect r = manager->GetScreenRect(rect);
  EXPECT_NEAR(r.X, 0, 0.5f);
  EXPECT_NEAR(r.Y, 0, 0.5f);
  EXPECT_NEAR(r.Width, 1080, 0.5f);
  EXPECT_NEAR(r.Height, 1920, 0.5f);
  // Passing true skips the conversion through the UI camera, so the width comes back in other
  // units and must differ from 1080 by more than a pixel.
  engine::ScreenRect raw = manager->GetScreenRect(rect, true);
  EXPECT_GT(std::abs(raw.Width - 1080), 1.0f);
}
