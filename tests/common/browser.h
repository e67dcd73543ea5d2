// A small driver of a headless Chromium for the tests of pages: the browser
// runs with its remote debugging protocol on a pipe (--remote-debugging-pipe:
// JSON messages, each ended by a NUL byte, read from its file descriptor 3
// and written to its descriptor 4), so neither a network port nor any
// package beyond the browser itself is needed.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace lttest {

class Browser {
public:
    // The browser's program (chromium, chromium-browser or $LT_CHROMIUM),
    // empty when none is installed.
    static std::string program();

    // Starts the browser with a page of width x height CSS pixels; throws
    // std::runtime_error when it cannot.
    Browser(int width = 1200, int height = 800);
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // Loads the file and waits for its load event.
    void open(const std::string& path);
    // The value of a JavaScript expression (awaited when it is a promise);
    // an exception in it throws std::runtime_error.
    nlohmann::json eval(const std::string& expression);
    // A mouse click (press and release of the left button) at a point of the
    // page, in CSS pixels.
    void click(double x, double y);
    // The mouse moved to a point of the page.
    void move(double x, double y);
    // A key pressed and released ("Escape", "Enter", ...).
    void key(const std::string& name);
    // Text typed into the element that has the focus.
    void type(const std::string& text);
    // The page as PNG bytes.
    std::string screenshot();

    // What went wrong in the page so far: console errors, uncaught
    // exceptions, failed loads, one line each.
    const std::vector<std::string>& errors() const { return errors_; }
    // The URLs of every request the pages made, the pages themselves too.
    const std::vector<std::string>& requests() const { return requests_; }
    // The texts of the alert, confirm and prompt dialogs the page opened.
    const std::vector<std::string>& dialogs() const { return dialogs_; }

private:
    nlohmann::json call(const std::string& method, const nlohmann::json& params = nlohmann::json::object(),
                        bool tosession = true);
    nlohmann::json next(double seconds);
    void handle(const nlohmann::json& event);
    void waitfor(const std::string& method);

    int pid_ = -1;
    int tobrowser_ = -1, frombrowser_ = -1;
    int lastid_ = 0;
    std::string buffer_, session_, profile_;
    std::vector<nlohmann::json> events_;
    std::vector<std::string> errors_, dialogs_, requests_;
};

}  // namespace lttest
