/*
 * Makes dBASE-style tables for a test in a temporary folder: create() has the shared Database
 * write the table file, then opens a cursor on it, and append() fills that cursor one record at a
 * time.
 */
#include "temp_database.h"

namespace testsupport {

// dir_ is declared before db_, so the folder exists when its path is read here, and db_ is
// destroyed before the folder is removed.
TempDatabase::TempDatabase() : db_(std::make_unique<dbase::Database>(dir_.path().toStdString())) {}

TempDatabase::~TempDatabase() = default;

std::unique_ptr<dbase::Table> TempDatabase::create(const std::string& fileName,
                                                   std::vector<dbase::FieldDef> fields,
                                                   std::vector<dbase::IndexDef> indexes) {
    db_->createTable(fileName, std::move(fields));
    auto t = std::make_unique<dbase::Table>(*db_, fileName, std::move(indexes));
    t->open();
    return t;
}

void TempDatabase::append(dbase::Table& table, const std::vector<std::string>& values) {
    table.insert();
    const auto& fields = table.schema().fields;
    // Values pair with fields by position and the shorter list ends the loop: two values for three
    // fields leave the third unset.
    for (std::size_t i = 0; i < values.size() && i < fields.size(); ++i)
        if (!values[i].empty()) table.setString(fields[i].name, values[i]);
    table.post();
}

dbase::FieldDef textField(std::string name, int length) {
    return {std::move(name), 'C', length, 0, 0};
}
dbase::FieldDef numberField(std::string name, int length, int decimals) {
    return {std::move(name), 'N', length, decimals, 0};
}
dbase::FieldDef logicalField(std::string name) {
    return {std::move(name), 'L', 1, 0, 0};
}
dbase::FieldDef dateField(std::string name) {
    return {std::move(name), 'D', 8, 0, 0};
}
dbase::FieldDef memoField(std::string name) {
    return {std::move(name), 'M', 10, 0, 0};
}

} // namespace testsupport
