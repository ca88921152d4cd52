/*
 * Shows message boxes and words failure texts with the system's reason.
 */
#include "desk/core/shared/message.h"

#include <cstring>

#include "desk/core/global.h"
#include "desk/ui/dialogs/message_box.h"

namespace velt::desk {

int ShowMessage(const std::string& text, int style, const std::string& title, long helpTopic) {
    // In batch mode the text is also kept in BatchMessage; the box is still called.
    if (G().BatchMode) G().BatchMessage = text;
    return ui::MessageBox(text, style, title, helpTopic);
}

std::string WithReason(std::string text, const std::string& why) {
    if (!why.empty()) text.append("\n").append(why);
    return text;
}

std::string SaveRefusedText(const std::string& what, const std::string& path, int error) {
    // An error of 0 gives no reason line, leaving just "<what> <path>.".
    return WithReason(what + " " + path + ".", error != 0 ? std::strerror(error) : "");
}

}  // namespace velt::desk
