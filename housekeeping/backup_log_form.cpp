/*
 * Builds a fixed-size dialog that shows the rows of tbl_M_Naplo in a read-only grid, with the row
 * count in a panel above it. One static column list supplies the model's fields and titles, the
 * starting widths, the cell colours and the alignment of cells and titles. The delegate, the
 * header and the width setter find their entry by column position, so the model has to be filled
 * in list order. The constructor sets up the grid; the count is filled in when the dialog is
 * shown.
 */
#include "housekeeping/backup_log_form.h"

#include "masterdata/form_parts.h"
#include "masterdata/tables.h"
#include "store/data_module.h"
#include "ui/db_grid.h"
#include "ui/hints.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

namespace housekeeping {

namespace {

QString q(const char* s) {
    return QString::fromUtf8(s);
}

struct LogColumn {
    const char* field;
    const char* title;
    int width;
    bool centred;
    // An invalid QColor() means the column has no colour of its own.
    QColor colour;
};

const std::vector<LogColumn>& logColumns() {
    // Built once, on the first call, so the tooltip colour taken for DAT stays as it was then,
    // even if the palette changes later.
    static const std::vector<LogColumn> columns = {
        {"DAT", "Dátum", 110, true, QToolTip::palette().color(QPalette::ToolTipBase)},
        {"MUC", "Művelet", 120, true, QColor(192, 220, 192)},
        {"CFALL", "Cél / Forrás állomány", 414, false, QColor()},
        {"MERET", "Méret [byte]", 95, true, QColor()},
        {"VEDELEM", "Védelem", 60, true, QColor()},
        {"EREDM", "Eredmény", 378, false, QColor(166, 202, 240)},
    };
    return columns;
}

// Cells: the column's alignment and colour (the window colour where it has none); blue text.
class LogCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base call fills the option from the model's roles; run after the lines below, it
        // could overwrite their alignment and brush.
        QStyledItemDelegate::initStyleOption(option, index);
        const auto& columns = logColumns();
        // An invalid index has column -1; it and any column past the list keep the base look.
        if (index.column() < 0 || index.column() >= static_cast<int>(columns.size())) return;
        const LogColumn& c = columns[static_cast<std::size_t>(index.column())];
        option->displayAlignment = (c.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
        option->backgroundBrush = c.colour.isValid() ? QBrush(c.colour) : option->palette.base();
        option->palette.setColor(QPalette::Text, QColor(Qt::blue));
    }
};

// Titles of centred columns are centred.
class LogHeader : public QHeaderView {
public:
    explicit LogHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override {
        // The base sets the default alignment, so ours has to come after it.
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        const auto& columns = logColumns();
        if (logicalIndex >= 0 && logicalIndex < static_cast<int>(columns.size()))
            option->textAlignment =
                (columns[static_cast<std::size_t>(logicalIndex)].centred ? Qt::AlignHCenter : Qt::AlignLeft) |
                Qt::AlignVCenter;
    }
};

} // namespace

TForm182::TForm182(QWidget* parent) : QDialog(parent) {
    setWindowTitle(q(" Mentési napló megtekintése:"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(585, 379);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFixedHeight(41);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 2, 6, 2);
    row->addStretch();
    auto* counts = new QVBoxLayout;
    counts->setSpacing(0);
    auto* caption = new QLabel(q("Napló sorainak száma"), panel);
    caption->setObjectName(QStringLiteral("Label1"));
    caption->setAlignment(Qt::AlignCenter);
    Label2 = new QLabel(QStringLiteral("0"), panel);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    // palette() gives a read-only reference, hence the copy that is changed and set back.
    QPalette blue = Label2->palette();
    blue.setColor(QPalette::WindowText, QColor(Qt::blue));
    Label2->setPalette(blue);
    counts->addWidget(caption);
    counts->addWidget(Label2);
    row->addLayout(counts);
    row->addStretch();
    BitBtn1 = new QPushButton(q("Befejezés"), panel);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setFixedSize(100, 25);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press this
    // one and close the log.
    BitBtn1->setAutoDefault(false);
    ui::setHint(BitBtn1, q("Befejezés !"));
    row->addWidget(BitBtn1);
    root->addWidget(panel);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { reject(); });

    DBGrid1 = new ui::DbGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Replaced before the title font and palette are set below, since those belong to the header
    // object.
    DBGrid1->setHorizontalHeader(new LogHeader(DBGrid1));
    ui::TableModel& model = DBGrid1->setTable(masterdata::dataModuleTable(masterdata::table::tbl_M_Naplo));
    std::vector<ui::GridColumn> columns;
    // Keeps list order: model column 2 is CFALL, the entry the delegate and header look up at
    // index 2.
    for (const LogColumn& c : logColumns())
        columns.push_back({c.field, q(c.title), true, true});
    model.setColumns(std::move(columns));
    DBGrid1->setReadOnly(true);
    // A view does not own its delegate; the grid as parent deletes it.
    DBGrid1->setItemDelegate(new LogCellDelegate(DBGrid1));
    QHeaderView* header = DBGrid1->horizontalHeader();
    QFont titleFont = header->font();
    titleFont.setBold(true);
    header->setFont(titleFont);
    QPalette titlePalette = header->palette();
    titlePalette.setColor(QPalette::ButtonText, QColor(Qt::darkBlue));
    header->setPalette(titlePalette);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Needs the model's columns in place, as a section that does not exist cannot be resized.
    setLogColumnWidths();
    root->addWidget(DBGrid1, 1);
}

// The log's designed widths: where its columns start. As the form shows, the host fits them to their
// titles and values (a path whole before a short result's spare room), as on every grid.
void TForm182::setLogColumnWidths() {
    // The widths add up to 1177 in a dialog 585 wide, so at these widths the columns cannot all be
    // in view together.
    for (std::size_t i = 0; i < logColumns().size(); ++i)
        DBGrid1->setColumnWidth(static_cast<int>(i), logColumns()[i].width);
}

void TForm182::showEvent(QShowEvent* event) {
    // Refreshed at each show event; until the first one the label reads the constructor's "0".
    masterdata::showRecordCount(Label2, masterdata::dataModuleTable(masterdata::table::tbl_M_Naplo));
    QDialog::showEvent(event);
}

} // namespace housekeeping
