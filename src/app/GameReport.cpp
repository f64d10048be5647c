#include "app/GameReport.h"

#include <nlohmann/json.hpp>

#include "platform/app/App.h"
#include "platform/scene/FieldCodec.h"
#include "screens/UIManager.h"

void AddGameReportSection() {
    platform::App::AddReportSection("game", [] {
        nlohmann::json j = nlohmann::json::object();
        UIManager* ui = UIManager::Instance;
        if (!ui) return j;
        nlohmann::ordered_json state;
        platform::codec::Write(state, ui->currState);
        j["screenState"] = state;
        j["level"] = ui->Level();
        j["cash"] = ui->Cash();
        j["stageGems"] = ui->tempCash;
        j["stageKills"] = ui->tempKill;
        return j;
    });
}
