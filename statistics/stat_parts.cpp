// Building parts of the statistics forms: see stat_parts.h.
#include "statistics/stat_parts.h"

#include "ui/db_grid.h"
#include "ui/form_fit.h"
#include "ui/hints.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace statistics {

namespace {

// Builds the widgets that the statistics dialogs share and gives their grids one look. statFrame
// assembles the head panel from the button and label helpers and hands back what the caller still
// has to fill or connect. styleStatGrid works on the model the grid has at that moment: columns
// first, then the cell delegate, the header and the widths, ending in fitStatColumns. No state is
// kept outside the widgets, so a grid can be styled again whenever it gets another table.
QLabel* colouredLabel(QWidget* parent, const char* name, const QString& text, const QColor& colour) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

QPushButton* panelButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Inside a dialog a push button is auto-default, so Enter pressed in an input field could
    // click it; this turns that off.
    b->setAutoDefault(false);
    b->setMinimumWidth(100);
    ui::setHint(b, QString::fromUtf8(hint));
    return b;
}

// Cells: blue, centred where the column says.
class StatCellDelegate : public QStyledItemDelegate {
public:
    StatCellDelegate(std::vector<bool> centred, QObject* parent)
        : QStyledItemDelegate(parent), centred_(std::move(centred)) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base call fills the option from the model and would overwrite the alignment and
        // colour, so it has to come first.
        QStyledItemDelegate::initStyleOption(option, index);
        const auto c = static_cast<std::size_t>(index.column());
        // A column beyond the list keeps the model's alignment. An index of -1 turns into a huge
        // unsigned number and fails the same bounds test.
        if (c < centred_.size() && centred_[c])
            option->displayAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
        option->palette.setColor(QPalette::Text, QColor(Qt::blue));
    }

private:
    std::vector<bool> centred_;
};

// Header whose titles follow the centring of their columns. Being a type of its own also lets
// styleStatGrid recognise a grid it has styled before.
class StatHeader : public QHeaderView {
public:
    explicit StatHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    void setCentred(std::vector<bool> centred) {
        centred_ = std::move(centred);
        // The alignment is read only while painting, so a changed list needs a repaint to show.
        viewport()->update();
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        // The logical index names the column itself, so a title keeps its alignment even if its
        // section is moved.
        const auto c = static_cast<std::size_t>(logicalIndex);
        option->textAlignment =
            (c < centred_.size() && centred_[c] ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
    }

private:
    std::vector<bool> centred_;
};

} // namespace

// Call this before the form is shown: changing the window flags of a visible widget hides it.
void setFixedDialog(QDialog* form, int width, int height) {
    form->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    form->setFixedSize(width, height);
}

QLabel* navyLabel(QWidget* parent, const char* name, const QString& text) {
    return colouredLabel(parent, name, text, QColor(0, 0, 128));
}

QLabel* blueLabel(QWidget* parent, const char* name, const QString& text) {
    return colouredLabel(parent, name, text, QColor(0, 0, 255));
}

QPushButton* finishButton(QWidget* parent) {
    return panelButton(parent, "BitBtn1", "Befejezés", "Befejezés !");
}

QPushButton* collectButton(QWidget* parent) {
    return panelButton(parent, "BitBtn2", "Adatgyűjtés", "Adatok összegyűjtése és elemzése !");
}

// The form must not have a layout yet, because the root layout is installed on it here. Qt parents
// own all the widgets, so the pointers returned are for use only and end with the form. The click
// of the collect button is left for the caller to connect.
StatFrame statFrame(QDialog* form, const QString& heading, bool collect, bool navyHeading,
                    const char* headingName, const char* countName) {
    StatFrame f;
    f.root = new QVBoxLayout(form);
    f.root->setContentsMargins(0, 0, 0, 0);
    f.root->setSpacing(0);
    auto* panel = new QFrame(form);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFixedHeight(41);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 2, 6, 2);
    if (collect) {
        f.collect = collectButton(panel);
        row->addWidget(f.collect);
    }
    // This stretch and the one after the counts share the spare width equally, which keeps the
    // counts midway between their neighbours.
    row->addStretch();
    auto* counts = new QVBoxLayout;
    counts->setSpacing(0);
    QLabel* title = navyHeading ? navyLabel(panel, headingName, heading) : new QLabel(heading, panel);
    // navyLabel has set this name already; the plain label of the other branch gets it here.
    title->setObjectName(QString::fromLatin1(headingName));
    title->setAlignment(Qt::AlignCenter);
    f.count = blueLabel(panel, countName, QStringLiteral("0"));
    f.count->setAlignment(Qt::AlignCenter);
    counts->addWidget(title);
    counts->addWidget(f.count);
    row->addLayout(counts);
    row->addStretch();
    QPushButton* finish = finishButton(panel);
    row->addWidget(finish);
    // reject() ends in QDialog::done, so a form that overrides done runs its closing steps for
    // this button too.
    QObject::connect(finish, &QPushButton::clicked, form, &QDialog::reject);
    f.root->addWidget(panel);
    return f;
}

QFrame* lowerPanel(QWidget* parent) {
    auto* lower = new QFrame(parent);
    lower->setObjectName(QStringLiteral("Panel2"));
    lower->setFrameShape(QFrame::Panel);
    lower->setFrameShadow(QFrame::Sunken);
    return lower;
}

void setStatColumns(ui::DbGrid* grid, const std::vector<StatColumn>& columns) {
    std::vector<ui::GridColumn> cols;
    for (const StatColumn& c : columns)
        cols.push_back({c.field, QString::fromUtf8(c.title), true, true});
    grid->tableModel()->setColumns(std::move(cols));
}

void styleStatGrid(ui::DbGrid* grid, const std::vector<StatColumn>& columns) {
    setStatColumns(grid, columns);
    grid->setReadOnly(true);
    std::vector<bool> centred;
    for (const StatColumn& c : columns)
        centred.push_back(c.centred);
    QAbstractItemDelegate* old = grid->itemDelegate();
    grid->setItemDelegate(new StatCellDelegate(centred, grid));
    // A view does not own its delegate, so each restyling would leave one more behind. Only a
    // delegate parented to this grid is deleted, as another may be in use elsewhere, and only
    // later, in case one of its calls is still running.
    if (old && old->parent() == grid) old->deleteLater();
    // The header is made once and reused on later calls, so its font, palette and resize mode are
    // set only the first time.
    auto* header = dynamic_cast<StatHeader*>(grid->horizontalHeader());
    if (!header) {
        header = new StatHeader(grid);
        grid->setHorizontalHeader(header);
        QFont titleFont = header->font();
        titleFont.setBold(true);
        header->setFont(titleFont);
        QPalette titlePalette = header->palette();
        titlePalette.setColor(QPalette::ButtonText, QColor(0, 0, 128));
        header->setPalette(titlePalette);
        header->setSectionResizeMode(QHeaderView::Interactive);
        // A form styles its grid as it is shown: a widget given to a grid already on screen stays
        // hidden until it is shown itself, and a grid without its title row names none of its columns.
        header->show();
    }
    header->setCentred(centred);
    // The given widths come before the fitting, which only widens: a column given 40 that needs 65
    // ends at 65, one given 120 stays at 120.
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].width > 0) grid->setColumnWidth(static_cast<int>(i), columns[i].width);
    fitStatColumns(grid);
}

void fitStatColumns(ui::DbGrid* grid) {
    QHeaderView* header = grid->horizontalHeader();
    // QTableView makes sizeHintForColumn protected while QAbstractItemView has it public, hence
    // the base pointer.
    const QAbstractItemView* view = grid;
    for (int i = 0; i < header->count(); ++i) {
        // The bold title and every value the column holds, each whole.
        const int needed = std::max(header->sectionSizeHint(i), view->sizeHintForColumn(i));
        if (grid->columnWidth(i) < needed) grid->setColumnWidth(i, needed);
    }
    // A shown form grows until its grid shows every column, within the screen.
    auto* form = qobject_cast<QDialog*>(grid->window());
    // A grid not yet on screen gets its column widths only; the window is left as it is.
    if (grid->isVisible() && form) ui::growForGrids(*form);
}

} // namespace statistics
