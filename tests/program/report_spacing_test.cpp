// Every printed report of the program laid out over a generated folder with rows in every register:
// no caption prints cut by its own box and no caption touches the text beside it on its line, so a
// caption never reads as one word with its value ("dát.2022.10.16") or with the next heading.
#include "devices/reports.h"
#include "diary/entry_views.h"
#include "elements/reports.h"
#include "invoices/reports.h"
#include "masterdata/reports.h"
#include "program/subsystems.h"
#include "repairs/reports.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "software/list_reports.h"
#include "tests/support/fake_services.h"
#include "tools/kelvaro-gendata/gendata.h"
#include "ui/form_host.h"
#include "ui/report/crowding.h"
#include "ui/report/layout.h"
#include "ui/report/report.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

using namespace ui::report;

std::vector<ReportDef> everyReport() {
    std::vector<ReportDef> all;
    for (const masterdata::RecordReportDesign& d : masterdata::reportDesigns())
        all.push_back(masterdata::recordReport(d));
    for (auto defs :
         {devices::reportDefs(), elements::reportDefs(), repairs::reportDefs(), software::reportDefs()})
        for (ReportDef& d : defs)
            all.push_back(std::move(d));
    all.push_back(invoices::singleInvoiceReport(invoices::kDisplayReport));
    all.push_back(invoices::simpleList());
    all.push_back(invoices::fullList());
    all.push_back(diary::entryReportDef());
    return all;
}

// The design's own texts (captions and headings) in all its bands.
std::set<QString> captions(const ReportDef& def) {
    std::set<QString> out;
    auto take = [&out](const Band& b) {
        for (const Item& i : b.items)
            if (i.kind == ItemKind::Label && !i.text.trimmed().isEmpty()) out.insert(i.text);
    };
    for (const Band* b : {&def.pageHeader, &def.columnHeader, &def.detail, &def.summary})
        take(*b);
    for (const SubDetail& s : def.subDetails)
        for (const Band* b : {&s.header, &s.band, &s.footer})
            take(*b);
    for (const Group& g : def.groups)
        for (const Band* b : {&g.header, &g.footer})
            take(*b);
    return out;
}

TEST(ReportSpacing, NoCaptionIsCutOrTouchesItsNeighbour) {
    testsupport::fakeServices().reset();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = std::filesystem::path(dir.path().toStdString()) / "data";
    gendata::Sizes sizes;
    sizes.devices = 40;
    sizes.software = 40;
    sizes.elements = 10;
    sizes.movements = 60;
    sizes.associations = 20;
    sizes.invoices = 10;
    sizes.repairs = 20;
    sizes.repairOperations = 40;
    gendata::generateDataFolder(folder, sizes);
    shell::Program program(folder, program::subsystemFormFactories());
    program.mainWindow().forms().setBlocking(false);

    const std::vector<ReportDef> reports = everyReport();
    EXPECT_GT(reports.size(), 20u);
    for (const ReportDef& def : reports) {
        SCOPED_TRACE(def.name);
        const std::set<QString> design = captions(def);
        const Report report(def);
        const Document doc =
            layOut(report, masterdata::dataModuleTables(), QDateTime(QDate(2024, 5, 1), QTime(14, 3)));
        for (const Page& page : doc.pages) {
            for (const QString& finding : crowdedTexts(page)) {
                // Values the data makes long are the data's; a caption is the design's.
                const QStringList texts =
                    finding.section(QStringLiteral(": "), 1).split(QStringLiteral(" | "));
                const bool ofDesign = std::any_of(
                    texts.begin(), texts.end(), [&design](const QString& t) { return design.count(t) > 0; });
                EXPECT_FALSE(ofDesign) << def.name << " " << finding.toStdString();
            }
        }
    }
}

} // namespace
