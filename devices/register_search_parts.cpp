/*
 * Turns a register's names, table and field lists into definitions of search, sort and filter
 * forms, and queues those forms on the host. The first three functions only build data and touch
 * no table. The create functions look the table up by the name stored in the definition and pass a
 * reference to it, so the data module must be there when they are called and must outlive the
 * forms.
 */
#include "devices/register_search_parts.h"

#include "masterdata/form_parts.h"

#include "ui/form_host.h"

#include <functional>

namespace devices {

// With records "Hardver eszköz adatok" and by "gyártó alapján" the caption becomes "Hardver eszköz
// adatok keresése /gyártó alapján/:". Visible texts are read as UTF-8 because of their accented
// letters; form names are plain identifiers and are read as Latin-1.
masterdata::SearchDialogDef keySearch(const RegisterSearches& r, const char* form, const char* by,
                                      std::string key, const char* label,
                                      std::vector<ui::GridColumn> columns) {
    const QString records = QString::fromUtf8(r.records);
    masterdata::SearchDialogDef m;
    m.form = QString::fromLatin1(form);
    m.caption = records + QStringLiteral(" keresése /") + QString::fromUtf8(by) + QStringLiteral("/:");
    m.table = r.table;
    m.choices = {masterdata::SearchChoice{std::move(key), QString::fromUtf8(label), {}, {}}};
    m.saveIndex = true;
    m.clearOnShow = true;
    m.firstOnShow = r.firstOnShow;
    m.showCount = true;
    m.columns = std::move(columns);
    // The hint has two parts divided by "|": the same sentence twice, the second time with " !"
    // added.
    const QString view = QStringLiteral("Dupla klikk: ") + records + QStringLiteral(" megtekintése");
    m.gridHint = view + u'|' + view + QStringLiteral(" !");
    m.navigator = true;
    m.viewForm = QString::fromLatin1(r.viewForm);
    m.errorCaption = QString::fromUtf8(r.searched) + QStringLiteral(" keresés:");
    return m;
}

masterdata::SortDialogDef purchaseSortDialog(const char* form, const char* records, std::string table) {
    masterdata::SortDialogDef m;
    m.form = QString::fromLatin1(form);
    m.caption = QString::fromUtf8(records) + QStringLiteral(" rendezettségének beállítása:");
    m.table = std::move(table);
    // The middle value of each entry is a table field, so a register using this dialog needs all
    // six of these fields in its table.
    m.orders = {{QStringLiteral("Sorszám"), "SORSZ", QStringLiteral("Sorszám")},
                {QStringLiteral("Megnevezés"), "MEGNEV", QStringLiteral("Megnevezés")},
                {QStringLiteral("Gyártó"), "GYARTO", QStringLiteral("Gyártó")},
                {QStringLiteral("Bezserzés dátuma"), "BESZDAT", QStringLiteral("Beszerzés dátuma")},
                {QStringLiteral("Számla szám"), "SZLASZ", QStringLiteral("Számla szám")},
                {QStringLiteral("Szállító"), "SZALL", QStringLiteral("Szállító")}};
    return m;
}

masterdata::FilterBuilderFormDef registerFilter(const char* form, const char* records, std::string table,
                                                std::vector<masterdata::FilterField> fields,
                                                std::vector<std::string> numericFields,
                                                std::initializer_list<const char*> refreshForms) {
    masterdata::FilterBuilderFormDef m;
    m.form = QString::fromLatin1(form);
    m.caption = QString::fromUtf8(records) + QStringLiteral(" szűrése:");
    m.table = std::move(table);
    m.rows = 5;
    m.fields = std::move(fields);
    m.numericFields = std::move(numericFields);
    for (const char* f : refreshForms)
        m.refreshForms << QString::fromLatin1(f);
    return m;
}

void createSearchSortDialogs(ui::FormHost& host, const std::vector<masterdata::SearchDialogDef>& searches,
                             const masterdata::SortDialogDef& sort) {
    // std::ref hands the table over as a reference; without it the deferred creation would try to
    // store a copy of the table.
    for (const masterdata::SearchDialogDef& m : searches)
        host.createLater<masterdata::SearchDialog>(m.form, m, std::ref(masterdata::dataModuleTable(m.table)),
                                                   &host);
    host.createLater<masterdata::SortDialog>(sort.form, sort,
                                             std::ref(masterdata::dataModuleTable(sort.table)));
}

void createFilterBuilder(ui::FormHost& host, masterdata::FilterBuilderFormDef filter) {
    // The name and the table are taken out before the call, because the definition is moved within
    // the same argument list and its members should not be read there.
    const QString name = filter.form;
    dbase::Table& table = masterdata::dataModuleTable(filter.table);
    host.createLater<masterdata::FilterBuilderForm>(name, std::move(filter), std::ref(table), &host);
}

} // namespace devices
