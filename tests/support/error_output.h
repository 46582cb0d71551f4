// What the process writes to its standard error (the program's log) while an ErrorOutput lives: the
// descriptor is pointed at a file of its own meanwhile and put back after. Plain C++, so the engine's
// tests use it without Qt.
#pragma once

#include <cstdio>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace testsupport {

class ErrorOutput {
public:
    ErrorOutput() : file_(std::tmpfile()), saved_(::dup(2)) {
        std::fflush(stderr);
        ::dup2(::fileno(file_), 2);
    }
    ~ErrorOutput() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        std::fclose(file_);
    }
    std::string text() {
        std::fflush(stderr);
        std::string out;
        char buf[4096];
        for (ssize_t n, at = 0; (n = ::pread(::fileno(file_), buf, sizeof buf, at)) > 0; at += n)
            out.append(buf, static_cast<std::size_t>(n));
        return out;
    }

private:
    FILE* file_;
    int saved_;
};

// How many times `what` stands in `text`.
inline std::size_t timesIn(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace testsupport
