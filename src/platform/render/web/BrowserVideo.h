#pragma once
// The browser build's video decoding: the browser's own <video> element plays the video
// (muted, inline) and each new picture is drawn, scaled, into the pixels the player's
// texture takes. The element lives in the page's script, named by a number.
#include <cstdint>
#include <string>

namespace platform::browser_video {

// What the element has to say when asked.
struct Status {
    int error = 0;              // 0, or a code ErrorText explains
    bool ended = false;         // played to its end (never when looping)
    double time = -1;           // a picture not yet taken, at this time (seconds, growing across loops); < 0: none
    int width = 0, height = 0;  // that picture's size, scaled to fit the largest edge asked for
};

// Starts playing `url` (`filePath`, when not empty, is a file of the page's file system to play
// instead); 0 where there is no page (node).
int Open(const std::string& url, const std::string& filePath, bool loop);
void Close(int element);
Status Query(int element, int maxEdgePixels);
// Draws the picture Query announced into `rgba` (width * height * 4 bytes, rows top first)
// and marks it taken; 0, or an error code (a host without CORS: the page may not read it).
int Take(int element, int width, int height, uint8_t* rgba);
std::string ErrorText(int code);

}  // namespace platform::browser_video
