/*
 * errorstop trims the message and throws it; a driver's catch then calls showerrorstop to show it
 * on the console and in an open file.
 */
#include "platform/errorstop.h"

namespace platform {

void errorstop(std::string message) {
    if (message.size() > maxstopmessage) message.resize(maxstopmessage);
    throw ErrorStop{std::move(message)};
}

void showerrorstop(Console& con, OutFile& file, const std::string& message) {
    // Trimmed again so an ErrorStop built directly is cut the same way.
    const std::string m = message.substr(0, maxstopmessage);
    con.writeline("\a");
    con.writeline("Error in data; possibly/appeared at: ");
    con.writeline(m);
    if (file.isopen()) {
        file.line("Error in data; possibly/appeared at: ");
        file.line(m);
    }
    con.writeline("  Press <enter> to quit");
    con.pause(1);
}

}  // namespace platform
