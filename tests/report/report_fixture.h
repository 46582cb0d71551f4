// Tables and report designs shared by the report tests.
#pragma once

#include "tests/support/fake_services.h"
#include "tests/support/temp_database.h"
#include "ui/report/document.h"
#include "ui/report/layout.h"
#include "ui/report/report.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include <ostream>

// Readable QString values in assertion messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace reporttest {

using namespace ui::report;

inline const QDateTime kPrinted(QDate(2024, 5, 1), QTime(14, 3, 22));

// Manufacturers: GYART, TELEP, MEGJ (memo), with the name index "GYART".
inline std::unique_ptr<dbase::Table> makeManufacturers(testsupport::TempDatabase& tmp,
                                                       const std::vector<std::string>& names) {
    auto t = tmp.create("Gyarto.dbf",
                        {testsupport::textField("GYART", 25), testsupport::textField("TELEP", 30),
                         testsupport::memoField("MEGJ")},
                        {{"GYART", {"GYART"}}});
    for (const std::string& n : names)
        testsupport::TempDatabase::append(*t, {n, "Település " + n});
    t->first();
    return t;
}

// "Gyártó 001" ... in record order.
inline std::vector<std::string> numberedNames(int count) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i)
        out.push_back(QStringLiteral("Gyártó %1").arg(i, 3, 10, QLatin1Char('0')).toStdString());
    return out;
}

// A list report over the manufacturers with the detail band of the given height.
inline ReportDef manufacturerList(double detailHeight, bool withSubtitle) {
    ReportDef d;
    d.name = "TestManufacturers";
    d.table = "tbl_T_Gyarto";
    d.title = QStringLiteral("Gyártó Adatok Listája");
    if (withSubtitle) {
        d.subtitle = QStringLiteral("/Teljes lista/");
        d.hasSubtitle = true;
    }
    d.detail.height = detailHeight;
    addPairs(d.detail.items, 0, 0,
             {{QStringLiteral("Gyártó:"), "GYART", Bold | Italic | Underline},
              {QStringLiteral("Település:"), "TELEP"}},
             150, 400);
    return d;
}

inline TableResolver only(const std::string& name, dbase::Table& t) {
    return tableMap({{name, &t}});
}

// The texts of a page that start with `prefix`.
inline QStringList textsStartingWith(const Page& page, const QString& prefix) {
    QStringList out;
    for (const QString& t : page.texts())
        if (t.startsWith(prefix)) out << t;
    return out;
}

inline QStringList allTexts(const Document& doc) {
    QStringList out;
    for (const Page& p : doc.pages)
        out << p.texts();
    return out;
}

} // namespace reporttest
