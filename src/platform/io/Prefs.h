#pragma once
// Player preferences: typed string/int/float values by key, kept in memory and written to one
// JSON file on Save() or, off the caller's thread, on SaveInBackground(). Saving replaces the
// file atomically, so a crash leaves the old or the new store on disk, never a half-written
// one. Safe to use from several threads.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

namespace platform {

class Prefs {
public:
    // Creates the file's folder if needed and loads the file if it exists. A file that does not
    // parse is copied aside to "<file>.corrupt" and the store starts empty.
    explicit Prefs(std::filesystem::path file);
    // Finishes every queued background save.
    ~Prefs();

    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // A value stored under another type reads as the default.
    std::string GetString(const std::string& key, const std::string& def = "") const;
    void SetString(const std::string& key, const std::string& value);
    int GetInt(const std::string& key, int def = 0) const;
    void SetInt(const std::string& key, int value);
    float GetFloat(const std::string& key, float def = 0) const;
    // NaN and infinities have no JSON form, so they are refused (logged, old value kept).
    void SetFloat(const std::string& key, float value);

    bool HasKey(const std::string& key) const;
    // The stored value as text whatever its type ("" when absent), and whether it is a string;
    // for keeping aside a value of the wrong type instead of losing it.
    std::string ValueText(const std::string& key) const;
    bool IsString(const std::string& key) const;
    // The JSON text of a value the file held under `key` that the store could not take (an
    // object, a list, a number out of range; ignored at load and not written back), "" when none.
    std::string IgnoredValueText(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes the whole store; false (and an error logged) when the file could not be replaced.
    bool Save();
    // Asks for a save and returns at once: the values are copied here, as they stand at the call
    // (so a record is never written half-updated), then encoded and written on the store's own
    // writer thread. Requests made while a write runs are coalesced into one more write of the
    // newest copy, so the last values saved always reach storage.
    void SaveInBackground();
    // Waits until every save asked for so far is written; false when the last write failed.
    bool Flush();

    // The storage step: replaces `file` with `text` whole, false (logged) on failure. The default
    // writes a temporary file beside it, fsyncs and renames. Another platform's storage, or a
    // test that watches the writes, puts its own here.
    using Writer = std::function<bool(const std::filesystem::path& file, const std::string& text)>;
    void SetWriter(Writer writer);
    static bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text);

    const std::filesystem::path& File() const { return file_; }

    // $XDG_DATA_HOME/appName, else ~/.local/share/appName, else ./data/appName.
    static std::filesystem::path DefaultDataDir(const std::string& appName);

private:
    using Value = std::variant<std::string, int, float>;

    void Load();
    void Set(const std::string& key, Value value);
    using Values = std::map<std::string, Value>;
    // Encodes a copy of the live values and writes it; called with ioMutex_ held.
    bool WriteSnapshot();
    // Encodes `values` and writes them; called with ioMutex_ held.
    bool WriteValues(const Values& values);
    void WriterLoop();

    std::filesystem::path file_;
    mutable std::mutex mutex_;  // guards values_
    std::map<std::string, Value> values_;
    std::map<std::string, std::string> ignored_;  // key -> JSON text, filled at load; guarded by mutex_
    void RemoveStaleTemporaries();

    // Held from the copy of the values to the end of the write, so writes land in the order
    // their copies were taken and an older copy never replaces a newer one.
    std::mutex ioMutex_;
    Writer writer_;

    // Background saves: requested_ counts requests, written_ the requests covered by a
    // finished write.
    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    uint64_t requested_ = 0;
    std::shared_ptr<const Values> pending_;  // the newest requested copy, not yet taken by the writer
    uint64_t written_ = 0;
    bool lastWriteOk_ = true;
    bool stopping_ = false;
    std::thread writerThread_;
};

}  // namespace platform
