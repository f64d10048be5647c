#pragma once
// The house ads' full-screen ad screen, put up over the game when the desktop ads provider
// shows an ad: an interstitial card whose close button appears after a short countdown, or a
// rewarded video with a countdown, a progress bar and a close button that may be pressed at
// any time; the reward is earned only when the countdown has run out. The video is one of the
// cross-promotion list's (the "cpvideo" cache), else the `videoUrl` setting; with neither, the
// card's poster stands in. Closing reports back to AdsManager, which resumes the audio. The
// same screen draws the house banner at the bottom while the banner is shown and no
// full-screen ad is up. Tapping the interstitial card or the banner opens the advertised app.
#include <cstdint>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Button;
class FieldSink;
class Image;
class SceneObject;
class Text;
class VideoPlayer;
enum class HouseAdKind : int;
}  // namespace platform

class AdsManager;

class HouseAdsScreen : public platform::Component {
public:
    // Layout (set by the template).
    platform::Ref<platform::SceneObject> fullScreen;  // everything of a full-screen ad
    platform::Ref<platform::SceneObject> banner;      // the bottom strip
    platform::Ref<platform::SceneObject> interstitialPanel, rewardedPanel;
    platform::Ref<platform::Button> interstitialClose;  // shown once closeDelaySeconds have passed
    platform::Ref<platform::Text> interstitialCountdown;
    platform::Ref<platform::Text> interstitialTitle;
    platform::Ref<platform::Button> rewardedClose;  // live from the start: an early close earns nothing
    platform::Ref<platform::Text> rewardedCountdown;
    platform::Ref<platform::Image> rewardedProgress;  // filled image, 0..1 over the video
    platform::Ref<platform::Text> rewardedTitle;
    platform::Ref<platform::VideoPlayer> videoPlayer;
    platform::Ref<platform::SceneObject> poster;  // shown when no video plays
    // Tapped, these open the advertised app's link (OpenAd).
    platform::Ref<platform::Button> interstitialCard;
    platform::Ref<platform::Button> bannerButton;
    platform::Ref<platform::Text> bannerTitle;  // the title of the app the banner advertises

    // Set by AdsManager from its settings.
    float closeDelaySeconds = 3.0f;  // real seconds before the interstitial may be closed
    float rewardedSeconds = 10.0f;   // real seconds a rewarded video must play to earn
    std::string videoUrl;            // fallback video when the cross-promotion list has none
    std::string adUrl;               // link of the default ad (no app from the list); "" opens nothing
    platform::Ref<AdsManager> ads;   // who hears of the close

    static void Fields(platform::FieldSink& f);
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Puts the ad up (above every screen) or takes it down without a report.
    // (Show is the hub's OnHouseAdShow, Hide its OnHouseAdHide.)
    void Show(platform::HouseAdKind kind);
    void Hide();
    // The close buttons: takes the ad down and reports whether the video played to its end.
    void Close();

    bool Showing() const { return showing_; }
    // The back key belongs to the ad this frame (it is up, or the key just closed it): the
    // screens below must not act on it. The key closes the ad where its close button would.
    bool TakesBackKey() const;
    bool RewardReached() const { return elapsed_ >= rewardedSeconds; }
    platform::HouseAdKind Kind() const { return kind_; }
    // The title and video of the ad last put up ("" when none).
    const std::string& AdTitle() const { return title_; }
    const std::string& AdVideo() const { return video_; }
    // The link the interstitial card or the banner opens: the listed app's `URL`, else adUrl.
    const std::string& AdLink() const { return link_; }
    const std::string& BannerLink() const { return banner_.link; }
    // Opens `link` through the URL opener and sends "ClickHouseAd" with the ad's title; an
    // empty link opens nothing and sends nothing.
    void OpenAd(const std::string& link, const std::string& title);

private:
    struct Ad {
        std::string title, video, link;
    };
    // The ad of the given turn: the cross-promotion list's apps with a video in turn, else the
    // default ad.
    Ad AdOfTurn(int turn) const;
    void PickAd();
    void Refresh();
    void RefreshBanner();
    bool showing_ = false;
    platform::HouseAdKind kind_{};
    double elapsed_ = 0;      // real seconds the ad has been up
    uint64_t backFrame_ = 0;  // the frame whose back key closed the ad
    int shownCount_ = 0;      // ads put up so far (turns the cross-promotion list)
    std::string title_, video_, link_;
    Ad banner_;  // what the banner strip advertises while up
};
