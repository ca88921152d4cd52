// The message boxes of the core procedures: a style summed from ui::BoxStyle names (buttons +
// icon + default button) and a ui::Answer, with an optional help topic.
#pragma once

#include <string>

#include "desk/core/help_topics.h"
#include "desk/ui/dialogs/message_box.h"

namespace velt::desk {

int ShowMessage(const std::string& text, int style, const std::string& title,
                long helpTopic = help_topic::None);

// A failure's text with the system's reason ("Permission denied"), when there is one, on a line
// of its own.
std::string WithReason(std::string text, const std::string& why);

// The text of a refused save of the file at `path`: "<what> <path>." and the system's reason for
// `error` (an errno value), as every save of a user's file words it.
std::string SaveRefusedText(const std::string& what, const std::string& path, int error);

}  // namespace velt::desk
