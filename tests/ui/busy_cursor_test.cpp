// The wait cursor goes away on every path out of the operation.
#include "ui/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(BusyCursor, RestoredAfterTheOperationAlsoWhenItFails) {
    // The null checks below prove something only if no earlier override is left on the
    // application's cursor stack.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        ui::BusyCursor busy;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        { ui::BusyCursor nested; }
        // Overrides stack, so the inner object's end pops its own entry only.
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr)
            << "an inner operation keeps the outer one's cursor";
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    try {
        ui::BusyCursor busy;
        // Unwinding destroys busy before the handler runs, so the check after it sees the restored
        // state.
        throw std::runtime_error("hiba");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
