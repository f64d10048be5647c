#pragma once
// Player preferences: typed string/int/float values by key, kept in memory and written to one
// JSON file on Save(). Saving replaces the file atomically, so a crash leaves the old or the
// new store on disk, never a half-written one. Safe to use from several threads.
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <variant>

namespace platform {

class Prefs {
public:
    // Creates the file's folder if needed and loads the file if it exists. A file that does not
    // parse is copied aside to "<file>.corrupt" and the store starts empty.
    explicit Prefs(std::filesystem::path file);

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
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes the whole store; false (and an error logged) when the file could not be replaced.
    bool Save();

    const std::filesystem::path& File() const { return file_; }

    // $XDG_DATA_HOME/appName, else ~/.local/share/appName, else ./data/appName.
    static std::filesystem::path DefaultDataDir(const std::string& appName);

private:
    using Value = std::variant<std::string, int, float>;

    void Load();
    void Set(const std::string& key, Value value);

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    std::map<std::string, Value> values_;
    void RemoveStaleTemporaries();
};

}  // namespace platform
