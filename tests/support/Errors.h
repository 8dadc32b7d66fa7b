#pragma once

#include <string>

#include "formats/FormatError.h"

namespace quarvane::testing {

// The text of the FormatError a call throws, or "(no error)"; other exceptions pass through.
std::string errorOf(auto&& call) {
    try {
        call();
    } catch (const FormatError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace quarvane::testing
