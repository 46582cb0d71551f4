// The family fields made from a register's one table of record controls.
#include "masterdata/record_fields.h"

#include "masterdata/browse_form.h"
#include "masterdata/record_delete_form.h"
#include "masterdata/record_modify_form.h"

#include <algorithm>

namespace masterdata {

namespace {

// The control's name decides the kind: "DBMemo1" is a memo, "DBEdit1" is not. The prefix is
// matched case-sensitively, so renaming a control can change how it is built.
bool isMemo(const RecordField& f) {
    return QString::fromLatin1(f.control).startsWith(QLatin1String("DBMemo"));
}

// Only the table pointer is looked at; lookupField must be filled along with it.
bool isLookup(const RecordField& f) {
    return f.lookupTable != nullptr;
}

} // namespace

std::vector<BrowseField> browseFieldsOf(const std::vector<RecordField>& fields) {
    std::vector<BrowseField> out;
    for (const RecordField& f : fields) {
        BrowseField b;
        b.field = f.field;
        b.label = QString::fromUtf8(f.label);
        b.objectName = QString::fromLatin1(f.control);
        out.push_back(b);
    }
    return out;
}

std::vector<DeleteFormField> deleteFieldsOf(const std::vector<RecordField>& fields) {
    using Kind = DeleteFormField::Kind;
    std::vector<DeleteFormField> out;
    for (const RecordField& f : fields) {
        DeleteFormField d;
        d.control = QString::fromLatin1(f.control);
        d.label = QString::fromUtf8(f.label);
        d.field = f.field;
        // The memo test comes first, so a "DBMemo" control stays a memo even with a lookup table.
        // `required` keeps its default, false.
        d.kind = isMemo(f) ? Kind::Memo : isLookup(f) ? Kind::Lookup : Kind::Edit;
        out.push_back(d);
    }
    return out;
}

std::vector<ModifyInput> modifyInputsOf(const std::vector<RecordField>& fields,
                                        std::initializer_list<std::string_view> required) {
    using Kind = ModifyInput::Kind;
    std::vector<ModifyInput> out;
    for (const RecordField& f : fields) {
        ModifyInput in;
        in.name = QString::fromLatin1(f.control);
        in.label = QString::fromUtf8(f.label);
        in.field = f.field;
        in.kind = isMemo(f) ? Kind::Memo : isLookup(f) ? Kind::Lookup : Kind::Edit;
        in.readOnly = f.readOnly;
        in.places = f.places;
        // Without a lookup table both pointers are null by default, so `lookup` is left untouched.
        if (isLookup(f)) in.lookup = {f.lookupTable, f.lookupField};
        // Matched by data field, not control name: "NEV" marks the input bound to NEV. A required
        // name that matches no field is silently ignored.
        in.required = std::find(required.begin(), required.end(), in.field) != required.end();
        out.push_back(in);
    }
    return out;
}

} // namespace masterdata
