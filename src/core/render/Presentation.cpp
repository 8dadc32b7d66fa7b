#include "render/Presentation.h"

#include "formats/Latin1Case.h"

namespace quarvane {

std::string Presentation::captionText(std::string_view text, std::string_view language) {
    std::string_view rest = text;
    const std::string tag = "/" + std::string(language);
    if (const std::size_t at = text.find(tag); at != std::string_view::npos) {
        rest = text.substr(at + tag.size());
    } else if (const std::size_t english = text.find("/E"); english != std::string_view::npos) {
        rest = text.substr(english + 2);
    } else if (text.starts_with('/')) {
        // Two characters, not bytes: the code letter may take more than one byte.
        std::size_t i = 1;
        if (i < text.size()) nextUtf8Scalar(text, i);
        rest = text.substr(i);
    }
    return std::string(rest.substr(0, rest.find('/')));
}

}  // namespace quarvane
