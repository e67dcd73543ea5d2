/*
 * Opens the input file under the given name or, if that fails, keeps prompting on the console
 * until an answer opens. Console end or the answer "help" ends the run by throwing EndRun.
 */
#include "platform/prompt.h"

#include <optional>

namespace platform {

void openinput(Console& con, InFile& file, std::string& name, std::string_view prompt,
               const std::function<void()>& help) {
    if (file.open(name)) return;
    for (;;) {
        con.write(prompt);
        std::optional<std::string> answer = con.readline();
        if (!answer) {
            con.writeline("No file name was given.");
            throw EndRun{1};
        }
        if (*answer == "help") {
            help();
            throw EndRun{0};
        }
        if (answer->empty()) continue;
        name = *answer;
        if (file.open(name)) return;
        con.writeline("This file does not exist!\a");
    }
}

}  // namespace platform
