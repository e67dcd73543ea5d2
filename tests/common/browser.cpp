/*
 * Drives a headless Chromium for tests over the DevTools protocol on a pipe. The constructor forks
 * the browser with the protocol ends on its descriptors 3 and 4, then creates a blank page target
 * and attaches to it. Messages are NUL-terminated JSON. call sends one with a fresh id and reads
 * through next until that id returns, passing every event met on the way to handle, which records
 * errors, requests, dialogs and the event itself. waitfor, open, eval and the input helpers build
 * on these, and the destructor closes the browser, reaps it and removes the temporary profile.
 */
#include "common/browser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace lttest {

namespace {

// Standard base64: each accepted character adds 6 bits and each full 8 bits emit a byte, so four
// characters give three bytes. Padding and any other character are skipped.
std::string decodebase64(const std::string& text) {
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        int d;
        if (c >= 'A' && c <= 'Z') d = c - 'A';
        else if (c >= 'a' && c <= 'z') d = c - 'a' + 26;
        else if (c >= '0' && c <= '9') d = c - '0' + 52;
        else if (c == '+') d = 62;
        else if (c == '/') d = 63;
        else continue;
        // Unsigned shifts wrap, so bits above the byte being read simply fall away as value keeps
        // shifting.
        value = (value << 6) | static_cast<unsigned>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}

// A descriptor moved above the ones the child sets up (3 and 4).
int high(int fd) {
    // F_DUPFD_CLOEXEC takes the lowest free descriptor from 10 up and marks it close-on-exec. No
    // pipe end can then occupy 3 or 4 before the child's dup2, and only the dup2 copies, which
    // lose that flag, survive exec.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return moved;
}

}  // namespace

std::string Browser::program() {
    // A set, nonempty LT_CHROMIUM decides alone: if it is not executable the result is empty and
    // PATH is not searched.
    if (const char* own = std::getenv("LT_CHROMIUM"); own && *own) return ::access(own, X_OK) == 0 ? own : "";
    const char* pathvar = std::getenv("PATH");
    // Each PATH directory, or /usr/bin when PATH is unset, is tried for chromium before any is
    // tried for chromium-browser. An empty result makes the constructor throw.
    for (const char* name : {"chromium", "chromium-browser"}) {
        std::istringstream dirs(pathvar ? pathvar : "/usr/bin");
        for (std::string d; std::getline(dirs, d, ':');) {
            const std::string exe = d + "/" + name;
            if (::access(exe.c_str(), X_OK) == 0) return exe;
        }
    }
    return "";
}

Browser::Browser(int width, int height) {
    const std::string exe = program();
    if (exe.empty()) throw std::runtime_error("no Chromium installed");
    ::signal(SIGPIPE, SIG_IGN);
    // mkdtemp fills in the XXXXXX in place, so the name must be a writable array.
    char profile[] = "/tmp/lt-chromium-XXXXXX";
    if (!::mkdtemp(profile)) throw std::runtime_error("cannot make a profile folder");
    profile_ = profile;
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("cannot make pipes");
    // in carries requests to the browser and out carries its messages back; the child's ends
    // become its descriptors 3 and 4, where --remote-debugging-pipe reads and writes.
    const int childin = high(in[0]), childout = high(out[1]);
    tobrowser_ = high(in[1]);
    frombrowser_ = high(out[0]);
    const std::vector<std::string> args{exe,
                                        "--headless",
                                        "--remote-debugging-pipe",
                                        "--no-sandbox",
                                        "--disable-gpu",
                                        "--no-first-run",
                                        "--no-default-browser-check",
                                        "--disable-extensions",
                                        "--disable-background-networking",
                                        "--disable-component-update",
                                        "--disable-sync",
                                        "--disable-dev-shm-usage",
                                        "--hide-scrollbars",
                                        "--mute-audio",
                                        "--force-device-scale-factor=1",
                                        "--window-size=" + std::to_string(width) + "," + std::to_string(height),
                                        "--user-data-dir=" + profile_,
                                        "about:blank"};
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("cannot start Chromium");
    if (pid_ == 0) {
        ::dup2(childin, 3);
        ::dup2(childout, 4);
        // The browser's standard streams go to /dev/null, keeping its own output out of the test
        // output.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(childin);
    ::close(childout);
    // These two calls go to the browser itself, since no session exists yet. flatten lets later
    // messages address the page by sessionId on the same pipe.
    const std::string target = call("Target.createTarget", {{"url", "about:blank"}}, false)["targetId"];
    session_ = call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}}, false)["sessionId"];
    // These domains make the browser send the events handle records: exceptions and console calls,
    // log entries, requests, dialogs and load events.
    call("Page.enable");
    call("Runtime.enable");
    call("Log.enable");
    call("Network.enable");
    call("Emulation.setDeviceMetricsOverride",
         {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}});
}

// After Browser.close the browser gets up to 100 polls 50 ms apart, about 5 s, before it is
// killed. A failing close call is swallowed so the destructor never throws.
Browser::~Browser() {
    if (pid_ > 0) {
        try {
            call("Browser.close", nlohmann::json::object(), false);
        } catch (...) {
        }
        int status = 0;
        bool ended = false;
        for (int k = 0; k < 100 && !ended; ++k) {
            ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!ended) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }
    if (tobrowser_ >= 0) ::close(tobrowser_);
    if (frombrowser_ >= 0) ::close(frombrowser_);
    std::error_code ec;
    if (!profile_.empty()) std::filesystem::remove_all(profile_, ec);
}

// Replies to other ids are dropped, and events arriving before the reply are handled in order, so
// their effects are recorded before call returns. The 60 s limit applies to each message read, not
// to the whole call, and a reply without a result gives an empty object.
nlohmann::json Browser::call(const std::string& method, const nlohmann::json& params, bool tosession) {
    const int id = ++lastid_;
    nlohmann::json m{{"id", id}, {"method", method}, {"params", params}};
    if (tosession && !session_.empty()) m["sessionId"] = session_;
    std::string text = m.dump();
    // The pipe protocol ends each message with a NUL byte.
    text += '\0';
    for (size_t at = 0; at < text.size();) {
        const ssize_t k = ::write(tobrowser_, text.data() + at, text.size() - at);
        if (k <= 0) throw std::runtime_error("Chromium does not read its pipe (" + method + ")");
        at += static_cast<size_t>(k);
    }
    while (true) {
        nlohmann::json reply = next(60);
        if (reply.contains("id") && reply["id"] == id) {
            if (reply.contains("error")) throw std::runtime_error(method + ": " + reply["error"].dump());
            return reply.value("result", nlohmann::json::object());
        }
        if (reply.contains("method")) handle(reply);
    }
}

// A complete message already buffered is returned before anything more is read, since one read can
// bring several messages or part of one. Polling resumes with the time left, so seconds bounds the
// whole wait, and a read of 0 means the browser closed its end.
nlohmann::json Browser::next(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        const size_t nul = buffer_.find('\0');
        if (nul != std::string::npos) {
            const std::string one = buffer_.substr(0, nul);
            buffer_.erase(0, nul + 1);
            return nlohmann::json::parse(one);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw std::runtime_error("Chromium does not answer");
        pollfd p{frombrowser_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[65536];
        const ssize_t k = ::read(frombrowser_, buf, sizeof buf);
        if (k <= 0) throw std::runtime_error("Chromium ended");
        buffer_.append(buf, static_cast<size_t>(k));
    }
}

// Every event is also kept in events_ for waitfor, whatever its kind.
void Browser::handle(const nlohmann::json& event) {
    const std::string method = event["method"];
    const nlohmann::json& p = event.contains("params") ? event["params"] : nlohmann::json::object();
    if (method == "Runtime.exceptionThrown") {
        const auto& d = p["exceptionDetails"];
        errors_.push_back("exception: " + (d.contains("exception") && d["exception"].contains("description")
                                               ? d["exception"]["description"].get<std::string>()
                                               : d.value("text", std::string("?"))));
    } else if (method == "Runtime.consoleAPICalled" && (p["type"] == "error" || p["type"] == "assert")) {
        std::string line = "console." + p["type"].get<std::string>() + ":";
        for (const auto& a : p["args"]) line += " " + (a.contains("value") ? a["value"].dump() : a.value("description", ""));
        errors_.push_back(line);
    } else if (method == "Log.entryAdded" && p["entry"]["level"] == "error") {
        errors_.push_back("log: " + p["entry"].value("text", std::string()) + " " + p["entry"].value("url", ""));
    } else if (method == "Network.requestWillBeSent") {
        requests_.push_back(p["request"].value("url", std::string()));
    } else if (method == "Page.javascriptDialogOpening") {
        dialogs_.push_back(p.value("message", std::string()));
        // The dialog is accepted by writing directly rather than through call, so handle never
        // waits for a reply; that reply later arrives with no method and an unknown id, and
        // callers skip it.
        nlohmann::json m{{"id", ++lastid_}, {"method", "Page.handleJavaScriptDialog"}, {"params", {{"accept", true}}},
                         {"sessionId", session_}};
        std::string text = m.dump();
        text += '\0';
        if (::write(tobrowser_, text.data(), text.size()) < 0) errors_.push_back("cannot close a dialog");
    }
    events_.push_back(event);
}

// First consumes the backlog up to and including the first matching event, which may have come in
// during the call that caused it. Otherwise the backlog is dropped and messages are read, each
// through handle, until the event arrives.
void Browser::waitfor(const std::string& method) {
    for (size_t k = 0; k < events_.size(); ++k)
        if (events_[k]["method"] == method) {
            events_.erase(events_.begin(), events_.begin() + static_cast<long>(k) + 1);
            return;
        }
    events_.clear();
    while (true) {
        nlohmann::json m = next(60);
        if (!m.contains("method")) continue;
        handle(m);
        if (m["method"] == method) {
            events_.clear();
            return;
        }
    }
}

void Browser::open(const std::string& path) {
    // Cleared before navigating so that a load event from an earlier page cannot satisfy the wait;
    // one arriving during Page.navigate is kept by call and found by waitfor.
    events_.clear();
    // A relative path is resolved against the current directory.
    const std::string url = "file://" + std::filesystem::absolute(path).string();
    const nlohmann::json r = call("Page.navigate", {{"url", url}});
    if (r.contains("errorText")) throw std::runtime_error("cannot load " + url + ": " + r["errorText"].dump());
    waitfor("Page.loadEventFired");
}

// returnByValue brings the result back as JSON, and awaitPromise waits for a returned promise. A
// thrown exception becomes a runtime_error, and a result with no value, such as undefined, gives a
// null json.
nlohmann::json Browser::eval(const std::string& expression) {
    const nlohmann::json r =
        call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
    if (r.contains("exceptionDetails")) {
        const auto& d = r["exceptionDetails"];
        throw std::runtime_error(expression + ": " + (d.contains("exception") ? d["exception"].value("description", "")
                                                                              : d.value("text", std::string())));
    }
    return r["result"].contains("value") ? r["result"]["value"] : nlohmann::json();
}

void Browser::move(double x, double y) {
    call("Input.dispatchMouseEvent", {{"type", "mouseMoved"}, {"x", x}, {"y", y}});
}

// The pointer moves to the point first, then presses and releases there, so the page sees the same
// sequence as from a mouse.
void Browser::click(double x, double y) {
    move(x, y);
    for (const char* type : {"mousePressed", "mouseReleased"})
        call("Input.dispatchMouseEvent",
             {{"type", type}, {"x", x}, {"y", y}, {"button", "left"}, {"buttons", 1}, {"clickCount", 1}});
}

void Browser::key(const std::string& name) {
    // Only Escape, Enter and Tab get a key code (27, 13, 9); any other name is sent with 0. Enter
    // alone also carries the character \r as text.
    const int code = name == "Escape" ? 27 : name == "Enter" ? 13 : name == "Tab" ? 9 : 0;
    nlohmann::json down{{"type", "keyDown"}, {"key", name}, {"code", name}, {"windowsVirtualKeyCode", code}};
    if (name == "Enter") down["text"] = "\r";
    call("Input.dispatchKeyEvent", down);
    call("Input.dispatchKeyEvent", {{"type", "keyUp"}, {"key", name}, {"code", name}, {"windowsVirtualKeyCode", code}});
}

void Browser::type(const std::string& text) { call("Input.insertText", {{"text", text}}); }

// Page.captureScreenshot returns the PNG base64-encoded; the result is the raw PNG bytes.
std::string Browser::screenshot() {
    return decodebase64(call("Page.captureScreenshot", {{"format", "png"}})["data"].get<std::string>());
}

}  // namespace lttest
