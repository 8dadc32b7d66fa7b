#pragma once

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace quarvane::testing {

// An environment variable set for the life of the object, then put back as it was.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The C library's character-type locale, put back as it was at the end of the object's life.
class ScopedCharacterLocale {
public:
    ScopedCharacterLocale() {
        if (const char* now = std::setlocale(LC_CTYPE, nullptr)) old_ = now;
    }
    ~ScopedCharacterLocale() { std::setlocale(LC_CTYPE, old_.c_str()); }
    ScopedCharacterLocale(const ScopedCharacterLocale&) = delete;
    ScopedCharacterLocale& operator=(const ScopedCharacterLocale&) = delete;

private:
    std::string old_ = "C";
};

}  // namespace quarvane::testing
