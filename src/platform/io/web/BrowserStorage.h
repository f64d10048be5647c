#pragma once
// The browser build's lasting storage: the data folder is an IndexedDB file system (IDBFS)
// that the page mounts and loads before the game starts.

namespace platform {

// Copies the data folder to IndexedDB in the background. Calls while a copy runs are merged
// into one more copy after it. IndexedDB writes each copy in one transaction, so a copy cut
// short (the tab closed) leaves the previous one whole.
void SyncBrowserStorage();

}  // namespace platform
