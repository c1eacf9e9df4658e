// LevelFreeManager: the level catalogue of a ride scene. Its direct children are the levels of the scene's
// mode, all switched off; at the start it switches on the one the player's progress points to, and at the
// finish it completes that level: unlock, reward texts, win panel.
#pragma once

#include <vector>

#include "core/enums.h"
#include "ride/itemlevel.h"

class LevelFreeManager : public engine::Component {
 public:
  static void Describe(engine::FieldTable<LevelFreeManager>& fields);
  std::vector<engine::Ref<Itemlevel>> listLevel;       // free-ride levels in child order
  std::vector<engine::Ref<Itemlevel>> ListLevelStunt;  // stunt levels in child order
  engine::Ref<Itemlevel> itemlevelFree;                // the free-ride level being played
  engine::Ref<Itemlevel> itemLevelStunt;               // the stunt level being played
  MODE _Mode = MODE::FreeMode;                         // this scene's mode, fixed in the scene

  void Awake() override;

  void InitLevel();
  void LoadLevel();
  // Called by the finish; the level is completed 2 s later.
  void CompletedLevel();
  void CompeleteFree();
  void CompeleteStunt();
  void updateReward();
  void EnableHomevsNext();

  // The level being played in this scene's mode; nullptr before LoadLevel or in a mode without levels.
  Itemlevel* CurrentItemlevel() const;
  // Its index among the mode's levels (the stored current level); -1 in a mode without levels.
  int CurrentIndex() const;

 private:
  void Compelete(bool free);
};
