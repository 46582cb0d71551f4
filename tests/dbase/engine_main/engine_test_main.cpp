// The main of the engine's test programs: the engine's signal handlers first, as in every program.
#include "dbase/signals.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    dbase::installSignalHandlers();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
