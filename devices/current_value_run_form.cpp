/*
 * Values a whole register in one press. BitBtn2Click calls run, which lists the record numbers
 * seen through the shown table, then computes and stores each value through a second, unfiltered
 * cursor; refused records are logged in Memo1 instead. The totals live in computed_, skipped_ and
 * total_, which run updates and showProgress copies to the labels. All this happens inside the
 * button's click handler, so the display has to be repainted by hand while it lasts. FormShow puts
 * the controls back to their starting state when the dialog is shown.
 */
#include "devices/current_value_run_form.h"

#include "devices/current_value.h"

#include "masterdata/form_parts.h"

#include "dbase/database.h"
#include "dbase/table.h"
#include "ui/busy_cursor.h"
#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/services.h"
#include "ui/table_events.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <optional>
#include <vector>

namespace devices {

namespace {

// The text form in which AKTERTD is stored: 5 March 2024 becomes "2024.03.05", the same pattern
// the date picker displays.
QString dateText(QDate d) {
    return d.toString(QStringLiteral("yyyy.MM.dd"));
}

QLabel* valueLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The caption of a value label, linked to it so that a screen reader reads "caption: value".
QLabel* valueCaption(QWidget* parent, const QString& text, QLabel* value) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(value);
    return l;
}

} // namespace

// The table and the host are only referred to, not owned, so both must outlive the form. By the
// time build runs, def has been moved from, which is why build reads def_.
CurrentValueRunForm::CurrentValueRunForm(CurrentValueRunFormDef def, dbase::Table& table, ui::FormHost* host,
                                         QWidget* parent)
    : QDialog(parent), def_(std::move(def)), table_(table), host_(host) {
    build();
}

void CurrentValueRunForm::build() {
    setObjectName(def_.formName);
    // The class name is derived from the form name: "Form140" gives "TForm140".
    setProperty("formClass", QStringLiteral("T") + def_.formName);
    setWindowTitle(def_.caption);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);

    const masterdata::CountPanel panel = masterdata::addCountPanel(this);
    Label2 = panel.count;
    SpeedButton2 = masterdata::hintSpeedButton(this, "SpeedButton2", def_.filterHint);
    panel.layout->addWidget(SpeedButton2);
    BitBtn2 = masterdata::addPanelButton(panel, "BitBtn2", QStringLiteral("Számolás"),
                                         QStringLiteral("Aktuális érték számítás és rögzítés indítása !"));
    masterdata::addFinishButton(panel);
    layout->addWidget(panel.frame);

    auto* grid = new QGridLayout;
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    DateTimePicker1->setCalendarPopup(true);
    auto* dateLabel = new QLabel(QStringLiteral("Számítás dátuma:"), this);
    dateLabel->setBuddy(DateTimePicker1);
    grid->addWidget(dateLabel, 0, 0);
    grid->addWidget(DateTimePicker1, 0, 1);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    Label5 = valueLabel(this, "Label5", QStringLiteral("0%"));
    grid->addWidget(valueCaption(this, QStringLiteral("Eljárás:"), Label5), 1, 0);
    grid->addWidget(ProgressBar1, 1, 1);
    grid->addWidget(Label5, 1, 2);

    Label7 = valueLabel(this, "Label7", QStringLiteral("0"));
    Label11 = valueLabel(this, "Label11", QStringLiteral("0"));
    Label10 = valueLabel(this, "Label10", QStringLiteral("0"));
    grid->addWidget(valueCaption(this, def_.computedLabel, Label7), 2, 0, 1, 2);
    grid->addWidget(Label7, 2, 2);
    grid->addWidget(valueCaption(this, def_.skippedLabel, Label11), 3, 0, 1, 2);
    grid->addWidget(Label11, 3, 2);
    grid->addWidget(valueCaption(this, QStringLiteral("Számított összes aktuális érték"), Label10), 4, 0, 1,
                    2);
    grid->addWidget(Label10, 4, 2);
    layout->addLayout(grid);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(Memo1, 1);

    connect(BitBtn2, &QPushButton::clicked, this, ui::guarded(BitBtn2, [this](bool) { BitBtn2Click(); }));
    connect(SpeedButton2, &QToolButton::clicked, this,
            ui::guarded(SpeedButton2, [this](bool) { SpeedButton2Click(); }));
    // The finish button is not returned by addFinishButton here, so it is looked up by object name
    // and connected only if it is found.
    if (auto* finish = findChild<QPushButton*>(QStringLiteral("BitBtn1")))
        connect(finish, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

// FormShow runs under ui::guard because an exception must not travel out of a Qt event handler.
void CurrentValueRunForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::guard(this, [this] { FormShow(); });
}

void CurrentValueRunForm::FormShow() {
    masterdata::showRecordCount(Label2, table_);
    DateTimePicker1->setDate(ui::services().now().date());
    Label10->setText(QStringLiteral("0"));
    Label7->setText(QStringLiteral("0"));
    Label11->setText(QStringLiteral("0"));
    Label5->setText(QStringLiteral("0%"));
    // A range of 0 to 0 would make Qt show a moving busy bar. With 0 to 1 and the value 0 the bar
    // stands empty until run sets the real range.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    Memo1->clear();
    // Undoes the disabling in BitBtn2Click, so each showing of the dialog allows a new
    // calculation.
    BitBtn2->setEnabled(true);
}

// Without a host there is nowhere to show the filter form, and the click does nothing.
void CurrentValueRunForm::SpeedButton2Click() {
    if (host_) masterdata::showHostForm(*host_, def_.filterForm);
}

void CurrentValueRunForm::BitBtn1Click() {
    close();
}

// The button stays disabled after the run, until FormShow enables it again, so a second press
// cannot value the register twice in one showing. The inner block ends the BusyCursor before the
// closing message opens. An exception from run leaves this method at once, so the message is not
// shown then.
void CurrentValueRunForm::BitBtn2Click() {
    BitBtn2->setEnabled(false);
    {
        ui::BusyCursor busy;
        run();
    }
    ui::services().inform(QStringLiteral("Aktuális érték számítása és rögzítése megtörtént !!!"),
                          QStringLiteral("Eljárás:"));
}

// Copies the running totals to the display. `visited` also includes records that could not be
// reached again, so it can be larger than computed_ plus skipped_.
void CurrentValueRunForm::showProgress(long long visited, long long total) {
    ProgressBar1->setValue(int(visited));
    Label5->setText(percentDone(visited, total));
    Label7->setText(QString::number(computed_));
    Label11->setText(QString::number(skipped_));
    Label10->setText(QString::number(total_));
    // repaint draws at once. The usual deferred update would wait for the event loop, which does
    // not run until the calculation returns.
    for (QWidget* w : std::initializer_list<QWidget*>{ProgressBar1, Label5, Label7, Label11, Label10})
        w->repaint();
}

// Works in two passes: the first collects record numbers only, the second goes to each number and
// writes. AKTERT and AKTERTD may take part in the filter or the order, so walking the filtered
// table while writing them could move records under the cursor.
void CurrentValueRunForm::run() {
    // The records to visit, in the order and through the filter the user sees, before any write.
    std::vector<std::uint32_t> records;
    {
        const std::unique_ptr<dbase::Table> reader = dbase::Table::cursorOf(table_);
        for (reader->first(); !reader->eof(); reader->next())
            records.push_back(reader->recNo());
    }
    const auto count = (long long)records.size();
    // With no records the method ends before touching the totals, the bar or the table's position.
    if (count == 0) return;
    computed_ = skipped_ = total_ = 0;
    ProgressBar1->setRange(0, int(count));

    // The writer sees every record, so that a value it writes cannot hide the next one.
    const std::unique_ptr<dbase::Table> writer = dbase::Table::cursorOf(table_);
    writer->setFiltered(false);
    // The date is read once, so every record of the run is valued for the same day and gets the
    // same stamp.
    const QDate date = DateTimePicker1->date();
    const std::string stamp = dateText(date).toStdString();
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    long long visited = 0;
    std::optional<dbase::UnitOfWork> work;
    for (std::uint32_t recNo : records) {
        // A unit is opened only when there is a record to handle. With 5000 records the single
        // unit is committed inside the loop and no empty one follows it.
        if (!work) work.emplace(*table_.database());
        // A record number that can no longer be reached is passed over: it counts as visited but
        // is neither computed nor skipped, and nothing is logged.
        if (writer->gotoRecNo(recNo)) {
            const ValueResult r = currentValue(writer->asString("BAR"), writer->asString("HVETDAT"),
                                               writer->asString("TERVEL"), date);
            // A refused record keeps its earlier AKTERT and AKTERTD. Its serial number, name and
            // the reason go to the log so that the user can find it.
            if (r.refusal != ValueRefusal::None) {
                ++skipped_;
                Memo1->appendPlainText(
                    QStringLiteral("Sorszám: ") + QString::fromStdString(writer->asString("SORSZ")) +
                    QStringLiteral("   Megnevezés: ") + QString::fromStdString(writer->asString("MEGNEV")) +
                    refusalLogReason(r.refusal));
            } else {
                writer->edit();
                writer->setInt("AKTERT", r.value);
                writer->setString("AKTERTD", stamp);
                writer->post();
                ++computed_;
                total_ += r.value;
            }
        }
        ++visited;
        // Visited records are counted here, refused ones included. With 12000 records the commits
        // come after 5000 and 10000, and the last 2000 are committed after the loop.
        if (visited % kValuesPerUnit == 0) {
            work->commit();
            work.reset();
        }
        // The second condition makes the last record repaint even if less than 100 ms have passed,
        // so the display ends on the final totals.
        if (sinceRepaint.elapsed() >= 100 || visited == count) {
            showProgress(visited, count);
            sinceRepaint.restart();
        }
    }
    if (work) work->commit();
    // The values were written through another cursor, so the shared table is refreshed to bring
    // them to the screen. It is left on its last record, not on the one where the user stood.
    table_.last();
    ui::TableEvents::of(table_).refresh();
}

} // namespace devices
