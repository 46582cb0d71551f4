// The export looks at its file's name through the read layer before it asks whether to replace what
// is there: a look the disk refuses tells nothing of what stands at the name, so the export is refused
// in the system's words, without the question, and the file is left as it was.
#include "housekeeping/export_file.h"
#include "housekeeping/record_export.h"
#include "housekeeping/record_export_members.h"

#include "dbase/file_reads.h"
#include "tests/support/c_locale.h"
#include "tests/support/data_module_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/fault_matrix.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

using testsupport::fakeServices;
using testsupport::q;

class ExportLook : public testsupport::DataModuleTest {
protected:
    void SetUp() override {
        DataModuleTest::SetUp();
        openDataModule();
        fakeServices().reset();
        fakeServices().defaultAnswer = ui::Button::Yes;
    }
    QTemporaryDir out;
};

// Every look at the export's name fails with the disk's error, once or for good: the disk counts the
// calls, and the plan fails the first look at the name (and, for good, every call after it).
class FailingLooks : public testsupport::FaultyDisk {
public:
    FailingLooks(std::string name, int err, bool forGood) : name_(std::move(name)), err_(err), forGood_(forGood) {}
    int statusAt(int dirFd, const char* name, struct stat* st, int flags) override {
        const std::string n = name;
        if ((!failedOnce_ || forGood_) && n.size() >= name_.size() &&
            n.compare(n.size() - name_.size(), name_.size(), name_) == 0) {
            failedOnce_ = true;
            errno = err_;
            return -1;
        }
        return FaultyDisk::statusAt(dirFd, name, st, flags);
    }

private:
    std::string name_;
    int err_;
    bool forGood_;
    bool failedOnce_ = false;
};

TEST_F(ExportLook, ALookAtTheNameTheDiskRefusesRefusesTheExportWithoutTheQuestion) {
    for (const char* locale : testsupport::kTestLocales)
        for (const int err : {EIO, ESTALE})
            for (const bool forGood : {false, true}) {
                SCOPED_TRACE(std::string(locale) + ", " + std::strerror(err) + (forGood ? ", for good" : ", once"));
                const testsupport::CLocale inLocale(locale);
                if (!inLocale.ok()) continue;
                const QString file = out.path() + q("/eszk.csv");
                {
                    QFile f(file);
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                    f.write("previous");
                }
                fakeServices().reset();
                std::string told;
                {
                    FailingLooks disk("eszk.csv", err, forGood);
                    disk.install();
                    try {
                        housekeeping::writeTextExport(*dm, *housekeeping::recordExportMember("Form62"), file,
                                                      q(","));
                    } catch (const housekeeping::ExportError& e) {
                        told = e.what();
                    }
                }
                EXPECT_NE(told, "") << "not refused";
                EXPECT_NE(told.find(std::strerror(err)), std::string::npos) << told;
                EXPECT_EQ(fakeServices().messages.size(), 0u) << "asked";
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_EQ(f.readAll(), QByteArray("previous"));
            }
}

} // namespace
