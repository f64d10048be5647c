/*
 * Starts an asynchronous copy of the mounted file system to IndexedDB, with at most one running;
 * its state lives on Module.storageSync so that it outlasts the call.
 */
#include "platform/io/web/BrowserStorage.h"

#include <emscripten.h>

namespace platform {

namespace {

EM_JS(void, SyncStorageJs, (), {
    var s = Module.storageSync = Module.storageSync || {running : false, again : false};
    if (s.running) {
        s.again = true;
        return;
    }
    var run = function() {
        s.running = true;
        // Cleared before the copy starts, so a request arriving during it sets the flag again.
        // Three such requests cause one further copy.
        s.again = false;
        FS.syncfs(
            false, function(err) {
                s.running = false;
                if (err) console.error('slowfire: saving to IndexedDB failed: ' + err);
                if (s.again)
                    run();
                else if (Module.onStorageSynced)
                    Module.onStorageSynced();
            });
    };
    run();
});

}  // namespace

void SyncBrowserStorage() { SyncStorageJs(); }

}  // namespace platform
