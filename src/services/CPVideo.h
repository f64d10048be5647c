#pragma once
// The cross-promotion panel on the main menu: plays one promoted app's video with its title,
// and opens the app's store page when tapped. SDKController chooses the app and calls Play and
// Stop; the panel's button calls Clicked. The picture is drawn by a UI image inside the panel,
// so the panel keeps its place in the menu's layout.
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Button;
class FieldSink;
class Image;
class Text;
class VideoPlayer;
}  // namespace platform

class CPVideo : public platform::Component {
public:
    platform::Ref<platform::VideoPlayer> videoPlayer;  // the panel's player
    std::string urlClicked;                            // the link of the app on show; "" opens nothing
    platform::Ref<platform::Text> gameTitle;           // the app's title as displayed
    platform::Ref<platform::Image> picture;            // shows the player's texture
    platform::Ref<platform::Button> button;            // the panel's tap target, bound to Clicked

    static void Fields(platform::FieldSink& f);
    void Awake() override;
    void Update() override;

    // Shows the panel above its siblings playing `urlVideo`; only http(s) videos are played.
    void Play(const std::string& title, const std::string& urlVideo, const std::string& urlClicked);
    void Stop();
    void Clicked();

private:
    bool bound_ = false;
};
