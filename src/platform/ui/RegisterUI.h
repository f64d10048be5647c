#pragma once
// Registers the UI component types by name ("RectTransform", "Canvas", "Image", ...) so
// templates can name them, and the UI properties animation clips may drive. Called once by
// the app at start-up, and by tests.

namespace platform {

void RegisterUIComponents();

}  // namespace platform
