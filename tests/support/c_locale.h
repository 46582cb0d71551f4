// The C library's locale set for a while: what a Hungarian desktop (LANG=hu_HU.UTF-8) gives every
// program that adopts its environment's locale, as the application object does. Plain C++, so the
// engine's tests use it without Qt.
#pragma once

#include <clocale>
#include <string>

namespace testsupport {

inline constexpr const char* kHungarianLocale = "hu_HU.UTF-8";

// Sets every category of the C library's locale to `name` and puts the previous one back at the end.
// ok() says whether the system has that locale (scripts/setup generates hu_HU.UTF-8).
class CLocale {
public:
    explicit CLocale(const char* name) {
        if (const char* now = std::setlocale(LC_ALL, nullptr)) saved_ = now;
        ok_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~CLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    CLocale(const CLocale&) = delete;
    CLocale& operator=(const CLocale&) = delete;
    bool ok() const { return ok_; }

private:
    std::string saved_ = "C";
    bool ok_ = false;
};

// The locales the stored-bytes tests run under: the C library's default and a Hungarian desktop.
inline constexpr const char* kTestLocales[] = {"C", kHungarianLocale};

} // namespace testsupport
