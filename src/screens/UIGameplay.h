#pragma once
// The HUD of a running stage: the pause button, the row of magazine icons and the row of
// checkpoint marks. Icons and marks are created only when a larger count than ever before is
// needed and are shown and hidden afterwards. The row holds at most MAX_ROW_ICONS icons; a
// larger magazine also shows its rounds left as a count.
#include <memory>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Animator;
class Button;
class FieldSink;
class Text;
class Texture;
class Transform;
}  // namespace platform

class UIBullet;
class UICheckpoint;

class UIGameplay : public platform::Component {
public:
    static constexpr const char* BULLET_PATH = "Prefabs/UI/UIBullet";
    static constexpr const char* CHECKPOINT_PATH = "Prefabs/UI/UICheckpoint";
    // Icons the magazine row draws: its 1000 px hold 14 icons of 56 px with 14 px between.
    // Icon i stands for round i; rounds past the row are in the count only.
    static constexpr int MAX_ROW_ICONS = 14;

    platform::Ref<platform::Animator> anim;        // the HUD's; "Exit"
    platform::Ref<platform::Animator> bulletAnim;  // the magazine row's; "EnterBulletHolder", "ExitBulletHolder"
    platform::Ref<platform::Button> pause;
    std::vector<platform::Ref<UIBullet>> bulletHolder;          // icons in order; never shrinks
    std::vector<platform::Ref<UICheckpoint>> checkpointHolder;  // marks in order; never shrinks
    platform::Ref<platform::Transform> bulletParent;            // hiding it hides the magazine
    platform::Ref<platform::Transform> checkpointParent;
    // "x N", the rounds left, shown while the magazine is larger than the row; may be unset.
    platform::Ref<platform::Text> bulletCount;
    // "KILLS N", the stage's kills so far; may be unset.
    platform::Ref<platform::Text> killCount;
    // Icon look per weapon kind: 0 gun, 1 throwable, 2 melee.
    std::vector<std::shared_ptr<platform::Texture>> ammoHolderCollector;

    static void Fields(platform::FieldSink& f);
    void Init();
    // Pauses a running stage (refused when none runs or the in-stage offer is open).
    void Pause();
    void ResetUIGameplay();
    // Sizes the row to a magazine of bulletNeeded rounds (at most MAX_ROW_ICONS icons).
    void UISpawnBullet(int bulletNeeded, bool reset);
    // The count beside a magazine larger than the row: `rounds` left.
    void ShowRounds(int rounds);
    // Shows the count exactly while the magazine is larger than the row and the row is shown.
    void RefreshRoundCount();
    // currBullet: the ammunition before the shot.
    void UIShootBullet(int currBullet);
    // The kill counter: `kills` in the stage so far.
    void ShowKills(int kills);
    void SpawnBulletHolder();
    void HideBulletHolder();
    void UISpawnCheckpoint(int checkpointNeeded);
    void UICheckpointBullet(int currCheckpoint);

private:
    int magazine_ = 0;  // rounds of the magazine the row was last sized to
    int rounds_ = 0;    // rounds left, as the count shows them
};
