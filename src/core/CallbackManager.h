#pragma once
// The hit and kill event hub. Projectiles raise hits here; the game manager subscribes once
// and turns them into damage, sound or the end of the run.
#include "core/Event.h"
#include "core/SceneSingleton.h"

class Player;
class Enemy;
class Bullet;

class CallbackManager : public SceneSingleton<CallbackManager> {
public:
    Event<Player*> OnPlayerKilled;
    Event<Enemy*> OnEnemyKilled;
    Event<Player*, Bullet*> OnPlayerHit;
    Event<Enemy*, Bullet*> OnEnemyHit;

    void PlayerKilled(Player* player) { OnPlayerKilled.Raise(player); }
    void EnemyKilled(Enemy* enemy) { OnEnemyKilled.Raise(enemy); }
    void PlayerHit(Player* player, Bullet* bullet) { OnPlayerHit.Raise(player, bullet); }
    void EnemyHit(Enemy* enemy, Bullet* bullet) { OnEnemyHit.Raise(enemy, bullet); }
};
