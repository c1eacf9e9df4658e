// Audio settings: the toggles flip, show and store each group; the stored states are applied to the mixer
// at start (absent means on), so the next launch starts where the player left it; the ride's loading cover
// puts the effects level back without flipping it.
#include <gtest/gtest.h>

#include "frontend/audio_manager.h"
#include "frontend/sound_manager.h"
#include "menu_scene_fixture.h"
#include "platform/audio.h"

namespace {

using menu_testing::MenuSceneTest;

// Switches the sound groups by clicks in the menu's settings panel and checks every switch in the
// mixer level, the stored key and the on/off pair of toggle objects. A group that is on sits at 0
// dB, one that is off at -80 dB. The stored key carries a choice into the next launch, while
// within one run the live AudioManager keeps it across scene loads.
class AudioSettingsTest : public MenuSceneTest {
 protected:
  float Level(const char* parameter) {
    // 99 is neither of the two levels expected here, so a failed lookup cannot pass for 0 or -80.
    float db = 99.0f;
    EXPECT_TRUE(engine::AudioSystem::current().mixer().GetFloat(parameter, db)) << parameter;
    return db;
  }
  // Clock and login record are set before Open so that the scene already finds them when it
  // starts. A failed ASSERT leaves only this helper; the calling test carries on.
  void OpenSettings() {
    SetNow(2026, 3, 5);
    StoreLogin(1, true, "2026-03-05 08:00:00");
    Open();
    Click("Canvas/UIMenu/BtnSetting");
    ASSERT_TRUE(Shown(menu().UISetting));
  }
  SoundManager& toggles() { return *Config::soundManager; }
};

TEST_F(AudioSettingsTest, TogglesFlipShowAndStoreEachGroup) {
  OpenSettings();
  EXPECT_TRUE(Shown(toggles().EnableSFx));
  EXPECT_FALSE(Shown(toggles().DisableSFx));
  Click("Canvas/UISetting/Window/BtnSound");
  EXPECT_EQ(Level("SFXMixer"), -80.0f);
  EXPECT_EQ(prefs().GetInt("Status SFX", -1), 0);
  EXPECT_FALSE(AudioManager::instance->isSFX);
  EXPECT_FALSE(Shown(toggles().EnableSFx));
  EXPECT_TRUE(Shown(toggles().DisableSFx));
  EXPECT_EQ(Level("BGMixer"), 0.0f) << "music is its own group";
  Click("Canvas/UISetting/Window/BtnSound");
  EXPECT_EQ(Level("SFXMixer"), 0.0f);
  EXPECT_EQ(prefs().GetInt("Status SFX", -1), 1);

  Click("Canvas/UISetting/Window/BtnMusic");
  EXPECT_EQ(Level("BGMixer"), -80.0f);
  EXPECT_EQ(prefs().GetInt("Status Music", -1), 0);
  EXPECT_TRUE(Shown(toggles().DisbleMusic));
}

TEST_F(AudioSettingsTest, TheNextLaunchStartsWithTheStoredLevelsAndShowsThem) {
  OpenSettings();
  Click("Canvas/UISetting/Window/BtnMusic");
  Relaunch();
  SetNow(2026, 3, 5);
  ASSERT_TRUE(engine().scenes().LoadSceneNow("Character"));
  EXPECT_EQ(Level("BGMixer"), -80.0f) << "before the first frame";
  EXPECT_EQ(Level("SFXMixer"), 0.0f);
  Step(2);
  EXPECT_FALSE(AudioManager::instance->isMusic);
  // The settings panel is not opened in this run, so the toggles' own flags are read; a check that
  // includes their parents would be false for both.
  EXPECT_FALSE(toggles().EnableMusic->activeSelf());
  EXPECT_TRUE(toggles().DisbleMusic->activeSelf());
  EXPECT_TRUE(toggles().EnableSFx->activeSelf());
}

TEST_F(AudioSettingsTest, StoredStatesAreReadAtStartAbsentMeaningOn) {
  struct Case {
    int sfx, music;  // -1: absent
    float sfxDb, musicDb;
  } cases[] = {{-1, -1, 0, 0}, {0, 1, -80, 0}, {1, 0, 0, -80}, {0, 0, -80, -80}};
  // The row with absent keys comes first, before another row has written them. In {0, 1} the
  // effects go to -80 and the music stays at 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sfx) + "/" + std::to_string(c.music));
    if (c.sfx >= 0) prefs().SetInt("Status SFX", c.sfx);
    if (c.music >= 0) prefs().SetInt("Status Music", c.music);
    Open();
    EXPECT_EQ(Level("SFXMixer"), c.sfxDb);
    EXPECT_EQ(Level("BGMixer"), c.musicDb);
    // Music is muted on BGMixer alone; the master above stays at 0 dB even in the rows with music
    // off.
    EXPECT_EQ(Level("MusicMaster"), 0.0f);
    Restart();
  }
}

TEST_F(AudioSettingsTest, AReloadedSceneKeepsTheLiveManagerAndItsStates) {
  OpenSettings();
  Click("Canvas/UISetting/Window/BtnSound");
  AudioManager* live = AudioManager::instance.get();
  ASSERT_TRUE(engine().scenes().LoadSceneNow("Character"));
  Step(2);
  EXPECT_EQ(AudioManager::instance.get(), live) << "the later copy stays unregistered";
  EXPECT_EQ(Level("SFXMixer"), -80.0f);
  EXPECT_TRUE(toggles().DisableSFx->activeSelf()) << "the new scene's toggle shows the switched state";
}

TEST_F(AudioSettingsTest, TheLoadingCoverReappliesTheEffectsSettingWithoutFlippingIt) {
  OpenSettings();
  Click("Canvas/UISetting/Window/BtnSound");  // effects off
  // Without this raise the group would already be at -80 and the check below would pass even if
  // ReapplySFX did nothing.
  AudioManager::instance->SetSFXVolume(0.0f);  // something else raised the group meanwhile
  toggles().ReapplySFX(0);
  EXPECT_EQ(Level("SFXMixer"), -80.0f);
  EXPECT_FALSE(AudioManager::instance->isSFX);
  EXPECT_EQ(prefs().GetInt("Status SFX", -1), 0);
}

}  // namespace
