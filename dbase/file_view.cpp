/*
 * Copies a tag's record numbers out of a table's file, and makes views and further tables on the
 * file a table already uses.
 */
#include "file_view.h"

#include "table.h"

namespace dbase {

std::vector<std::uint32_t> FileView::indexOrder(std::string_view name) const {
    std::vector<std::uint32_t> order;
    if (const Tag* tag = whole().findTag(name)) {
        order.reserve(tag->entries.size());
        for (const Tag::Entry& e : tag->entries)
            order.push_back(e.recNo);
    }
    return order;
}

// The view borrows the pointer, so it must not outlive the table file.
FileView Table::fileView() const {
    return FileView(file_.get());
}

std::unique_ptr<Table> Table::closedCursorOf(const Table& other) {
    return other.db_ ? std::make_unique<Table>(*other.db_, other.fileName_, other.indexes_)
                     : std::make_unique<Table>(other.memFile_);
}

} // namespace dbase
