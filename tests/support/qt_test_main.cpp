// The main of the GUI test programs: a ui::Application (offscreen unless a platform is set), the
// recording fake as the services of the run, cleared before every test.
#include "fake_services.h"

#include "dbase/signals.h"
#include "ui/application.h"
#include "ui/form_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace {

class ResetFake : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { testsupport::fakeServices().reset(); }
};

// Qt wants a runtime folder of the user's own (mode 0700) and says so on every start where the
// environment names none, as a build machine's often does (the build lists each program's tests):
// such a run gets the folder `runtime` beside the test program.
void provideRuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return;
    const std::filesystem::path folder = program.parent_path() / "runtime";
    if (::mkdir(folder.c_str(), 0700) != 0 && ::chmod(folder.c_str(), 0700) != 0) return;
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder.string()));
}

} // namespace

int main(int argc, char** argv) {
    dbase::installSignalHandlers();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    provideRuntimeFolder();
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
