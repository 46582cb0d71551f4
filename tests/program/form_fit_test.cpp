// Every form of the program on a folder with rows in every register, opened on a 1280×800 screen and
// on a 1024×768 one (the offscreen screens of tests/program/screen-*.json, set by this folder's test
// registrations): each window fits the screen, none of its visible controls lies outside it, no
// caption, button text or column title is cut, content that scrolls never scrolls sideways and keeps
// the command bar and the page tabs in view, a grid column is no wider than its title and values need,
// a window with a grid is no larger than its content and grids need and can be made larger, its grid
// growing with it, and a window with nothing that scrolls keeps its size.
// Forms are opened twice over: through every menu command and tool button, as a user opens them, and
// each instance name of the form host on its own, which reaches the forms opened from other forms.
#include "program/subsystems.h"
#include "shell/commands.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "store/data_module.h"
#include "tests/support/accessibility.h"
#include "tests/support/drawn_text.h"
#include "tests/support/fake_services.h"
#include "tools/kelvaro-gendata/gendata.h"
#include "ui/column_titles.h"
#include "ui/db_grid.h"
#include "ui/form_fit.h"
#include "ui/form_host.h"
#include "ui/table_model.h"

#include "dbase/database.h"
#include "dbase/table.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The screens the program is made for: the test runs on each (its registration picks the screen); the
// device picker's tests also on a wider one, on which a user makes the window 1024×768.
const std::vector<QSize> screenSizes{QSize(1280, 800), QSize(1024, 768), QSize(1600, 900)};

// A value a field of any type accepts, different for every record.
std::string sampleValue(const dbase::FieldDef& f, int i) {
    switch (f.type) {
    case 'D':
        return QStringLiteral("20%1.%2.%3")
            .arg(10 + i % 15)
            .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
            .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
            .toStdString();
    case 'L':
        return i % 2 ? "T" : "F";
    case 'M':
        return "Megjegyzés a(z) " + std::to_string(i + 1) + ". rekordhoz, hosszabb szöveggel együtt.";
    default:
        break;
    }
    if (f.isNumeric()) {
        const int digits = std::max(1, std::min(6, f.length - (f.decimals ? f.decimals + 1 : 0) - 1));
        long long top = 1;
        for (int d = 0; d < digits; ++d)
            top *= 10;
        return std::to_string((i * 7919 + 13) % top);
    }
    // A long text field is filled, as a diary entry's text often is.
    if (f.length >= 40) {
        QString text =
            QStringLiteral("Mentés ellenőrzése a szerveren és a mentőlemezen, %1. alkalom").arg(i + 1);
        while (text.size() < f.length)
            text += QStringLiteral(" és újra");
        return text.left(f.length).toStdString();
    }
    std::string text = "Minta " + f.name + " " + std::to_string(i + 1) + " szövege";
    if (int(text.size()) > f.length) text.resize(std::size_t(f.length));
    return text;
}

// The generated folder: a few hundred rows in each register the generator fills, and made-up rows in
// every other table it leaves empty (diary, addresses, users, properties, ...), long texts filled.
fs::path fullDataFolder(const QTemporaryDir& dir) {
    const fs::path folder = fs::path(dir.path().toStdString()) / "data";
    gendata::Sizes sizes;
    sizes.devices = 300;
    sizes.software = 300;
    sizes.elements = 100;
    sizes.movements = 600;
    sizes.associations = 300;
    sizes.invoices = 200;
    sizes.repairs = 200;
    sizes.repairOperations = 400;
    gendata::generateDataFolder(folder, sizes);

    dbase::Database db(folder);
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (lower.size() < 4 || lower.substr(lower.size() - 4) != ".dbf") continue;
        if (lower == "tmp.dbf" || lower == "stat_tmp.dbf" || lower == "config.dbf") continue;
        dbase::Table t(db, name);
        t.open();
        if (t.rawRecordCount() == 0) {
            dbase::UnitOfWork work(db);
            for (int i = 0; i < 60; ++i) {
                t.insert();
                for (const dbase::FieldDef& f : t.schema().fields) {
                    try {
                        t.setString(f.name, sampleValue(f, i));
                    } catch (const std::exception&) {
                        // a field the engine fills itself keeps its own value
                    }
                }
                t.post();
            }
            work.commit();
        }
        t.close();
    }
    return folder;
}

QString describe(const QWidget* w) {
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) text = g->title();
    return QStringLiteral("%1 %2 \"%3\"").arg(w->metaObject()->className(), w->objectName(), text.left(40));
}

// The width the text of a label needs on one line (its widest line; rich text laid out as shown).
int labelTextWidth(const QLabel& l) {
    const QString text = l.text();
    if (Qt::mightBeRichText(text) && l.textFormat() != Qt::PlainText) {
        QTextDocument doc;
        doc.setDefaultFont(l.font());
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        return int(std::ceil(doc.idealWidth()));
    }
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, l.fontMetrics().horizontalAdvance(line));
    return widest;
}

// The width a button's own text has to be drawn in.
int buttonTextRoom(const QAbstractButton& b) {
    QStyleOptionButton opt;
    opt.initFrom(&b);
    opt.text = b.text();
    opt.icon = b.icon();
    opt.iconSize = b.iconSize();
    if (qobject_cast<const QCheckBox*>(&b))
        return b.style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, &b).width();
    if (qobject_cast<const QRadioButton*>(&b))
        return b.style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, &b).width();
    int room = b.style()->subElementRect(QStyle::SE_PushButtonContents, &opt, &b).width();
    if (!b.icon().isNull()) room -= b.iconSize().width() + 4;
    return room;
}

QString plainButtonText(const QAbstractButton& b) {
    QString text = b.text();
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

// The tool tip the pointer resting on a column's title shows (empty where the title is out of view).
QString titleTip(QHeaderView* header, int section) {
    const QRect at(header->sectionViewportPosition(section), 0, header->sectionSize(section),
                   header->height());
    if (at.left() < 0 || at.right() >= header->viewport()->width()) return {};
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, at.center(), header->viewport()->mapToGlobal(at.center()));
    QApplication::sendEvent(header->viewport(), &help);
    const QString tip = QToolTip::text();
    QToolTip::hideText();
    return tip;
}

// What is wrong with one shown window, a line each.
std::vector<std::string> faultsOf(QWidget& window) {
    std::vector<std::string> faults;
    auto fault = [&](const QString& what) { faults.push_back(what.toStdString()); };

    const QRect screen = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    if (!screen.contains(frame))
        fault(QStringLiteral("window %1x%2 at %3,%4 outside the screen")
                  .arg(frame.width())
                  .arg(frame.height())
                  .arg(frame.x())
                  .arg(frame.y()));

    const QList<QWidget*> children = window.findChildren<QWidget*>();
    for (QWidget* w : children) {
        if (!w->isVisibleTo(&window) || w->isWindow()) continue;
        // Content scrolled inside a scroll area (and a grid's own cells) lies where scrolling puts it.
        bool scrolled = false;
        for (QWidget* p = w->parentWidget(); p && p != &window; p = p->parentWidget())
            if (qobject_cast<QAbstractScrollArea*>(p)) scrolled = true;
        if (scrolled) continue;
        const QWidget* parent = w->parentWidget();
        if (!parent->rect().contains(w->geometry()) && !w->size().isEmpty())
            fault(QStringLiteral("%1 (%2,%3 %4x%5) outside its parent %6 (%7x%8)")
                      .arg(describe(w))
                      .arg(w->x())
                      .arg(w->y())
                      .arg(w->width())
                      .arg(w->height())
                      .arg(describe(parent))
                      .arg(parent->width())
                      .arg(parent->height()));

        if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty() && !l->wordWrap()) {
            const int room = l->contentsRect().width() - 2 * l->margin() - std::max(0, l->indent());
            if (labelTextWidth(*l) > room)
                fault(QStringLiteral("%1 cut: needs %2, has %3")
                          .arg(describe(l))
                          .arg(labelTextWidth(*l))
                          .arg(room));
        }
        if (auto* b = qobject_cast<QAbstractButton*>(w);
            b && !b->text().isEmpty() && !qobject_cast<QToolButton*>(b)) {
            const int need = b->fontMetrics().horizontalAdvance(plainButtonText(*b));
            const int room = buttonTextRoom(*b);
            if (need > room)
                fault(QStringLiteral("%1 cut: needs %2, has %3").arg(describe(b)).arg(need).arg(room));
        }
        if (auto* g = qobject_cast<QGroupBox*>(w); g && !g->title().isEmpty()) {
            const int need = g->fontMetrics().horizontalAdvance(g->title()) + 16;
            if (need > g->width())
                fault(QStringLiteral("%1 title cut: needs %2, has %3")
                          .arg(describe(g))
                          .arg(need)
                          .arg(g->width()));
        }
    }

    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        if (!view->isVisibleTo(&window) || !view->model()) continue;
        auto* header = view->findChild<QHeaderView*>();
        for (QHeaderView* h : view->findChildren<QHeaderView*>())
            if (h->orientation() == Qt::Horizontal) header = h;
        if (!header || header->orientation() != Qt::Horizontal || header->isHidden()) continue;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i) || header->sectionSize(i) == 0) continue;
            const QString title = view->model()->headerData(i, Qt::Horizontal).toString();
            if (title.isEmpty()) continue;
            QFont font = header->font();
            const QVariant f = view->model()->headerData(i, Qt::Horizontal, Qt::FontRole);
            if (f.isValid()) font = f.value<QFont>();
            const int need = QFontMetrics(font).horizontalAdvance(title);
            const int room = header->sectionSize(i) - 2 * margin;
            // A grid whose columns take all its cells cuts a title before a value; the pointer resting
            // on it shows it whole.
            if (need > room &&
                !(header->length() >= view->viewport()->width() && titleTip(header, i) == title))
                fault(QStringLiteral("%1 column \"%2\" title cut: needs %3, has %4")
                          .arg(describe(view), title)
                          .arg(need)
                          .arg(room));
        }
    }
    return faults;
}

// A window that shows a grid grows when it is made larger, and its grid grows with it.
std::vector<std::string> growthFaultsOf(QWidget& window) {
    std::vector<std::string> faults;
    std::vector<QAbstractItemView*> views;
    for (QAbstractItemView* v : window.findChildren<QAbstractItemView*>())
        if (v->isVisibleTo(&window) && v->width() > 0 && !qobject_cast<QHeaderView*>(v) &&
            v->minimumSize() != v->maximumSize()) // a fixed matrix of inputs is no grid
            views.push_back(v);
    if (views.empty()) return faults;
    const QRect screen = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    const int dw = std::min(60, screen.width() - frame.width());
    const int dh = std::min(60, screen.height() - frame.height());
    if (dw <= 0 && dh <= 0) return faults; // as large as the screen already
    std::vector<QSize> before;
    for (QAbstractItemView* v : views)
        before.push_back(v->size());
    const QSize was = window.size();
    window.resize(was + QSize(std::max(dw, 0), std::max(dh, 0)));
    QApplication::processEvents();
    if (window.size() == was) {
        faults.push_back("the window cannot be made larger");
        return faults;
    }
    bool grew = false;
    for (std::size_t i = 0; i < views.size(); ++i)
        grew = grew || views[i]->width() > before[i].width() || views[i]->height() > before[i].height();
    if (!grew) faults.push_back("no grid grows with the window");
    window.resize(was);
    QApplication::processEvents();
    return faults;
}

bool hasScrollingContent(QWidget& window) {
    for (QAbstractScrollArea* a : window.findChildren<QAbstractScrollArea*>())
        if (a->isVisibleTo(&window)) return true;
    return false;
}

// The form's own scroll areas (content too large for the screen): the one around its content, or one
// on each tab page; none when its content fits.
std::vector<QAbstractScrollArea*> contentScrollers(QWidget& window) {
    std::vector<QAbstractScrollArea*> out;
    for (QAbstractScrollArea* a : window.findChildren<QAbstractScrollArea*>())
        if (a->objectName() == QLatin1String("ScrollBox") ||
            a->objectName() == QLatin1String("PageScrollBox"))
            out.push_back(a);
    return out;
}

// Content too large for the screen scrolls down, never sideways, and the command bar and the page tabs
// stay in view: "Befejezés" and the push buttons beside it show whole with no scrolling.
std::vector<std::string> scrollFaultsOf(QWidget& window) {
    std::vector<std::string> faults;
    auto fault = [&](const QString& what) { faults.push_back(what.toStdString()); };
    for (QAbstractScrollArea* box : contentScrollers(window))
        if (box->isVisibleTo(&window) && box->horizontalScrollBar()->maximum() > 0)
            fault(
                QStringLiteral("content scrolls sideways by %1").arg(box->horizontalScrollBar()->maximum()));
    // Page tabs stay in view: what scrolls is the page under them.
    for (QTabBar* tabs : window.findChildren<QTabBar*>()) {
        if (!tabs->isVisibleTo(&window)) continue;
        for (QWidget* p = tabs->parentWidget(); p && p != &window; p = p->parentWidget())
            if (auto* a = qobject_cast<QAbstractScrollArea*>(p); a && a->verticalScrollBar()->maximum() > 0)
                fault(QStringLiteral("the tabs \"%1\" scroll with the content").arg(tabs->tabText(0)));
    }
    std::set<QWidget*> bars;
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->isVisibleTo(&window) && plainButtonText(*b) == QStringLiteral("Befejezés"))
            bars.insert(b->parentWidget());
    for (QWidget* bar : bars) {
        for (QPushButton* b : bar->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
            if (!b->isVisibleTo(&window)) continue;
            for (QWidget* p = b->parentWidget(); p && p != &window; p = p->parentWidget())
                if (auto* a = qobject_cast<QAbstractScrollArea*>(p);
                    a && (a->verticalScrollBar()->maximum() > 0 || a->horizontalScrollBar()->maximum() > 0))
                    fault(QStringLiteral("%1 scrolls with the content").arg(describe(b)));
            const QRect inWindow(b->mapTo(&window, QPoint()), b->size());
            if (!window.rect().contains(inWindow) || b->visibleRegion() != QRegion(b->rect()))
                fault(QStringLiteral("%1 is not shown whole").arg(describe(b)));
        }
    }
    return faults;
}

// The grids of records a window shows: Qt's own views (a calendar's days) and a fixed matrix of
// inputs are none.
std::vector<QTableView*> recordGridsOf(QWidget& window) {
    std::vector<QTableView*> out;
    for (QTableView* v : window.findChildren<QTableView*>())
        if (v->isVisibleTo(&window) && v->model() && !v->objectName().startsWith(QLatin1String("qt_")) &&
            v->minimumSize() != v->maximumSize())
            out.push_back(v);
    return out;
}

// A grid column is as wide as its title and values need (a long text column at most its values), no
// wider.
std::vector<std::string> columnFaultsOf(QWidget& window) {
    std::vector<std::string> faults;
    for (QTableView* view : recordGridsOf(window)) {
        QHeaderView* header = view->horizontalHeader();
        const int least = view->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12;
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i) || header->sectionSize(i) == 0) continue;
            if (header->sectionResizeMode(i) != QHeaderView::Interactive) continue;
            if (header->stretchLastSection() && header->visualIndex(i) == header->count() - 1) continue;
            const int title = header->isHidden() ? 0 : header->sectionSizeHint(i);
            const int values = static_cast<QAbstractItemView*>(view)->sizeHintForColumn(i);
            const int need = std::max({least, title, values});
            if (header->sectionSize(i) > need + 2)
                faults.push_back(
                    QStringLiteral("%1 column \"%2\" %3 wide, its title and values need %4")
                        .arg(describe(view), view->model()->headerData(i, Qt::Horizontal).toString())
                        .arg(header->sectionSize(i))
                        .arg(need)
                        .toStdString());
        }
    }
    return faults;
}

// Whether a grid's height follows its window's: a grid whose height its neighbours set (a column of
// inputs beside it) cannot be given whole rows by the window.
bool followsWindowHeight(QWidget& window, QTableView* view) {
    const QSize was = window.size();
    const int before = view->height();
    window.resize(was.width(), was.height() + 2 * view->rowHeight(0));
    QApplication::processEvents();
    const bool follows = view->height() != before;
    window.resize(was);
    QApplication::processEvents();
    return follows;
}

// A grid shows whole rows: its rows all show, or its cells' height is a whole number of rows (no
// row cut at the bottom). Where several grids that scroll share the window's height, a window height
// seldom gives every one of them whole rows: at least one has them; a grid whose height does not
// follow the window's is left to its neighbours.
std::vector<std::string> wholeRowFaultsOf(QWidget& window) {
    std::vector<std::string> faults;
    int scrolling = 0;
    for (QTableView* view : recordGridsOf(window)) {
        const int rows = view->model()->rowCount(view->rootIndex());
        if (rows == 0 || view->rowHeight(0) <= 0) continue;
        const int row = view->rowHeight(0);
        const int shown = view->viewport()->height();
        if (rows * row <= shown) continue;
        ++scrolling;
        if (shown % row != 0 && followsWindowHeight(window, view))
            faults.push_back(QStringLiteral("%1 shows %2 rows and %3 px of another (%4 rows of %5 px)")
                                 .arg(describe(view))
                                 .arg(shown / row)
                                 .arg(shown % row)
                                 .arg(rows)
                                 .arg(row)
                                 .toStdString());
    }
    if (scrolling > 1 && int(faults.size()) < scrolling) faults.clear();
    return faults;
}

// A grid's long text column, the last one or another, shows whole while the window has room to
// grow: the column as wide as its values, and inside the grid's cells.
std::vector<std::string> longColumnFaultsOf(QWidget& window) {
    std::vector<std::string> faults;
    const QRect screen = window.screen()->availableGeometry();
    if (window.frameGeometry().width() >= screen.width() - 2) return faults; // no room left
    for (QTableView* view : recordGridsOf(window)) {
        QHeaderView* header = view->horizontalHeader();
        if (view->model()->rowCount(view->rootIndex()) == 0) continue;
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i) || header->sectionSize(i) == 0 ||
                header->sectionResizeMode(i) != QHeaderView::Interactive)
                continue;
            const int values = static_cast<QAbstractItemView*>(view)->sizeHintForColumn(i);
            if (values <= 320) continue; // a short column is the column check's
            const int start = header->sectionViewportPosition(i);
            if (header->sectionSize(i) < values || start < 0 ||
                start + header->sectionSize(i) > view->viewport()->width())
                faults.push_back(
                    QStringLiteral("%1 long column \"%2\" cut: %3 wide (%4 shown), its values need %5")
                        .arg(describe(view), view->model()->headerData(i, Qt::Horizontal).toString())
                        .arg(header->sectionSize(i))
                        .arg(std::max(0, view->viewport()->width() - start))
                        .arg(values)
                        .toStdString());
        }
    }
    return faults;
}

// A window without a grid or anything else that scrolls keeps its size; a window with a grid is no
// wider and no taller than its designed size (`designed`, the size it had before it showed), its
// content or its grids need: a little smaller than it opened, a grid lacks room.
std::vector<std::string> sizeFaultsOf(QWidget& window, QSize designed) {
    std::vector<std::string> faults;
    if (!hasScrollingContent(window)) {
        if (window.minimumSize() != window.maximumSize())
            faults.push_back("a window with nothing that scrolls can be resized");
        return faults;
    }
    std::vector<QTableView*> grids;
    for (QTableView* v : window.findChildren<QTableView*>())
        if (v->isVisibleTo(&window) && v->model() && v->minimumSize() != v->maximumSize()) grids.push_back(v);
    if (grids.empty() || !contentScrollers(window).empty()) return faults;
    const QSize was = window.size();
    const QSize hint = window.layout() ? window.layout()->totalSizeHint() : window.minimumSize();
    constexpr int step = 24;
    std::vector<std::vector<int>> sections; // the columns' widths at the size it has
    for (QTableView* v : grids) {
        sections.emplace_back();
        for (int i = 0; i < v->horizontalHeader()->count(); ++i)
            sections.back().push_back(v->horizontalHeader()->sectionSize(i));
    }
    for (const bool wide : {true, false}) {
        const QSize smaller =
            wide ? QSize(was.width() - step, was.height()) : QSize(was.width(), was.height() - step);
        if ((wide ? smaller.width() < std::max({hint.width(), window.minimumWidth(), designed.width()})
                  : smaller.height() < std::max({hint.height(), window.minimumHeight(), designed.height()})))
            continue; // its content or its design asks for this size
        window.resize(smaller);
        QApplication::processEvents();
        if (window.size() != smaller) { // a window of a fixed width or height
            window.resize(was);
            QApplication::processEvents();
            continue;
        }
        bool lacks = false;
        for (std::size_t k = 0; k < grids.size(); ++k) {
            QTableView* v = grids[k];
            // A column narrower than before: a title or a value it showed whole is cut.
            for (int i = 0; i < v->horizontalHeader()->count(); ++i)
                lacks = lacks || v->horizontalHeader()->sectionSize(i) < sections[k][std::size_t(i)];
            const int columns = v->horizontalHeader()->length() +
                                (v->verticalHeader()->isVisible() ? v->verticalHeader()->width() : 0);
            const int rows =
                std::min(8, std::max(1, v->model()->rowCount())) * v->verticalHeader()->defaultSectionSize() +
                (v->horizontalHeader()->isHidden() ? 0 : v->horizontalHeader()->height());
            const int bar = v->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, v);
            lacks = lacks || (wide ? columns + bar + 2 * v->frameWidth() > v->width()
                                   : rows + bar + 2 * v->frameWidth() > v->height());
        }
        if (!lacks)
            faults.push_back(QStringLiteral("%1x%2: %3 px %4 than its content and grids need")
                                 .arg(was.width())
                                 .arg(was.height())
                                 .arg(step)
                                 .arg(wide ? QStringLiteral("wider") : QStringLiteral("taller"))
                                 .toStdString());
        window.resize(was);
        QApplication::processEvents();
    }
    return faults;
}

// The fields on a tab page stand one under the other without empty bands between them: two inputs in
// one column of a page are no farther apart than a label and the spacing between two fields.
std::vector<std::string> pageFaultsOf(QWidget& window) {
    std::vector<std::string> faults;
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
        QWidget* page = tabs->currentWidget();
        if (!tabs->isVisibleTo(&window) || !page) continue;
        std::vector<QWidget*> inputs;   // the fields
        std::vector<QWidget*> controls; // and whatever may stand below one: a label, a button, a grid
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(page) || qobject_cast<QComboBox*>(w->parentWidget())) continue;
            const bool input = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w);
            if (input) inputs.push_back(w);
            if (input || qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                qobject_cast<QAbstractScrollArea*>(w))
                controls.push_back(w);
        }
        const int band = 30; // the spacing between two fields is a third of that
        for (QWidget* a : inputs) {
            const QRect ra(a->mapTo(page, QPoint()), a->size());
            int next = -1; // the nearest control below `a` in its column
            for (QWidget* b : controls) {
                const QRect rb(b->mapTo(page, QPoint()), b->size());
                if (b == a || rb.top() <= ra.bottom() || rb.right() < ra.left() || rb.left() > ra.right())
                    continue;
                if (next < 0 || rb.top() < next) next = rb.top();
            }
            if (next >= 0 && next - ra.bottom() - 1 > band)
                faults.push_back(QStringLiteral("page \"%1\": %2 px below %3 to the next field")
                                     .arg(tabs->tabText(tabs->currentIndex()))
                                     .arg(next - ra.bottom() - 1)
                                     .arg(describe(a))
                                     .toStdString());
        }
    }
    return faults;
}

// What is wrong with the number cells a window's grids show: a cell of a numeric field reads as stored
// ("35.00", "2.5") instead of the shown form ("35", "2,5"), or its display text (what a screen reader
// reads of the cell) is other than what is painted.
std::vector<std::string> numberCellFaultsOf(QWidget& window) {
    std::vector<std::string> faults;
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        auto* model = qobject_cast<ui::TableModel*>(view->model());
        if (!view->isVisibleTo(&window) || qobject_cast<QHeaderView*>(view) || !model ||
            !model->table().active())
            continue;
        const int rows = std::min(model->rowCount(), 25);
        for (int c = 0; c < model->columnCount(); ++c) {
            const std::string& field = model->columns()[std::size_t(model->gridColumn(c))].field;
            if (model->table().fieldIndex(field) < 0 || !model->table().field(field).isNumeric()) continue;
            for (int r = 0; r < rows; ++r) {
                const QModelIndex i = model->index(r, c);
                const QString shown = i.data().toString();
                const QString painted = testsupport::paintedCellText(view, i);
                if (shown.contains(QLatin1Char('.')) || shown != painted)
                    faults.push_back(QStringLiteral("%1 column %2 row %3 reads \"%4\", paints \"%5\"")
                                         .arg(describe(view), QString::fromStdString(field))
                                         .arg(r)
                                         .arg(shown, painted)
                                         .toStdString());
            }
        }
    }
    return faults;
}

class FormsFitTheScreen : public ::testing::Test {
protected:
    void SetUp() override {
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        ASSERT_NE(std::find(screenSizes.begin(), screenSizes.end(), screen), screenSizes.end())
            << "run through ctest: the screen comes from tests/program/screen-*.json";
        testsupport::fakeServices().reset();
        ASSERT_TRUE(dir.isValid());
        program = std::make_unique<shell::Program>(fullDataFolder(dir), program::subsystemFormFactories());
        program->mainWindow().forms().setBlocking(false);
        // The size a form was given before its first show (none: the layout decides).
        QObject::connect(&program->mainWindow().forms(), &ui::FormHost::aboutToShow, [this](QDialog* f) {
            if (!designed.count(f)) designed[f] = f->testAttribute(Qt::WA_Resized) ? f->size() : QSize(0, 0);
        });
    }
    void TearDown() override { program.reset(); }

    // The host's form of that instance name, shown (nullptr when the host has none).
    QDialog* showForm(const char* name) {
        QDialog* form = program->mainWindow().forms().form(QString::fromLatin1(name));
        if (!form) return nullptr;
        program->mainWindow().forms().show(*form);
        QApplication::processEvents();
        return form;
    }

    // Every visible window but the main one, checked and closed.
    void checkShownWindows(const std::string& openedBy) {
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == &program->mainWindow() || !w->isVisible()) continue;
            if (!qobject_cast<QDialog*>(w) || qobject_cast<QMessageBox*>(w)) continue;
            const std::string name = w->objectName().toStdString();
            checked.insert(name);
            if (!contentScrollers(*w).empty()) scrolled.insert(name);
            for (const auto& faultsOfKind : {faultsOf(*w), wholeRowFaultsOf(*w), longColumnFaultsOf(*w)})
                for (const std::string& f : faultsOfKind)
                    ADD_FAILURE() << openedBy << " -> " << name << ": " << f;
            for (const std::string& f : growthFaultsOf(*w))
                ADD_FAILURE() << openedBy << " -> " << name << ": " << f;
            for (const auto& faultsOfKind :
                 {scrollFaultsOf(*w), columnFaultsOf(*w), sizeFaultsOf(*w, designed[w]), pageFaultsOf(*w)})
                for (const std::string& f : faultsOfKind)
                    ADD_FAILURE() << openedBy << " -> " << name << ": " << f;
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &program->mainWindow() && w->isVisible()) w->close();
        QApplication::processEvents();
    }

    // The software add form's device picker, opened from the form and shrunk and grown as
    // DevicePickerTellsItsPlaceTitlesApartAndKeepsItsNames tells.
    void checkDevicePicker();
    // The software add form's device picker ("Társítás hardver eszközhöz"), opened from that form.
    QDialog* openDevicePicker();

    QTemporaryDir dir;
    std::unique_ptr<shell::Program> program;
    std::set<std::string> checked;
    std::set<std::string> scrolled; // the forms whose content is taller than the screen
    std::map<QWidget*, QSize> designed;
};

TEST_F(FormsFitTheScreen, EveryFormOpenedFromTheMenusAndToolButtonsAndEveryOtherFormOnItsOwn) {
    shell::TForm1& window = program->mainWindow();
    window.updateCommands();
    for (const shell::Command& c : shell::commands()) {
        if (c.kind != shell::CommandKind::Form) continue;
        testsupport::fakeServices().reset();
        window.invoke(c.handler());
        checkShownWindows(c.caption.toStdString() + " (" + c.name.toStdString() + ")");
    }
    EXPECT_GT(checked.size(), 100u);

    ui::FormHost& host = window.forms();
    int alone = 0;
    for (const QString& name : host.names()) {
        if (checked.count(name.toStdString())) continue;
        testsupport::fakeServices().reset();
        try {
            host.show(name);
        } catch (const std::exception&) {
            continue; // a form that cannot open without its caller's set-up is checked through its caller
        }
        ++alone;
        checkShownWindows("form " + name.toStdString());
    }
    EXPECT_GT(alone, 0);
    // The record forms taller than the screen were among them: their command bars were checked in view
    // over their scrolled fields.
    for (const char* form : {"Form30"})
        EXPECT_TRUE(scrolled.count(form))
            << form << " fits the screen: no command bar over scrolled fields was checked";
}

// Every grid a form shows names its columns and shows its numbers in the shown form, reading what it
// paints, and its columns are as wide as their titles and values, its rows whole and its long text
// column whole while the window has room: its title row shows, after the form's collection
// ("Elkészít" with a range typed into its first bounds, "Adatgyűjtés") or choice ("Kiválaszt") where
// it has one, and on every form that opens from there.
class GridTitles : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::fakeServices().reset();
        ASSERT_TRUE(dir.isValid());
        program = std::make_unique<shell::Program>(fullDataFolder(dir), program::subsystemFormFactories());
        program->mainWindow().forms().setBlocking(false);
    }
    void TearDown() override { program.reset(); }

    std::vector<QWidget*> shownWindows() const {
        std::vector<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &program->mainWindow() && w->isVisible() && qobject_cast<QDialog*>(w) &&
                !qobject_cast<QMessageBox*>(w))
                out.push_back(w);
        return out;
    }

    // Types a range into the first pair of bounds and presses the collection button, when the form
    // has one that is enabled; else presses "Kiválaszt" on the row a list of choices starts at.
    // True when it pressed one.
    static bool collect(QWidget& window) {
        for (QPushButton* b : window.findChildren<QPushButton*>()) {
            const QString text = plainButtonText(*b);
            if (text != QStringLiteral("Elkészít") && text != QStringLiteral("Adatgyűjtés")) continue;
            if (!b->isVisible() || !b->isEnabled()) continue;
            for (int i = 1; i <= 2; ++i) {
                auto* bound = window.findChild<QLineEdit*>(QStringLiteral("MaskEdit%1").arg(i));
                if (!bound) continue;
                const bool date = bound->inputMask().contains(QLatin1Char('.'));
                bound->setFocus();
                QTest::keyClick(bound, Qt::Key_Home);
                QTest::keyClicks(bound,
                                 date ? (i == 1 ? QStringLiteral("19000101") : QStringLiteral("20991231"))
                                      : (i == 1 ? QStringLiteral("0") : QStringLiteral("999")));
            }
            QTest::mouseClick(b, Qt::LeftButton);
            QApplication::processEvents();
            return true;
        }
        for (QPushButton* b : window.findChildren<QPushButton*>()) {
            if (plainButtonText(*b) != QStringLiteral("Kiválaszt") || !b->isVisible() || !b->isEnabled())
                continue;
            QTest::mouseClick(b, Qt::LeftButton);
            QApplication::processEvents();
            return true;
        }
        return false;
    }

    // Every grid of every shown window without its title row, and every number cell read other than
    // shown or painted, a line each.
    void checkGrids(const std::string& openedBy) {
        for (QWidget* w : shownWindows()) {
            const std::string name = w->objectName().toStdString();
            for (const auto& faultsOfKind :
                 {numberCellFaultsOf(*w), columnFaultsOf(*w), wholeRowFaultsOf(*w), longColumnFaultsOf(*w)})
                for (const std::string& f : faultsOfKind)
                    ADD_FAILURE() << openedBy << " -> " << name << ": " << f;
            for (auto* model : w->findChildren<ui::TableModel*>())
                if (model->table().active() && model->rowCount() > 0) gridsWithRows.insert(name);
            for (QTableView* grid : w->findChildren<QTableView*>()) {
                // Qt's own views (a calendar's days) and a fixed matrix of inputs are no grids of records.
                if (!grid->isVisibleTo(w) || grid->objectName().startsWith(QLatin1String("qt_")) ||
                    grid->minimumSize() == grid->maximumSize())
                    continue;
                checkedGrids.insert(name + "." + grid->objectName().toStdString());
                if (!grid->horizontalHeader()->isVisibleTo(w) || grid->horizontalHeader()->height() <= 0)
                    ADD_FAILURE() << openedBy << " -> " << name << ": grid "
                                  << grid->objectName().toStdString() << " shows no column titles";
            }
        }
    }

    void closeAll() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &program->mainWindow() && w->isVisible()) w->close();
        QApplication::processEvents();
    }

    QTemporaryDir dir;
    std::unique_ptr<shell::Program> program;
    std::set<std::string> checkedGrids;
    std::set<std::string> gridsWithRows; // the windows whose grids showed rows to read
    std::set<std::string> collected;     // the windows whose collection or choice was pressed
};

TEST_F(GridTitles, EveryShowingGridShowsItsTitleRowAndItsNumbersAsPaintedAfterItsCollection) {
    shell::TForm1& window = program->mainWindow();
    window.updateCommands();
    std::set<std::string> opened;
    auto check = [&](const std::string& openedBy) {
        QApplication::processEvents();
        for (QWidget* w : shownWindows())
            opened.insert(w->objectName().toStdString());
        const std::vector<QWidget*> first = shownWindows();
        for (QWidget* w : first)
            if (collect(*w)) collected.insert(w->objectName().toStdString());
        checkGrids(openedBy);
        closeAll();
    };
    for (const shell::Command& c : shell::commands()) {
        if (c.kind != shell::CommandKind::Form) continue;
        testsupport::fakeServices().reset();
        window.invoke(c.handler());
        check(c.caption.toStdString() + " (" + c.name.toStdString() + ")");
    }
    ui::FormHost& host = window.forms();
    for (const QString& name : host.names()) {
        if (opened.count(name.toStdString())) continue;
        testsupport::fakeServices().reset();
        try {
            host.show(name);
        } catch (const std::exception&) {
            continue; // a form that cannot open without its caller's set-up is checked through its caller
        }
        check("form " + name.toStdString());
    }
    // The range members' results were reached through "Elkészít", the software views after their
    // collection.
    for (const char* grid : {"Form216.DBGrid1", "Form223.DBGrid1", "Form270.DBGrid1", "Form297.DBGrid1",
                             "Form127.DBGrid1", "Form127.DBGrid2", "Form130.DBGrid1"})
        EXPECT_TRUE(checkedGrids.count(grid)) << grid;
    EXPECT_GT(checkedGrids.size(), 100u);
    // The range results' numbers were read after "Elkészít", the software views' after their collection.
    for (const char* form : {"Form216", "Form223", "Form127", "Form130"})
        EXPECT_TRUE(gridsWithRows.count(form)) << form << " showed no rows to read";
    // The reversal chooser's items, the diary's list and the inventory were checked with their rows:
    // an element chosen ("Kiválaszt") on the chooser, the receipt and the issue form.
    for (const char* form : {"Form51", "Form47", "Form49"})
        EXPECT_TRUE(collected.count(form)) << form << ": \"Kiválaszt\" not pressed";
    for (const char* form : {"Form51", "Form173", "Form133"})
        EXPECT_TRUE(gridsWithRows.count(form)) << form << " showed no rows to read";
}

// The software add form stands as the modify form does: its fields in columns beside the
// association grids, so it fits a 1280×800 screen without scrolling; the update source's name has
// the modify form's two speed buttons beside it, a symbol each.
TEST_F(FormsFitTheScreen, SoftwareAddFormFitsAsTheModifyFormDoes) {
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    for (const char* name : {"Form37", "Form41"}) {
        SCOPED_TRACE(name);
        QDialog* form = showForm(name);
        ASSERT_NE(form, nullptr);
        if (screen.width() >= 1280) {
            EXPECT_TRUE(contentScrollers(*form).empty()) << "the form scrolls";
        }
        EXPECT_LE(form->frameGeometry().height(), screen.height());
        auto* source = form->findChild<QLineEdit*>(
            QString::fromLatin1(std::string(name) == "Form37" ? "Edit9" : "DBEdit6"));
        ASSERT_NE(source, nullptr);
        const QRect nameBox(source->mapTo(form, QPoint()), source->size());
        for (const char* button : {"SpeedButton3", "SpeedButton2"}) {
            auto* b = form->findChild<QToolButton*>(QString::fromLatin1(button));
            ASSERT_NE(b, nullptr) << button;
            EXPECT_EQ(b->text().size(), 1) << button << " \"" << b->text().toStdString() << "\"";
            const QRect box(b->mapTo(form, QPoint()), b->size());
            EXPECT_GT(box.left(), nameBox.right()) << button << " beside the name";
            EXPECT_LT(box.left() - nameBox.right(), 3 * b->width()) << button << " close to the name";
            EXPECT_TRUE(nameBox.top() <= box.center().y() && box.center().y() <= nameBox.bottom()) << button;
        }
        // The same pages: the fields and the associations on the first, the description and the
        // photo on the second.
        auto* tabs = form->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("Általános adatok"));
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("Egyéb adatok"));
        for (const char* grid : {"DBGrid1", "DBGrid2"}) {
            auto* g = form->findChild<QTableView*>(QString::fromLatin1(grid));
            ASSERT_NE(g, nullptr);
            EXPECT_TRUE(tabs->widget(0)->isAncestorOf(g)) << grid;
        }
        form->close();
        QApplication::processEvents();
    }
}

// The software modify form's update source: its name box shows a name beside the two speed buttons,
// which show a symbol each and carry their hints as tooltip and accessible name.
TEST_F(FormsFitTheScreen, UpdateSourceNameReadsBesideItsSpeedButtons) {
    ui::FormHost& host = program->mainWindow().forms();
    QDialog* form = host.form(QStringLiteral("Form41"));
    ASSERT_NE(form, nullptr);
    host.show(*form);
    QApplication::processEvents();
    auto* name = form->findChild<QLineEdit*>(QStringLiteral("DBEdit6"));
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(name->isVisible());
    EXPECT_GE(name->width(), name->fontMetrics().horizontalAdvance(QString(20, QLatin1Char('n'))));
    const struct {
        const char* button;
        const char* hint;
    } buttons[] = {{"SpeedButton3", "Frissítés forrásának törlése"},
                   {"SpeedButton2", "Frissítés forrásának kiválasztása "}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.button);
        auto* button = form->findChild<QToolButton*>(QString::fromLatin1(b.button));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text().size(), 1) << button->text().toStdString();
        EXPECT_TRUE(button->fontMetrics().inFont(button->text().at(0)));
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.hint));
        EXPECT_EQ(button->accessibleName(), QString::fromUtf8(b.hint));
        EXPECT_LT(button->width(), name->width() / 4);
        const QRect nameBox(name->mapTo(form, QPoint()), name->size());
        const QRect buttonBox(button->mapTo(form, QPoint()), button->size());
        EXPECT_GT(buttonBox.left(), nameBox.right()) << "beside the name";
        EXPECT_TRUE(nameBox.top() <= buttonBox.center().y() && buttonBox.center().y() <= nameBox.bottom());
    }
    form->close();
}

// The receipt and issue forms give the width to the element grid, not to the inputs beside it: on
// either screen the grid shows every column without scrolling sideways, with nothing beside it cut,
// and the inputs stay narrower than the grid.
TEST_F(FormsFitTheScreen, ReceiptAndIssueGridsTakeTheWidthBesideTheirInputs) {
    for (const char* name : {"Form47", "Form49"}) {
        SCOPED_TRACE(name);
        QDialog* form = showForm(name);
        ASSERT_NE(form, nullptr);
        auto* grid = form->findChild<QTableView*>(QStringLiteral("DBGrid1"));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << "the element grid scrolls sideways";
        EXPECT_GE(grid->viewport()->width(), grid->horizontalHeader()->length()) << "its columns are cut";
        // Nor for a label, a button or an input cut beside it.
        for (const std::string& f : faultsOf(*form))
            ADD_FAILURE() << f;
        for (const char* input : {"Edit6", "Edit11", "Edit15", "Edit16"}) {
            auto* e = form->findChild<QLineEdit*>(QString::fromLatin1(input));
            ASSERT_NE(e, nullptr) << input;
            EXPECT_LT(e->width(), grid->width() / 2) << input << " takes the grid's width";
        }
        form->close();
        QApplication::processEvents();
    }
}

// The repair browse form opens as tall as its pages' least sizes need, not as tall as the grid on
// its hidden second page would like; when that page shows, the window grows for its grid.
TEST_F(FormsFitTheScreen, RepairBrowseFormGrowsForThePageThatShows) {
    QDialog* form = showForm("Form158");
    ASSERT_NE(form, nullptr);
    auto* tabs = form->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->currentIndex(), 0);
    EXPECT_LE(tabs->height(), tabs->minimumSizeHint().height() + 10)
        << "room left empty below the first page";
    auto* grid = form->findChild<QTableView*>(QStringLiteral("DBGrid2"));
    ASSERT_NE(grid, nullptr);
    tabs->setCurrentIndex(1);
    QApplication::processEvents();
    ASSERT_TRUE(grid->isVisible());
    const int columns = grid->horizontalHeader()->length();
    if (form->frameGeometry().width() < QGuiApplication::primaryScreen()->availableGeometry().width() - 2) {
        EXPECT_GE(grid->viewport()->width(), columns) << "the grid's columns show";
    }
    for (const std::string& f : wholeRowFaultsOf(*form))
        ADD_FAILURE() << f;
    form->close();
}

// The diary's day list shows an entry's text whole while the window has room: "Szöveg" takes the room
// though the untitled settled column stands after it.
TEST_F(FormsFitTheScreen, DiaryTextShowsWholeBeforeTheSettledColumn) {
    // The diary opens at the day of an entry (its text the folder's long one).
    testsupport::fakeServices().clock = QDateTime(QDate(2010, 1, 1), QTime(9, 0));
    dbase::Table& diary = store::DataModule2().tbl_HInaplo;
    diary.first();
    diary.edit();
    diary.setString("DAT", "2010.01.01");
    diary.post();
    QDialog* form = showForm("Form176");
    ASSERT_NE(form, nullptr);
    auto* grid = form->findChild<QTableView*>(QStringLiteral("DBGrid1"));
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->model()->rowCount(), 0);
    QHeaderView* titles = grid->horizontalHeader();
    int text = -1;
    for (int i = 0; i < titles->count(); ++i)
        if (grid->model()->headerData(i, Qt::Horizontal).toString() == QStringLiteral("Szöveg")) text = i;
    ASSERT_GE(text, 0);
    ASSERT_LT(titles->visualIndex(text), titles->count() - 1) << "a column stands after the text";
    const int need = static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(text);
    ASSERT_GT(need, 320);
    EXPECT_GE(titles->sectionSize(text), need) << "the text is cut";
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << "the grid scrolls sideways";
    for (const std::string& f : longColumnFaultsOf(*form))
        ADD_FAILURE() << f;
    form->close();
}

// The repair modify form opens as tall as its first page needs, not screen-tall, and grows for its
// second page; the page tabs lie in nothing that scrolls: a page taller than the window scrolls under
// them, down only.
TEST_F(FormsFitTheScreen, RepairModifyFormIsSizedByItsShowingPageAndKeepsItsTabsInView) {
    QDialog* form = showForm("Form181");
    ASSERT_NE(form, nullptr);
    auto* tabs = form->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->currentIndex(), 0);
    QTabBar* bar = tabs->tabBar();
    auto scrollerOf = [form](QWidget* w) -> QAbstractScrollArea* {
        for (QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget())
            if (auto* a = qobject_cast<QAbstractScrollArea*>(p)) return a;
        return nullptr;
    };
    EXPECT_EQ(scrollerOf(bar), nullptr) << "the tabs scroll with the fields";

    // The first page shows its fields whole with no band of empty room below them.
    QWidget* first = tabs->widget(0);
    int bottom = 0;
    for (QWidget* w : first->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(first) || !(qobject_cast<QLineEdit*>(w) || qobject_cast<QCheckBox*>(w))) continue;
        EXPECT_EQ(w->visibleRegion(), QRegion(w->rect())) << describe(w).toStdString() << " not shown whole";
        bottom = std::max(bottom, w->mapTo(first, QPoint(0, w->height())).y());
    }
    EXPECT_LE(first->height() - bottom, 30) << "empty room below the first page's fields";

    // The second page: the window grows for it; scrolled to its end, the tabs stay where they were.
    const int heightBefore = form->height();
    const QPoint barAt = bar->mapTo(form, QPoint());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QApplication::processEvents();
    ASSERT_EQ(tabs->currentIndex(), 1);
    EXPECT_GT(form->height(), heightBefore) << "the window does not grow for the second page";
    QWidget* second = tabs->widget(1);
    if (QAbstractScrollArea* page =
            scrollerOf(second->findChild<QPlainTextEdit*>(QStringLiteral("DBMemo2")))) {
        EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0) << "the page scrolls sideways";
        if (page->verticalScrollBar()->maximum() > 0) {
            EXPECT_GE(form->frameGeometry().height(),
                      QGuiApplication::primaryScreen()->availableGeometry().height() - 2)
                << "the page scrolls in a window that could grow";
        }
        page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    EXPECT_EQ(scrollerOf(bar), nullptr);
    EXPECT_EQ(bar->mapTo(form, QPoint()), barAt) << "the tabs moved";
    EXPECT_EQ(bar->visibleRegion(), QRegion(bar->rect())) << "the tabs are not shown whole";
    for (const std::string& f : faultsOf(*form))
        ADD_FAILURE() << f;
    form->close();
}

// The software add and modify forms place the description memo's label ("Egyéb leírás") as every
// record form places a memo's label: left of the box, level with its top.
TEST_F(FormsFitTheScreen, SoftwareMemoLabelStandsAsOnTheOtherRecordForms) {
    const struct {
        const char* form;
        const char* memo;
    } cases[] = {{"Form37", "Memo1"}, {"Form41", "DBMemo1"}, {"Form30", "Memo1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        QDialog* form = showForm(c.form);
        ASSERT_NE(form, nullptr);
        auto* memo = form->findChild<QPlainTextEdit*>(QString::fromLatin1(c.memo));
        ASSERT_NE(memo, nullptr);
        if (auto* tabs = form->findChild<QTabWidget*>(QStringLiteral("PageControl1"))) {
            QTabBar* bar = tabs->tabBar();
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(memo))
                    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            QApplication::processEvents();
        }
        ASSERT_TRUE(memo->isVisible());
        QLabel* label = nullptr;
        for (QLabel* l : form->findChildren<QLabel*>())
            if (l->buddy() == memo) label = l;
        ASSERT_NE(label, nullptr) << "the memo has no label";
        const QRect box(memo->mapTo(form, QPoint()), memo->size());
        const QRect name(label->mapTo(form, QPoint()), label->size());
        EXPECT_LT(name.right(), box.left()) << "the label is not left of the box";
        EXPECT_LE(std::abs(name.top() - box.top()), 4) << "the label is not level with the box's top";
        form->close();
        QApplication::processEvents();
    }
}

// Grids short of a few pixels of the width their columns take get them from their long text columns
// (on a 1024×768 screen: the reversal chooser's items after "Kiválaszt", the element table): every
// column shows whole, the grid does not scroll sideways, no title is cut at its edge, and its rows stay
// whole.
TEST_F(FormsFitTheScreen, GridsShortOfAFewPixelsTakeThemFromTheirLongTextColumns) {
    for (const char* name : {"Form51", "Form122"}) {
        SCOPED_TRACE(name);
        QDialog* form = showForm(name);
        ASSERT_NE(form, nullptr);
        for (QPushButton* b : form->findChildren<QPushButton*>())
            if (plainButtonText(*b) == QStringLiteral("Kiválaszt") && b->isVisible() && b->isEnabled()) {
                QTest::mouseClick(b, Qt::LeftButton);
                QApplication::processEvents();
            }
        const std::vector<QTableView*> grids = recordGridsOf(*form);
        int rows = 0;
        for (QTableView* grid : grids) {
            SCOPED_TRACE(grid->objectName().toStdString());
            rows += grid->model()->rowCount();
            EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << "the grid scrolls sideways";
            EXPECT_GE(grid->viewport()->width(), grid->horizontalHeader()->length()) << "a column is cut";
        }
        EXPECT_GT(rows, 0) << "no grid shows rows";
        for (const auto& faultsOfKind : {faultsOf(*form), wholeRowFaultsOf(*form), columnFaultsOf(*form)})
            for (const std::string& f : faultsOfKind)
                ADD_FAILURE() << f;
        form->close();
        QApplication::processEvents();
    }
}

// A table's rows replaced by `rows` (field values by name, the other fields left blank).
using Row = std::vector<std::pair<const char*, QString>>;
void replaceRows(const fs::path& folder, const char* file, const std::vector<Row>& rows) {
    dbase::Database db(folder);
    dbase::Table t(db, file);
    t.open();
    t.emptyTable();
    dbase::UnitOfWork work(db);
    for (const Row& row : rows) {
        t.insert();
        for (const auto& [field, value] : row)
            t.setString(field, value.toStdString());
        t.post();
    }
    work.commit();
    t.close();
}

// Rows as an organisation's own register holds them: the directory's organisations, the devices a
// software is tied to, the backup log's archives (the movements' document numbers, "HE-0000001/2003",
// are the generated ones).
void plantUsualRows(const fs::path& folder) {
    const QStringList names{QStringLiteral("Országos Széchényi Könyvtár"),
                            QStringLiteral("Kovács és Társa Könyvelőiroda Kft."),
                            QStringLiteral("Debreceni Egyetem Informatikai Kar"),
                            QStringLiteral("Magyar Államkincstár Pest Megyei Ig."),
                            QStringLiteral("Semmelweis Egyetem Központi Könyvtár"),
                            QStringLiteral("Hegyvidéki Polgármesteri Hivatal"),
                            QStringLiteral("Fővárosi Vízművek Zrt. Ügyfélszolgálat"),
                            QStringLiteral("Tiszántúli Református Egyházkerület"),
                            QStringLiteral("Győri Szolgáltatási Szakképzési Centrum")};
    const QStringList types{QStringLiteral("Könyvtár"), QStringLiteral("Cég"), QStringLiteral("Egyetem")};
    const QStringList towns{
        QStringLiteral("Budapest"), QStringLiteral("Debrecen"), QStringLiteral("Győr"),
        QStringLiteral("Budapest"), QStringLiteral("Budapest"), QStringLiteral("Budapest XII. kerület"),
        QStringLiteral("Budapest"), QStringLiteral("Debrecen"), QStringLiteral("Győr")};
    const QStringList streets{QStringLiteral("Budavári Palota F épület"),
                              QStringLiteral("Kassai út"),
                              QStringLiteral("Egyetem tér"),
                              QStringLiteral("Hold utca"),
                              QStringLiteral("Üllői út"),
                              QStringLiteral("Böszörményi út"),
                              QStringLiteral("Váci út"),
                              QStringLiteral("Kálvin tér"),
                              QStringLiteral("Szent Imre út")};
    const QStringList hosts{QStringLiteral("oszk.hu"),       QStringLiteral("kovacsestarsa.hu"),
                            QStringLiteral("inf.unideb.hu"), QStringLiteral("allamkincstar.gov.hu"),
                            QStringLiteral("semmelweis.hu"), QStringLiteral("hegyvidek.hu"),
                            QStringLiteral("vizmuvek.hu"),   QStringLiteral("reformatus.hu"),
                            QStringLiteral("gyoriszc.hu")};
    std::vector<Row> directory;
    for (int i = 0; i < int(names.size()); ++i)
        directory.push_back({{"NEV", names[i]},
                             {"TIP", types[i % types.size()]},
                             {"IRSZ", QString::number(1011 + 37 * i)},
                             {"TELEP", towns[i]},
                             {"UTCA", streets[i]},
                             {"HAZSZ", QString::number(1 + 3 * i)},
                             {"TEL", QStringLiteral("+36 1 224 %1").arg(3700 + i)},
                             {"EMAIL", QStringLiteral("titkarsag@") + hosts[i]},
                             {"WWW", QStringLiteral("https://www.") + hosts[i]}});
    replaceRows(folder, "Cimtar.DBF", directory);

    const QStringList models{
        QStringLiteral("Notebook Lenovo ThinkPad T14"), QStringLiteral("Szkenner Canon DR-C225 II"),
        QStringLiteral("Notebook HP ProBook 450 G8"), QStringLiteral("Asztali gép Dell OptiPlex 7090"),
        QStringLiteral("Szkenner Epson WorkForce DS")};
    std::vector<Row> devices;
    for (int i = 1; i <= 18; ++i)
        devices.push_back({{"SORSZ", QString::number(i)},
                           {"MEGNEV", models[i % models.size()] + QStringLiteral(" %1").arg(i)},
                           {"ESZKTIP", models[i % models.size()].section(QLatin1Char(' '), 0, 0)},
                           {"GYARTO", models[i % models.size()].section(QLatin1Char(' '), 1, 1)},
                           {"GYARISZ", QStringLiteral("PF3K-%1-HU23").arg(4711 * i)},
                           {"BESZDAT", QStringLiteral("2023.05.%1").arg(10 + i % 18)},
                           {"SZALL", QStringLiteral("Beta Informatikai Zrt.")},
                           {"BAR", QString::number(189000 + 1000 * i)},
                           {"FHE", QStringLiteral("Pénzügy")},
                           {"FHI", QStringLiteral("%1. iroda").arg(100 + i)},
                           {"HVETDAT", QStringLiteral("2023.06.%1").arg(10 + i % 18)}});
    replaceRows(folder, "Hardver.dbf", devices);

    std::vector<Row> log;
    for (int i = 0; i < 12; ++i) {
        const QString at = QStringLiteral("2026-12-%1-0915").arg(4 + i, 2, 10, QLatin1Char('0'));
        log.push_back(
            {{"DAT", QStringLiteral("2026.12.%1 09:15:02").arg(4 + i, 2, 10, QLatin1Char('0'))},
             {"MUC", i % 4 == 3 ? QStringLiteral("Visszaállítás") : QStringLiteral("Mentés")},
             {"CFALL", QStringLiteral("/home/kovacs.anna/Dokumentumok/Kelvaro mentések/kelvaro-") + at +
                           QStringLiteral(".zip")},
             {"MERET", QString::number(18345670 + 1000 * i)},
             {"VEDELEM", i % 2 ? QStringLiteral("T") : QStringLiteral("F")},
             {"EREDM", i % 5 == 4 ? QStringLiteral("Sikertelen: a cél mappába nem írható (megtagadva)")
                                  : QStringLiteral("Sikeres mentés")}});
    }
    replaceRows(folder, "M_naplo.DBF", log);
}

// Whether a grid column shows text: its values are not aligned to the right, as numbers are.
bool isTextColumn(QTableView* grid, int column) {
    const QVariant a = grid->model()->index(0, column).data(Qt::TextAlignmentRole);
    const Qt::Alignment alignment =
        a.userType() == QMetaType::Int ? Qt::Alignment(a.toInt()) : a.value<Qt::Alignment>();
    return !(alignment & Qt::AlignRight);
}

// What a grid cuts of its values: a text column narrower than its middle value (the middle one of
// its values that are not blank), another column narrower than its widest value, a grid that cuts a
// column at its edge without scrolling sideways, a title cut without its whole text as a tool tip,
// and a cell cut other than by characters.
std::vector<std::string> middleValueFaultsOf(QTableView* grid) {
    std::vector<std::string> faults;
    auto fault = [&](const QString& what) {
        faults.push_back((grid->window()->objectName() + QLatin1Char('.') + grid->objectName() +
                          QStringLiteral(": ") + what)
                             .toStdString());
    };
    QHeaderView* titles = grid->horizontalHeader();
    const int rows = std::min(grid->model()->rowCount(), 60);
    for (int i = 0; i < titles->count(); ++i) {
        if (titles->isSectionHidden(i) || titles->sectionSize(i) == 0) continue;
        const QString title = grid->model()->headerData(i, Qt::Horizontal).toString();
        std::vector<int> widths;
        for (int r = 0; r < rows; ++r) {
            const QModelIndex cell = grid->model()->index(r, i);
            if (!cell.data().toString().trimmed().isEmpty())
                widths.push_back(static_cast<QAbstractItemView*>(grid)->sizeHintForIndex(cell).width());
        }
        if (widths.empty()) continue;
        std::sort(widths.begin(), widths.end());
        const bool text = isTextColumn(grid, i);
        const int need = text ? widths[widths.size() / 2] : widths.back();
        if (titles->sectionSize(i) < need)
            fault(QStringLiteral("\"%1\" %2 px for %3 of %4 px")
                      .arg(title)
                      .arg(titles->sectionSize(i))
                      .arg(text ? QStringLiteral("a middle value") : QStringLiteral("values"))
                      .arg(need));
        const int margin = titles->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
        if (titles->fontMetrics().horizontalAdvance(title) > titles->sectionSize(i) - 2 * margin &&
            titles->sectionViewportPosition(i) >= 0 &&
            titles->sectionViewportPosition(i) + titles->sectionSize(i) <= titles->viewport()->width())
            if (const QString tip = titleTip(titles, i); tip != title)
                fault(QStringLiteral("title \"%1\" cut, its tip \"%2\"").arg(title, tip));
    }
    if (grid->horizontalScrollBar()->maximum() == 0 && titles->length() > grid->viewport()->width())
        fault(QStringLiteral("columns %1 px wide in %2 px, and the grid does not scroll")
                  .arg(titles->length())
                  .arg(grid->viewport()->width()));
    if (grid->wordWrap() || grid->textElideMode() == Qt::ElideNone)
        fault(QStringLiteral("a cut cell loses words, not characters"));
    return faults;
}

// The grids of the directory search, the software add's device picker, the reversal chooser after
// "Kiválaszt" and the backup log, over rows as a register holds them: every text column shows its
// middle value whole and every other column its values (a column with room beyond its values, a
// title-wide one among them, gives first, its title cut with its tool tip), the grid scrolling
// sideways where that is not enough, on either screen.
TEST_F(FormsFitTheScreen, GridsKeepTheirMiddleValuesWholeOrScrollSideways) {
    program.reset();
    const fs::path folder = fs::path(dir.path().toStdString()) / "data";
    plantUsualRows(folder);
    program = std::make_unique<shell::Program>(folder, program::subsystemFormFactories());
    program->mainWindow().forms().setBlocking(false);
    auto press = [](QWidget& form, const QString& text) {
        for (QPushButton* b : form.findChildren<QPushButton*>())
            if (plainButtonText(*b) == text && b->isVisible() && b->isEnabled()) {
                QTest::mouseClick(b, Qt::LeftButton);
                QApplication::processEvents();
                return true;
            }
        return false;
    };
    struct Case {
        const char* form;
        const char* grid;
        const char* openedFrom; // the form whose button opens it (none: the host shows it)
        const char* button;
        const char* collect; // the button that fills the grid
        int rows;
    };
    for (const Case& c : {Case{"Form195", "DBGrid1", nullptr, nullptr, nullptr, 9},
                          Case{"Form38", "DBGrid1", "Form37", "BitBtn4", nullptr, 18},
                          Case{"Form51", "DBGrid2", nullptr, nullptr, "Kiválaszt", 1},
                          Case{"Form182", "DBGrid1", nullptr, nullptr, nullptr, 12}}) {
        // Opened a second time, the grid is fitted as the first.
        for (const int opening : {1, 2}) {
            SCOPED_TRACE(std::string(c.form) + " opened " + std::to_string(opening) + "x");
            QDialog* form = nullptr;
            if (c.openedFrom) {
                QDialog* opener = showForm(c.openedFrom);
                ASSERT_NE(opener, nullptr);
                auto* button = opener->findChild<QPushButton*>(QString::fromLatin1(c.button));
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(button, Qt::LeftButton);
                QApplication::processEvents();
                form = program->mainWindow().forms().form(QString::fromLatin1(c.form));
            } else {
                form = showForm(c.form);
            }
            ASSERT_NE(form, nullptr);
            ASSERT_TRUE(form->isVisible());
            if (c.collect) {
                ASSERT_TRUE(press(*form, QString::fromUtf8(c.collect)));
            }
            for (int i = 0; i < 5; ++i) // the scroll bars follow the columns' widths a turn later
                QApplication::processEvents();
            auto* grid = form->findChild<QTableView*>(QString::fromLatin1(c.grid));
            ASSERT_NE(grid, nullptr);
            ASSERT_GE(grid->model()->rowCount(), c.rows);
            for (const std::string& f : middleValueFaultsOf(grid))
                ADD_FAILURE() << f;
            for (const auto& faultsOfKind : {wholeRowFaultsOf(*form), columnFaultsOf(*form)})
                for (const std::string& f : faultsOfKind)
                    ADD_FAILURE() << f;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != &program->mainWindow() && w->isVisible()) w->close();
            QApplication::processEvents();
        }
    }
}

// The directory search (Információ › Címtár › Keresés) over the generated folder's rows: every text
// column shows its middle value whole (the grid scrolling sideways where its columns do not fit), and
// the pointer resting on a cell shows its whole text where the grid cuts it (at its edge, or a name in
// the column the user narrowed), the grid's hint where it shows it whole.
TEST_F(FormsFitTheScreen, DirectorySearchKeepsUsualValuesReadableAndShowsACutOneAsATip) {
    QDialog* form = showForm("Form195");
    ASSERT_NE(form, nullptr);
    auto* grid = form->findChild<ui::DbGrid*>(QStringLiteral("DBGrid1"));
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->model()->rowCount(), 2);
    QHeaderView* titles = grid->horizontalHeader();
    for (const std::string& f : middleValueFaultsOf(grid))
        ADD_FAILURE() << f;
    const bool fits = titles->length() <= grid->viewport()->width();
    EXPECT_EQ(grid->horizontalScrollBar()->maximum() > 0, !fits) << "the grid scrolls sideways";

    const QString hint = QStringLiteral("Dupla click: rekord megtekintése");
    auto tipAt = [grid](QPoint at) {
        QTest::mouseMove(grid->viewport(), at);
        QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &help);
        return QToolTip::text();
    };
    // Every cell of the first rows the grid shows: cut ones show their text, whole ones the hint.
    auto checkCells = [&](int column, int& cut, int& whole) {
        for (int r = 0; r < std::min(grid->model()->rowCount(), 8); ++r) {
            const QModelIndex cell = grid->model()->index(r, column);
            const QRect shown = grid->visualRect(cell).intersected(grid->viewport()->rect());
            if (shown.width() < 10) continue;
            const int text = grid->fontMetrics().horizontalAdvance(grid->cellText(cell));
            if (text > shown.width()) {
                EXPECT_EQ(tipAt(shown.center()), grid->cellText(cell)) << r << "," << column;
                ++cut;
            } else if (text + 20 < shown.width()) {
                EXPECT_EQ(tipAt(shown.center()), hint) << r << "," << column;
                ++whole;
            }
        }
    };
    int cut = 0;
    int whole = 0;
    for (int i = 0; i < titles->count(); ++i)
        checkCells(i, cut, whole);
    EXPECT_GT(whole, 0) << "no cell is whole";
    if (!fits) {
        EXPECT_GT(cut, 0) << "no cell is cut at the grid's edge";
    }
    titles->resizeSection(0, titles->sectionSize(0) / 2); // the user narrows "Név"
    QApplication::processEvents();
    int names = 0;
    whole = 0;
    checkCells(0, names, whole);
    EXPECT_GT(names, 0) << "no name is cut";
    QToolTip::hideText();
    form->close();
}

TEST_F(FormsFitTheScreen, EveryGridShowsItsNumbersInTheShownFormAndReadsWhatItPaints) {
    shell::TForm1& window = program->mainWindow();
    window.updateCommands();
    std::set<std::string> seen;
    int gridsWithRows = 0;
    auto checkShown = [&](const std::string& openedBy) {
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == &program->mainWindow() || !w->isVisible() || !qobject_cast<QDialog*>(w)) continue;
            seen.insert(w->objectName().toStdString());
            for (const std::string& f : numberCellFaultsOf(*w))
                ADD_FAILURE() << openedBy << " -> " << w->objectName().toStdString() << ": " << f;
            for (auto* model : w->findChildren<ui::TableModel*>())
                if (model->table().active() && model->rowCount() > 0) ++gridsWithRows;
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &program->mainWindow() && w->isVisible()) w->close();
        QApplication::processEvents();
    };
    for (const shell::Command& c : shell::commands()) {
        if (c.kind != shell::CommandKind::Form) continue;
        testsupport::fakeServices().reset();
        window.invoke(c.handler());
        checkShown(c.caption.toStdString() + " (" + c.name.toStdString() + ")");
    }
    ui::FormHost& host = window.forms();
    for (const QString& name : host.names()) {
        if (seen.count(name.toStdString())) continue;
        testsupport::fakeServices().reset();
        try {
            host.show(name);
        } catch (const std::exception&) {
            continue;
        }
        checkShown("form " + name.toStdString());
    }
    EXPECT_GT(gridsWithRows, 20);
    EXPECT_TRUE(seen.count("Form133")) << "the inventory grid, whose stock is stored as 35.00";
}

// The titles a grid draws, as drawn: whole, cut to their first letters and "…", or their shared words
// shortened.
std::vector<QString> drawnTitles(QTableView* grid) {
    std::vector<QString> out;
    QHeaderView* titles = grid->horizontalHeader();
    const int margin = titles->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
    for (int i = 0; i < titles->count(); ++i) {
        if (titles->isSectionHidden(i) || titles->sectionSize(i) == 0) continue;
        const QString title = grid->model()->headerData(i, Qt::Horizontal).toString();
        if (title.isEmpty()) continue;
        out.push_back(
            ui::titleInRoom(*titles, i, title, titles->fontMetrics(), titles->sectionSize(i) - 2 * margin));
    }
    return out;
}

// What keeps a grid's titles from being told apart: a title cut to fewer than three letters before
// its "…", two titles drawn alike.
std::vector<std::string> titleFaultsOf(QTableView* grid) {
    std::vector<std::string> faults;
    const std::vector<QString> drawn = drawnTitles(grid);
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        if (drawn[k].endsWith(u'…') && drawn[k].size() - 1 < 3)
            faults.push_back(("title drawn \"" + drawn[k] + "\"").toStdString());
        for (std::size_t j = k + 1; j < drawn.size(); ++j)
            if (drawn[j] == drawn[k])
                faults.push_back(("two titles drawn \"" + drawn[k] + "\"").toStdString());
    }
    return faults;
}

// The cut titles and values a grid shows (its text columns' values, over its first rows).
int cutTextOf(QTableView* grid) {
    int cut = 0;
    QHeaderView* titles = grid->horizontalHeader();
    for (const QString& t : drawnTitles(grid))
        cut += t.endsWith(u'…') ? 1 : 0;
    for (int i = 0; i < titles->count(); ++i) {
        if (titles->isSectionHidden(i) || titles->sectionSize(i) == 0) continue;
        for (int r = 0; r < std::min(grid->model()->rowCount(), 60); ++r)
            if (static_cast<QAbstractItemView*>(grid)->sizeHintForIndex(grid->model()->index(r, i)).width() >
                titles->sectionSize(i) + 1)
                ++cut;
    }
    return cut;
}

// What breaks the rule a grid's columns follow at any size: a cut title that does not read apart, a
// middle value or a number cut, a grid that both scrolls sideways and cuts.
std::vector<std::string> gridRuleFaultsOf(QTableView* grid) {
    std::vector<std::string> faults = titleFaultsOf(grid);
    for (std::string& f : middleValueFaultsOf(grid))
        faults.push_back(std::move(f));
    if (grid->horizontalScrollBar()->maximum() > 0 && cutTextOf(grid) > 0)
        faults.push_back("the grid scrolls sideways and cuts");
    return faults;
}

// The widths of a grid's columns, in their model's order.
std::vector<int> columnWidths(const QHeaderView* titles) {
    std::vector<int> out;
    for (int i = 0; i < titles->count(); ++i)
        out.push_back(titles->sectionSize(i));
    return out;
}

// Hardware elements as a register holds them: names with their make and size, types, manufacturers'
// full names, serial numbers.
void plantElements(const fs::path& folder) {
    const QStringList names{QStringLiteral("Memória modul Kingston DDR4 16 GB"),
                            QStringLiteral("SSD meghajtó Samsung 980 PRO 1 TB"),
                            QStringLiteral("Hálózati kártya Intel I210-T1"),
                            QStringLiteral("Videokártya NVIDIA Quadro P620 2 GB"),
                            QStringLiteral("Tápegység Seasonic Focus 650 W")};
    const QStringList types{QStringLiteral("Memória modul"), QStringLiteral("Háttértár"),
                            QStringLiteral("Hálózati kártya"), QStringLiteral("Videokártya"),
                            QStringLiteral("Tápegység")};
    const QStringList makers{QStringLiteral("Kingston Technology"), QStringLiteral("Samsung Electronics"),
                             QStringLiteral("Intel Corporation"), QStringLiteral("NVIDIA Corporation"),
                             QStringLiteral("Seasonic Electronics")};
    std::vector<Row> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back({{"MEGNEV", names[i % 5] + QStringLiteral(" %1").arg(i + 1)},
                        {"ELEMTIP", types[i % 5]},
                        {"GYARTO", makers[i % 5]},
                        {"GYARISZ", QStringLiteral("SN-%1-HU").arg(470011 * (i + 1))},
                        {"GYARTEV", QString::number(2015 + i % 9)},
                        {"AKTK", QString::number(3 + i % 17)}});
    replaceRows(folder, "Hardver_elem.dbf", rows);
}

// The movements overview (Listázás › Raktár › Áttekintés), the receipt's and the issue's element grids
// and the repair add's device chooser: every title reads apart from the others, cut to no fewer than
// three letters; the chooser, too wide for either screen with its titles readable, scrolls sideways
// with every title and value whole rather than cutting them on the wider screen.
TEST_F(FormsFitTheScreen, GridTitlesReadApartAndTheRepairChooserCutsNothing) {
    for (const char* name : {"Form165", "Form144", "Form47", "Form49"}) {
        SCOPED_TRACE(name);
        if (std::string(name) == "Form47") { // the element grids over the register's own elements
            program.reset();
            const fs::path folder = fs::path(dir.path().toStdString()) / "data";
            plantElements(folder);
            program = std::make_unique<shell::Program>(folder, program::subsystemFormFactories());
            program->mainWindow().forms().setBlocking(false);
        }
        QDialog* form = showForm(name);
        ASSERT_NE(form, nullptr);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        auto* grid = form->findChild<QTableView*>(QStringLiteral("DBGrid1"));
        ASSERT_NE(grid, nullptr);
        ASSERT_GT(grid->model()->rowCount(), 0);
        for (const std::string& f : titleFaultsOf(grid))
            ADD_FAILURE() << f;
        for (const std::string& f : middleValueFaultsOf(grid))
            ADD_FAILURE() << f;
        if (std::string(name) == "Form144") {
            EXPECT_GT(grid->horizontalScrollBar()->maximum(), 0) << "the chooser does not scroll";
            EXPECT_EQ(cutTextOf(grid), 0) << "the chooser cuts titles or values";
        }
        form->close();
        QApplication::processEvents();
    }
}

// The software add form's device picker ("Társítás hardver eszközhöz") over the devices a software is
// tied to, as it opens and narrowed step by step: its titles read apart, a number column ("Sorszám",
// one or two digits) is no wider than its widest value and readable title while a text value is cut,
// and it never both scrolls sideways and cuts.
TEST_F(FormsFitTheScreen, DevicePickerNumbersGiveBeforeTextIsCut) {
    program.reset();
    const fs::path folder = fs::path(dir.path().toStdString()) / "data";
    plantUsualRows(folder);
    program = std::make_unique<shell::Program>(folder, program::subsystemFormFactories());
    program->mainWindow().forms().setBlocking(false);
    QDialog* opener = showForm("Form37");
    ASSERT_NE(opener, nullptr);
    auto* button = opener->findChild<QPushButton*>(QStringLiteral("BitBtn4"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QDialog* form = program->mainWindow().forms().form(QStringLiteral("Form38"));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
    auto* grid = form->findChild<QTableView*>(QStringLiteral("DBGrid1"));
    ASSERT_NE(grid, nullptr);
    ASSERT_GE(grid->model()->rowCount(), 18);
    QHeaderView* titles = grid->horizontalHeader();
    const int margin = titles->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
    // The least a title reads apart in: as many letters as tell it from the others, at least three.
    auto readable = [&](int i) {
        const QString title = grid->model()->headerData(i, Qt::Horizontal).toString();
        qsizetype letters = 3;
        for (int j = 0; j < titles->count(); ++j) {
            const QString other = grid->model()->headerData(j, Qt::Horizontal).toString();
            qsizetype same = 0;
            while (j != i && same < std::min(title.size(), other.size()) &&
                   title.at(same).toLower() == other.at(same).toLower())
                ++same;
            letters = std::max(letters, same + 1);
        }
        const QString shown = letters >= title.size() ? title : title.left(letters) + u'…';
        return titles->fontMetrics().horizontalAdvance(shown) + 2 * margin;
    };
    // As opened, and at every width the user narrows the window to on the way to 700 px.
    const QSize opened = form->size();
    for (int width = opened.width(); width >= 700; width -= 24) {
        SCOPED_TRACE(width);
        form->resize(width, opened.height());
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        for (const std::string& f : gridRuleFaultsOf(grid))
            ADD_FAILURE() << f;
        bool textCut = false;
        for (int i = 0; i < titles->count(); ++i)
            if (isTextColumn(grid, i) &&
                static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(i) > titles->sectionSize(i) + 1)
                textCut = true;
        for (int i = 0; i < titles->count() && textCut; ++i)
            if (!isTextColumn(grid, i)) {
                EXPECT_LE(titles->sectionSize(i),
                          std::max(static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(i), readable(i)) +
                              2)
                    << grid->model()->headerData(i, Qt::Horizontal).toString().toStdString()
                    << " keeps room while a text value is cut";
            }
    }
    form->close();
}

// Devices as a user's register holds them: names as long as their field (35 characters), two places
// of use, and in the 31st row, below what a picker shows, a serial of eleven digits.
void plantUsersDevices(const fs::path& folder) {
    const QStringList names{QStringLiteral("Hálózati eszköz Cisco SG350-28P"),
                            QStringLiteral("Asztali számítógép Dell OptiPlex"),
                            QStringLiteral("Notebook Lenovo ThinkPad T14 Gen"),
                            QStringLiteral("Nyomtató Kyocera ECOSYS M2540dn")};
    const QStringList units{QStringLiteral("Informatikai osztály"), QStringLiteral("Pénzügy"),
                            QStringLiteral("Titkárság")};
    std::vector<Row> devices;
    for (int i = 1; i <= 31; ++i) {
        const QString& model = names[i % names.size()];
        devices.push_back({{"SORSZ", i == 31 ? QStringLiteral("12345678901") : QString::number(i)},
                           {"MEGNEV", model.left(31) + QStringLiteral(" %1").arg(i, 3, 10, QLatin1Char('0'))},
                           {"GYARTO", model.section(QLatin1Char(' '), -3, -3)},
                           {"GYARISZ", QStringLiteral("CZ%1").arg(20231000 + 37 * i)},
                           {"BESZDAT", QStringLiteral("2023.05.%1").arg(10 + i % 18)},
                           {"SZALL", QStringLiteral("Beta Informatikai Zrt.")},
                           {"BAR", QString::number(189000 + 1000 * i)},
                           {"FHE", units[i % units.size()]},
                           {"FHI", QStringLiteral("%1. iroda").arg(100 + i)},
                           {"HVETDAT", QStringLiteral("2023.06.%1").arg(10 + i % 18)}});
    }
    replaceRows(folder, "Hardver.dbf", devices);
}

// The software add form's device picker over the generated register's devices ("Hálózati eszköz
// 000012") and over a user's (names as long as their field, an eleven-digit serial below the shown
// rows): the two place titles share their first 21 letters and read apart by what differs, their
// shared words shortened ("Felh. h. - Egység", "Felh. h. - Iroda"), not by keeping those letters, so
// the names keep the room. As it opens, on a 1024×768 screen or as wide as a 1280×800 one gives, it
// cuts at most two names; shrunk to 800×600 and grown again, twice, every cut title reads apart and
// shows whole as a tool tip, the numbers keep their room, the grid never both scrolls and cuts, and
// each size has the same widths in both rounds.
TEST_F(FormsFitTheScreen, DevicePickerTellsItsPlaceTitlesApartAndKeepsItsNames) {
    for (const bool users : {false, true}) {
        SCOPED_TRACE(users ? "a user's register" : "the generated register");
        program.reset();
        const fs::path folder = fs::path(dir.path().toStdString()) / "data";
        if (users) plantUsersDevices(folder);
        program = std::make_unique<shell::Program>(folder, program::subsystemFormFactories());
        program->mainWindow().forms().setBlocking(false);
        checkDevicePicker();
    }
}

// The generated register with one row below what the picker shows as users' rows have it: an eleven-
// digit number, a name as long as its field, a maker and a supplier as long as theirs.
void plantLongRowBelowTheView(const fs::path& folder) {
    dbase::Database db(folder);
    dbase::Table t(db, "Hardver.dbf");
    t.open();
    dbase::UnitOfWork work(db);
    ASSERT_TRUE(t.gotoRecNo(40));
    t.edit();
    t.setString("GYARISZ", "12345678901");
    t.setString("MEGNEV", QStringLiteral("Hálózati eszköz Cisco Catalyst 9200").toStdString());
    t.setString("GYARTO", QStringLiteral("Kyocera Document Solution").toStdString());
    t.setString("SZALL", QStringLiteral("Alfa Számítástechnika Kft").toStdString());
    t.post();
    work.commit();
    t.close();
}

QDialog* FormsFitTheScreen::openDevicePicker() {
    QDialog* opener = showForm("Form37");
    if (!opener) return nullptr;
    QTest::mouseClick(opener->findChild<QPushButton*>(QStringLiteral("BitBtn4")), Qt::LeftButton);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QDialog* form = program->mainWindow().forms().form(QStringLiteral("Form38"));
    return form && form->isVisible() ? form : nullptr;
}

// The software add form's device picker over the generated register ("Hálózati eszköz 000012",
// names that differ in their last digits) with one long row below the view, and over a register whose
// names are all as long as their field: the names the picker shows, read off its painting, are never
// two drawn alike, at every size; over the generated register, on a 1024×768 screen it cuts at most
// two of them, and as a 1024×768 window on a wider screen at most three, the room of the long row's
// maker and supplier given first; the names as long as their field it shows whole, scrolling sideways.
TEST_F(FormsFitTheScreen, DevicePickerNeverCutsTwoNamesAlike) {
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    for (const bool users : {false, true}) {
        SCOPED_TRACE(users ? "names as long as their field" : "the generated register");
        program.reset();
        const fs::path folder = fs::path(dir.path().toStdString()) / "data";
        if (users)
            plantUsersDevices(folder);
        else
            plantLongRowBelowTheView(folder);
        program = std::make_unique<shell::Program>(folder, program::subsystemFormFactories());
        program->mainWindow().forms().setBlocking(false);
        QDialog* form = openDevicePicker();
        ASSERT_NE(form, nullptr);
        auto* grid = form->findChild<ui::DbGrid*>(QStringLiteral("DBGrid1"));
        ASSERT_NE(grid, nullptr);
        const int name = 0;
        const int maker = 2;
        ASSERT_EQ(grid->model()->headerData(name, Qt::Horizontal).toString(), QStringLiteral("Megnevezés"));
        ASSERT_EQ(grid->model()->headerData(maker, Qt::Horizontal).toString(), QStringLiteral("Gyártó"));
        if (!users) { // the long row: below the rows the picker shows, among those it is fitted to
            int row = -1;
            for (int r = 0; r < std::min(grid->model()->rowCount(), 60); ++r)
                if (grid->cellText(grid->model()->index(r, name)) ==
                    QStringLiteral("Hálózati eszköz Cisco Catalyst 9200"))
                    row = r;
            ASSERT_GE(row, 0);
            ASSERT_GT(row, grid->rowAt(grid->viewport()->height() - 1));
        }
        auto check = [&](const char* when, int mostCut) {
            SCOPED_TRACE(when);
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            for (const std::string& f : gridRuleFaultsOf(grid))
                ADD_FAILURE() << f;
            const std::map<QString, QString> drawn = testsupport::drawnValues(*grid, name);
            ASSERT_GE(drawn.size(), 10u) << "the picker shows few names";
            std::map<QString, QString> valueOf;
            int cut = 0;
            for (const auto& [value, text] : drawn) {
                if (text != value) ++cut;
                if (valueOf.count(text))
                    ADD_FAILURE() << "\"" << valueOf[text].toStdString() << "\" and \"" << value.toStdString()
                                  << "\" drawn \"" << text.toStdString() << "\"";
                valueOf[text] = value;
            }
            if (mostCut >= 0) {
                EXPECT_LE(cut, mostCut) << "of " << drawn.size() << " names shown, "
                                        << grid->horizontalHeader()->sectionSize(name) << " px wide";
            }
            if (users) {
                EXPECT_EQ(cut, 0) << "names as long as their field are cut";
                if (form->width() <= 1024) {
                    EXPECT_GT(grid->horizontalScrollBar()->maximum(), 0);
                }
            } else if (mostCut >= 0 && grid->horizontalScrollBar()->maximum() == 0) {
                // The long maker, below the view, gave its room.
                EXPECT_LT(grid->horizontalHeader()->sectionSize(maker),
                          static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(maker));
            }
        };
        check("opened", screen.width() <= 1024 ? 2 : -1);
        if (screen.width() > 1024) {
            form->resize(1024, 768);
            ASSERT_EQ(form->size(), QSize(1024, 768));
            check("a 1024x768 window", 3);
        }
        form->resize(800, 600);
        check("800x600", -1);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &program->mainWindow() && w->isVisible()) w->close();
        QApplication::processEvents();
    }
}

// The movements overview (Listázás › Raktár › Áttekintés), whose current column's title Qt's header draws
// bold: as it opens, and at every width the user narrows the window to on the way to 700 px, that
// title ("Tétel sz." as it opens, then "Egys. ár" after a click on its column) is drawn whole in bold only
// where bold fits its section, else cut with "…", whole in its tool tip; never clipped at both ends.
TEST_F(FormsFitTheScreen, MovementsOverviewDrawsTheCurrentColumnsTitleWholeInBoldOrCut) {
    QDialog* form = showForm("Form165");
    ASSERT_NE(form, nullptr);
    auto* grid = form->findChild<QTableView*>(QStringLiteral("DBGrid1"));
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->model()->rowCount(), 0);
    QHeaderView* titles = grid->horizontalHeader();
    auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    };
    settle();
    auto check = [&] {
        const int i = grid->currentIndex().column();
        ASSERT_GE(i, 0);
        const QString title = grid->model()->headerData(i, Qt::Horizontal).toString();
        const QRect section(titles->sectionViewportPosition(i) + 1, 0, titles->sectionSize(i) - 2,
                            titles->height());
        if (section.left() < 0 || section.right() >= titles->viewport()->width()) return; // out of view
        const std::vector<testsupport::DrawnText> drawn =
            testsupport::drawnTexts(*titles->viewport(), section);
        ASSERT_EQ(drawn.size(), 1u) << title.toStdString();
        const testsupport::DrawnText& t = drawn[0];
        EXPECT_TRUE(t.font.bold()) << title.toStdString() << " drawn plain";
        EXPECT_LE(QFontMetricsF(t.font).horizontalAdvance(t.text),
                  titles->sectionSize(i) - ui::titleMargins(*titles, i))
            << "\"" << t.text.toStdString() << "\" clipped in " << titles->sectionSize(i) << " px";
        if (t.text != title) {
            EXPECT_TRUE(t.text.endsWith(u'…')) << t.text.toStdString();
            EXPECT_EQ(titleTip(titles, i).toStdString(), title.toStdString());
        }
    };
    const QSize opened = form->size();
    for (const QString& current : {QStringLiteral("Tétel sz."), QStringLiteral("Egys. ár")}) {
        SCOPED_TRACE(current.toStdString());
        int column = -1;
        for (int i = 0; i < titles->count(); ++i)
            if (grid->model()->headerData(i, Qt::Horizontal).toString() == current) column = i;
        ASSERT_GE(column, 0);
        form->resize(opened);
        settle();
        if (grid->currentIndex().column() != column) {
            grid->scrollTo(grid->model()->index(grid->rowAt(0), column));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(grid->rowAt(0), column)).center());
            settle();
        }
        ASSERT_EQ(grid->currentIndex().column(), column);
        for (int width = opened.width(); width >= 700; width -= 12) {
            SCOPED_TRACE(width);
            form->resize(width, opened.height());
            settle();
            check();
        }
    }
    form->close();
}

// The invoice search by supplier, its titles cut to their first letters as the window narrows to
// 800 px: each keeps at least three letters before its "…" at every width ("Tel…" for "Teljesítés
// kelte", never "Te…"), the room its cut form was given being the room the title is drawn in.
TEST_F(FormsFitTheScreen, InvoiceSearchTitlesKeepThreeLettersAsTheWindowNarrows) {
    QDialog* form = showForm("Form71");
    ASSERT_NE(form, nullptr);
    auto* grid = form->findChild<QTableView*>(QStringLiteral("DBGrid1"));
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->model()->rowCount(), 0);
    for (int width = form->width(); width >= 800; width -= 3) {
        SCOPED_TRACE(width);
        form->resize(width, form->height());
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        for (const std::string& f : titleFaultsOf(grid))
            ADD_FAILURE() << f;
    }
    form->close();
}

// The directory search follows its window: shrunk to 800×600 it shows its columns by the same rule
// as a window that opens that size (whole and scrolling sideways, or given down to readable titles and
// middle values without scrolling, never both cut and scrolling), grown again it shows them as it
// opened; a column the user dragged keeps its width through both.
TEST_F(FormsFitTheScreen, DirectoryColumnsFollowTheWindowAndKeepADraggedWidth) {
    program.reset();
    const fs::path folder = fs::path(dir.path().toStdString()) / "data";
    plantUsualRows(folder);
    program = std::make_unique<shell::Program>(folder, program::subsystemFormFactories());
    program->mainWindow().forms().setBlocking(false);
    QDialog* form = showForm("Form195");
    ASSERT_NE(form, nullptr);
    auto* grid = form->findChild<QTableView*>(QStringLiteral("DBGrid1"));
    ASSERT_NE(grid, nullptr);
    QHeaderView* titles = grid->horizontalHeader();
    auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    };
    auto widths = [titles] { return columnWidths(titles); };
    auto checkRule = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const std::string& f : gridRuleFaultsOf(grid))
            ADD_FAILURE() << f;
    };
    settle();
    const QSize opened = form->size();
    const std::vector<int> openedWidths = widths();
    checkRule("opened");
    form->resize(800, 600);
    settle();
    ASSERT_EQ(form->size(), QSize(800, 600));
    checkRule("shrunk");
    form->resize(opened);
    settle();
    EXPECT_EQ(widths(), openedWidths) << "grown again, the columns are not as they opened";

    // The user drags "Típus" wider: it keeps that width, shrunk and grown again.
    const int dragged = titles->sectionSize(1) + 40;
    const QPoint edge(titles->sectionViewportPosition(1) + titles->sectionSize(1) - 1, titles->height() / 2);
    QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(titles->viewport(), edge + QPoint(40, 0));
    QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, edge + QPoint(40, 0));
    ASSERT_EQ(titles->sectionSize(1), dragged);
    for (const QSize size : {QSize(800, 600), opened}) {
        form->resize(size);
        settle();
        EXPECT_EQ(titles->sectionSize(1), dragged) << "at " << size.width() << "x" << size.height();
    }
    form->close();
}

void FormsFitTheScreen::checkDevicePicker() {
    QDialog* opener = showForm("Form37");
    ASSERT_NE(opener, nullptr);
    QTest::mouseClick(opener->findChild<QPushButton*>(QStringLiteral("BitBtn4")), Qt::LeftButton);
    auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    };
    settle();
    QDialog* form = program->mainWindow().forms().form(QStringLiteral("Form38"));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
    auto* grid = form->findChild<QTableView*>(QStringLiteral("DBGrid1"));
    ASSERT_NE(grid, nullptr);
    auto* view = static_cast<QAbstractItemView*>(grid);
    const int rows = grid->model()->rowCount();
    ASSERT_GT(rows * grid->rowHeight(0), grid->viewport()->height()) << "every row shows";
    QHeaderView* titles = grid->horizontalHeader();
    auto titleOf = [&](int i) { return grid->model()->headerData(i, Qt::Horizontal).toString(); };
    auto column = [&](const QString& title) {
        for (int i = 0; i < titles->count(); ++i)
            if (titleOf(i) == title) return i;
        return -1;
    };
    const int name = column(QStringLiteral("Megnevezés"));
    const int places[] = {column(QStringLiteral("Felhasználás helye - Egység")),
                          column(QStringLiteral("Felhasználás helye - Iroda"))};
    ASSERT_GE(std::min({name, places[0], places[1]}), 0);
    const int margin = titles->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
    auto drawn = [&](int i) {
        return ui::titleInRoom(*titles, i, titleOf(i), titles->fontMetrics(),
                               titles->sectionSize(i) - 2 * margin);
    };
    // The names cut among the rows the grid shows.
    auto namesCut = [&] {
        int cut = 0;
        for (int r = grid->rowAt(0); r >= 0 && r <= grid->rowAt(grid->viewport()->height() - 1); ++r)
            cut +=
                view->sizeHintForIndex(grid->model()->index(r, name)).width() > titles->sectionSize(name) + 1;
        return cut;
    };
    auto checkRule = [&] {
        for (const std::string& f : gridRuleFaultsOf(grid))
            ADD_FAILURE() << f;
        for (const int place : places)
            if (drawn(place) != titleOf(place)) {
                EXPECT_TRUE(drawn(place).startsWith(QStringLiteral("Felh. h. - ")))
                    << "drawn \"" << drawn(place).toStdString() << "\"";
            }
        // Every number, the ones below the shown rows too.
        for (int i = 0; i < titles->count(); ++i)
            for (int r = 0; r < rows && !isTextColumn(grid, i); ++r)
                if (const QModelIndex cell = grid->model()->index(r, i);
                    view->sizeHintForIndex(cell).width() > titles->sectionSize(i)) {
                    ADD_FAILURE() << titleOf(i).toStdString() << " cuts "
                                  << cell.data().toString().toStdString();
                    break;
                }
    };
    settle();
    const QSize opened = form->size();
    {
        SCOPED_TRACE("opened");
        checkRule();
        EXPECT_LE(namesCut(), 2) << "names cut as the picker opens " << opened.width() << " px wide";
    }
    std::map<int, std::vector<int>> firstRound;
    for (int round = 1; round <= 2; ++round)
        for (const QSize size : {QSize(800, 600), opened}) {
            SCOPED_TRACE(testing::Message()
                         << "round " << round << " at " << size.width() << "x" << size.height());
            form->resize(size);
            settle();
            ASSERT_EQ(form->size(), size);
            checkRule();
            if (round == 1)
                firstRound[size.width()] = columnWidths(titles);
            else
                EXPECT_EQ(columnWidths(titles), firstRound[size.width()])
                    << "the widths differ from the first round";
        }
    form->close();
    opener->close();
    settle();
}

} // namespace
