// The main of the GUI test programs: a ui::Application (offscreen unless a platform is set), the
// recording fake as the services of the run, cleared before every test.
#include "fake_services.h"

#include "dbase/signals.h"
#include "ui/application.h"
#include "ui/form_host.h"

#include <gtest/gtest.h>

namespace {

class ResetFake : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { testsupport::fakeServices().reset(); }
};

} // namespace

int main(int argc, char** argv) {
    dbase::installSignalHandlers();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    ui::Application app(argc, argv);
    testsupport::FakeServices fake;
    testsupport::setFakeServices(&fake);
    ui::setServices(&fake);
    testing::UnitTest::GetInstance()->listeners().Append(new ResetFake);
    const int result = RUN_ALL_TESTS();
    ui::setServices(nullptr);
    testsupport::setFakeServices(nullptr);
    return result;
}
