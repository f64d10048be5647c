#pragma once
// The "Level N" label at the top of the screen, with the states "Enter" and "Exit".
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Animator;
class FieldSink;
class Text;
}  // namespace platform

class UILevel : public platform::Component {
public:
    platform::Ref<platform::Text> level_Text;
    int Currlevel = 0;  // the stage loaded last
    platform::Ref<platform::Animator> anim;

    static void Fields(platform::FieldSink& f);
    // Plays setText and writes the chosen stage while one from the stage select is played,
    // the saved level otherwise.
    void SetText(const std::string& setText);
    void SetTextCurrent(const std::string& setText, int level);

private:
    void Write(const std::string& state, int level);
};
