// One signal hub per table component. The engine gives every table a single callback per event;
// the hub takes those callbacks over and hands each event to everyone who listens: record-count
// labels, field bindings, grid models, the delete question. Nobody else assigns the table's
// callbacks.
//
// The hub also runs the editing operations that the engine reports to no one (edit, insert,
// cancel, a refresh after a filter or index change), so that the bound controls and grids follow.
#pragma once

#include "dbase/table.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace ui {

class TableEvents : public QObject {
    Q_OBJECT
public:
    // The hub of a table, made on first use.
    static TableEvents& of(dbase::Table& table);
    // Gives the table its callbacks back empty and drops its hub (before a table goes away while
    // the program runs on; tables that live for the whole run need not call it).
    static void release(dbase::Table& table);

    dbase::Table& table() const { return *table_; }

    // --- Before delete: every handler is asked in order; the first false cancels the delete
    // silently and asks no further handler. A handler with a context goes when the context does.
    using BeforeDelete = std::function<bool(dbase::Table&)>;
    int addBeforeDelete(BeforeDelete handler, QObject* context = nullptr);
    void removeBeforeDelete(int id);

    // --- Pending input: what bound controls hold but have not written yet. updateRecord() makes
    // every writer write (a writer may raise ConversionError: nothing is posted then). Code that
    // moves the cursor while a record is being edited calls it first, so the cursor's own post
    // on the move takes the pending input along (the navigator and the grid do).
    using Writer = std::function<void()>;
    int addWriter(Writer writer, QObject* context = nullptr);
    void removeWriter(int id);
    void updateRecord();

    // --- Operations that keep the observers informed.
    // Edit state; an empty table gets a new record instead, as there is nothing to edit.
    void edit();
    void insert();
    // Writes the pending input, then posts.
    void post();
    void cancel();
    // The current record, after the before-delete handlers agreed; false when one refused.
    bool remove();
    // Tells everyone that what the table shows may have changed (filter, index, range, fields
    // set by code) so that they read it again.
    void refresh();

    // Whether the table is in edit or insert state.
    bool editing() const;

signals:
    // The engine's events.
    void afterScroll();
    void afterPost();
    void afterDelete();
    // Edit, insert, cancel or post through the hub.
    void stateChanged();
    // refresh().
    void refreshed();

private:
    explicit TableEvents(dbase::Table& table);
    bool askBeforeDelete();
    bool installedOn(const dbase::Table& table) const;

    struct Handler {
        int id;
        bool hasContext;
        QPointer<QObject> context;
        BeforeDelete beforeDelete;
        Writer writer;
    };
    template <class F> void forEachLive(std::vector<Handler>& list, F&& f);

    dbase::Table* table_;
    std::vector<Handler> beforeDelete_;
    std::vector<Handler> writers_;
    int nextId_ = 1;
    bool lastDeleteRefused_ = false;

    friend struct TableEventsDispatch;
    friend struct BeforeDeleteDispatch;
};

} // namespace ui
