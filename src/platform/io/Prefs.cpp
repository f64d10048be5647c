/*
 * Keeps string, int and float settings by key in memory, loads them from a JSON file at
 * construction and writes them back as one whole file. Setters change memory alone; a save takes a
 * snapshot of the map and turns it into JSON, either on the caller's thread or on a writer thread
 * fed through a one-slot queue. One mutex guards the values, a second the queue and its counters,
 * and a third lets one write run at a time. Damaged or unsupported input costs as little as
 * possible: a key where that can be done, otherwise the store starts empty beside a copy.
 */
#include "platform/io/Prefs.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>

#include "platform/io/SafeFile.h"
#include "platform/log/Log.h"
#ifdef __EMSCRIPTEN__
#include "platform/io/web/BrowserStorage.h"
#endif

namespace platform {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// JSON only holds UTF-8; checking at Set keeps Save from failing later on a bad string.
bool IsUtf8(std::string_view s) {
    // Indexed by sequence length, which is 2 to 4 when it is used, so the first two entries are
    // padding.
    static constexpr uint32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            // A continuation byte with no lead before it, or a byte from 0xF8 up, cannot start a
            // character.
            return false;
        }
        // Must come before the loop, which would otherwise read past the end when a sequence is
        // cut short.
        if (i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends
            // as 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Refuses overlong forms, values above Unicode's limit and surrogates. C0 80, for example,
        // decodes to 0, below the 0x80 a two-byte form must reach.
        if (cp < kMinForLength[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// Whether a JSON number token lies beyond double's range, where the parser refuses the whole
// text; a value too small to hold reads as zero and is fine. The JSON parser itself decides (it
// refuses a well-formed number only for overflow): not every standard library has from_chars
// for doubles.
bool Overflows(std::string_view token) { return nlohmann::json::parse(token, nullptr, false).is_discarded(); }

// The text with every number beyond double's range written as null, and the top-level keys
// whose values held one, so that one such number costs its key and not the whole store.
std::string WithoutOverflowingNumbers(std::string_view text, std::set<std::string>& keys) {
    // One pass that tracks only strings, numbers and nesting depth. {"a":1e999,"b":2} comes out as
    // {"a":null,"b":2} with "a" in keys.
    std::string out;
    out.reserve(text.size());
    int depth = 0;
    std::string_view lastString, currentKey;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            // Strings are copied whole, so digits, braces and colons inside them are not taken for
            // syntax. A backslash skips two characters, so an escaped quote does not end the
            // string.
            size_t j = i + 1;
            while (j < text.size() && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
            // Clamped because an unterminated string, above all one ending in a backslash, can
            // carry j beyond the text.
            j = std::min(j + 1, text.size());
            lastString = text.substr(i, j - i);
            out.append(lastString);
            i = j;
            continue;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            size_t j = i;
            while (j < text.size() && std::string_view("+-.eE0123456789").find(text[j]) != std::string_view::npos) ++j;
            const std::string_view token = text.substr(i, j - i);
            if (Overflows(token)) {
                out += "null";
                // currentKey still has its quotes and escapes; parsing it gives the decoded form
                // that Load later compares with the object's keys.
                json key = json::parse(currentKey, nullptr, false);
                if (key.is_string()) keys.insert(key.get<std::string>());
            } else {
                out.append(token);
            }
            i = j;
            continue;
        }
        if (c == '{' || c == '[') ++depth;
        if (c == '}' || c == ']') --depth;
        // Only a colon at depth 1 follows a top-level key. In {"a":{"b":1e999}} the inner colon is
        // at depth 2, so the number is charged to "a".
        if (c == ':' && depth == 1) currentKey = lastString;
        out += c;
        ++i;
    }
    return out;
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Describes the calling thread's latest errno, which later library calls may overwrite.
std::string ErrnoText() { return std::strerror(errno); }

}  // namespace

// The folder is prepared first, then leftovers are cleared, then the file is loaded. Failures on
// the way are logged, and the object stays usable in memory.
Prefs::Prefs(fs::path file) : file_(std::move(file)) {
    if (file_.empty()) {
        Log::Error("Prefs: empty file path; the store stays in memory and Save will fail");
        return;
    }
    fs::path dir = file_.parent_path();
    std::error_code ec;
    if (!dir.empty() && !fs::is_directory(dir, ec)) {
        fs::create_directories(dir, ec);
        if (ec) Log::Error("Prefs: could not create folder " + Quoted(dir) + ": " + ec.message());
    }
    RemoveStaleTemporaries();
    Load();
}

void Prefs::RemoveStaleTemporaries() {
    // A save killed between creating its temporary file and the rename leaves the file behind;
    // the store itself is whole (the old or the new one), so the leftover is only litter.
    const std::string prefix = "." + file_.filename().string() + ".tmp-";
    std::error_code ec;
    fs::path dir = file_.parent_path();
    // A bare file name has an empty parent path, which cannot be opened as a directory; it means
    // the current one.
    if (dir.empty()) dir = ".";
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // rfind from position 0 is a starts-with test. For prefs.json the prefix is
        // ".prefs.json.tmp-", so the store itself never matches.
        if (name.rfind(prefix, 0) != 0 || !it->is_regular_file(ec)) continue;
        std::error_code rm;
        fs::remove(it->path(), rm);
        if (rm) Log::Warning("Prefs: could not remove the leftover " + Quoted(it->path()) + ": " + rm.message());
    }
}

void Prefs::Load() {
    std::error_code ec;
    fs::file_status st = fs::status(file_, ec);
    // No file yet is the ordinary first run, so nothing is logged.
    if (st.type() == fs::file_type::not_found) return;
    // The type none means the status query itself failed, so whether the file exists is unknown.
    if (st.type() == fs::file_type::none) {
        Log::Error("Prefs: cannot inspect " + Quoted(file_) + ": " + ec.message() + "; starting empty");
        return;
    }
    if (fs::is_directory(st)) {
        Log::Error("Prefs: " + Quoted(file_) + " is a folder, not a file; starting empty");
        return;
    }
    std::ifstream in(file_, std::ios::binary);
    if (!in.is_open()) {
        Log::Error("Prefs: could not open " + Quoted(file_) + ": " + ErrnoText() + "; starting empty");
        return;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Log::Error("Prefs: could not read " + Quoted(file_) + "; starting empty");
        return;
    }

    // Both a parse exception and a top level that is not an object end up in problem and are
    // handled alike below.
    json root;
    std::string problem;
    std::set<std::string> overflowing;
    try {
        root = json::parse(WithoutOverflowingNumbers(text, overflowing));
        if (!root.is_object()) problem = "top level is not an object";
    } catch (const json::exception& e) {
        problem = e.what();
    }
    if (!problem.empty()) {
        fs::path aside = file_;
        // Appends to the name without a separator, giving prefs.json.corrupt. The copy holds the
        // text as read, before numbers were replaced, because the next save will overwrite the
        // original.
        aside += ".corrupt";
        if (!ReplaceFile(aside, text, "Prefs"))
            Log::Error("Prefs: " + Quoted(file_) + " does not parse (" + problem + "); could not keep a copy at " +
                       Quoted(aside) + "; starting empty");
        else
            Log::Error("Prefs: " + Quoted(file_) + " does not parse (" + problem + "); kept a copy at " +
                       Quoted(aside) + "; starting empty");
        return;
    }

    std::lock_guard lock(mutex_);
    // A branch that stores the value ends with continue; falling out of the chain means the key
    // was refused, and its JSON text goes to ignored_.
    for (const auto& [key, v] : root.items()) {
        // Has to be tested first: the value may by now be a plain null and would be reported as an
        // unsupported type.
        if (overflowing.count(key)) {
            Log::Warning("Prefs: ignoring key '" + key + "' in " + Quoted(file_) + ": number out of range");
        } else if (v.is_string()) {
            values_[key] = v.get<std::string>();
            continue;
        } else if (v.is_number_unsigned()) {
            auto n = v.get<uint64_t>();
            if (n <= static_cast<uint64_t>(std::numeric_limits<int>::max())) {
                values_[key] = static_cast<int>(n);
                continue;
            }
            Log::Warning("Prefs: ignoring key '" + key + "' in " + Quoted(file_) + ": integer out of range");
        } else if (v.is_number_integer()) {
            auto n = v.get<int64_t>();
            if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) {
                values_[key] = static_cast<int>(n);
                continue;
            }
            Log::Warning("Prefs: ignoring key '" + key + "' in " + Quoted(file_) + ": integer out of range");
        } else if (v.is_number_float()) {
            double d = v.get<double>();
            // 1e300 fits a double but not a float, and converting such a value would be undefined
            // behaviour, so the range is checked before the cast.
            if (std::isfinite(d) && std::fabs(d) <= FLT_MAX) {
                values_[key] = static_cast<float>(d);
                continue;
            }
            Log::Warning("Prefs: ignoring key '" + key + "' in " + Quoted(file_) + ": number out of float range");
        } else {
            Log::Warning("Prefs: ignoring key '" + key + "' in " + Quoted(file_) + ": unsupported value of type " +
                         v.type_name());
        }
        // The overflowing number is already gone from `v`; anything else is kept as it stood.
        if (!overflowing.count(key)) ignored_[key] = v.dump();
    }
}

// Gives a display form: a float always has six decimals, so 0.5 reads "0.500000". A missing key
// and a stored empty string both give "", which HasKey can tell apart.
std::string Prefs::ValueText(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return "";
    if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
    if (const auto* n = std::get_if<int>(&it->second)) return std::to_string(*n);
    return std::to_string(std::get<float>(it->second));
}

// The text is JSON as Load found it, such as "true" for a boolean. Later calls to Set or DeleteKey
// leave it in place.
std::string Prefs::IgnoredValueText(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = ignored_.find(key);
    return it == ignored_.end() ? "" : it->second;
}

bool Prefs::IsString(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    return it != values_.end() && std::holds_alternative<std::string>(it->second);
}

// The typed getters do not convert: a key that holds another type gives the default, just like a
// missing one.
std::string Prefs::GetString(const std::string& key, const std::string& def) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* s = std::get_if<std::string>(&it->second);
    return s ? *s : def;
}

int Prefs::GetInt(const std::string& key, int def) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* n = std::get_if<int>(&it->second);
    return n ? *n : def;
}

float Prefs::GetFloat(const std::string& key, float def) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const auto* f = std::get_if<float>(&it->second);
    return f ? *f : def;
}

// Shared end of the typed setters. It replaces an existing value whatever its type, and nothing
// reaches the disk until a save.
void Prefs::Set(const std::string& key, Value value) {
    if (!IsUtf8(key)) {
        Log::Warning("Prefs: key is not valid UTF-8; value not stored");
        return;
    }
    std::lock_guard lock(mutex_);
    values_[key] = std::move(value);
}

void Prefs::SetString(const std::string& key, const std::string& value) {
    if (!IsUtf8(value)) {
        Log::Warning("Prefs: value for key '" + key + "' is not valid UTF-8; not stored");
        return;
    }
    Set(key, value);
}

void Prefs::SetInt(const std::string& key, int value) { Set(key, value); }

void Prefs::SetFloat(const std::string& key, float value) {
    // JSON has no form for NaN or infinity; the library would write null, which Load refuses.
    if (!std::isfinite(value)) {
        Log::Warning("Prefs: value for key '" + key + "' is not a finite number; not stored");
        return;
    }
    Set(key, value);
}

bool Prefs::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.count(key) != 0;
}

void Prefs::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    values_.erase(key);
}

void Prefs::DeleteAll() {
    std::lock_guard lock(mutex_);
    values_.clear();
}

Prefs::~Prefs() {
    {
        // Setting the flag under the lock keeps the writer from missing it between testing its
        // condition and going to sleep.
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queueChanged_.notify_all();
    // The writer finishes what was asked for before it stops, so a save at exit is not lost.
    if (writerThread_.joinable()) writerThread_.join();
}

// Waits for a write in progress, so the writer never changes in the middle of one. An empty writer
// brings back WriteFileAtomically.
void Prefs::SetWriter(Writer writer) {
    std::lock_guard lock(ioMutex_);
    writer_ = std::move(writer);
}

bool Prefs::Save() {
    std::lock_guard io(ioMutex_);
    return WriteSnapshot();
}

void Prefs::SaveInBackground() {
    std::shared_ptr<const Values> copy;
    {
        std::lock_guard lock(mutex_);
        copy = std::make_shared<const Values>(values_);
    }
#ifdef __EMSCRIPTEN__
    // No threads in the page: the copy is written at once (to the in-memory file system; the
    // browser's storage takes it up asynchronously).
    std::lock_guard io(ioMutex_);
    const bool ok = WriteValues(*copy);
    std::lock_guard lock(queueMutex_);
    // The write is already over, so both counters move together and Flush has nothing to wait for.
    written_ = ++requested_;
    lastWriteOk_ = ok;
#else
    {
        std::lock_guard lock(queueMutex_);
        // Replaces a copy not yet picked up, so several quick calls may lead to a single write of
        // the newest one.
        pending_ = std::move(copy);
        ++requested_;
        // The thread starts with the first request. It uses this, which is why the destructor
        // joins it.
        if (!writerThread_.joinable()) writerThread_ = std::thread([this] { WriterLoop(); });
    }
    queueChanged_.notify_all();
#endif
}

// Waits for the requests made before the call, not for later ones. The result is that of the
// latest finished write, which may cover newer requests too.
bool Prefs::Flush() {
    std::unique_lock lock(queueMutex_);
    const uint64_t target = requested_;
    queueChanged_.wait(lock, [&] { return written_ >= target; });
    return lastWriteOk_;
}

void Prefs::WriterLoop() {
    std::unique_lock lock(queueMutex_);
    for (;;) {
        queueChanged_.wait(lock, [&] { return stopping_ || requested_ > written_; });
        // Stopping alone does not end the loop: with requested_ at 3 and written_ at 2, the last
        // copy is still written first.
        if (requested_ == written_) return;  // stopping with nothing left to write
        // Every request up to here is covered by this write of the newest requested copy.
        const uint64_t covered = requested_;
        std::shared_ptr<const Values> values = std::move(pending_);
        // Released during the slow write so that SaveInBackground can queue the next copy without
        // waiting for the disk.
        lock.unlock();
        bool ok = true;
        if (values) {
            std::lock_guard io(ioMutex_);
            ok = WriteValues(*values);
        }
        lock.lock();
        // Uses the number noted before the write, not requested_: if request 4 arrives while 3 is
        // being written, 4 > 3 keeps the loop going.
        written_ = covered;
        lastWriteOk_ = ok;
        // Flush callers and the writer share this condition variable, so all are woken and each
        // checks its own condition.
        queueChanged_.notify_all();
    }
}

bool Prefs::WriteSnapshot() {
    if (file_.empty()) {
        Log::Error("Prefs: cannot save, no file path");
        return false;
    }
    // Only the copy holds the values' lock; encoding and writing a large store do not stop
    // other threads from reading or setting values.
    Values copy;
    {
        // Save already holds ioMutex_ here. Code holding mutex_ must therefore not ask for
        // ioMutex_, or the two could deadlock.
        std::lock_guard lock(mutex_);
        copy = values_;
    }
    return WriteValues(copy);
}

// The caller must hold ioMutex_, which guards writer_ and keeps writes apart. The full text is
// built before any file is touched, so an encoding failure leaves the old file as it was.
bool Prefs::WriteValues(const Values& values) {
    if (file_.empty()) {
        Log::Error("Prefs: cannot save, no file path");
        return false;
    }
    std::string text;
    try {
        json root = json::object();
        for (const auto& [key, v] : values) {
            if (const auto* s = std::get_if<std::string>(&v))
                root[key] = *s;
            else if (const auto* n = std::get_if<int>(&v))
                root[key] = *n;
            else
                root[key] = static_cast<double>(std::get<float>(v));
        }
        // Floats were widened to double, which is exact, and the library prints 2.0 as "2.0", so
        // Load sees a float again and not an int.
        text = root.dump(2);
        text += '\n';
    } catch (const json::exception& e) {
        Log::Error("Prefs: could not encode " + Quoted(file_) + ": " + e.what());
        return false;
    }
    return writer_ ? writer_(file_, text) : WriteFileAtomically(file_, text);
}

bool Prefs::WriteFileAtomically(const fs::path& file, const std::string& text) {
#ifdef __EMSCRIPTEN__
    if (!ReplaceFile(file, text, "Prefs")) return false;
    // Reached only after the file was replaced, so a failed write does not start a sync.
    SyncBrowserStorage();
    return true;
#else
    return ReplaceFile(file, text, "Prefs");
#endif
}

// Only works out a path and creates nothing; the constructor makes the folder when a store is
// opened there.
fs::path Prefs::DefaultDataDir(const std::string& appName) {
    std::string name = appName;
    // These names would lead to another folder or be cut short. The explicit length 3 keeps the
    // NUL in the set, where a plain literal would end before it.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
        Log::Error("Prefs: app name '" + std::string(appName.c_str()) + "' cannot be a folder name; using 'unnamed'");
        name = "unnamed";
    }
    // getenv returns null for an unset variable; mapping that to "" treats unset and empty alike.
    auto env = [](const char* var) -> std::string {
        const char* v = std::getenv(var);
        return v ? v : "";
    };
    // Relative XDG paths are invalid and ignored, as the base-directory convention asks.
    if (std::string xdg = env("XDG_DATA_HOME"); !xdg.empty() && fs::path(xdg).is_absolute())
        return fs::path(xdg) / name;
    // With HOME=/home/user and the name Game this gives /home/user/.local/share/Game.
    if (std::string home = env("HOME"); !home.empty()) return fs::path(home) / ".local" / "share" / name;
    // The last resort is relative, so it depends on the working directory.
    return fs::path(".") / "data" / name;
}

}  // namespace platform
