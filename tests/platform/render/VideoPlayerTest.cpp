/*
 * Plays small sample videos from disk and from local servers, and checks the pictures, the counts,
 * the overlay and the errors. Game time is virtual while decoding takes real time, so tests step
 * frames with short sleeps until a condition holds and do not expect a picture after a fixed
 * number of frames. A picture ends up either shown or dropped, so the two counts together must
 * equal the pictures in the video. A failure ends playback, leaves an error text on the player and
 * writes it to the log. Two tests use the decoder directly, without a player.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/io/Http.h"
#include "platform/log/Log.h"
#include "platform/render/RegisterRender.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/render/VideoPlayer.h"
#include "platform/render/VideoPlayerDecoder.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "support/HttpTestServer.h"
#include "support/TestWorld.h"
#include "support/TlsTestServer.h"

using namespace platform;
using testing_support::HttpTestServer;
using testing_support::TestWorld;

namespace {

const std::string kVideoDir = std::string(SLOWFIRE_TEST_DATA) + "/video/";
constexpr int kSampleFrames = 45;  // 3 s at 15 frames per second, 320 x 180

struct VideoTest : ::testing::Test {
    VideoTest() { RegisterRenderComponents(); }

    // Playback does not start here, so a test can still change fields before it calls Play. The
    // overlay test's pixel bounds come from this rect.
    VideoPlayer* Make(const std::string& url, bool loop) {
        SceneObject* o = world.Create("Video");
        auto* v = o->AddComponent<VideoPlayer>();
        v->url = url;
        v->isLooping = loop;
        v->viewportRect = {0.25f, 0.5f, 0.5f, 0.25f};
        return v;
    }
    // Frames (each 1/30 s on the virtual clock) until `done`, giving the decoder real time in
    // between; false when it never happens within a generous real-time bound.
    bool FramesUntil(const std::function<bool()>& done) {
        // The condition is asked before each step, so one that already holds costs no frame, and
        // once more after the last. The 4000 rounds allow at least 8 s of real time and about 133
        // s of game time.
        for (int i = 0; i < 4000; ++i) {
            if (done()) return true;
            world.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    const RenderFrame& Frame() { return world.GetEngine().GetSystem<RenderSystem>().LastFrame(); }

    TestWorld world;
};

std::array<int, 3> Pixel(const Texture& t, int x, int y) {
    // Four bytes a pixel, rows packed without padding; the fourth byte is left out. In a picture
    // 320 wide, (20, 40) starts at (40 * 320 + 20) * 4 = 51280. The caller keeps x and y inside
    // the picture.
    const size_t i = (static_cast<size_t>(y) * t.Width() + x) * 4;
    return {t.Pixels()[i], t.Pixels()[i + 1], t.Pixels()[i + 2]};
}

void ExpectNear(std::array<int, 3> got, std::array<int, 3> want) {
    // Lossy compression and colour conversion shift the values a little, so 191 accepts 167 to
    // 215.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 24) << "channel " << c;
}

TEST_F(VideoTest, DecodesTheSampleVideosFromFilesAndOverHttp) {
    HttpTestServer server;
    ASSERT_TRUE(server.Running());
    server.SetFile("/sample.mp4", kVideoDir + "sample.mp4", "video/mp4");
    server.SetFile("/sample.webm", kVideoDir + "sample.webm", "video/webm");
    const std::string cases[] = {Http::FileUrl(kVideoDir + "sample.mp4"), Http::FileUrl(kVideoDir + "sample.webm"),
                                 server.Url("/sample.mp4"), server.Url("/sample.webm")};
    for (const std::string& url : cases) {
        SCOPED_TRACE(url);
        VideoPlayer* v = Make(url, false);
        v->Play();
        ASSERT_TRUE(FramesUntil([&] { return v->FramesShown() >= 3; }));
        // The reference is used until playback ends, so later pictures must arrive in this same
        // texture. That is why the early pixels are copied before they are compared.
        const Texture& t = *v->GetTexture();
        ASSERT_EQ(t.Width(), 320);
        ASSERT_EQ(t.Height(), 180);
        // The colour bars: light grey on the left, blue on the right, rows top first.
        ExpectNear(Pixel(t, 20, 40), {191, 191, 191});
        ExpectNear(Pixel(t, 300, 40), {0, 0, 191});
        // The white box slides along the bottom, so pictures follow one another.
        const std::vector<uint8_t> early = t.Pixels();
        const uint64_t version = t.Version();
        ASSERT_TRUE(FramesUntil([&] { return !v->IsPlaying(); }));
        EXPECT_GT(t.Version(), version);
        EXPECT_NE(t.Pixels(), early);
        // Played to its end: every picture was shown or skipped, once.
        EXPECT_EQ(v->FramesShown() + v->FramesDropped(), kSampleFrames);
        EXPECT_TRUE(v->Error().empty());
        world.GetScene().Destroy(&v->GetSceneObject());
        world.Frames(1);
    }
}

// Pictures narrower than the scaler's vector blocks once had it write past their end.
TEST_F(VideoTest, TinyPicturesOfAnyWidthDecodeWhole) {
    const struct {
        const char* file;
        int width, height;
    } cases[] = {{"tiny-2x2.mp4", 2, 2},     {"tiny-4x4.mp4", 4, 4},     {"tiny-6x6.mp4", 6, 6},
                 {"tiny-10x10.mp4", 10, 10}, {"tiny-14x14.mp4", 14, 14}, {"tiny-30x30.mp4", 30, 30},
                 {"tiny-3x3.webm", 3, 3},    {"tiny-7x5.webm", 7, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        VideoPlayer* v = Make(Http::FileUrl(kVideoDir + c.file), false);
        v->Play();
        ASSERT_TRUE(FramesUntil([&] { return !v->IsPlaying(); }));
        EXPECT_EQ(v->Error(), "");
        // Each clip has five pictures. How many are shown depends on decoding speed, so only the
        // sum is fixed; the last picture stays in the texture for the checks below.
        EXPECT_EQ(v->FramesShown() + v->FramesDropped(), 5);
        const Texture& t = *v->GetTexture();
        ASSERT_EQ(t.Width(), c.width);
        ASSERT_EQ(t.Height(), c.height);
        ASSERT_EQ(t.Pixels().size(), static_cast<size_t>(c.width) * c.height * 4);
        // One solid colour (0xC02040) from corner to corner: no row is shifted or cut.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) ExpectNear(Pixel(t, x, y), {192, 32, 64});
        world.GetScene().Destroy(&v->GetSceneObject());
        world.Frames(1);
    }
}

TEST_F(VideoTest, ALoopingVideoStartsOverAndAPlayAfterStopStartsFromTheBeginning) {
    VideoPlayer* v = Make(Http::FileUrl(kVideoDir + "sample.webm"), true);
    v->Play();
    // The counts run on across loops, so more than 90 pictures means that a third pass has begun.
    ASSERT_TRUE(FramesUntil([&] { return v->FramesShown() + v->FramesDropped() > 2 * kSampleFrames; }));
    EXPECT_TRUE(v->IsPlaying());
    v->Stop();
    EXPECT_FALSE(v->IsPlaying());
    world.Frames(3);
    EXPECT_EQ(v->GetTexture()->Width(), 320);  // the last picture stays after a stop
    v->Play();
    // No frame has run since Play, so the call itself must reset the count and empty the texture.
    EXPECT_EQ(v->FramesShown(), 0);
    EXPECT_EQ(v->GetTexture()->Width(), 0);  // and goes when the next video starts
    ASSERT_TRUE(FramesUntil([&] { return v->FramesShown() > 0; }));
    EXPECT_TRUE(v->IsPlaying());
}

TEST_F(VideoTest, ASlowGameSkipsPicturesInsteadOfFallingBehind) {
    VideoPlayer* v = Make(Http::FileUrl(kVideoDir + "sample.mp4"), false);
    // A frame covers 15 / 4 = 3.75 pictures but can show only one, so of the 45 about 12 are shown
    // and the rest dropped.
    world.GetEngine().SetVirtualFrameSeconds(0.25);  // 4 frames a second against the video's 15
    v->Play();
    ASSERT_TRUE(FramesUntil([&] { return !v->IsPlaying(); }));
    EXPECT_GT(v->FramesDropped(), v->FramesShown());
    EXPECT_EQ(v->FramesShown() + v->FramesDropped(), kSampleFrames);
}

TEST_F(VideoTest, AnUnplayableUrlIsLoggedAndStopsThePlayer) {
    HttpTestServer server;
    ASSERT_TRUE(server.Running());
    server.Set("/page.mp4", {200, std::string(20000, 'x') + "<html>not a video</html>", "video/mp4", false});
    server.Set("/broken.mp4", {500, "server error", "text/plain", false});
    // This server runs just long enough to get a port; once it is stopped, a connection to its
    // address is refused.
    HttpTestServer closed;
    const std::string refused = closed.Url("/v.mp4");
    closed.Stop();
    const std::string text = world.DataDir().string() + "/notes.webm";
    std::ofstream(text) << "plain words, no pictures";
    // The samples cut off before their first picture is whole.
    auto cut = [&](const std::string& name, size_t bytes) {
        // The sample must be at least this many bytes long, or the rest of the copy would be
        // zeros. The unnamed output stream closes at the end of its statement, so the copy is
        // complete before its address is returned.
        std::ifstream in(kVideoDir + name, std::ios::binary);
        std::string head(bytes, '\0');
        in.read(head.data(), static_cast<std::streamsize>(bytes));
        const std::string path = world.DataDir().string() + "/cut-" + name;
        std::ofstream(path, std::ios::binary) << head;
        return Http::FileUrl(path);
    };
    struct Case {
        std::string url;
        std::string because;
    } cases[] = {
        {server.Url("/page.mp4"), "not a video"},
        {Http::FileUrl(text), "not a video"},
        {cut("sample.mp4", 1500), "cannot play"},
        {cut("sample.webm", 700), "cannot play"},
        {server.Url("/broken.mp4"), "cannot play"},
        {server.Url("/missing.webm"), "cannot play"},
        {refused, "cannot play"},
        {Http::FileUrl(world.DataDir() / "absent.mp4"), "cannot play"},
        {"ftp://127.0.0.1/v.mp4", "only http://, https:// and file://"},
        {"file://otherhost/v.mp4", "not a local file"},
        {"", "no url"},
        {"http://127.0.0.1/a b.mp4", "spaces or control characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // A fresh capture for each case keeps an earlier case's lines from satisfying this one.
        // The player is set to loop, so the wait below also shows that a failure is not retried
        // forever.
        LogCapture log;
        VideoPlayer* v = Make(c.url, true);
        v->Play();
        ASSERT_TRUE(FramesUntil([&] { return !v->IsPlaying(); }));
        EXPECT_EQ(v->FramesShown(), 0);
        EXPECT_FALSE(v->Error().empty());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot play")) << v->Error();
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.because)) << v->Error();
        world.GetScene().Destroy(&v->GetSceneObject());
    }
}

TEST_F(VideoTest, WithoutFfmpegAVideoFailsWithAClearLineAndTheGameGoesOn) {
    // Run by the test video_without_ffmpeg, whose libavformat has none of FFmpeg's functions.
    if (!std::getenv("SLOWFIRE_DECOY_FFMPEG")) GTEST_SKIP() << "runs as the test video_without_ffmpeg";
    LogCapture log;
    VideoPlayer* v = Make(Http::FileUrl(kVideoDir + "sample.mp4"), true);
    v->title = "Colour Bars";
    v->Play();
    ASSERT_TRUE(FramesUntil([&] { return !v->IsPlaying(); }));
    EXPECT_EQ(v->FramesShown(), 0);
    EXPECT_NE(v->Error().find("libavformat"), std::string::npos) << v->Error();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "videos cannot play and their panels show the title only"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot play"));
    // A second video gets the same answer; the libraries are not tried again.
    const std::string first = v->Error();
    v->Play();
    ASSERT_TRUE(FramesUntil([&] { return !v->IsPlaying(); }));
    EXPECT_EQ(v->Error(), first);
    // The capture covers both plays, so this counts the general line about missing libraries over
    // the two. The longer phrase is searched because "cannot play" alone also occurs in a single
    // player's error.
    int said = 0;
    for (const auto& line : log.Lines()) said += line.text.find("videos cannot play") != std::string::npos;
    EXPECT_EQ(said, 1);
}

TEST_F(VideoTest, TheOverlayShowsAPlaceholderWhileLoadingThenThePictureInsideItsRect) {
    HttpTestServer server;
    ASSERT_TRUE(server.Running());
    server.Set("/slow.mp4", {200, "", "video/mp4", true});
    VideoPlayer* v = Make(server.Url("/slow.mp4"), true);
    world.Frames(1);
    EXPECT_TRUE(Frame().overlay.commands.empty());

    // A server that never answers: the game goes on, the panel waits with its placeholder.
    v->Play();
    world.Frames(30);
    EXPECT_TRUE(v->IsPlaying());
    ASSERT_EQ(Frame().overlay.commands.size(), 1u);
    EXPECT_EQ(Frame().overlay.commands[0].texture, nullptr);
    auto inside = [](const UIDrawCommand& cmd) {
        // The bounds are the rect on a screen of 1080 x 1920: x from 0.25 * 1080 = 270 to 0.75 *
        // 1080 = 810, y from 0.5 * 1920 = 960 to 0.75 * 1920 = 1440.
        for (const UIVertex& p : cmd.vertices) {
            EXPECT_GE(p.position.x, 270 - 0.01f);
            EXPECT_LE(p.position.x, 810 + 0.01f);
            EXPECT_GE(p.position.y, 960 - 0.01f);
            EXPECT_LE(p.position.y, 1440 + 0.01f);
        }
    };
    inside(Frame().overlay.commands[0]);

    // The first address is still waiting for its answer; a new Play must give it up and start the
    // other video.
    v->url = Http::FileUrl(kVideoDir + "sample.mp4");
    v->Play();
    ASSERT_TRUE(FramesUntil([&] { return v->FramesShown() > 0; }));
    world.Frames(1);
    ASSERT_EQ(Frame().overlay.commands.size(), 1u);
    EXPECT_EQ(Frame().overlay.commands[0].texture, v->GetTexture());
    EXPECT_EQ(Frame().overlay.commands[0].vertices.size(), 6u);
    inside(Frame().overlay.commands[0]);

    v->drawOverlay = false;
    world.Frames(1);
    EXPECT_TRUE(Frame().overlay.commands.empty());
    v->drawOverlay = true;
    // A stopped player keeps its last picture in the texture, yet the overlay must no longer draw
    // it.
    v->Stop();
    world.Frames(1);
    EXPECT_TRUE(Frame().overlay.commands.empty());
}

TEST(VideoDecoder, PicturesAlreadyBehindThePlaybackTimeAreSkippedBeforeConversion) {
    VideoDecoder decoder(Http::FileUrl(kVideoDir + "sample.webm"), false);
    // The decoder is already running when the time is set, so a few early pictures may be queued
    // by then. The checks at the end allow for them.
    decoder.SetPlaybackTime(2.0);
    std::vector<double> times;
    int skipped = 0;
    for (int i = 0; i < 5000 && !decoder.Drained(); ++i) {
        VideoFrame f;
        int dropped = 0;
        // NextTime is negative while nothing is queued. Asking for exactly the next picture's time
        // makes that one due and no later one, so the sum below needs only the taken and the
        // skipped pictures.
        if (decoder.NextTime() >= 0 && decoder.TakeDue(decoder.NextTime(), f, dropped))
            times.push_back(f.time);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        skipped += decoder.TakeSkipped();
    }
    ASSERT_TRUE(decoder.Drained());
    // Pictures skipped between the last call in the loop and the end of the video are still to be
    // collected.
    skipped += decoder.TakeSkipped();
    EXPECT_EQ(static_cast<int>(times.size()) + skipped, kSampleFrames);
    // Only what was queued before the time was set (the queue and one on its way) is early.
    const auto early = std::count_if(times.begin(), times.end(), [](double t) { return t + 1.0 / 15 <= 2.0; });
    EXPECT_LE(early, static_cast<long>(VideoDecoder::kQueueFrames) + 1);
    // Two thirds of the 45 pictures, 30, end by 2.0 s. Those queued too early to be skipped come
    // off that number, with two more as leeway.
    EXPECT_GE(skipped, kSampleFrames * 2 / 3 - static_cast<int>(VideoDecoder::kQueueFrames) - 2);
}

TEST(VideoDecoder, FileUrlsBecomeLocalPaths) {
    // A local path results only for the file scheme with no host or with localhost, and %20
    // becomes a space. A coded zero byte gives an empty path, since it would end a C string early
    // and name another file.
    const std::pair<std::string, std::string> cases[] = {
        {"file:///tmp/a%20b.mp4", "/tmp/a b.mp4"},
        {"file://localhost/tmp/v.webm", "/tmp/v.webm"},
        {"file://host/tmp/v.webm", ""},
        {"file:///tmp/%00x", ""},
        {"http://127.0.0.1/v.mp4", ""},
    };
    for (const auto& [url, path] : cases) EXPECT_EQ(VideoDecoder::FilePath(url), path) << url;
}

// The same server plays once FFmpeg's default of trusting any peer is back (checked by hand).
TEST_F(VideoTest, AnHttpsServerWithAnUntrustedCertificateIsRefused) {
    // The same sample plays over plain HTTP in the first test, so what fails here is the secure
    // connection and not the video. Port 0 means that the server could not start, and the test is
    // then skipped.
    testing_support::TlsTestServer server(world.DataDir(), kVideoDir);
    if (server.Port() == 0) GTEST_SKIP() << "openssl or python3 missing";
    LogCapture log;
    VideoPlayer* v = Make("https://127.0.0.1:" + std::to_string(server.Port()) + "/sample.mp4", false);
    v->Play();
    ASSERT_TRUE(FramesUntil([&] { return !v->IsPlaying(); }));
    EXPECT_EQ(v->FramesShown(), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot play")) << v->Error();
}

}  // namespace
