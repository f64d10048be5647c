#pragma once
// The autoplay bot: plays as a person would, through the screens and the pointer. It taps the
// main menu's play button once the stage stands, taps while an aim window is open and the
// laser lies on a living enemy, goes on past the in-stage offer, taps the end screen's button,
// (when told to shop) buys and equips the cheapest affordable item after a win through the
// shop's tabs, cards and buy button,
// prints and records each stage's outcome, and quits after the last stage asked for. The
// first stage is set as the saved level before start-up (SetStartLevel).
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/render/DrawStatistics.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Button;
}
class Bullet;
class Enemy;
class GameManager;
class LaserAim;
class RunState;
class UIManager;

struct StageResult {
    int stage = 0;
    std::string result;  // "WIN", "LOSE", "TIMEOUT" (the run never ended) or "ERROR" (the stage did not build)
    int kills = 0;
    int gems = 0;
    double gameSeconds = 0;
    int taps = 0;
    // When the bot pressed PLAY: the character stood (ragdoll off, animator on, hips up).
    bool startStanding = false;
    int shots = 0;       // projectiles the character fired
    int hits = 0;        // of them, hits on enemies
    std::string bought;  // with shopping on: the catalogue id bought after this stage ("" none)
    int missed = 0;      // of the shots, those the bot sent off the enemy (--bot-miss)
    // The closest call, in game seconds: over the enemy shots of this stage that did not hit the
    // character, the smallest time from the shot leaving the enemy's gun to the moment it passed
    // nearest the character's neck (where the hit test would have caught it). -1: no shot was dodged.
    double closestCall = -1;
    bool shotDown = false;  // an enemy shot hit the character (how every lost stage should end)
    // The aim windows of the stage in order, as game seconds since PLAY was pressed.
    struct Window {
        double start = 0, end = 0;
    };
    std::vector<Window> aimWindows;
    // The longest real-time stretch without an open aim window, in real seconds: from PLAY to
    // the first window, between windows, and from the last window to the end of the run.
    double longestQuiet = 0;
    // Real seconds the laser lay on a living enemy or a live explosive during the first aim
    // window (0: it never did, or there was no window).
    double firstAimOnTarget = 0;
    // The enemy whose shot brought the character down, from the character's point of view:
    // ahead of it (where it runs) or behind, and how far, in units in the x-y plane.
    // killedSide "" when no enemy shot hit.
    std::string killedSide;
    double killedDistance = 0;
    // The mesh draws of the stage's frames, from PLAY to its end: in the view and into the
    // shadow map, per frame. Reported apart from the stage's outcome (the "render" section).
    platform::DrawStatistics draws;
};

class Autoplay : public platform::Component {
public:
    int stageFirst = 0;            // 0: start at the saved level
    int stageLast = 0;             // 0: one stage
    bool neverTap = false;         // press the buttons, never shoot
    double reactionSeconds = 0.2;  // real seconds the laser must lie on a living enemy before a tap
    double missRate = 0;           // probability (0..1) that a shot of the bot goes off the enemy
    uint64_t missSeed = 1;         // seeds the bot's own draws (the run's --seed), apart from the game's
    bool shop = false;             // after each win: buy and equip the cheapest affordable item in the shop
    std::vector<StageResult> results;

    // Writes `level` as the saved level of the current engine's store (before the screen
    // layer loads the record).
    static void SetStartLevel(int level);

    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    // The report's "stages" section of the running bot, if there is one.
    static std::vector<StageResult> ReportedResults();
    // A stage of the bot's run ended as ERROR (the process then exits with a failure status).
    static bool AnyStageErrored();
    // This stage's closest call so far, in game seconds (StageResult::closestCall); -1: none.
    double ClosestCall() const;

private:
    // Update's steps. The hub's news the bot keeps count of, subscribed once.
    void SubscribeToHub();
    // The win or lose screen, the in-stage offer: true while one is up (the step handled it).
    bool StepEndScreen(UIManager& ui);
    bool StepOffer(UIManager& ui);
    // Starts the next stage (or the shop visit) once the character stands behind the menu.
    void StepMainMenu(UIManager& ui, GameManager& gm, RunState& run);
    // The counts a stage's result is made of, zeroed as it starts.
    void BeginStageCounts();
    // Taps when the laser has lain on an enemy (or a live explosive) long enough.
    void StepGameplay();
    bool LaserOnEnemy() const;
    LaserAim* Laser() const;
    // Each shot draws once: a miss turns it away from where the laser points.
    void OnShot();
    // Follows the enemy shots in flight: the nearest each comes to the character, and when.
    void TrackEnemyShots();
    // The character stands ready for a run: no ragdoll joint, its capsule on, the animator
    // enabled, the hips well above the feet.
    static bool CharacterStanding();
    // A tap at the button's centre through the input queue; false when it is not pressable.
    bool TapButton(platform::Button* button);
    // Appends this stage's result with the counts so far.
    const StageResult& Record(const std::string& result);
    void RecordEnd(bool won);
    // The first stage to play, once: the one asked for, else the saved level.
    void Begin(int savedLevel);
    // A stage that ended without a result: recorded, and the bot goes on with the next one.
    void OnStageAborted(const std::string& reason);
    // After the last stage asked for: the summary line and the end of the run.
    bool FinishedAll();
    bool started_ = false;
    bool ended_ = false;  // this stage's end was recorded and its button tapped
    int stage_ = 0;
    int taps_ = 0;
    double stageStart_ = 0;
    double lastTap_ = -1;
    int waitFrames_ = 0;
    int standingFrames_ = 0;
    int offerFrames_ = 0;
    int endFrames_ = 0;  // frames an end screen has been up before its button is pressed
    bool startStanding_ = false;
    // The last tap was for an explosive; the round it fired, while that round exists.
    bool tapAtExplosive_ = false;
    platform::Ref<Bullet> explosiveRound_;
    double onEnemySince_ = -1;  // real time the laser came onto a living enemy (-1: it is not)
    int shots_ = 0;
    int hits_ = 0;
    // The projectiles that hit this stage (handles: a freed projectile's address is reused).
    std::vector<platform::Ref<Bullet>> hitBy_;
    bool subscribed_ = false;
    // Shopping: one visit to the shop is due after a win; buying_ is the card whose purchase
    // was pressed (-1 none), shopFrames_ the frames spent in the shop this visit.
    void ShopStep();
    void LeaveShop();
    bool shopDue_ = false;
    int buying_ = -1;
    int shopFrames_ = 0;
    int missed_ = 0;
    bool shotDown_ = false;
    std::mt19937_64 missDraws_;
    bool missSeeded_ = false;
    struct EnemyShot {
        platform::Ref<Bullet> bullet;
        double fired = 0;       // game time the shot left the gun
        double nearest = 1e30;  // smallest distance to the character's neck so far, in units
        double nearestAt = 0;   // game time of that distance
        bool passed = false;    // the distance has grown again since: the shot went by
        bool hit = false;       // it hit the character
        platform::Ref<Enemy> shooter;
    };
    std::vector<EnemyShot> enemyShots_;
    // Pacing: the aim windows seen this stage, the real time the last quiet stretch began, the
    // longest so far, and how long the laser lay on a target in the first window.
    void TrackWindows();
    bool inStage_ = false;     // between PLAY and the end of the run
    bool wasPlaying_ = false;  // the run was on at the last frame
    bool windowOpen_ = false;
    double quietSince_ = 0;     // real time
    double longestQuiet_ = 0;   // real seconds
    double lastFrameReal_ = 0;  // real time of the last tracked frame
    double firstOnTarget_ = 0;  // real seconds
    std::vector<StageResult::Window> windows_;
    std::string killedSide_;
    double killedDistance_ = 0;
};
