#pragma once
// FFmpeg's libraries are opened when the first video plays, not linked: its codec libraries
// pull in about a hundred more shared libraries, which every start would otherwise map and
// relocate for a video that only the menu's panel plays.
#include <string>

namespace platform {

class FfmpegLibraries {
public:
    // Opens libavformat, libavcodec, libswscale and libavutil of the version the game was
    // built against and finds every function the video decoder calls; the first call does
    // the work (about as long as the libraries take to load), later ones give its answer.
    // Returns "" when video can play, else why not (logged once as an error).
    static std::string Open();
};

}  // namespace platform
