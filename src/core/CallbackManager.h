#pragma once
// The game's event hub: how news travels up the stack. A layer raises an event here and the
// layers above subscribe, so nothing below ever calls into a layer above it. Every raise is
// synchronous: the subscribers run, in subscription order, before Raise returns, so the order
// of effects is the one a direct call would give.
#include <string>
#include <vector>

#include "core/Event.h"
#include "core/SceneSingleton.h"

class Player;
class Enemy;
class Bullet;

namespace platform {
class Task;
enum class HouseAdKind : int;
}  // namespace platform

class CallbackManager : public SceneSingleton<CallbackManager> {
public:
    // Combat: hits and kills.
    Event<Player*> OnPlayerKilled;
    Event<Enemy*> OnEnemyKilled;  // an enemy's health ran out during play (its gems count)
    Event<Player*, Bullet*> OnPlayerHit;
    Event<Enemy*, Bullet*> OnEnemyHit;
    Event<bool> OnHitEffect;              // an enemy took a hit; true on the head (hit overlay)
    Event<Enemy*> OnEnemyBlasted;         // an explosion caught an enemy (its gems count)
    Event<int> OnReload;                  // a weapon set refilled its magazine to this many rounds
    Event<> OnLaserOnEnemy;               // the laser sight lies on an enemy this frame
    Event<> OnAimEnded;                   // an aim window closed: the laser is off
    Event<> OnBossCelebrated;             // the boss celebration ended: the stage is won
    Event<Player*> OnPlayerStarted;       // a character came into play and wants its saved weapon
    Event<int> OnShot;                    // the character fired; the ammunition it had before the shot
    Event<Enemy*, Bullet*> OnEnemyFired;  // an enemy's shot left its gun towards the character

    // Scripting: what trigger zones ask of the game flow.
    Event<float, float> OnTimeScaleSlide;  // slide the time scale: (seconds of scaled time, target)
    Event<> OnStartZone;                   // START_GAME: stand the character at the start
    Event<> OnFinishZone;                  // FINISH_GAME: the stage ends (offer or win)

    // Flow: the stage and the run, for the screens.
    Event<int> OnStageLoading;  // a stage load began for this level
    Event<int> OnStageLoaded;   // the stage of this level is built and the character stands
    Event<> OnGameWon;
    Event<> OnGameLost;
    Event<> OnInGameShop;                      // the airdrop ending began; the HUD makes way
    Event<> OnOfferDue;                        // the crate has landed: show the offer, or finish the stage
    Event<const std::string&> OnStageAborted;  // the stage could not be built or ran past its limit (why)
    // Start-up: subscribers append the tasks start-up must run, in order, before the content.
    Event<std::vector<platform::Task>&> OnPreload;
    Event<> OnServicesReady;    // content and sound tables are loaded
    Event<> OnLoadingComplete;  // start-up is over

    // Services: the house ads' full-screen screens. A subscriber puts the ad up and answers
    // through AdsManager::CloseHouseAd (closed, or played to the end) or FailHouseAd.
    Event<platform::HouseAdKind> OnHouseAdShow;
    Event<platform::HouseAdKind> OnHouseAdHide;  // the ad ended by itself (failed): take its screen down

    void PlayerKilled(Player* player) { OnPlayerKilled.Raise(player); }
    void EnemyKilled(Enemy* enemy) { OnEnemyKilled.Raise(enemy); }
    void PlayerHit(Player* player, Bullet* bullet) { OnPlayerHit.Raise(player, bullet); }
    void EnemyHit(Enemy* enemy, Bullet* bullet) { OnEnemyHit.Raise(enemy, bullet); }
};
