/*
 * Turns the state of the running game and the bot's stage results into JSON sections of the
 * platform's report. AddGameReportSection hands one builder function per section to platform::App;
 * each builder reads the singletons or the bot's results at the moment it is called and keeps
 * nothing between calls. A missing manager is not an error: its section comes out as an empty
 * object, an empty list or a zero count. The stage and render sections read the same bot results,
 * so their entries match by stage number.
 */
#include "app/GameReport.h"

#include "app/Autoplay.h"
#include "combat/Player.h"
#include "combat/RunState.h"
#include "platform/scene/Transform.h"

#include <nlohmann/json.hpp>
#include <variant>

#include "content/SoundManager.h"
#include "platform/app/App.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/FieldCodec.h"
#include "screens/UIManager.h"
#include "services/SDKController.h"

namespace {

// Without a UIManager the result is {}, even if a RunState with a character exists, since the
// early return comes before that part.
nlohmann::json GameSection() {
    nlohmann::json j = nlohmann::json::object();
    UIManager* ui = UIManager::Instance();
    if (!ui) return j;
    // The codec writes into an ordered_json, which is a different type from json; the assignment
    // below converts it.
    nlohmann::ordered_json state;
    platform::codec::Write(state, ui->currState);
    j["screenState"] = state;
    j["level"] = ui->Level();
    j["cash"] = ui->Cash();
    j["stageGems"] = ui->tempCash;
    j["stageKills"] = ui->tempKill;
    j["levelSelected"] = ui->levelSelected;
    j["isStageSelect"] = ui->isStageSelect;
    j["owned"] = ui->CollectedSkin();
    j["equippedOutfit"] = ui->EquippedOutfit();
    j["equippedWeapon"] = ui->EquippedWeapon();
    j["settings"] = {{"sound", ui->Data().sound}, {"music", ui->Data().music}, {"vibrate", ui->Data().vibrate}};
    // What the player hears: the two sources as the switches left them.
    if (SoundManager* sm = SoundManager::Instance()) {
        // A missing source leaves its key out, so a reader must tell an absent "music" from one
        // that is muted.
        if (platform::AudioSource* bgm = sm->audioSourceBGM.Get())
            j["music"] = {{"muted", bgm->mute}, {"playing", bgm->IsPlaying()}};
        if (platform::AudioSource* sfx = sm->audioSourceSFX.Get()) j["soundMuted"] = sfx->mute;
    }
    if (RunState* run = RunState::Instance())
        if (Player* p = run->player.Get()) {
            const platform::Vec3 at = p->GetTransform().Position();
            j["character"] = {
                {"active", p->GetSceneObject().ActiveInHierarchy()}, {"x", at.x}, {"y", at.y}, {"z", at.z}};
        }
    return j;
}

nlohmann::json StatesSection() {
    nlohmann::json list = nlohmann::json::array();
    if (UIManager* ui = UIManager::Instance())
        for (const UIManager::StateEntry& e : ui->stateLog)
            list.push_back({{"state", UIStateName(e.state)}, {"realTime", e.realTime}});
    return list;
}

nlohmann::json StatesDroppedSection() {
    UIManager* ui = UIManager::Instance();
    return nlohmann::json(ui ? ui->stateLog.Dropped() : 0);
}

// The list comes from one source, never a mix: an existing SDKController wins even when its log is
// empty, and the UIManager's entries are the fallback. Fallback entries carry no "service" key.
nlohmann::json EventsSection() {
    nlohmann::json list = nlohmann::json::array();
    if (SDKController* sdk = SDKController::Existing()) {
        for (const SDKController::SentEvent& e : sdk->sent) {
            nlohmann::json value;
            // The generic lambda takes whichever alternative the variant holds, so a number stays
            // a JSON number and a string a string.
            std::visit([&](const auto& v) { value = v; }, e.value);
            list.push_back({{"service", e.service}, {"name", e.name}, {"parameter", e.parameter}, {"value", value}});
        }
    } else if (UIManager* ui = UIManager::Instance()) {
        for (const UIManager::AnalyticEvent& e : ui->analytics)
            list.push_back({{"name", e.name}, {"parameter", e.parameter}, {"value", e.value}});
    }
    return list;
}

// Must choose its source in the same order as EventsSection, or the count would describe a
// different log from the one listed.
nlohmann::json EventsDroppedSection() {
    if (SDKController* sdk = SDKController::Existing()) return nlohmann::json(sdk->sent.Dropped());
    UIManager* ui = UIManager::Instance();
    return nlohmann::json(ui ? ui->analytics.Dropped() : 0);
}

nlohmann::json StagesSection() {
    nlohmann::json list = nlohmann::json::array();
    for (const StageResult& r : Autoplay::ReportedResults()) {
        // The -1 that marks no dodged shot becomes null, while a closest call of 0 stays a number.
        list.push_back({{"stage", r.stage},
                        {"result", r.result},
                        {"kills", r.kills},
                        {"gems", r.gems},
                        {"gameSeconds", r.gameSeconds},
                        {"taps", r.taps},
                        {"startStanding", r.startStanding},
                        {"shots", r.shots},
                        {"hits", r.hits},
                        {"missed", r.missed},
                        {"shotDown", r.shotDown},
                        {"closestCall", r.closestCall < 0 ? nlohmann::json(nullptr) : nlohmann::json(r.closestCall)}});
        nlohmann::json windows = nlohmann::json::array();
        // Two numbers in braces make a JSON array, so a window from 1.5 to 2.25 is written as
        // [1.5, 2.25].
        for (const StageResult::Window& w : r.aimWindows) windows.push_back({w.start, w.end});
        list.back()["aimWindows"] = windows;
        list.back()["longestQuiet"] = r.longestQuiet;
        list.back()["firstAimOnTarget"] = r.firstAimOnTarget;
        list.back()["killedBy"] = r.killedSide.empty()
                                      ? nlohmann::json(nullptr)
                                      : nlohmann::json{{"side", r.killedSide}, {"distance", r.killedDistance}};
        // Unlike "killedBy", which is null when empty, "bought" is left out when nothing was
        // bought.
        if (!r.bought.empty()) list.back()["bought"] = r.bought;
    }
    return list;
}

// Mesh draws per frame of each stage, in the view and into the shadow map; kept out of the
// stages' outcomes, which are the same headless and in a window.
nlohmann::json RenderSection() {
    nlohmann::json stages = nlohmann::json::array();
    for (const StageResult& r : Autoplay::ReportedResults()) {
        const platform::DrawStatistics& d = r.draws;
        stages.push_back({{"stage", r.stage},
                          {"frames", d.frames},
                          {"viewDraws", {{"mean", d.ViewMean()}, {"max", d.viewMax}}},
                          {"shadowDraws", {{"mean", d.ShadowMean()}, {"max", d.shadowMax}}}});
    }
    return {{"stages", stages}};
}

}  // namespace

void AddGameReportSection() {
    platform::App::AddReportSection("game", GameSection);
    platform::App::AddReportSection("states", StatesSection);
    platform::App::AddReportSection("statesDropped", StatesDroppedSection);
    platform::App::AddReportSection("events", EventsSection);
    platform::App::AddReportSection("eventsDropped", EventsDroppedSection);
    platform::App::AddReportSection("stages", StagesSection);
    platform::App::AddReportSection("render", RenderSection);
}
