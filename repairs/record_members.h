// The repair modify form (TForm181), the "Módosít" member of the record modify family. Its
// operation editor is its own: operations are written straight into the operation table under
// the record's stored key, the general condition is recomputed from them, and "Módosít" writes
// the record together with the new key, date and place of every operation in one unit of work.
#pragma once

#include "masterdata/record_modify_form.h"

#include <QObject>
#include <QString>

class QComboBox;
class QLineEdit;
class QMenu;
class QToolButton;

namespace ui {
class DbGrid;
class FormHost;
} // namespace ui

namespace repairs {

// The operation editor of the modify form, a child of the form found by findChild.
class OperationEditor : public QObject {
    Q_OBJECT
public:
    OperationEditor(masterdata::RecordModifyForm& form, const masterdata::FormPages& pages);

    bool operationEditMode() const { return editMode_; }
    // The record's key as stored: the key its operations are linked by.
    std::string storedKey() const;
    void clear();

    // Handlers.
    void SpeedButton1Click(); // store the operation
    void Mdosts1Click();      // load the current operation for change
    void rls1Click();         // delete the current operation
    void SpeedButton3Click(); // "E": move to another device
    void cancelled();         // the navigator's "Elvet"
    // Recomputes ALLJU from the record's operations; the record goes into edit when it changes.
    void recomputeCondition();

    ui::DbGrid* grid() const { return DBGrid2; }

private:
    bool refuse(const char* message) const;

    masterdata::RecordModifyForm& form_;
    bool editMode_ = false;
    QString loadedElement_; // the element of the operation loaded for change
    QComboBox* DBLookupComboBox1 = nullptr;
    QLineEdit* Edit17 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* DBLookupComboBox2 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    ui::DbGrid* DBGrid2 = nullptr;
    QMenu* PopupMenu1 = nullptr;
};

masterdata::RecordModifyFormDef modifyMember();

// The date check of "Módosít" and of the move: the format message when the text is refused.
bool checkRepairDate(const QString& text);

// The add form's refusal of a second record of one device and day; false when the key is taken
// by another record than `except` or the lookup failed (the message has been shown).
bool keyFree(const std::string& key, std::uint32_t except);

void createRecordForms(ui::FormHost& host);

} // namespace repairs
