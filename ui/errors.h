// Exceptions of the Qt side: a text that is not the number or date it should be, and the silent
// cancellation that ends an operation without a message.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <stdexcept>

namespace ui {

// Raised when the text of an input cannot become the value its field needs ("19-5" for a year).
// The application error handler turns it into the input's field message, or shows text().
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& text, QWidget* editor = nullptr)
        : std::runtime_error(text.toStdString()), text_(text), editor_(editor) {}
    const QString& text() const { return text_; }
    // The input whose text failed, when known.
    QWidget* editor() const { return editor_; }

private:
    QString text_;
    QPointer<QWidget> editor_;
};

// A cancelled operation: unwinds to the event loop and shows nothing.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "operation aborted"; }
};

[[noreturn]] inline void silentAbort() {
    throw Abort();
}

} // namespace ui
