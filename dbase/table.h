// The table component: a cursor over one table file with its own current index, position, filter,
// master link, state and events. Several cursors may look at one open file.
#pragma once

#include "error.h"
#include "schema.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dbase {

class Database;
class FileView;
class TableFile;
class Filter;

// The states of a cursor and the calls that move it between them:
//
//                 open()                     edit()
//    Inactive ------------->  Browse  ------------------>  Edit
//        ^                   |   ^   ^                      |
//        |     close()       |   |   |  post(), cancel(),   |
//        +-------------------+   |   +--- a move ------------+
//                                |
//                                |  post(), cancel(), a move
//                                +---------------------------  Insert  <--- insert() from Browse
//
//  - A move (first, next, gotoRecNo, findKey, ...) from Edit or Insert posts a changed buffer and
//    cancels an unchanged one; so does insert() before it starts a new buffer. edit() in Edit or
//    Insert changes nothing.
//  - close() from Edit or Insert cancels first.
//  - Another cursor's pack or empty of the same file ends an Edit whose record number no longer names
//    its record (back to Browse, the change dropped); an Insert buffer names no record and survives.
//  - In Edit and Insert the field reads see the cursor's own record buffer; in Browse the file's record.
// Invariants (checked by assertions in the debug and sanitizer builds): a cursor is Inactive exactly
// when it has no open file; in Edit and Insert its buffer is one record long; in Edit it is on a record.
enum class State { Inactive, Browse, Edit, Insert };

// A key value for FindKey: text (UTF-8) or a number.
using KeyValue = std::variant<std::string, double>;

class Table {
public:
    // A table of a data folder, opened by file name; `indexes` are the tags this component knows.
    Table(Database& db, std::string fileName, std::vector<IndexDef> indexes = {});
    // A read-only table over a file in memory (query results).
    explicit Table(std::shared_ptr<TableFile> file);
    ~Table();
    // A cursor of its own over the open file of `other`: the same current index, filter (text,
    // switch, case option), deleted view and master link, on the same record (the first visible
    // one when `other` has none, or is inserting), in browse state and with no events. Moving it
    // tells nobody; it follows the file's changes like every cursor. An inactive `other` gives an
    // inactive copy of its settings.
    static std::unique_ptr<Table> cursorOf(const Table& other);
    // A closed cursor over the same table as `other` (the data folder's file with the indexes its
    // component knows, or the same query result), with none of its settings.
    static std::unique_ptr<Table> closedCursorOf(const Table& other);
    // An open read-only table in memory over `records`: whole records of `schema` back to back, each
    // with its deleted flag byte first.
    static std::unique_ptr<Table> ofRecords(Schema schema, std::string_view records);
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // --- Opening -------------------------------------------------------------------------------
    // Checks every tag against the file's fields (a bad one raises here); goes to the first record
    // (fires after scroll). The record is found, and the tag the cursor orders by read, when the
    // cursor's place is first asked for: an open reads the table's header only.
    void open();
    void close();
    bool active() const { return file_ != nullptr; }
    // What refused the last open when it was a cut save or operation (SaveCutError; the program
    // starts with a table another account's cut pack left half replaced closed): while the table
    // stays closed, every use that needs it open raises that refusal again, naming the table, the
    // journal and its owner. Null once an open goes through.
    const SaveCutError* refusal() const { return refusal_.get(); }
    void setExclusive(bool on); // takes effect at the next open
    bool exclusive() const { return exclusive_; }
    const std::string& fileName() const { return fileName_; }
    Database* database() const { return db_; }

    // --- Layout ----------------------------------------------------------------------------------
    const Schema& schema() const;
    int fieldIndex(std::string_view name) const;        // -1 when unknown
    const FieldDef& field(std::string_view name) const; // raises NoSuchField
    const std::vector<IndexDef>& indexDefs() const { return indexes_; }

    // --- Current index -------------------------------------------------------------------------
    const std::string& indexName() const { return indexName_; }
    // Sets the tag by name ("" = record order); keeps the current record. Raises NoSuchIndex.
    void setIndexName(const std::string& name);

    // --- Positioning ---------------------------------------------------------------------------
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    bool bof() const;
    bool eof() const;
    bool isEmpty() const;
    // Exact search on the current index; moves only when found. Several values for a composite tag.
    bool findKey(const std::vector<KeyValue>& values);
    bool findKey(const KeyValue& value) { return findKey(std::vector<KeyValue>{value}); }
    // First visible record whose key is equal to or greater than the text; the last one when none.
    void findNearest(const KeyValue& value);
    // Physical record number (1-based) of the current record, 0 when there is none.
    std::uint32_t recNo() const;
    // Goes to a physical record when it is visible; false otherwise (position unchanged).
    bool gotoRecNo(std::uint32_t recNo);

    // --- Counting ------------------------------------------------------------------------------
    // Records visible through index range, master link, filter and deleted view (cached).
    std::uint32_t recordCount() const;
    // Records in the file, deleted ones included.
    std::uint32_t rawRecordCount() const;

    // --- Filter --------------------------------------------------------------------------------
    // Compiles the expression; a refused one raises InvalidFilter and leaves the previous in force.
    void setFilter(const std::string& expression);
    const std::string& filter() const { return filterText_; }
    void setFiltered(bool on); // goes to the first visible record
    bool filtered() const { return filtered_; }
    void setFilterCaseInsensitive(bool on);
    bool filterCaseInsensitive() const { return filterNoCase_; }

    // --- Master link ---------------------------------------------------------------------------
    // The detail shows the records whose key on its current index equals the master's fields
    // (names separated by ';'). An empty master or empty fields cut the link.
    void setMasterSource(Table* master);
    Table* masterSource() const { return master_; }
    void setMasterFields(const std::string& fields);
    const std::string& masterFields() const { return masterFieldsText_; }

    // --- Deleted records -----------------------------------------------------------------------
    void setShowDeleted(bool on); // deleted records become visible too
    bool showDeleted() const { return showDeleted_; }
    bool isDeleted() const; // current record

    // --- Editing -------------------------------------------------------------------------------
    State state() const { return state_; }
    void insert(); // a new blank record becomes current
    void append() { insert(); }
    void edit();
    void post();
    void cancel();
    void remove();     // soft delete of the current record (asks beforeDelete first)
    void undelete();   // current record, in the show-deleted view
    void emptyTable(); // removes every record; writes a new file
    // Empties the tables of one data folder together: each file is taken for sole use first (another
    // process holding one gives DBIERR_NEEDEXCLACCESS and no table changes), then all are replaced by
    // new empty files through one journal of renames. Cursors named twice or sharing a file are fine.
    static void emptyTables(const std::vector<Table*>& tables);
    void pack(); // removes deleted records; needs exclusive use
    // Holds the table's write lock against other processes until unlockTable (calls nest) and
    // brings the view up to date: what is read, changed and posted in between is one step no
    // other copy of the program comes between (a serial counter). Raises FileLocked.
    void lockTable();
    void unlockTable();

    // --- Fields of the current record (or of the edit buffer) ------------------------------------
    std::string asString(std::string_view field) const; // UTF-8, trailing blanks removed
    long long asInt(std::string_view field) const;      // 0 when blank or not a number
    double asFloat(std::string_view field) const;
    bool asBool(std::string_view field) const;
    bool isBlank(std::string_view field) const;
    std::string memo(std::string_view field) const;                // memo text (UTF-8) or picture bytes
    void setString(std::string_view field, std::string_view utf8); // cut to the width
    void setInt(std::string_view field, long long value);
    void setFloat(std::string_view field, double value);
    void setBool(std::string_view field, bool value);
    void setMemo(std::string_view field, std::string_view value); // text: UTF-8; 'G'/'B': bytes
    void clear(std::string_view field);
    // Field `field` (by index) of the edit buffer takes the bytes of field `fromField` of the current
    // record of `from` as they stand, blanks included, when both have the same type, width and
    // decimals and are no memos; there is no conversion, so a copy between tables that share a
    // field's layout costs a memcpy. Returns false and changes nothing when the layouts differ (the
    // caller converts through the value). Raises like the setters (not editing, a bad index) and
    // NoCurrRec when `from` has no current record.
    bool copyFieldBytes(int field, const Table& from, int fromField);

    // --- Events --------------------------------------------------------------------------------
    std::function<void(Table&)> afterScroll;
    std::function<void(Table&)> afterPost;
    std::function<void(Table&)> afterDelete;
    std::function<bool(Table&)> beforeDelete; // false cancels the delete silently

    // The file under the table as the program reads it (dbase/file_view.h); false while closed.
    FileView fileView() const;
    // Engine internals, for the engine and its tests: the program reads the file through fileView().
    TableFile* fileData() const { return file_.get(); }
    const char* currentRecord() const; // raw bytes, nullptr when there is none

private:
    // The invariants of the state diagram above; asserted, so free in release builds.
    void checkInvariants() const;
    friend class TableFile;
    struct Range { // positions in the current order: [lo, hi)
        std::int64_t lo = 0, hi = 0;
    };
    void requireActive() const;
    void requireRecord() const;
    const class Tag* tag() const;
    Range range() const;
    bool visible(std::uint32_t recNo) const;
    std::uint32_t recAt(std::int64_t pos) const;
    bool countKnown(const Range& r) const; // the cached count is for this range and state
    void syncPos() const;
    bool stepTo(std::int64_t pos, int dir);
    void scrolled();
    void masterScrolled();
    void notifyDetails();
    // The shared file was rewritten (empty, pack: renumbered) or reloaded (rollback).
    void fileReplaced(bool renumbered);
    // After a write refused with `e`: where the file was moved away, this cursor and every other of
    // that file read the file at the table's name now.
    void reopenIfMoved(const Error& e);
    void moveTo(const std::shared_ptr<TableFile>& now);
    void finishStoppedRewrite();
    void quietFirst();
    // Where the cursor stands once an edit or an insert is given up.
    void placeAfterCancel();
    // The first record after the files were replaced; found later where the view cannot be read now.
    void firstAfterReplace();
    // The first visible record becomes current (no events).
    void placeFirst();
    // Goes to the first record when its place is next asked for (no events).
    void placeLater();
    // As placeLater, and fires after scroll now.
    void firstLater();
    // The first record of a cursor opened or moved by its master is found now, when it is asked for.
    void place() const;
    void changed() { ++configStamp_; }
    void checkBrowseMode();
    void refreshView() const; // the cheap check for other processes' writes
    void repositionAfterChange();
    void requireWritable() const;
    int fieldOrThrow(std::string_view name) const;
    const char* readRecord() const;
    const char* heldRecord() const; // currentRecord without making the view whole
    char* editField(std::string_view name, const FieldDef*& f);
    void storeNumber(char* dst, const FieldDef& f, double value, bool integral, long long ivalue);
    bool rangeKey(std::string& out) const;
    std::string encodeKey(const std::vector<KeyValue>& values, bool prefix) const;
    void compileFilter();

    Database* db_ = nullptr;
    std::string fileName_;
    std::vector<IndexDef> indexes_;
    std::shared_ptr<TableFile> file_;
    std::shared_ptr<TableFile> memFile_; // query results
    std::shared_ptr<const SaveCutError> refusal_;
    bool exclusive_ = false;

    std::string indexName_;
    std::string filterText_;
    std::shared_ptr<const Filter> filter_;
    bool filtered_ = false;
    bool filterNoCase_ = false;
    Table* master_ = nullptr;
    std::string masterFieldsText_;
    std::vector<std::string> masterFields_;
    std::vector<Table*> details_;
    bool showDeleted_ = false;

    State state_ = State::Inactive;
    std::uint32_t recNo_ = 0;       // current record, 0 = none
    mutable std::int64_t pos_ = -1; // position in the current order (cached)
    mutable std::uint64_t posStamp_ = 0;
    bool bof_ = true, eof_ = true;
    bool placePending_ = false; // on the first record, not found yet (firstLater)
    std::string buffer_;                                   // edit buffer (raw record)
    std::vector<std::pair<int, std::string>> pendingMemo_; // field index, value
    bool modified_ = false;
    std::uint64_t editGeneration_ = 0; // what the file knew of other processes' writes at edit()
    mutable std::uint64_t countStamp_ = ~0ull;
    mutable std::int64_t countLo_ = -1, countHi_ = -1;
    mutable std::uint32_t count_ = 0;
    std::uint64_t configStamp_ = 1;
};

} // namespace dbase
