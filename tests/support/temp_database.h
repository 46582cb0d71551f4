// A data folder in a temporary directory with tables made to measure, for tests that need the
// table engine under a form, a binding or a grid.
#pragma once

#include "dbase/database.h"
#include "dbase/schema.h"
#include "dbase/table.h"

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class TempDatabase {
public:
    TempDatabase();
    ~TempDatabase();

    dbase::Database& db() { return *db_; }
    QString path() const { return dir_.path(); }

    // Creates a table and returns an open cursor over it.
    std::unique_ptr<dbase::Table> create(const std::string& fileName, std::vector<dbase::FieldDef> fields,
                                         std::vector<dbase::IndexDef> indexes = {});
    // Appends a record: field values as text, in field order ("" leaves a field blank).
    static void append(dbase::Table& table, const std::vector<std::string>& values);

private:
    QTemporaryDir dir_;
    std::unique_ptr<dbase::Database> db_;
};

dbase::FieldDef textField(std::string name, int length);
dbase::FieldDef numberField(std::string name, int length, int decimals = 0);
dbase::FieldDef logicalField(std::string name);
dbase::FieldDef dateField(std::string name);
dbase::FieldDef memoField(std::string name);

} // namespace testsupport
