/*
 * Turns a table's single callback slots into signals and handler lists that several listeners can
 * share. A registry keyed by the table's address holds one hub per table, made on first request by
 * of() and deleted by release(). State changes made through the hub emit stateChanged()
 * afterwards, and writers put pending input into the record before a post.
 */
#include "table_events.h"

#include <QCoreApplication>

#include <unordered_map>

namespace ui {

// The callback the hub puts into each of the table's event slots.
struct TableEventsDispatch {
    enum Kind { Scroll, Post, Delete };
    // Turns null when the hub is deleted, so a callback still sitting in a slot then does nothing.
    QPointer<TableEvents> hub;
    Kind kind;

    void operator()(dbase::Table&) const {
        if (!hub) return;
        switch (kind) {
        case Scroll:
            emit hub->afterScroll();
            break;
        case Post:
            emit hub->afterPost();
            break;
        case Delete:
            emit hub->afterDelete();
            break;
        }
    }
};

struct BeforeDeleteDispatch {
    QPointer<TableEvents> hub;
    bool operator()(dbase::Table& t) const;
};

namespace {

std::unordered_map<const dbase::Table*, TableEvents*>& registry() {
    static std::unordered_map<const dbase::Table*, TableEvents*> hubs;
    return hubs;
}

} // namespace

TableEvents& TableEvents::of(dbase::Table& table) {
    auto& hubs = registry();
    auto it = hubs.find(&table);
    if (it != hubs.end()) {
        if (it->second->installedOn(table)) return *it->second;
        // A table that died left its hub behind and a new one took its address.
        delete it->second;
        hubs.erase(it);
    }
    auto* hub = new TableEvents(table);
    hubs.emplace(&table, hub);
    return *hub;
}

void TableEvents::release(dbase::Table& table) {
    auto& hubs = registry();
    auto it = hubs.find(&table);
    if (it == hubs.end()) return;
    // Slots that no longer hold this hub's callback are left to whoever filled them.
    if (it->second->installedOn(table)) {
        table.afterScroll = nullptr;
        table.afterPost = nullptr;
        table.afterDelete = nullptr;
        table.beforeDelete = nullptr;
    }
    delete it->second;
    hubs.erase(it);
}

TableEvents::TableEvents(dbase::Table& table) : table_(&table) {
    table.afterScroll = TableEventsDispatch{this, TableEventsDispatch::Scroll};
    table.afterPost = TableEventsDispatch{this, TableEventsDispatch::Post};
    table.afterDelete = TableEventsDispatch{this, TableEventsDispatch::Delete};
    table.beforeDelete = BeforeDeleteDispatch{this};
}

// The target is null when the slot is empty or holds another kind of callable; afterScroll alone
// stands for all four slots.
bool TableEvents::installedOn(const dbase::Table& table) const {
    const auto* d = table.afterScroll.target<TableEventsDispatch>();
    return d && d->hub == this;
}

// Runs f on the handlers in the order they were added until it returns false. A null context alone
// cannot tell "none given" from "destroyed", hence hasContext.
template <class F> void TableEvents::forEachLive(std::vector<Handler>& list, F&& f) {
    std::erase_if(list, [](const Handler& h) { return h.hasContext && !h.context; });
    const std::vector<Handler> copy = list; // a handler may add or remove handlers
    for (const Handler& h : copy) {
        // Checked again because an earlier handler of this pass may have destroyed the context.
        if (h.hasContext && !h.context) continue;
        if (!f(h)) break;
    }
}

int TableEvents::addBeforeDelete(BeforeDelete handler, QObject* context) {
    // Both lists draw from one counter, so an id is never shared between a delete handler and a
    // writer.
    const int id = nextId_++;
    beforeDelete_.push_back({id, context != nullptr, context, std::move(handler), {}});
    return id;
}

void TableEvents::removeBeforeDelete(int id) {
    std::erase_if(beforeDelete_, [id](const Handler& h) { return h.id == id; });
}

int TableEvents::addWriter(Writer writer, QObject* context) {
    const int id = nextId_++;
    writers_.push_back({id, context != nullptr, context, {}, std::move(writer)});
    return id;
}

void TableEvents::removeWriter(int id) {
    std::erase_if(writers_, [id](const Handler& h) { return h.id == id; });
}

// The first refusal ends the round; with no handlers the delete is allowed. The answer is also
// kept for remove().
bool TableEvents::askBeforeDelete() {
    bool allowed = true;
    forEachLive(beforeDelete_, [&](const Handler& h) {
        allowed = h.beforeDelete(*table_);
        return allowed;
    });
    lastDeleteRefused_ = !allowed;
    return allowed;
}

bool BeforeDeleteDispatch::operator()(dbase::Table&) const {
    return !hub || hub->askBeforeDelete();
}

void TableEvents::updateRecord() {
    forEachLive(writers_, [](const Handler& h) {
        h.writer();
        return true;
    });
}

bool TableEvents::editing() const {
    const dbase::State s = table_->state();
    return s == dbase::State::Edit || s == dbase::State::Insert;
}

void TableEvents::edit() {
    if (editing()) return;
    // An empty table has no record to edit, so a new one is started.
    if (table_->isEmpty())
        table_->insert();
    else
        table_->edit();
    emit stateChanged();
}

void TableEvents::insert() {
    if (editing()) updateRecord(); // the record being edited is posted with its pending input
    table_->insert();
    emit stateChanged();
}

void TableEvents::post() {
    if (!editing()) return;
    updateRecord();
    table_->post();
    emit stateChanged();
}

void TableEvents::cancel() {
    // Writers are not run here, as their input would go into a record being given up.
    if (!editing()) return;
    table_->cancel();
    emit stateChanged();
}

bool TableEvents::remove() {
    // Cleared first, because the table may not reach the handlers at all; true therefore means
    // that none of them refused, not that a record was deleted.
    lastDeleteRefused_ = false;
    table_->remove();
    return !lastDeleteRefused_;
}

void TableEvents::refresh() {
    emit refreshed();
}

} // namespace ui
