// Runs the whole engine suite again with a record cache far smaller than its tables: one record per
// block and the fewest blocks the cache keeps, so every scan, order and write goes past evictions.
#include "dbase/table_file.h"

#include <gtest/gtest.h>

namespace {
struct SmallCache : ::testing::Environment {
    void SetUp() override { dbase::TableFile::setCacheBytes(0, 1); }
};
const auto* const registered = ::testing::AddGlobalTestEnvironment(new SmallCache);
} // namespace
