// The data module's table events: record-count labels that follow their tables, and the delete
// question of the master-data tables. Everything goes through ui::TableEvents, the one owner of a
// table's callbacks. A label is found by its form's instance name and its own object name in the form
// host, so the forms need not know; a form that does not exist is skipped.
#pragma once

#include <QObject>
#include <QPointer>

#include <span>
#include <vector>

class QDialog;
class QLabel;

namespace ui {
class FormHost;
}

namespace store {
class TDataModule2;
}

namespace shell {

// A record-count label: the events of `table` that rewrite it, and whether it is written always or
// only while its form is on screen.
struct CountLabel {
    const char* table;
    bool afterPost;
    bool afterDelete;
    bool afterScroll;
    const char* form;  // instance name, "Form3"
    const char* label; // object name, "Label2"
    bool whileShowing;
};
std::span<const CountLabel> countLabels();

// The tables whose deletion asks "Biztosan törölhető ?" first.
std::span<const char* const> deleteQuestionTables();

// Wires the events of one data module to the forms of one host, once per run. Its handlers go with it.
class TableEventWiring : public QObject {
    Q_OBJECT
public:
    TableEventWiring(store::TDataModule2& dataModule, ui::FormHost& host, QObject* parent = nullptr);
    ~TableEventWiring() override;

    // Looks the labels up again (after forms were created) and writes those that the opening of
    // their tables writes: the labels kept always by after-scroll events. Opening a table lands on its
    // first record, which is a scroll.
    void rebind();

private:
    struct Target {
        QPointer<QDialog> form;
        QPointer<QLabel> label;
        bool looked = false;
        bool due = false; // an event has written the label (or would have, had its form been made)
    };
    void formMade(QDialog* form);
    Target& target(std::size_t i);
    void write(std::size_t i);

    store::TDataModule2& dataModule_;
    ui::FormHost& host_;
    std::vector<Target> targets_;
};

} // namespace shell
