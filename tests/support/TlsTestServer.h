/*
 * Runs a throwaway HTTPS server as a child Python process and ties its life to a C++ object. The
 * constructor makes the key and certificate, writes the script, starts it in the background, then
 * waits for files the processes share in the work folder: one gives the process id, another the
 * port. Each early return leaves the port at 0, so check Port() before using Url(). The destructor
 * signals the child.
 */
#pragma once
// An HTTPS server on 127.0.0.1 for tests, with a fresh self-signed certificate for that address
// (openssl and python3 make and run it; Port() is 0 without them). It serves the files of one
// folder, and "/go?to=URL" answers 302 with URL as the Location. Certificate() is the file a
// client must trust to reach it; nothing else trusts it.
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace testing_support {

class TlsTestServer {
public:
    // `workDir` must already exist and hold no `port` file from an earlier server, or the wait
    // below ends at once with the old number.
    TlsTestServer(const std::filesystem::path& workDir, const std::string& servedDir) : dir_(workDir) {
        if (std::system("command -v openssl >/dev/null 2>&1 && command -v python3 >/dev/null 2>&1") != 0) return;
        const std::string d = dir_.string();
        if (std::system(("openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + d + "/key.pem' -out '" + d +
                         "/cert.pem' -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1")
                            .c_str()) != 0)
            return;
        // The temporary stream closes at the end of this statement, so the script is complete
        // before python3 reads it. The script renames `port.tmp` to `port` so that the number
        // appears whole.
        std::ofstream(dir_ / "tls.py")
            << "import http.server, os, ssl, sys, urllib.parse\n"
               "class Handler(http.server.SimpleHTTPRequestHandler):\n"
               "    def do_GET(self):\n"
               "        path, _, query = self.path.partition('?')\n"
               "        if path == '/go':\n"
               "            self.send_response(302)\n"
               "            self.send_header('Location', urllib.parse.parse_qs(query)['to'][0])\n"
               "            self.send_header('Content-Length', '0')\n"
               "            self.end_headers()\n"
               "            return\n"
               "        super().do_GET()\n"
               "    def log_message(self, *args):\n"
               "        pass\n"
               "os.chdir(sys.argv[1])\n"
               "s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)\n"
               "c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
               "c.load_cert_chain(sys.argv[2] + '/cert.pem', sys.argv[2] + '/key.pem')\n"
               "s.socket = c.wrap_socket(s.socket, server_side=True)\n"
               "open(sys.argv[2] + '/port.tmp', 'w').write(str(s.server_address[1]))\n"
               "os.rename(sys.argv[2] + '/port.tmp', sys.argv[2] + '/port')\n"
               "s.serve_forever()\n";
        // The status tested is that of `echo`, since python3 runs in the background; a script that
        // fails to start shows up only as a missing `port` file.
        if (std::system(("python3 '" + d + "/tls.py' '" + servedDir + "' '" + d + "' >/dev/null 2>&1 & echo $! > '" +
                         d + "/pid'")
                            .c_str()) != 0)
            return;
        std::ifstream(dir_ / "pid") >> pid_;
        // Waits at most about 5 seconds (500 sleeps of 10 ms); after that the read fails and
        // `port_` stays 0.
        for (int i = 0; i < 500 && !std::filesystem::exists(dir_ / "port"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream(dir_ / "port") >> port_;
    }
    ~TlsTestServer() {
        // A pid of 0 would make `kill` signal the test's own process group.
        if (pid_ > 0) ::kill(pid_, SIGTERM);
    }
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
    std::filesystem::path Certificate() const { return dir_ / "cert.pem"; }

private:
    std::filesystem::path dir_;
    pid_t pid_ = 0;
    int port_ = 0;
};

}  // namespace testing_support
