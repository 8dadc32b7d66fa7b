#pragma once

#include <string>
#include <string_view>

namespace quarvane {

// Helpers of the presentation statements and captions that need no world.
struct Presentation {
    // The section of one language of a caption string that may hold several, each introduced by
    // "/" and a one-letter code ("/E" English): the text after the first "/" + language, else after
    // the first "/E", else the whole text (less its first two characters when it starts with "/"),
    // cut before its next "/". The search is literal and case-sensitive.
    static std::string captionText(std::string_view text, std::string_view language);
};

}  // namespace quarvane
