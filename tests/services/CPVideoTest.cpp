/*
 * Tests cross-promotion from the request to the tap: a controller fetches a list of apps from a
 * local HTTP server, stores it in the preferences and picks an app for a video panel on main menu
 * entries. The fixture owns the server, the game world and a link opener that merely records
 * addresses. A typical test sets the server's answer, starts a controller, steps frames until the
 * fetch has ended, and then looks at the panel, the stored list, the fetch count or the analytics
 * file. Tests that want a refused connection point the controller at port 9 of the local machine.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/RegisterComponents.h"
#include "platform/device/UrlOpener.h"
#include "platform/io/Http.h"
#include "platform/io/Prefs.h"
#include "platform/log/Log.h"
#include "platform/loop/Time.h"
#include "platform/render/Texture.h"
#include "platform/render/VideoPlayer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/sdk/WallClock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/CPVideo.h"
#include "services/RegisterServices.h"
#include "services/SDKController.h"
#include "support/HttpTestServer.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::HttpTestServer;
using testing_support::TestWorld;

namespace {

constexpr const char* kPath = "/crosspromotion/serve_ads_video.php";
// The panel has to be the first child of the menu, because Panel() fetches it by index. It starts
// inactive, and "Play" follows it so that a move to the top can be observed. The video player and
// the picture share the object "Video": with the overlay off, the image there is what displays the
// frames.
constexpr const char* kPanel = R"({"name": "Menu", "children": [
    {"name": "CPVideo", "active": false, "components": [
        {"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"},
        {"type": "CPVideo", "videoPlayer": "CPVideo/Video", "gameTitle": "CPVideo/Title",
         "picture": "CPVideo/Video", "button": "CPVideo"}],
     "children": [
        {"name": "Video", "components": [{"type": "RectTransform"}, {"type": "Image"},
                                         {"type": "VideoPlayer", "drawOverlay": false}]},
        {"name": "Title", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
    {"name": "Play", "components": [{"type": "RectTransform"}]}]})";

// Replaces two process-wide settings, the wall clock and the link opener, for the length of one
// test. The destructor has to undo both, since the opener's lambda points into this object and
// would otherwise be called after its end.
class CrossPromotion : public ::testing::Test {
protected:
    CrossPromotion() {
        RegisterAllComponents();
        RegisterServicesComponents();
        WallClock::SetDefault(clock);
        server.SetFile("/a.mp4", std::string(SLOWFIRE_TEST_DATA) + "/video/sample.mp4", "video/mp4");
        server.SetFile("/b.webm", std::string(SLOWFIRE_TEST_DATA) + "/video/sample.webm", "video/webm");
        opened.clear();
        previousOpener = UrlOpener::SetHandler([this](const std::string& url) { opened.push_back(url); });
    }
    ~CrossPromotion() override {
        UrlOpener::SetHandler(previousOpener);
        WallClock::SetDefault(nullptr);
    }

    std::string App(const std::string& title, const std::string& video, const std::string& url) const {
        return nlohmann::json{{"Platform", 1},  {"Package", "com.ornik." + title},
                              {"Title", title}, {"Description", "d"},
                              {"URL", url},     {"VideoURL", video},
                              {"Rating", 5}}
            .dump();
    }
    // Joined as text, not built as a JSON value, so that tests can compare the stored list with
    // the answer character by character.
    std::string TwoApps() const {
        return "[" + App("Alpha", server.Url("/a.mp4"), "https://store.example/alpha") + "," +
               App("Beta", server.Url("/b.webm"), "https://store.example/beta") + "]";
    }
    // With hang set, the server takes the request but leaves it unanswered, which keeps a fetch
    // out for as long as the server runs or until the client's timeout.
    void Answer(int status, std::string body, bool hang = false) {
        server.Set(kPath, {status, std::move(body), "application/json", hang});
    }

    // The controller as the start scene holds it, asking this test's server (or `endpoint`).
    SDKController* Start(const std::string& endpoint = "") {
        sdk = world.GetScene().CreateObject("SDKController")->AddComponent<SDKController>();
        sdk->urlAds = endpoint.empty() ? server.Url(kPath) : endpoint;
        sdk->packageApp = "com.ornik.vantor.slowfire";
        return sdk;
    }
    CPVideo* Panel() {
        SceneObject* menu = world.FromJson(kPanel);
        return menu->Children()[0]->GetComponent<CPVideo>();
    }
    // Checks the condition before each frame and once more after the last. The 2 ms sleep gives
    // network and video work real time to progress: 3000 rounds come to at least 6 s. Conditions
    // may have side effects, such as entering the menu, and these then happen once per round.
    bool FramesUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 3000; ++i) {
            if (done()) return true;
            world.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    int Requests() const { return static_cast<int>(server.Targets().size()); }
    // Reads the file anew on each call. If it does not exist, the first getline fails and the
    // result is empty, which is what a test expecting no event wants.
    std::vector<nlohmann::json> Events(const std::string& name) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(world.DataDir() / "analytics.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            nlohmann::json j = nlohmann::json::parse(line);
            if (j["service"] == "events" && j["event"] == name) out.push_back(j);
        }
        return out;
    }
    static std::string Shown(CPVideo* panel) { return panel->gameTitle.Get()->text; }

    // Members are destroyed in reverse order, so the world goes first and the server is still
    // there while the world shuts down.
    HttpTestServer server;
    std::shared_ptr<ManualWallClock> clock = std::make_shared<ManualWallClock>(1.8e9);
    TestWorld world;
    // Replaced by each Start(). It dangles once the controller's object has been destroyed, until
    // the next Start().
    SDKController* sdk = nullptr;
    std::vector<std::string> opened;
    UrlOpener::Handler previousOpener;
};

TEST_F(CrossPromotion, TheRequestIsTheEndpointThenPkgThenPlt1Unencoded) {
    const std::pair<std::string, std::string> cases[] = {
        {"https://e.example/x.php", "com.a.b"},
        {"http://127.0.0.1:8/p", "name with space&odd=1"},
        {"", ""},
    };
    Start();
    for (const auto& [endpoint, package] : cases) {
        sdk->urlAds = endpoint;
        sdk->packageApp = package;
        // The package goes in as it is: "name with space&odd=1" keeps its space and ampersand, and
        // two empty fields still give "?pkg=&plt=1".
        EXPECT_EQ(sdk->CPRequestUrl(), endpoint + "?pkg=" + package + "&plt=1");
    }
    // The answer and the real address are in place before the first frame is stepped, so the one
    // request checked below carries the real package and not one from the cases.
    Answer(200, "[]");
    sdk->urlAds = server.Url(kPath);
    sdk->packageApp = "com.ornik.vantor.slowfire";
    ASSERT_TRUE(FramesUntil([&] { return sdk->isLoaded; }));
    ASSERT_GE(Requests(), 1);
    EXPECT_EQ(server.Targets()[0], std::string(kPath) + "?pkg=com.ornik.vantor.slowfire&plt=1");
}

TEST_F(CrossPromotion, TheAnswerIsWrappedMappedAndCachedAndTheCacheServesTheNextOfflineStart) {
    Answer(200, TwoApps());
    Start();
    ASSERT_TRUE(FramesUntil([&] { return sdk->isLoaded; }));
    ASSERT_TRUE(sdk->cpApps);
    ASSERT_EQ(sdk->cpApps->Apps().size(), 2u);
    const B_App& a = sdk->cpApps->Apps()[0];
    EXPECT_EQ(a.AppPlatform(), 1);
    EXPECT_EQ(a.AppPackage(), "com.ornik.Alpha");
    EXPECT_EQ(a.AppTitle(), "Alpha");
    EXPECT_EQ(a.AppDescription(), "d");
    EXPECT_EQ(a.AppURL(), "https://store.example/alpha");
    EXPECT_EQ(a.VideoURL, server.Url("/a.mp4"));
    // What is stored is the server's own text put between {"apps": and }, not a list written out
    // again from the parsed apps.
    EXPECT_EQ(world.GetEngine().GetPrefs().GetString("cpvideo"), "{\"apps\":" + TwoApps() + "}");

    // The next start, with the server gone: the cached list is at hand and shown at once.
    world.GetScene().Destroy(&sdk->GetSceneObject());
    world.Frames(1);
    server.Stop();
    CPVideo* panel = Panel();
    Start("http://127.0.0.1:9/crosspromotion");
    ASSERT_TRUE(sdk->cpApps);
    EXPECT_EQ(sdk->cpApps->Apps().size(), 2u);
    // Having a list and having loaded one are separate states: cpApps is filled from the stored
    // copy, while isLoaded waits for a successful fetch in this run.
    EXPECT_FALSE(sdk->isLoaded);
    sdk->ShowCPVideo();
    EXPECT_TRUE(panel->GetSceneObject().ActiveSelf());
    // The pick is random, so either title is right.
    EXPECT_TRUE(Shown(panel) == "Alpha" || Shown(panel) == "Beta");
}

TEST_F(CrossPromotion, AnAnswerWithAByteOrderMarkIsAListLikeAnyOther) {
    Answer(200, "\xEF\xBB\xBF" + TwoApps());
    Start();
    ASSERT_TRUE(FramesUntil([&] { return sdk->isLoaded; }));
    ASSERT_TRUE(sdk->cpApps);
    EXPECT_EQ(sdk->cpApps->Apps().size(), 2u);
    // The mark is gone from the stored text. Left in, it would stand behind {"apps":, where JSON
    // does not allow it, and the next start could not read the list.
    EXPECT_EQ(world.GetEngine().GetPrefs().GetString("cpvideo"), "{\"apps\":" + TwoApps() + "}");
}

// A host that does not answer is asked again only after a wait that doubles with each failure,
// however often the main menu is entered, and never while a fetch is still out.
TEST_F(CrossPromotion, FailedFetchesBackOffAndOneFetchIsOutAtATime) {
    Answer(200, "", true);
    Start();
    std::vector<double> starts{Time::RealTime()};  // the fetch of the start
    // Enters the menu and notes the time only if that really started a fetch, so starts holds one
    // time per fetch and not per entry.
    auto menuEntry = [&] {
        const int before = sdk->CPFetchCount();
        sdk->ShowCPVideo();
        if (sdk->CPFetchCount() > before) starts.push_back(Time::RealTime());
    };
    for (int i = 0; i < 60; ++i) {
        menuEntry();
        world.Frames(1);
    }
    EXPECT_EQ(sdk->CPFetchCount(), 1);
    // May still be 0, because the request need not have reached the server after 60 quick frames.
    EXPECT_LE(Requests(), 1);

    // The hanging fetch fails when the server goes; then the refused ones follow, 5, 10 and
    // 20 s apart.
    sdk->urlAds = "http://127.0.0.1:9/crosspromotion";
    server.Stop();
    const double stopped = Time::RealTime();
    // The comma operator enters the menu first and then tests the count, so there is an entry in
    // every round. Four times are the fetch of the start plus three retries.
    ASSERT_TRUE(FramesUntil([&] { return menuEntry(), starts.size() == 4; }));
    const double waits[] = {5, 10, 20};
    // The first wait counts from the server's stop, because that is when the hanging fetch fails.
    // Refused fetches fail almost at once, so for them the start of the fetch serves as the moment
    // of failure. The third gap, for example, must be at least 20 s and below 21 s.
    const double from[] = {stopped, starts[1], starts[2]};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(starts[i + 1] - from[i], waits[i]);
        EXPECT_LT(starts[i + 1] - from[i], waits[i] + 1);
    }

    // A success ends the wait: the next failure waits 5 s again, not 40.
    world.Frames(30);  // the fourth fetch, refused too
    EXPECT_FALSE(sdk->isLoaded);
    HttpTestServer again;
    again.Set(kPath, {200, "[]", "application/json", false});
    sdk->urlAds = again.Url(kPath);
    // Once the list is loaded the condition is true before menuEntry() is reached, so no further
    // fetch slips in between the success and the change of the answer below.
    ASSERT_TRUE(FramesUntil([&] { return sdk->isLoaded || (menuEntry(), false); }));
    again.Set(kPath, {500, "[]", "application/json", false});
    Panel();
    menuEntry();  // an empty list: each entry with a panel fetches
    // Four fetches before, the successful fifth, and the one just started, which gets the 500. The
    // seventh has to come 5 s after that one.
    ASSERT_EQ(starts.size(), 6u);
    ASSERT_TRUE(FramesUntil([&] { return menuEntry(), starts.size() == 7; }));
    EXPECT_GE(starts[6] - starts[5], 5.0);
    EXPECT_LT(starts[6] - starts[5], 6.0);
}

TEST_F(CrossPromotion, EachPickIsShownOnTwoMainMenuEntriesInARow) {
    Start("http://127.0.0.1:9/none");
    CPVideo* panel = Panel();
    B_Apps list;
    for (const char* title : {"X", "Y"}) list.apps.push_back({1, "p", title, "", "https://s.example", ""});
    // Given by hand, since the address refuses connections: this test is about the picks and not
    // about the fetch.
    sdk->cpApps = list;
    sdk->isLoaded = true;
    std::vector<std::string> shown;
    for (int i = 0; i < 40; ++i) {
        sdk->ShowCPVideo();
        shown.push_back(Shown(panel));
        sdk->HideCPVideo();
    }
    int x = 0;
    // Entries are compared in pairs, 0 with 1, 2 with 3 and so on, so forty entries make twenty
    // picks, and x counts the pairs that showed "X".
    for (size_t i = 0; i < shown.size(); i += 2) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i], shown[i + 1]);
        x += shown[i] == "X";
    }
    EXPECT_EQ(sdk->roll, 40);
    // Fresh picks each time: both apps come up over twenty picks.
    EXPECT_GT(x, 0);
    // With even odds, twenty equal picks in a row would come up about once in half a million runs.
    EXPECT_LT(x, 20);
}

TEST_F(CrossPromotion, ThePanelPlaysTheAppsVideoOverHttpAboveItsSiblingsAndTapsOpenItsLink) {
    Answer(200, "[" + App("Alpha", server.Url("/a.mp4"), "https://store.example/alpha") + "]");
    Start();
    CPVideo* panel = Panel();
    ASSERT_TRUE(FramesUntil([&] { return sdk->isLoaded; }));
    sdk->ShowCPVideo();
    SceneObject& o = panel->GetSceneObject();
    EXPECT_TRUE(o.ActiveSelf());
    const Transform* parent = o.GetTransform().Parent();
    // The last child is drawn above the others. The template puts the panel at index 0 of two, so
    // this holds only if showing it moved it behind "Play".
    EXPECT_EQ(parent->GetChild(parent->ChildCount() - 1), &o.GetTransform());
    EXPECT_EQ(Shown(panel), "Alpha");
    VideoPlayer* video = panel->videoPlayer.Get();
    // Download and decoding take real time, so the test waits for a frame that was actually shown
    // before it looks at the texture.
    ASSERT_TRUE(FramesUntil([&] { return video->FramesShown() > 0; }));
    world.Frames(1);
    EXPECT_EQ(video->GetTexture()->Width(), 320);
    // The picture uses the player's own texture, so new frames appear without being handed over.
    EXPECT_EQ(panel->picture.Get()->sprite, video->GetTexture());

    panel->button.Get()->onClick.Invoke();
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/alpha"});
    const auto clicks = Events("ClickCPVideo");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0]["parameters"]["GameName"], "Alpha");

    sdk->HideCPVideo();
    EXPECT_FALSE(o.ActiveSelf());
    // Hiding has to stop playback as well as deactivate the object, or the video would run on
    // unseen.
    EXPECT_FALSE(video->IsPlaying());
}

TEST_F(CrossPromotion, AnAppWithoutALinkOpensNothingAndSendsNothing) {
    Start("http://127.0.0.1:9/none");
    CPVideo* panel = Panel();
    // The arguments are title, video address and link. Without a link a tap must neither open
    // anything nor be reported as a click.
    panel->Play("Quiet", "", "");
    panel->Clicked();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(Events("ClickCPVideo").empty());
}

TEST_F(CrossPromotion, AVideoAddressThatIsNotOnTheWebIsNotPlayed) {
    Start("http://127.0.0.1:9/none");
    CPVideo* panel = Panel();
    LogCapture log;
    // The file really exists, so playback is refused because of the kind of address and not for
    // want of a video. The panel itself still appears.
    panel->Play("Local", Http::FileUrl(std::string(SLOWFIRE_TEST_DATA) + "/video/sample.mp4"), "https://s.example");
    EXPECT_TRUE(panel->GetSceneObject().ActiveSelf());
    EXPECT_FALSE(panel->videoPlayer.Get()->IsPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not an http(s) address"));
}

TEST_F(CrossPromotion, AFailedFetchIsLoggedAndKeepsTheListAtHand) {
    // A status of 0 is this table's own mark for an unreachable server. The 50 MB body is
    // 52,428,800 spaces in brackets, a valid empty list that is turned away for its length alone.
    // The second list shows why the answer is checked before it is wrapped: wrapped first, it
    // would read {"apps":[], "apps":[...]}, which a parser may accept.
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool hang;
        const char* logged;
    } cases[] = {
        {"server error", 500, "[]", false, "failed"},
        {"garbage", 200, "{\"apps\": oops", false, "not a list of apps"},
        {"an object", 200, "{\"Title\": \"A\"}", false, "not a list of apps"},
        {"wrong types", 200, "[{\"Platform\": \"one\", \"Title\": 3}]", false, "not a list of apps"},
        // Text that only reads as a list once spliced into an object is no answer either.
        {"a second list after the first", 200, "[], \"apps\": [" + App("Spliced", "", "") + "]", false,
         "not a list of apps"},
        {"text after the list", 200, "[" + App("Spliced", "", "") + "]}, {\"x\": 1", false, "not a list of apps"},
        {"50 MB", 200, "[" + std::string(50u << 20, ' ') + "]", false, "too long"},
        {"hanging", 200, "", true, "failed"},
        {"unreachable", 0, "", false, "failed"},
    };
    // Short timeouts let the hanging case fail while FramesUntil is still looping.
    world.GetEngine().GetHttp().SetTimeouts(1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cached = "{\"apps\":[" + App("Cached", "", "") + "]}";
        world.GetEngine().GetPrefs().SetString("cpvideo", cached);
        Answer(c.status, c.body, c.hang);
        // Created before the controller, so that no warning of its fetch is missed.
        LogCapture log;
        Start(c.status == 0 ? "http://127.0.0.1:9/crosspromotion" : "");
        int frames = 0;
        // The game goes on while the request is out: frames keep coming.
        ASSERT_TRUE(FramesUntil([&] { return ++frames, log.Contains(LogLevel::Warning, c.logged); }));
        // A fetch that blocked the game loop would leave only a few frames by the time the warning
        // appears.
        if (c.hang) {
            EXPECT_GT(frames, 10);
        }
        EXPECT_FALSE(sdk->isLoaded);
        ASSERT_TRUE(sdk->cpApps);
        ASSERT_EQ(sdk->cpApps->Apps().size(), 1u);
        EXPECT_EQ(sdk->cpApps->Apps()[0].Title, "Cached");
        EXPECT_EQ(world.GetEngine().GetPrefs().GetString("cpvideo"), cached);
        // Each case gets a new controller, so the wait after one failure does not hold up the
        // fetch of the next.
        world.GetScene().Destroy(&sdk->GetSceneObject());
        world.Frames(1);
    }
}

TEST_F(CrossPromotion, WithNoListOrAnEmptyOneThePanelStaysHiddenAndEachMenuEntryFetchesAgain) {
    // A cache that does not read counts as none.
    world.GetEngine().GetPrefs().SetString("cpvideo", "{\"apps\": [oops");
    LogCapture log;
    Start("http://127.0.0.1:9/crosspromotion");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cached cross-promotion list is unreadable"));
    CPVideo* panel = Panel();
    ASSERT_TRUE(FramesUntil([&] { return log.Contains(LogLevel::Warning, "failed"); }));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);  // the unreadable cache only: no network is no error
    EXPECT_FALSE(sdk->cpApps);
    const int fetches = sdk->CPFetchCount();
    sdk->ShowCPVideo();
    EXPECT_FALSE(panel->GetSceneObject().ActiveSelf());
    EXPECT_EQ(sdk->CPFetchCount(), fetches);  // not yet: a failed fetch is followed after a wait
    // Just past the first wait. One entry now starts exactly one fetch.
    world.GetEngine().RunGameSeconds(SDKController::kCpRetryFirstSeconds + 0.1);
    sdk->ShowCPVideo();
    EXPECT_EQ(sdk->CPFetchCount(), fetches + 1);

    Answer(200, "[]");
    sdk->urlAds = server.Url(kPath);
    // The loaded check comes first, so LoadCPVideo() is not called again after the success. The
    // calls before that have no effect until the second wait is over, which is twice the first.
    ASSERT_TRUE(FramesUntil([&] {
        if (sdk->isLoaded) return true;
        sdk->LoadCPVideo();  // starts once the second failure's wait has run out
        return false;
    }));
    EXPECT_EQ(world.GetEngine().GetPrefs().GetString("cpvideo"), "{\"apps\":[]}");
    // An empty list is a valid answer: it is stored and sets isLoaded, and no wait follows. The
    // entry below therefore fetches at once, unlike the one right after the failed fetch.
    const int afterEmpty = sdk->CPFetchCount();
    sdk->ShowCPVideo();
    EXPECT_FALSE(panel->GetSceneObject().ActiveSelf());
    EXPECT_EQ(sdk->CPFetchCount(), afterEmpty + 1);
}

}  // namespace
