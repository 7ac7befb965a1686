#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/core/ResourceID.h"
#include "src/flow/rules/PlayerProfile.h"
#include "src/screens/PauseUI.h"
#include "src/screens/PlayUI.h"
#include "tests/src/flow/LevelPlayFixture.h"

namespace flow_test {
namespace {

using Game::GObject;

// Every sound, vibration and touch guard the board, the holder, touch input and the
// screens leave open, as the first scene and the level play wire them: heard on a
// recording device, felt on a recording haptic device.
class SceneHooksTest : public LevelPlayFixture {
 protected:
  void SetUp() override {
    ListenToTheScene();
    StartFlow();
    Play(2);
    audio->Take();
  }
  // Picks a visible object of `id` with a finger and waits until play is idle again.
  GObject* PickById(const std::string& id) {
    GObject* obj = Visible(id);
    EXPECT_NE(obj, nullptr) << "no visible " << id;
    if (!obj) return nullptr;
    Touch(*VisiblePoint(obj));
    EXPECT_TRUE(StepUntil([&] { return Idle(); }));
    return obj;
  }
  // An identifier with a visible object.
  std::string VisibleId() const {
    GObject* obj = Visible();
    return obj ? obj->ID : std::string();
  }
};

TEST_F(SceneHooksTest, AnObjectArrivingInTheHolderSounds) {
  const std::string id = VisibleId();
  ASSERT_FALSE(id.empty());
  GObject* obj = PickById(id);
  ASSERT_NE(obj, nullptr);
  EXPECT_FALSE(Controller()->Board()->Contains(obj)) << "picked";
  EXPECT_EQ(audio->Take() & (Added | Combo | Throw), Added);
}

TEST_F(SceneHooksTest, ACollectionPlaysTheComboSoundAndVibrates) {
  const std::string id = Controller()->CurrentLevelData().Board.front();
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    // Picked by finger where one shows, else handed over as the touch input would.
    if (GObject* obj = Visible(id)) {
      Touch(*VisiblePoint(obj));
    } else {
      for (GObject* o : Controller()->Board()->Objects())
        if (o->ID == id) {
          Controller()->SelectObject3D(o);
          break;
        }
    }
    ASSERT_TRUE(StepUntil([&] { return Idle(); }));
  }
  EXPECT_TRUE(Controller()->Holder()->GetHolderObjects().empty()) << "the group was collected";
  EXPECT_NE(audio->Take() & Combo, 0) << "the combo sound";
  EXPECT_EQ(haptic->rumbles.size(), 1u) << "one buzz for one collection";
}

TEST_F(SceneHooksTest, UndoThrowsTheObjectBackWithItsSound) {
  flow->Profile()->SetCountBooster(Game::ResourceID::Undo, 1);
  const std::string id = VisibleId();
  ASSERT_FALSE(id.empty());
  ASSERT_NE(PickById(id), nullptr);
  audio->Take();
  Controller()->OnBooster(Game::ResourceID::Undo);
  RunSeconds(1.0f);
  EXPECT_TRUE(Controller()->Holder()->GetHolderObjects().empty()) << "the pick was taken back";
  EXPECT_NE(audio->Take() & Throw, 0) << "the holder's throw sound";
}

TEST_F(SceneHooksTest, AButtonTapSoundsAndTheBackKeyPausesAndResumes) {
  // The pause button: the tap sound, then the pause menu.
  auto pause = ButtonPoint("PlayUI", "TopBar/BtnPause");
  ASSERT_TRUE(pause);
  Touch(*pause);
  RunSeconds(0.5f);
  EXPECT_NE(audio->Take() & Tap, 0) << "the tap sound";
  auto isShown = [&] {
    engine::SceneObject* o = scene.Manager->GetLoadedUI(Game::PauseUI::Name);
    return o && o->ActiveInHierarchy() && !o->GetComponent<Game::PauseUI>()->IsClosing();
  };
  ASSERT_TRUE(isShown());
  EXPECT_TRUE(Controller()->IsPause());

  // The back key on the pause menu resumes.
  input.Back();
  RunSeconds(1.0f);
  EXPECT_FALSE(isShown());
  EXPECT_FALSE(Controller()->IsPause());

  // The back key in play opens the pause menu, and once more closes it.
  input.Back();
  RunSeconds(0.5f);
  EXPECT_TRUE(isShown());
  EXPECT_TRUE(Controller()->IsPause());
  input.Back();
  RunSeconds(1.0f);
  EXPECT_FALSE(isShown());
  EXPECT_FALSE(Controller()->IsPause());
}

TEST_F(SceneHooksTest, ATouchOnTheBoardIsIgnoredWhileTheUIIsNotInteractable) {
  GObject* obj = Visible();
  ASSERT_NE(obj, nullptr);
  const engine::Vector2 at = *VisiblePoint(obj);
  const size_t before = Controller()->Board()->Objects().size();
  scene.Manager->SetUIInteractable(false);
  Touch(at);
  RunSeconds(0.5f);
  EXPECT_EQ(Controller()->Board()->Objects().size(), before) << "no pick during a transition";
  EXPECT_EQ(audio->Take() & Added, 0);
  scene.Manager->SetUIInteractable(true);
  GObject* again = Controller()->Player()->ObjectUnder(at);
  ASSERT_NE(again, nullptr);
  Touch(at);
  ASSERT_TRUE(StepUntil([&] { return Idle(); }));
  EXPECT_EQ(Controller()->Board()->Objects().size(), before - 1) << "picked once interactable";
}

}  // namespace
}  // namespace flow_test
