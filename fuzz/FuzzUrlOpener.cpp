// URL opener: whatever the text, a link is either refused with a reason or handed on whole,
// and only plain http(s) links with a host and nothing a shell or script could act on get
// through; the opener always receives the link as one argument.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "platform/device/UrlOpener.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<std::string> handed;
    static const bool setUp =
        (fuzz::QuietLog(), UrlOpener::SetHandler([](const std::string& url) { handed.push_back(url); }), true);
    (void)setUp;
    handed.clear();
    const std::string url(reinterpret_cast<const char*>(data), size);
    const std::string why = UrlOpener::Check(url);
    const bool opened = UrlOpener::Open(url);
    FUZZ_CHECK(opened == why.empty());
    if (!opened) {
        FUZZ_CHECK(handed.empty());
        return 0;
    }
    FUZZ_CHECK(handed.size() == 1 && handed[0] == url);
    const std::string_view u(url);
    std::string head(u.substr(0, 8));
    for (char& c : head) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);  // the scheme has no case
    const size_t rest = head.rfind("https://", 0) == 0 ? 8 : (head.rfind("http://", 0) == 0 ? 7 : 0);
    FUZZ_CHECK(rest != 0);
    FUZZ_CHECK(rest < u.size() && u[rest] != '/');  // a host follows the scheme
    for (char c : u) {
        FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7f);
        FUZZ_CHECK(std::string_view("\"'`$;|<>(){}\\^ ").find(c) == std::string_view::npos);
    }
    const std::vector<std::string> argv = UrlOpener::OpenerArgv(url);
    FUZZ_CHECK(argv.size() == 2 && argv[1] == url);
    return 0;
}
