/*
 * Reads, replaces and appends to files through POSIX calls, checking the file type before any
 * content moves. Failures come back as an empty optional or false and are logged with the caller's
 * name, except that reading an absent file is silent. Replacing goes through a synced temporary
 * file and a rename, while appending writes straight to the target, so only replacing is all or
 * nothing.
 */
#include "platform/io/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/log/Log.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Call it straight after the failing call, since a later library call may overwrite errno.
std::string ErrnoText() { return std::strerror(errno); }

// write() may accept fewer bytes than asked, so the loop continues from what was taken: after 4096
// of 10000 bytes, the next call offers the remaining 5904. On false, part of the text may already
// be in the file.
bool WriteAll(int fd, std::string_view text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        // A signal interrupted the call before any byte was written, so the same range is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Why an existing entry at `file` must not be written to, or "" when it may (absent or regular).
std::string RefusalFor(const fs::path& file) {
    struct stat st {};
    // lstat looks at the entry itself; stat would follow a link and report its target, and the
    // link test below could not match.
    if (lstat(file.c_str(), &st) != 0) return "";
    if (S_ISLNK(st.st_mode)) return "it is a symbolic link";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    return "";
}

}  // namespace

std::optional<std::string> ReadRegularFile(const fs::path& file, const std::string& who, std::uintmax_t maxBytes) {
    // Non-blocking so that opening a FIFO returns at once; a regular file ignores the flag.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // A missing file or a missing folder on the way to it counts as "no such file" and stays
        // out of the log.
        if (errno != ENOENT && errno != ENOTDIR) Log::Error(who + ": cannot open " + Quoted(file) + ": " + ErrnoText());
        return std::nullopt;
    }
    struct stat st {};
    std::string refusal;
    // Inspects the open descriptor, not the path, so the file checked is the one read even if the
    // path is replaced in between.
    if (fstat(fd, &st) != 0)
        refusal = "cannot inspect it: " + ErrnoText();
    else if (!S_ISREG(st.st_mode))
        refusal = "it is not a regular file";
    else if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        refusal = "it is " + std::to_string(st.st_size) + " bytes, over the limit of " + std::to_string(maxBytes);
    if (!refusal.empty()) {
        close(fd);
        Log::Error(who + ": " + Quoted(file) + " not read, " + refusal);
        return std::nullopt;
    }
    std::string text;
    // The size is only a starting capacity; the loop reads until end of file, whatever fstat
    // reported.
    text.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The reason is kept as text before close() can change errno. The bytes read so far
            // are dropped, so a caller gets the whole file or nothing.
            refusal = "read failed: " + ErrnoText();
            break;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
        // The file may grow while it is read.
        if (text.size() > maxBytes) {
            refusal = "it grew over the limit of " + std::to_string(maxBytes) + " bytes";
            break;
        }
    }
    close(fd);
    if (!refusal.empty()) {
        Log::Error(who + ": " + Quoted(file) + " not read, " + refusal);
        return std::nullopt;
    }
    return text;
}

// Works in a fixed order: folder, refusal check, temporary file, write, fsync, close, rename,
// folder sync. Until the rename succeeds the target is untouched, and the failure paths after
// mkstemp remove the temporary file.
bool ReplaceFile(const fs::path& file, std::string_view text, const std::string& who) {
    fs::path dir = file.parent_path();
    std::error_code ec;
    if (!dir.empty() && !fs::is_directory(dir, ec)) {
        fs::create_directories(dir, ec);
        if (ec) {
            Log::Error(who + ": could not save " + Quoted(file) + ", cannot create its folder: " + ec.message());
            return false;
        }
    }
    if (std::string refusal = RefusalFor(file); !refusal.empty()) {
        Log::Error(who + ": refused to save " + Quoted(file) + ", " + refusal);
        return false;
    }
    // The temporary file sits beside the target so that rename() replaces it atomically; mkstemp
    // creates it new (O_EXCL), so a link planted under a temporary name is never followed.
    std::string tmpl = (dir / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
    // mkstemp writes the chosen name over the X characters, so it needs a writable buffer ending
    // in a null character.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        Log::Error(who + ": could not save " + Quoted(file) + ", cannot create a temporary file: " + ErrnoText());
        return false;
    }
    const std::string tmp(name.data());
    std::string why;
    // The data is synced before the rename. Otherwise a crash could leave the new name on disk
    // pointing at content that had not arrived yet.
    if (!WriteAll(fd, text))
        why = "write failed: " + ErrnoText();
    else if (fsync(fd) != 0)
        why = "fsync failed: " + ErrnoText();
    // close() is the left operand so that it runs even after a failed write; the first failure's
    // reason is the one kept. A failed close counts as well, since some file systems report write
    // errors there.
    if (close(fd) != 0 && why.empty()) why = "close failed: " + ErrnoText();
    if (!why.empty()) {
        unlink(tmp.c_str());
        Log::Error(who + ": could not save " + Quoted(file) + ", " + why + "; the old file is unchanged");
        return false;
    }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        // Saved first because unlink() may change errno.
        why = ErrnoText();
        unlink(tmp.c_str());
        Log::Error(who + ": could not save " + Quoted(file) + ", rename failed: " + why +
                   "; the old file is unchanged");
        return false;
    }
    // Makes the rename itself durable; a failure here does not undo the save.
    const int dfd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open the folder is ignored too: the new file is already in place under its name.
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return true;
}

// Opens the file for each call and creates it when absent, but not its folder. O_APPEND makes each
// write land at the current end of the file, even if something else has extended it since the
// open.
bool AppendToFile(const fs::path& file, std::string_view text, const std::string& who) {
    // O_NOFOLLOW refuses a link as the last component; O_NONBLOCK keeps a FIFO from stalling the
    // open, and fstat then refuses it.
    const int fd =
        open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) {
        // Copied at once, because building the message could change errno before it is read.
        const int err = errno;
        // With O_NOFOLLOW, a link as the last path component makes open() fail with ELOOP.
        if (err == ELOOP)
            Log::Error(who + ": refused to write " + Quoted(file) + ", it is a symbolic link");
        else
            Log::Error(who + ": cannot write " + Quoted(file) + ": " + std::strerror(err));
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        Log::Error(who + ": refused to write " + Quoted(file) + ", it is not a regular file");
        return false;
    }
    const bool ok = WriteAll(fd, text);
    // Taken before close(), which could replace the errno left by the failed write.
    const std::string why = ok ? "" : ErrnoText();
    close(fd);
    if (!ok) Log::Error(who + ": cannot write " + Quoted(file) + ": " + why);
    return ok;
}

}  // namespace platform
