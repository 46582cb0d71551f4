// How the host sizes a form as it shows: grid columns fitted to their titles and values (and again
// when the rows change, the grid gets a new model or its window is resized, a column the user dragged
// kept, one a form declared not), a grid's long text column as wide as the screen lets it be, a grid
// lacking width taking it from room that cuts nothing, its titles' room down to a readable part and
// then its text columns down to their middle values (titles sharing their first words given down to
// those words shortened, the pixels a level leaves over going back to the columns they make whole, a
// DbGrid's field widths where the fit starts at every reading of its rows), grids
// showing whole rows, a window grown only as far as its grids use the growth, content too tall for the
// screen scrolling under a command bar that stays in view, tab pages too tall scrolling under their
// tabs, and a window with nothing that scrolls kept at its size.
#include "tests/support/drawn_text.h"
#include "tests/support/temp_database.h"

#include "ui/column_titles.h"
#include "ui/db_grid.h"
#include "ui/form_fit.h"
#include "ui/form_host.h"
#include "ui/table_events.h"
#include "ui/table_model.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <vector>

namespace {

QStandardItemModel* rowsModel(QObject* parent, const QStringList& titles,
                              const std::vector<QStringList>& rows) {
    auto* model = new QStandardItemModel(0, int(titles.size()), parent);
    model->setHorizontalHeaderLabels(titles);
    for (const QStringList& r : rows) {
        QList<QStandardItem*> items;
        for (const QString& v : r)
            items << new QStandardItem(v);
        model->appendRow(items);
    }
    return model;
}

QTableView* grid(QWidget* parent, const QStringList& titles, const std::vector<QStringList>& rows,
                 int designedWidth = 300) {
    auto* view = new QTableView(parent);
    view->setModel(rowsModel(parent, titles, rows));
    for (int i = 0; i < int(titles.size()); ++i)
        view->setColumnWidth(i, designedWidth);
    return view;
}

// `count` rows of `columns` short values.
std::vector<QStringList> numberedRows(int count, int columns) {
    std::vector<QStringList> rows;
    for (int r = 1; r <= count; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << QString::number(r);
        rows.push_back(row);
    }
    return rows;
}

// The width a grid needs to show every column without scrolling sideways.
int valuesWidth(QAbstractItemView* v, int column) {
    return v->sizeHintForColumn(column);
}

int columnsWidth(QTableView* v) {
    return v->horizontalHeader()->length() + v->verticalHeader()->width() + 2 * v->frameWidth() +
           v->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, v);
}

// Drags the right edge of a column's title with the mouse until the column is `width` wide.
void dragColumn(QHeaderView* h, int column, int width) {
    const int y = h->height() / 2;
    const QPoint edge(h->sectionViewportPosition(column) + h->sectionSize(column) - 1, y);
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, edge);
    const QPoint to = edge + QPoint(width - h->sectionSize(column), 0);
    QTest::mouseMove(h->viewport(), to);
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, to);
}

class FormFit : public ::testing::Test {
protected:
    // Shows the form through the host, as every form of the program is shown.
    template <class Form> Form& show(std::unique_ptr<Form> form) {
        Form& f = *form;
        host.add(QStringLiteral("Form%1").arg(++count), std::move(form));
        host.setBlocking(false);
        host.show(f);
        QApplication::processEvents();
        return f;
    }
    QSize screen() const { return QGuiApplication::primaryScreen()->availableGeometry().size(); }

    ui::FormHost host;
    int count = 0;
};

TEST_F(FormFit, ColumnsFitTitleAndValuesNotTheirDesignedWidth) {
    auto form = std::make_unique<QDialog>();
    const QString longValue(80, QLatin1Char('W'));
    QTableView* v = grid(form.get(),
                         {QStringLiteral("Sorszám"), QStringLiteral("Név"), QStringLiteral("Megjegyzés"),
                          QStringLiteral("Üres")},
                         {{QStringLiteral("1"), QStringLiteral("HP"), longValue, QString()},
                          {QStringLiteral("22"), QStringLiteral("Dell"), QStringLiteral("x"), QString()}});
    (new QVBoxLayout(form.get()))->addWidget(v);
    QDialog& f = show(std::move(form));
    QHeaderView* h = v->horizontalHeader();
    struct Case {
        int column;
        int atMost; // what its title or values need, with a little room
        int atLeast;
    };
    const int title0 = h->sectionSizeHint(0);
    const int least = v->fontMetrics().horizontalAdvance(QStringLiteral("00000")); // a few digits at most
    const std::vector<Case> cases{
        {0, std::max({title0, valuesWidth(v, 0), least}) + 2, title0}, // a short number: its title
        {1, std::max({h->sectionSizeHint(1), valuesWidth(v, 1), least}) + 2, valuesWidth(v, 1)}, // short
        {2, valuesWidth(v, 2), 320}, // a long value: what the screen gives, at least the limit
        {3, std::max(h->sectionSizeHint(3), least) + 2, h->sectionSizeHint(3)}, // empty values: its title
    };
    for (const Case& c : cases) {
        EXPECT_LE(h->sectionSize(c.column), c.atMost) << "column " << c.column;
        EXPECT_GE(h->sectionSize(c.column), c.atLeast) << "column " << c.column;
    }
    EXPECT_LT(columnsWidth(v), 4 * 300) << "the designed widths are no floor";

    // Rows read anew with longer values: the columns follow them (the long one giving them room), but
    // one the user dragged stays.
    dragColumn(h, 1, 150);
    ASSERT_EQ(h->sectionSize(1), 150);
    auto* model = static_cast<QStandardItemModel*>(v->model());
    model->appendRow({new QStandardItem(QStringLiteral("123456789012")),
                      new QStandardItem(QStringLiteral("N")), new QStandardItem(QStringLiteral("y")),
                      new QStandardItem(QString(12, QLatin1Char('M')))});
    QApplication::processEvents();
    EXPECT_GE(h->sectionSize(0), valuesWidth(v, 0));
    EXPECT_EQ(h->sectionSize(1), 150);
    EXPECT_GE(h->sectionSize(3), valuesWidth(v, 3));
    f.close();
}

// Two grids side by side under a row of inputs, and a grid beside a column of inputs: each grid gets
// a share of the window's growth; the window grows until every grid shows its columns, and no further.
TEST_F(FormFit, WindowGrowsUntilItsGridsShowTheirColumnsAndNoFurther) {
    struct Case {
        const char* name;
        bool besideInputs; // the grid shares the width with a stretching column of inputs
        int grids;
    };
    const QStringList titles{QStringLiteral("Megnevezés"), QStringLiteral("Gyártó"), QStringLiteral("Típus")};
    const std::vector<QStringList> rows{{QStringLiteral("Asztali számítógép 1"),
                                         QStringLiteral("Hewlett-Packard"), QStringLiteral("Pro 400 G1")}};
    for (const Case c : {Case{"two grids side by side", false, 2}, Case{"a grid beside inputs", true, 1}}) {
        SCOPED_TRACE(c.name);
        auto form = std::make_unique<QDialog>();
        auto* root = new QVBoxLayout(form.get());
        auto* row = new QHBoxLayout;
        root->addWidget(new QLineEdit(form.get()));
        root->addLayout(row, 1);
        if (c.besideInputs) {
            auto* inputs = new QVBoxLayout;
            for (int i = 0; i < 3; ++i)
                inputs->addWidget(new QLineEdit(form.get()));
            row->addLayout(inputs, 1);
        }
        std::vector<QTableView*> views;
        for (int i = 0; i < c.grids; ++i) {
            views.push_back(grid(form.get(), titles, rows, 60));
            row->addWidget(views.back(), 1);
        }
        form->resize(200, 150);
        QDialog& f = show(std::move(form));
        ASSERT_LE(f.width(), screen().width());
        for (QTableView* v : views)
            EXPECT_GE(v->width(), columnsWidth(v)) << "the grid shows every column";
        // A little narrower, a grid lacks room: the window is no wider than its grids use.
        f.resize(f.width() - 12, f.height());
        QApplication::processEvents();
        bool lacks = false;
        for (QTableView* v : views)
            lacks = lacks || v->width() < columnsWidth(v);
        EXPECT_TRUE(lacks) << "window " << f.width() + 12 << " px wide";
        f.close();
    }
}

// A form taller than the screen: its fields scroll, its command bar stays above them in view.
TEST_F(FormFit, TallFormScrollsItsFieldsUnderTheCommandBar) {
    auto form = std::make_unique<QDialog>();
    auto* root = new QVBoxLayout(form.get());
    auto* bar = new QHBoxLayout;
    std::vector<QPushButton*> buttons;
    for (const char* text : {"Tárol", "Elvet", "Befejezés"}) {
        buttons.push_back(new QPushButton(QString::fromUtf8(text), form.get()));
        bar->addWidget(buttons.back());
    }
    root->addLayout(bar);
    const int rows = screen().height() / 20 + 10;
    QLineEdit* last = nullptr;
    for (int i = 0; i < rows; ++i) {
        root->addWidget(new QLabel(QStringLiteral("Mező %1").arg(i), form.get()));
        root->addWidget(last = new QLineEdit(form.get()));
    }
    root->setSizeConstraint(QLayout::SetFixedSize);
    QDialog& f = show(std::move(form));

    auto* box = f.findChild<QScrollArea*>(QStringLiteral("ScrollBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_LE(f.frameGeometry().height(), screen().height());
    EXPECT_GT(box->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0) << "no sideways scroll";
    EXPECT_TRUE(box->widget()->isAncestorOf(last));
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    QApplication::processEvents();
    for (QPushButton* b : buttons) {
        EXPECT_FALSE(box->isAncestorOf(b)) << b->text().toStdString();
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(b->visibleRegion(), QRegion(b->rect())) << b->text().toStdString() << " shows whole";
        EXPECT_LT(b->mapTo(&f, QPoint()).y(), box->mapTo(&f, QPoint()).y()) << "above the fields";
    }
    f.close();
}

// A dialog with nothing that scrolls keeps its size; one with a memo or a grid can be made larger.
TEST_F(FormFit, WindowWithNothingThatScrollsKeepsItsSize) {
    struct Case {
        const char* name;
        QWidget* (*content)(QWidget*);
        bool fixed;
    };
    const std::vector<Case> cases{
        {"labels and buttons",
         [](QWidget* p) -> QWidget* { return new QLabel(QStringLiteral("Rendezettség"), p); }, true},
        {"a memo", [](QWidget* p) -> QWidget* { return new QPlainTextEdit(p); }, false},
        {"a grid",
         [](QWidget* p) -> QWidget* { return grid(p, {QStringLiteral("Név")}, {{QStringLiteral("HP")}}); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = std::make_unique<QDialog>();
        auto* root = new QVBoxLayout(form.get());
        root->addWidget(c.content(form.get()));
        root->addWidget(new QPushButton(QStringLiteral("Befejezés"), form.get()));
        QDialog& f = show(std::move(form));
        EXPECT_EQ(f.minimumSize() == f.maximumSize(), c.fixed);
        EXPECT_GE(f.width(), f.layout()->totalMinimumSize().width());
        f.close();
    }
}

// A grid given a new model after its form shows (the rows of a choice replacing a grid of titles):
// its columns fit the new model's titles and values, and the window shows them all.
TEST_F(FormFit, ColumnsFitANewModelGivenAfterTheFormShows) {
    auto form = std::make_unique<QDialog>();
    const QStringList titles{QStringLiteral("Tétel sz."), QStringLiteral("Dátum"),
                             QStringLiteral("Egys. ár"),  QStringLiteral("Bevét"),
                             QStringLiteral("Kivét"),     QStringLiteral("Ár"),
                             QStringLiteral("Készlet"),   QStringLiteral("Sztornózva")};
    QTableView* v = grid(form.get(), titles, {}, 60);
    (new QVBoxLayout(form.get()))->addWidget(v);
    QDialog& f = show(std::move(form));

    // The new model's columns start as wide as the view makes them.
    v->setModel(rowsModel(&f, titles, numberedRows(10, int(titles.size()))));
    for (int i = 0; i < int(titles.size()); ++i)
        v->setColumnWidth(i, 115);
    QApplication::processEvents();
    QHeaderView* h = v->horizontalHeader();
    for (int i = 0; i < int(titles.size()); ++i) {
        const int least = v->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12;
        EXPECT_LE(h->sectionSize(i), std::max({least, h->sectionSizeHint(i), valuesWidth(v, i)}) + 2)
            << titles[i].toStdString();
    }
    EXPECT_GE(v->viewport()->width(), h->length()) << "every column shows";

    // Another new model: its columns are fitted anew; a width dragged on the old model does not hold.
    h->resizeSection(0, 200);
    v->setModel(rowsModel(&f, titles, numberedRows(3, int(titles.size()))));
    v->setColumnWidth(0, 115);
    QApplication::processEvents();
    EXPECT_LT(h->sectionSize(0), 115);
    f.close();
}

// A grid's long text column, the last one or another, takes the width the screen gives (the window
// growing for it, cut only where the screen ends); of two, the first takes the room first.
TEST_F(FormFit, LongTextColumnTakesTheWidthTheScreenGives) {
    struct Case {
        const char* name;
        int textChars;
        bool last;
        bool secondText; // a second long text column after the first
    };
    const QString word = QStringLiteral("Mentés ellenőrzése a szerveren ");
    for (const Case c :
         {Case{"a long last column", 50, true, false}, Case{"longer than the screen", 400, true, false},
          Case{"a long column before another", 50, false, false},
          Case{"two long columns", 50, false, true}}) {
        SCOPED_TRACE(c.name);
        QString text;
        while (text.size() < c.textChars)
            text += word;
        text.truncate(c.textChars);
        QStringList titles{QStringLiteral("Dátum"), QStringLiteral("Időpont"), QStringLiteral("Szöveg")};
        QStringList row{QStringLiteral("2026.12.15"), QStringLiteral("19:30"), text};
        if (!c.last) {
            titles << QStringLiteral("Kész");
            row << QStringLiteral("I");
        }
        if (c.secondText) {
            titles << QStringLiteral("Leírás");
            row << text + text;
        }
        auto form = std::make_unique<QDialog>();
        QTableView* v = grid(form.get(), titles, {row, row}, 100);
        (new QVBoxLayout(form.get()))->addWidget(v);
        QDialog& f = show(std::move(form));
        const int textColumn = v->horizontalHeader()->sectionSize(2);
        const int need = valuesWidth(v, 2);
        ASSERT_GT(need, 320);
        EXPECT_LE(f.frameGeometry().width(), screen().width());
        if (c.secondText) {
            EXPECT_GE(textColumn, v->horizontalHeader()->sectionSize(4)) << "the first takes the room first";
            EXPECT_GE(v->viewport()->width(), v->horizontalHeader()->length()) << "the grid shows both";
        } else if (c.textChars < 100) {
            EXPECT_GE(textColumn, need) << "the text shows whole";
            EXPECT_GE(v->viewport()->width(), v->horizontalHeader()->length()) << "and the grid shows it";
        } else {
            EXPECT_GT(textColumn, screen().width() / 2) << "as wide as the screen gives";
            EXPECT_LT(textColumn, screen().width());
            EXPECT_GE(f.frameGeometry().width(), screen().width() - 8) << "the window as wide as the screen";
        }
        f.close();
    }
}

// A grid whose columns are wider than the screen lets it have by a few pixels gets them from its long
// text columns, which stay no narrower than their titles and a dozen digits: it shows every column
// without scrolling sideways; their values, which differ only past the value limit, are cut alike at
// any of those widths, and the columns give all the same. A number column gives nothing; a grid that
// lacks more than the text columns can give keeps their widths.
TEST_F(FormFit, LongTextColumnsGiveAGridTheFewPixelsItLacks) {
    const QString text(60, QLatin1Char('W')); // wider than the value limit
    // The two long text columns, then `numbers` number columns of `digits` digits between them.
    auto form = [&](int numbers, int digits) {
        QStringList titles{QStringLiteral("Megjegyzés"), QStringLiteral("Leírás")};
        std::vector<QStringList> rows;
        for (const QString& end : {QStringLiteral("1"), QStringLiteral("2")}) {
            QStringList row{text + end, text + end};
            for (int i = 1; i <= numbers; ++i)
                row << QString(digits / numbers, QLatin1Char('0'));
            rows.push_back(row);
        }
        for (int i = 1; i <= numbers; ++i)
            titles << QStringLiteral("Tétel sz. %1").arg(i);
        auto f = std::make_unique<QDialog>();
        QTableView* v = grid(f.get(), titles, rows, 100);
        // Numbers, aligned to the right: they give nothing.
        for (int r = 0; r < 2; ++r)
            for (int i = 0; i < numbers; ++i)
                static_cast<QStandardItemModel*>(v->model())
                    ->item(r, 2 + i)
                    ->setTextAlignment(Qt::AlignRight);
        v->verticalHeader()->hide();
        (new QVBoxLayout(f.get()))->addWidget(v);
        return f;
    };
    // The cells' width in a window as wide as the screen, and a digit's.
    QDialog& probe = show(form(1, 1));
    auto* probeGrid = probe.findChild<QTableView*>();
    const int cells = probeGrid->viewport()->width();
    const int digit = probeGrid->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    ASSERT_GE(probe.frameGeometry().width(), screen().width() - 8);
    probe.close();

    struct Case {
        const char* name;
        int lack; // what the columns fitted to their values lack of the cells' width
        int numbers;
        bool given;
    };
    for (const Case c :
         {Case{"a few pixels", 14, 1, true}, Case{"more than the long columns give", 600, 3, false}}) {
        SCOPED_TRACE(c.name);
        QDialog& f = show(form(c.numbers, (cells - 2 * 320 + c.lack) / digit));
        auto* v = f.findChild<QTableView*>();
        QHeaderView* h = v->horizontalHeader();
        int fitted = 2 * 320;
        for (int i = 2; i < 2 + c.numbers; ++i) {
            ASSERT_LE(valuesWidth(v, i), 320) << "a number column under the limit";
            fitted += std::max(h->sectionSizeHint(i), valuesWidth(v, i));
        }
        ASSERT_GT(fitted - v->viewport()->width(), c.lack / 2) << "the case lacks too little";
        ASSERT_LT(fitted - v->viewport()->width(), c.lack + 30) << "the case lacks too much";
        if (c.given) {
            EXPECT_LE(h->length(), v->viewport()->width()) << "a column is cut";
            EXPECT_EQ(v->horizontalScrollBar()->maximum(), 0) << "the grid scrolls sideways";
            for (int i = 0; i < 2; ++i)
                EXPECT_GE(h->sectionSize(i), 12 * digit) << "column " << i;
            EXPECT_GE(h->sectionSize(2), valuesWidth(v, 2)) << "the number column keeps its values";
        } else {
            EXPECT_EQ(h->sectionSize(0), 320);
            EXPECT_EQ(h->sectionSize(1), 320);
        }
        f.close();
    }
}

// Text columns under the value limit, each as wide as its values: a grid that lacks more than they
// can give while keeping their typical values readable keeps their widths and scrolls sideways (cut to a
// dozen digits, "Budapesti Mű…", they would fit).
TEST_F(FormFit, TextColumnsKeepTheirUsualValuesReadableAndTheGridScrollsInstead) {
    const QString value = QStringLiteral("Budapesti Műszaki Egyetem K");
    auto form = [&](int columns) {
        QStringList titles;
        QStringList row;
        for (int i = 1; i <= columns; ++i) {
            titles << QStringLiteral("Név %1").arg(i);
            row << value;
        }
        auto f = std::make_unique<QDialog>();
        QTableView* v = grid(f.get(), titles, {row, row, row}, 100);
        v->verticalHeader()->hide();
        (new QVBoxLayout(f.get()))->addWidget(v);
        return f;
    };
    // The cells' width in a window as wide as the screen, and a column's as wide as its values.
    QDialog& probe = show(form(1));
    auto* probeGrid = probe.findChild<QTableView*>();
    const int column = probeGrid->horizontalHeader()->sectionSize(0);
    probe.close();
    QDialog& wide = show(form(30));
    const int cells = wide.findChild<QTableView*>()->viewport()->width();
    wide.close();
    ASSERT_LT(column, 320);
    const int digits = probeGrid->fontMetrics().horizontalAdvance(QString(12, QLatin1Char('0')));

    // Three columns more than the cells hold: a dozen digits each would fit.
    const int many = cells / column + 3;
    ASSERT_LT(many * digits, cells);
    QDialog& f = show(form(many));
    auto* v = f.findChild<QTableView*>();
    QHeaderView* h = v->horizontalHeader();
    EXPECT_GT(v->horizontalScrollBar()->maximum(), 0) << "the grid does not scroll sideways";
    for (int i = 0; i < many; ++i)
        EXPECT_GE(h->sectionSize(i), column - 3 * v->fontMetrics().averageCharWidth()) << "column " << i;
    f.close();
}

// A grid lacking width takes it first from the columns with room beyond their values (two number
// columns under long titles: their titles are cut, their numbers stay whole), then from its text
// columns down to their middle value, never below it (a name column whose middle name is shorter than
// its longest); a grid that lacks more keeps its columns and scrolls sideways. The lack is set by text
// columns that give nothing (all their values alike).
TEST_F(FormFit, AGridTakesItsLackFromTitlesThenTextDownToTheMiddleValueThenScrolls) {
    const QString title = QStringLiteral("Felhasználás helye sorszáma");
    const QString middleName = QStringLiteral("Budapesti Műszaki Egyetem");
    const QString longName = QStringLiteral("Műszaki és Gazdaságtudományi Egyetem");
    // The number columns, the name column, then `fillers` columns of `digits` digits each.
    auto form = [&](int fillers, int digits) {
        QStringList titles{title, QStringLiteral("Leltári tétel sorszáma"), QStringLiteral("Név")};
        std::vector<QStringList> rows;
        for (int r = 0; r < 5; ++r)
            rows.push_back({QString::number(r + 1), QString::number(r + 6), r < 2 ? longName : middleName});
        for (int i = 1; i <= fillers; ++i) {
            titles << QStringLiteral("Kód %1").arg(i);
            for (QStringList& row : rows)
                row << QString(digits, QLatin1Char('0'));
        }
        auto f = std::make_unique<QDialog>();
        QTableView* v = grid(f.get(), titles, rows, 100);
        auto* model = static_cast<QStandardItemModel*>(v->model());
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 2; ++c)
                model->item(r, c)->setTextAlignment(Qt::AlignRight);
        v->verticalHeader()->hide();
        (new QVBoxLayout(f.get()))->addWidget(v);
        return f;
    };
    // The cells' width in a window as wide as the screen, the columns as fitted with no fillers, and
    // a filler's width.
    QDialog& wide = show(form(12, 40));
    const int cells = wide.findChild<QTableView*>()->viewport()->width();
    wide.close();
    QDialog& probe = show(form(1, 10));
    auto* p = probe.findChild<QTableView*>();
    QHeaderView* ph = p->horizontalHeader();
    const int numberTitles[] = {ph->sectionSize(0), ph->sectionSize(1)};
    const int numberValues =
        std::max(valuesWidth(p, 0), p->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
    const int nameWidest = ph->sectionSize(2);
    const int digit = p->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int fillerMargin = valuesWidth(p, 3) - 10 * digit;
    int middle = 0;
    for (int r = 0; r < 5; ++r)
        middle = std::max(middle, r < 2 ? 0 : p->sizeHintForIndex(p->model()->index(r, 2)).width());
    probe.close();
    const int titlesGive = numberTitles[0] + numberTitles[1] - 2 * numberValues;
    const int nameGives = nameWidest - middle;
    ASSERT_GT(titlesGive, 40);
    ASSERT_GT(nameGives, 40);
    ASSERT_LT(valuesWidth(p, 2), 320) << "a long text column";
    ASSERT_EQ(nameWidest, valuesWidth(p, 2));

    struct Case {
        const char* name;
        int lack; // what the fitted columns lack of the cells
        bool titlesCut;
        bool nameCut;
        bool scrolls;
    };
    for (const Case c : {Case{"the titles give", titlesGive / 2, true, false, false},
                         Case{"the name gives too", titlesGive + nameGives / 2, true, true, false},
                         Case{"more than they give", titlesGive + nameGives + 60, false, false, true}}) {
        SCOPED_TRACE(c.name);
        // Fillers of at most 300 px making up the width the lack asks for.
        const int fillersWidth = cells - numberTitles[0] - numberTitles[1] - nameWidest + c.lack;
        const int fillers = fillersWidth / 300 + 1;
        const int digits = (fillersWidth / fillers - fillerMargin) / digit;
        QDialog& f = show(form(fillers, digits));
        auto* v = f.findChild<QTableView*>();
        QHeaderView* h = v->horizontalHeader();
        const int lack = numberTitles[0] + numberTitles[1] + nameWidest + fillers * valuesWidth(v, 3) - cells;
        ASSERT_GT(lack, 0);
        // The fillers make up the lack to a digit a filler: it stays within what the case is about.
        const int given = c.scrolls ? titlesGive + nameGives : c.nameCut ? titlesGive : 0;
        ASSERT_GT(lack, given) << "the fillers miss the lack";
        if (!c.scrolls) {
            ASSERT_LE(lack, c.nameCut ? titlesGive + nameGives : titlesGive);
        }
        EXPECT_EQ(v->horizontalScrollBar()->maximum() > 0, c.scrolls);
        if (!c.scrolls) {
            EXPECT_LE(h->length(), v->viewport()->width()) << "a column is cut at the edge";
        }
        for (int i = 0; i < 2; ++i) {
            EXPECT_GE(h->sectionSize(i), numberValues) << "a number is cut";
            if (c.titlesCut)
                EXPECT_LT(h->sectionSize(i), numberTitles[i]) << "its title is kept whole";
            else
                EXPECT_EQ(h->sectionSize(i), numberTitles[i]) << "its title is cut";
        }
        if (c.nameCut) {
            EXPECT_LT(h->sectionSize(2), nameWidest) << "the name gives nothing";
            EXPECT_GE(h->sectionSize(0) + h->sectionSize(1), 2 * numberValues);
        } else {
            EXPECT_EQ(h->sectionSize(2), nameWidest) << "the name gives before the titles";
        }
        EXPECT_GE(h->sectionSize(2), middle) << "the middle name is cut";
        for (int i = 3; i < 3 + fillers; ++i)
            EXPECT_GE(h->sectionSize(i), valuesWidth(v, i)) << "filler " << i;
        f.close();
    }
}

// A form with tab pages too tall for the screen: each page scrolls under its tabs, which stay in
// view; the window is as tall as the page that shows needs, and grows for a taller page.
TEST_F(FormFit, TallTabPagesScrollUnderTheirTabs) {
    auto form = std::make_unique<QDialog>();
    auto* root = new QVBoxLayout(form.get());
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QPushButton(QStringLiteral("Befejezés"), form.get()));
    root->addLayout(bar);
    auto* tabs = new QTabWidget(form.get());
    root->addWidget(tabs, 1);
    auto page = [&](const QString& title, int rows) {
        auto* p = new QWidget(tabs);
        auto* l = new QVBoxLayout(p);
        for (int i = 0; i < rows; ++i) {
            l->addWidget(new QLabel(QStringLiteral("Mező %1").arg(i), p));
            l->addWidget(new QLineEdit(p));
        }
        l->addStretch();
        tabs->addTab(p, title);
    };
    page(QStringLiteral("Általános adatok"), 4);
    const int rows = screen().height() / 20 + 10;
    page(QStringLiteral("Egyéb adatok"), rows);
    QDialog& f = show(std::move(form));

    EXPECT_LE(f.frameGeometry().height(), screen().height());
    EXPECT_EQ(f.findChild<QScrollArea*>(QStringLiteral("ScrollBox")), nullptr) << "the tabs scroll";
    for (QWidget* p = tabs->parentWidget(); p != &f; p = p->parentWidget())
        EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(p), nullptr) << "the tabs scroll";
    QWidget* first = tabs->widget(0);
    const QList<QLineEdit*> firstInputs = first->findChildren<QLineEdit*>();
    const QLineEdit* last = firstInputs.back();
    EXPECT_EQ(last->visibleRegion(), QRegion(last->rect())) << "the first page does not show whole";
    EXPECT_LE(first->height() - last->mapTo(first, QPoint(0, last->height())).y(), 30)
        << "empty room below the first page's fields";

    const int before = f.height();
    const QPoint tabsAt = tabs->tabBar()->mapTo(&f, QPoint());
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    QApplication::processEvents();
    EXPECT_GT(f.height(), before) << "the window grows for the taller page";
    EXPECT_LE(f.frameGeometry().height(), screen().height());
    auto* box = tabs->widget(1)->findChild<QScrollArea*>();
    ASSERT_NE(box, nullptr);
    EXPECT_GT(box->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0) << "no sideways scroll";
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_EQ(tabs->tabBar()->mapTo(&f, QPoint()), tabsAt) << "the tabs moved";
    EXPECT_EQ(tabs->tabBar()->visibleRegion(), QRegion(tabs->tabBar()->rect()));
    f.close();
}

// A grid opens showing whole rows: no row cut in half at its bottom, or all its rows when they fit;
// with and without a sideways scroll bar.
TEST_F(FormFit, GridsOpenShowingWholeRows) {
    struct Case {
        const char* name;
        int rows;
        int columns;
    };
    for (const Case c : {Case{"many rows", 200, 3}, Case{"a few rows", 3, 3}, Case{"one row", 1, 2},
                         Case{"wider than the screen", 200, 40}}) {
        SCOPED_TRACE(c.name);
        auto form = std::make_unique<QDialog>();
        QStringList titles;
        for (int i = 0; i < c.columns; ++i)
            titles << QStringLiteral("Oszlop %1").arg(i + 1);
        QTableView* v = grid(form.get(), titles, numberedRows(c.rows, c.columns), 60);
        auto* root = new QVBoxLayout(form.get());
        root->addWidget(new QLabel(QStringLiteral("Tárolt rekordok száma"), form.get()));
        root->addWidget(v, 1);
        root->addWidget(new QPushButton(QStringLiteral("Befejezés"), form.get()));
        QDialog& f = show(std::move(form));
        const int row = v->rowHeight(0);
        const int shown = v->viewport()->height();
        if (c.rows * row > shown)
            EXPECT_EQ(shown % row, 0) << shown << " px for rows of " << row;
        else
            EXPECT_GE(shown, c.rows * row);
        EXPECT_GE(shown, std::min(c.rows, 8) * row) << "a few rows at least";
        f.close();
    }
}

// A number column gives its room before a text value is cut, whatever width the grid declares for
// its field (as a DbGrid gives its columns their fields' widths, kDeclaringWidths): "Sorszám", one or
// two digits, declared eleven digits wide after the form shows while names beside it lack room, is
// no wider than its title and values once the fit has followed, and the names get the room back. A
// width set otherwise (the user's) stays.
TEST_F(FormFit, ANumberColumnGivesWhateverWidthItsFieldDeclares) {
    auto form = std::make_unique<QDialog>();
    const QStringList titles{QStringLiteral("Sorszám"), QStringLiteral("Megnevezés"),
                             QStringLiteral("Szállító"), QStringLiteral("Felhasználás helye")};
    std::vector<QStringList> rows;
    for (int r = 1; r <= 18; ++r)
        rows.push_back({QString::number(r), QString(r % 3 ? 24 : 30, QLatin1Char('M')),
                        QString(r % 3 ? 22 : 28, QLatin1Char('W')),
                        QString(r % 3 ? 22 : 28, QLatin1Char('H'))});
    QTableView* v = grid(form.get(), titles, rows, 100);
    auto* model = static_cast<QStandardItemModel*>(v->model());
    for (int r = 0; r < model->rowCount(); ++r)
        model->item(r, 0)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    (new QVBoxLayout(form.get()))->addWidget(v);
    QDialog& f = show(std::move(form));
    QHeaderView* h = v->horizontalHeader();
    auto textCut = [&] {
        for (int i = 1; i < 4; ++i)
            if (h->sectionSize(i) < valuesWidth(v, i)) return true;
        return false;
    };
    ASSERT_TRUE(textCut()) << "the case has room for every name";
    const int fitted = h->sectionSize(0);
    const int names = h->sectionSize(1);
    EXPECT_LE(fitted, std::max(h->sectionSizeHint(0), valuesWidth(v, 0)));
    const int field = v->fontMetrics().horizontalAdvance(QString(11, QLatin1Char('0'))) + 12;
    ASSERT_GT(field, fitted + 20);
    v->setProperty(ui::kDeclaringWidths, true);
    v->setColumnWidth(0, field);
    v->setProperty(ui::kDeclaringWidths, false);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(h->sectionSize(0), fitted) << "\"Sorszám\" keeps its field's width";
    EXPECT_EQ(h->sectionSize(1), names) << "the names lost their room";
    v->setColumnWidth(0, field); // not declared: the user's
    model->appendRow({new QStandardItem(QStringLiteral("19")), new QStandardItem(QStringLiteral("M")),
                      new QStandardItem(QStringLiteral("W")), new QStandardItem(QStringLiteral("H"))});
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(h->sectionSize(0), field) << "a width the user gave is lost";
    f.close();
}

// A grid a few pixels short of its columns, its window narrowed by the user: the pixels come from
// where they cut nothing (an empty column's room beyond its short title), not from the widest name,
// which stays whole; rows read anew at that size leave the columns so.
TEST_F(FormFit, TheLastPixelsComeFromWhereNothingIsCut) {
    auto form = std::make_unique<QDialog>();
    const QString longName = QStringLiteral("Műszaki és Gazdaságtudományi Egyetem");
    std::vector<QStringList> rows;
    for (int r = 0; r < 5; ++r)
        rows.push_back({r < 2 ? longName : QStringLiteral("Budapesti Műszaki Egyetem"), QString(),
                        QStringLiteral("Egyetem")});
    QTableView* v =
        grid(form.get(), {QStringLiteral("Név"), QStringLiteral("Fax"), QStringLiteral("Típus")}, rows);
    v->verticalHeader()->hide();
    (new QVBoxLayout(form.get()))->addWidget(v);
    QDialog& f = show(std::move(form));
    QHeaderView* h = v->horizontalHeader();
    const int name = h->sectionSize(0);
    const int fax = h->sectionSize(1);
    ASSERT_GE(name, valuesWidth(v, 0));
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const int faxTitle = h->fontMetrics().horizontalAdvance(QStringLiteral("Fax")) + 2 * margin + 1;
    ASSERT_GE(fax - faxTitle, 4) << "the empty column has no room to give";
    // Narrowed until the columns lack 3 px.
    const int opened = h->length();
    const int spare = v->viewport()->width() - h->length();
    f.resize(f.width() - spare - 3, f.height());
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    ASSERT_EQ(opened - v->viewport()->width(), 3) << "the window did not narrow as asked";
    EXPECT_EQ(h->sectionSize(0), name) << "the widest name is cut for a few pixels";
    EXPECT_LE(h->length(), v->viewport()->width()) << "a column is cut at the grid's edge";
    EXPECT_LT(h->sectionSize(1), fax);
    EXPECT_GE(h->sectionSize(1), faxTitle - 1) << "the empty column's title is cut";

    // Rows read anew at that size: the columns stay as the size has them.
    std::vector<int> narrowed;
    for (int i = 0; i < 3; ++i)
        narrowed.push_back(h->sectionSize(i));
    static_cast<QStandardItemModel*>(v->model())
        ->appendRow({new QStandardItem(QStringLiteral("Budapesti Műszaki Egyetem")), new QStandardItem(),
                     new QStandardItem(QStringLiteral("Egyetem"))});
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(h->sectionSize(i), narrowed[std::size_t(i)]) << "column " << i << " after rows read anew";
    f.close();
}

// A register's grid as the program has it: a DbGrid over a table of devices ("Sorszám" a field of
// eleven digits, names of 35 characters, a place of use of 20), in a form of its own.
class DbGridFit : public FormFit {
protected:
    void SetUp() override {
        using testsupport::numberField;
        using testsupport::textField;
        table = db.create("Hardver.dbf", {numberField("SORSZ", 11), textField("MEGNEV", 35),
                                          textField("FHE", 20), textField("FHI", 20)});
    }
    // Rows of the given names, numbered from 1, at the given places.
    void append(const QStringList& names, const QString& unit = QStringLiteral("Pénzügy"),
                const QString& office = QStringLiteral("12. iroda")) {
        for (const QString& n : names)
            testsupport::TempDatabase::append(
                *table, {std::to_string(++rows), n.toStdString(), unit.toStdString(), office.toStdString()});
        table->first();
    }
    // The form with the grid over the table, its columns titled; shown.
    QDialog& showGrid(std::vector<ui::GridColumn> columns) {
        auto form = std::make_unique<QDialog>();
        grid = new ui::DbGrid(form.get());
        grid->setReadOnly(true);
        grid->setTable(*table).setColumns(std::move(columns));
        (new QVBoxLayout(form.get()))->addWidget(grid);
        return show(std::move(form));
    }
    // The grid's rows read anew, as a form reads them after a change to its table.
    void readAgain() {
        ui::TableEvents::of(*table).refresh();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // Rows of their own: a number, a name and a place each.
    void appendRows(const std::vector<std::array<QString, 3>>& values) {
        for (const auto& [number, name, unit] : values)
            testsupport::TempDatabase::append(
                *table, {number.toStdString(), name.toStdString(), unit.toStdString(), std::string()});
        rows += int(values.size());
        table->first();
    }
    // The window narrowed (or widened) until the grid's fitted columns lack `lack` pixels of its cells.
    void lackBy(QDialog& f, const std::vector<int>& fitted, int lack) {
        const int columns = std::accumulate(fitted.begin(), fitted.end(), 0);
        f.resize(f.width() - (grid->viewport()->width() - columns) - lack, f.height());
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        ASSERT_EQ(columns - grid->viewport()->width(), lack) << "the window did not narrow as asked";
    }
    std::vector<int> widths() const {
        std::vector<int> out;
        for (int i = 0; i < grid->horizontalHeader()->count(); ++i)
            out.push_back(grid->horizontalHeader()->sectionSize(i));
        return out;
    }
    // What a column's cells draw (read off the grid's painting), by the value each shows.
    std::map<QString, QString> drawnValues(int column) { return testsupport::drawnValues(*grid, column); }
    // Two different values a column draws alike, as "a" and "b" drawn "c"; none: empty.
    std::string alike(int column) {
        std::map<QString, QString> by;
        for (const auto& [value, drawn] : drawnValues(column)) {
            if (by.count(drawn))
                return (QStringLiteral("\"%1\" and \"%2\" drawn \"%3\"").arg(by[drawn], value, drawn))
                    .toStdString();
            by[drawn] = value;
        }
        return {};
    }

    testsupport::TempDatabase db;
    std::unique_ptr<dbase::Table> table;
    ui::DbGrid* grid = nullptr;
    int rows = 0;
};

// The widths a DbGrid gives its fields (an eleven-digit "Sorszám", 35-character names), as it shows
// and again at every reading of its rows, are where the fit starts and never what it keeps:
// "Sorszám", one or two digits, is as wide as its title and values and the names as their values
// after each reading; a width the user dragged stays through the readings.
TEST_F(DbGridFit, TheFieldWidthsAreWhereTheFitStartsAtEveryReading) {
    append(
        {QStringLiteral("Asztali számítógép 1"), QStringLiteral("Monitor 2"), QStringLiteral("Nyomtató 3")});
    QDialog& f = showGrid({{"SORSZ", QStringLiteral("Sorszám")},
                           {"MEGNEV", QStringLiteral("Megnevezés")},
                           {"FHE", QStringLiteral("Egység")}});
    QHeaderView* h = grid->horizontalHeader();
    auto fitted = [&](int column) {
        return std::max({h->sectionSizeHint(column), valuesWidth(grid, column),
                         grid->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12});
    };
    for (int reading = 0; reading < 3; ++reading) {
        SCOPED_TRACE(testing::Message() << "reading " << reading);
        for (int i = 0; i < 3; ++i) {
            ASSERT_GT(grid->fittedWidth(i), fitted(i) + 10) << "column " << i << " declares no wider field";
            EXPECT_LE(h->sectionSize(i), fitted(i) + 2) << "column " << i << " keeps its field's width";
            EXPECT_GE(h->sectionSize(i), valuesWidth(grid, i)) << "column " << i << " cuts a value";
        }
        append({QStringLiteral("Hálózati eszköz %1").arg(rows + 1)});
        readAgain();
    }
    // The user drags the names wider: that width stays through a reading.
    dragColumn(h, 1, h->sectionSize(1) + 40);
    const int dragged = h->sectionSize(1);
    append({QStringLiteral("Szerver %1").arg(rows + 1)});
    readAgain();
    EXPECT_EQ(h->sectionSize(1), dragged);
    EXPECT_LE(h->sectionSize(0), fitted(0) + 2);
    f.close();
}

// A grid that lacks a pixel more than its widest name is wider than its widest place: the names go
// down to one width with the places, and the pixel that level leaves over goes back to the place it
// makes whole, not to the name, which stays cut either way; so after every reading of the rows.
TEST_F(DbGridFit, ThePixelsALevelLeavesOverGoBackFirstToTheColumnsTheyMakeWhole) {
    append({QStringLiteral("Monitor"), QStringLiteral("Nyomtató"), QStringLiteral("Szerver")},
           QStringLiteral("Titkárság"));
    append({QStringLiteral("Asztali számítógép HP ProDesk 600 G6")}, QStringLiteral("Informatikai osztály"));
    QDialog& f = showGrid({{"MEGNEV", QStringLiteral("Név")}, {"FHE", QStringLiteral("Hely")}});
    QHeaderView* h = grid->horizontalHeader();
    const int name = valuesWidth(grid, 0);
    const int place = valuesWidth(grid, 1);
    ASSERT_EQ(h->sectionSize(0), name);
    ASSERT_EQ(h->sectionSize(1), place);
    ASSERT_GT(name, place + 20);
    const int lack = name - place + 1;
    f.resize(f.width() - (grid->viewport()->width() - h->length()) - lack, f.height());
    for (int reading = 0; reading < 2; ++reading) {
        SCOPED_TRACE(testing::Message() << "reading " << reading);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        ASSERT_EQ(name + place - grid->viewport()->width(), lack) << "the window did not narrow as asked";
        EXPECT_EQ(h->sectionSize(1), place) << "the place is cut";
        EXPECT_EQ(h->sectionSize(0), place - 1);
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
        append({QStringLiteral("Monitor")}, QStringLiteral("Titkárság"));
        readAgain();
    }
    f.close();
}

// Two place titles that share their first 21 letters, over short places, beside names: a grid that
// lacks nearly all the room the titles have beyond their shortened forms takes it from them ("Felh.
// h. - Egység", "Felh. h. - Iroda"), not from the names, which stay whole; the pointer resting on a
// shortened title shows it whole.
TEST_F(DbGridFit, TitlesSharingTheirFirstWordsGiveTheirRoomBeforeANameIsCut) {
    append({QStringLiteral("Asztali számítógép 1"), QStringLiteral("Hálózati eszköz 2"),
            QStringLiteral("Hálózati eszköz 3"), QStringLiteral("Asztali számítógép 4")});
    const QString titles[] = {QStringLiteral("Felhasználás helye - Egység"),
                              QStringLiteral("Felhasználás helye - Iroda")};
    const QString shortened[] = {QStringLiteral("Felh. h. - Egység"), QStringLiteral("Felh. h. - Iroda")};
    QDialog& f = showGrid({{"MEGNEV", QStringLiteral("Megnevezés")}, {"FHE", titles[0]}, {"FHI", titles[1]}});
    QHeaderView* h = grid->horizontalHeader();
    const int name = h->sectionSize(0);
    ASSERT_EQ(name, valuesWidth(grid, 0));
    const QFontMetricsF fm(h->font());
    int titlesGive = 0;
    int least[2];
    for (int k = 0; k < 2; ++k) {
        least[k] = int(std::ceil(fm.horizontalAdvance(shortened[k]))) + ui::titleMargins(*h, k + 1);
        ASSERT_GT(least[k], valuesWidth(grid, k + 1));
        titlesGive += h->sectionSize(k + 1) - least[k];
    }
    const int lack = titlesGive - 2;
    f.resize(f.width() - (grid->viewport()->width() - h->length()) - lack, f.height());
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    ASSERT_EQ(h->length() - grid->viewport()->width(), 0) << "the columns do not fill the grid";
    EXPECT_EQ(h->sectionSize(0), name) << "a name is cut";
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    for (int k = 0; k < 2; ++k) {
        EXPECT_LE(h->sectionSize(k + 1), least[k] + 2) << titles[k].toStdString() << " keeps room";
        EXPECT_EQ(ui::titleInRoom(*h, k + 1, titles[k], h->fontMetrics(), h->sectionSize(k + 1) - 2 * margin)
                      .toStdString(),
                  shortened[k].toStdString());
        const QPoint at(h->sectionViewportPosition(k + 1) + h->sectionSize(k + 1) / 2, h->height() / 2);
        QHelpEvent help(QEvent::ToolTip, at, h->viewport()->mapToGlobal(at));
        QApplication::sendEvent(h->viewport(), &help);
        EXPECT_EQ(QToolTip::text().toStdString(), titles[k].toStdString());
        QToolTip::hideText();
    }
    f.close();
}

// A grid that lacks room, its names and its makers being the columns that can give it: a maker as
// long as its field in one row (an eleven-digit number beside it, below the first rows) gives its
// room before the long names of eight rows are cut, where the widest column gave first; lacking more
// than the maker gives, the names give the rest. So after the rows are read again.
TEST_F(DbGridFit, OneLongValueGivesItsRoomBeforeValuesOfManyRowsAreCut) {
    std::vector<std::array<QString, 3>> values;
    for (int i = 0; i < 17; ++i)
        values.push_back({QString::number(i + 1),
                          i % 2 || i > 15 ? QStringLiteral("%1 Monitor").arg(101 + i)
                                          : QStringLiteral("%1 Asztali számítógép HP ProDesk").arg(101 + i),
                          QStringLiteral("Dell")});
    values.push_back({QStringLiteral("12345678901"), QStringLiteral("118 Monitor"),
                      QStringLiteral("Hewlett-Packard Corp")});
    appendRows(values);
    QDialog& f = showGrid({{"SORSZ", QStringLiteral("Sorszám")},
                           {"MEGNEV", QStringLiteral("Megnevezés")},
                           {"FHE", QStringLiteral("Gyártó")}});
    QHeaderView* h = grid->horizontalHeader();
    const std::vector<int> fitted = widths();
    const int longName = valuesWidth(grid, 1);
    const int maker = fitted[2];
    ASSERT_EQ(fitted[1], longName);
    ASSERT_EQ(maker, valuesWidth(grid, 2));
    // "Dell" and the title whole: what the maker surely gives, and the most it can give.
    const int dell = grid->sizeHintForIndex(grid->model()->index(0, 2)).width() + 1;
    const int makerGives = maker - std::max(dell, h->sectionSizeHint(2));
    ASSERT_GT(makerGives, 40);
    ASSERT_GT(longName, maker + 20) << "the names are not the widest column";
    struct Case {
        const char* name;
        int lack;
        bool namesCut;
    };
    for (const Case& c :
         {Case{"the maker gives", makerGives - 10, false}, Case{"then the names", maker - dell + 10, true}}) {
        SCOPED_TRACE(c.name);
        lackBy(f, fitted, c.lack);
        for (int reading = 0; reading < 2; ++reading) {
            SCOPED_TRACE(testing::Message() << "reading " << reading);
            EXPECT_EQ(h->sectionSize(1) + h->sectionSize(2), longName + maker - c.lack);
            if (c.namesCut) {
                EXPECT_LT(h->sectionSize(1), longName);
                EXPECT_GE(h->sectionSize(2), dell) << "\"Dell\" is cut";
                EXPECT_LE(h->sectionSize(2), std::max(dell, h->sectionSizeHint(2))) << "the maker keeps room";
            } else {
                EXPECT_EQ(h->sectionSize(1), longName) << "the names are cut while the maker has room";
            }
            EXPECT_GE(h->sectionSize(0), valuesWidth(grid, 0)) << "a number is cut";
            EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << "the grid scrolls";
            readAgain();
        }
        f.resize(f.width() + 200, f.height()); // back to room for every column
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        ASSERT_EQ(widths(), fitted);
    }
    f.close();
}

// Where no one long value widens a column, the last step gives as the widest-first level did: names and
// places whose values above their middle are held by as many rows each give the widest first, then
// both down to one width. So after a reading.
TEST_F(DbGridFit, ValuesOfAsManyRowsGiveTheWidestFirstDownToOneWidth) {
    std::vector<std::array<QString, 3>> values;
    for (int i = 0; i < 9; ++i)
        values.push_back(
            {QString::number(i + 1),
             (i < 4 ? QStringLiteral("%1 Asztali számítógép HP") : QStringLiteral("%1 Monitor")).arg(101 + i),
             i < 4 ? QStringLiteral("%1 Pénzügyi osztály").arg(11 + i) : QStringLiteral("Titkárság")});
    appendRows(values);
    QDialog& f = showGrid({{"MEGNEV", QStringLiteral("Név")}, {"FHE", QStringLiteral("Hely")}});
    QHeaderView* h = grid->horizontalHeader();
    const std::vector<int> fitted = widths();
    const int name = fitted[0];
    const int place = fitted[1];
    ASSERT_EQ(name, valuesWidth(grid, 0));
    ASSERT_EQ(place, valuesWidth(grid, 1));
    ASSERT_GT(name - place, 30);
    ASSERT_GT(place - (grid->sizeHintForIndex(grid->model()->index(8, 1)).width() + 1), 30);
    struct Case {
        const char* name;
        int lack;
        int nameWidth;
        int placeWidth;
    };
    for (const Case& c : {Case{"the widest gives", (name - place) / 2, name - (name - place) / 2, place},
                          Case{"both to one width", name - place + 12, place - 6, place - 6}}) {
        SCOPED_TRACE(c.name);
        lackBy(f, fitted, c.lack);
        for (int reading = 0; reading < 2; ++reading) {
            SCOPED_TRACE(testing::Message() << "reading " << reading);
            EXPECT_EQ(h->sectionSize(0), c.nameWidth);
            EXPECT_EQ(h->sectionSize(1), c.placeWidth);
            EXPECT_EQ(alike(0), "");
            EXPECT_EQ(alike(1), "");
            readAgain();
        }
    }
    f.close();
}

// Names that differ only in their last digits ("Asztali számítógép 000010", "...000013") beside shorter
// ones, the middle value, and one as long as its field: a grid that lacks less than the long name gives cuts
// only that; one that lacks more, by a pixel or by many, keeps every name whole and scrolls sideways, where
// the names went down to their middle value, drawing the longer ones alike ("Asztali számítógép 0…").
// After a reading too.
TEST_F(DbGridFit, ACutNeverDrawsTwoDifferentNamesAlike) {
    std::vector<std::array<QString, 3>> values;
    for (int i = 0; i < 18; ++i)
        values.push_back({QString::number(i + 1),
                          (i % 3 ? QStringLiteral("Monitor %1") : QStringLiteral("Asztali számítógép %1"))
                              .arg(10 + i, 6, 10, QLatin1Char('0')),
                          QStringLiteral("Pénzügy")});
    values.push_back({QStringLiteral("12345678901"), QStringLiteral("Asztali számítógép Dell OptiPlex 70"),
                      QStringLiteral("Pénzügy")});
    appendRows(values);
    QDialog& f = showGrid({{"SORSZ", QStringLiteral("Sorszám")},
                           {"MEGNEV", QStringLiteral("Megnevezés")},
                           {"FHE", QStringLiteral("Egység")}});
    QHeaderView* h = grid->horizontalHeader();
    const std::vector<int> fitted = widths();
    const int longName = valuesWidth(grid, 1);
    const int desktop = grid->sizeHintForIndex(grid->model()->index(0, 1)).width() + 1;
    ASSERT_EQ(fitted[1], longName);
    ASSERT_GT(longName - desktop, 30);
    struct Case {
        const char* name;
        int lack;
        bool scrolls;
    };
    for (const Case& c : {Case{"the long name gives", longName - desktop - 2, false},
                          Case{"a pixel more would cut the others alike", longName - desktop + 1, true},
                          Case{"the others would be cut alike", longName - desktop + 20, true}}) {
        SCOPED_TRACE(c.name);
        lackBy(f, fitted, c.lack);
        for (int reading = 0; reading < 2; ++reading) {
            SCOPED_TRACE(testing::Message() << "reading " << reading);
            EXPECT_EQ(grid->horizontalScrollBar()->maximum() > 0, c.scrolls);
            EXPECT_EQ(h->sectionSize(1), c.scrolls ? longName : desktop + 2);
            EXPECT_EQ(alike(1), "") << "two names read alike";
            int cut = 0;
            for (const auto& [value, drawn] : drawnValues(1))
                cut += drawn != value;
            EXPECT_EQ(cut, 0) << "shown names cut";
            readAgain();
        }
    }
    // Scrolled to the long name at the bottom, it too is whole.
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(drawnValues(1)[QStringLiteral("Asztali számítógép Dell OptiPlex 70")],
              QStringLiteral("Asztali számítógép Dell OptiPlex 70"));
    f.close();
}

// The title of the current cell's column, which Qt's header draws bold: as the grid opens with room it
// is whole in bold; at every width the user drags the column to, and after a click makes another column
// current, it is drawn whole in bold only where that fits its section, else cut with "…" in bold, and
// the pointer resting on it shows it whole.
TEST_F(DbGridFit, TheCurrentColumnsTitleIsWholeInBoldOrCutWithItsWholeTip) {
    append({QStringLiteral("Monitor"), QStringLiteral("Nyomtató"), QStringLiteral("Szerver")},
           QStringLiteral("Raktár"));
    const QString titles[] = {QStringLiteral("Tétel sz."), QStringLiteral("Megnevezés"),
                              QStringLiteral("Egység")};
    QDialog& f = showGrid({{"SORSZ", titles[0]}, {"MEGNEV", titles[1]}, {"FHE", titles[2]}});
    QHeaderView* h = grid->horizontalHeader();
    auto tip = [&](int i) {
        const QPoint at(h->sectionViewportPosition(i) + h->sectionSize(i) / 2, h->height() / 2);
        QHelpEvent help(QEvent::ToolTip, at, h->viewport()->mapToGlobal(at));
        QApplication::sendEvent(h->viewport(), &help);
        const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return text;
    };
    auto drawn = [&](int i) {
        const QRect section(h->sectionViewportPosition(i) + 1, 0, h->sectionSize(i) - 2, h->height());
        return testsupport::drawnTexts(*h->viewport(), section);
    };
    // The rule for the current column `i` at its present width.
    auto check = [&](int i) {
        const std::vector<testsupport::DrawnText> texts = drawn(i);
        ASSERT_EQ(texts.size(), 1u);
        const testsupport::DrawnText& t = texts[0];
        const int room = h->sectionSize(i) - ui::titleMargins(*h, i);
        EXPECT_TRUE(t.font.bold()) << "the current column's title is drawn plain";
        EXPECT_LE(QFontMetricsF(t.font).horizontalAdvance(t.text), room)
            << "\"" << t.text.toStdString() << "\" does not fit " << room << " px";
        if (t.text != titles[i]) {
            EXPECT_TRUE(t.text.endsWith(u'…')) << t.text.toStdString();
            EXPECT_EQ(tip(i).toStdString(), titles[i].toStdString());
        }
    };
    ASSERT_EQ(grid->currentIndex().column(), 0);
    ASSERT_GT(h->sectionSize(0), valuesWidth(grid, 0)) << "its title is not what sets its width";
    {
        SCOPED_TRACE("opened");
        check(0);
        EXPECT_EQ(drawn(0).at(0).text.toStdString(), titles[0].toStdString()) << "cut with room to spare";
        EXPECT_FALSE(drawn(1).at(0).font.bold()) << "another column's title is drawn bold";
    }
    {
        // Narrowed by all the room beyond whole titles and values: the current column's title as drawn.
        SCOPED_TRACE("narrowed to whole titles");
        const std::vector<int> fitted = widths();
        QFont bold = h->font();
        bold.setBold(true);
        int lack = 0;
        for (int i = 0; i < 3; ++i) {
            const QFontMetricsF fm(i == 0 ? bold : h->font());
            const int title = int(std::ceil(fm.horizontalAdvance(titles[i]))) + ui::titleMargins(*h, i);
            lack += fitted[std::size_t(i)] - std::max(title, valuesWidth(grid, i));
        }
        ASSERT_GT(lack, 0);
        lackBy(f, fitted, lack);
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
        check(0);
        EXPECT_EQ(drawn(0).at(0).text.toStdString(), titles[0].toStdString())
            << "cut with room beyond the others";
        f.resize(f.width() + 100, f.height());
        QApplication::processEvents();
    }
    const QFontMetrics plain(h->font());
    for (const int column : {0, 2}) {
        SCOPED_TRACE(titles[column].toStdString());
        if (column != 0) { // the user clicks a cell of that column
            const QRect cell = grid->visualRect(grid->model()->index(1, column));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QApplication::processEvents();
            ASSERT_EQ(grid->currentIndex().column(), column);
        }
        const int from = plain.horizontalAdvance(titles[column]) + ui::titleMargins(*h, column) + 12;
        for (int width = from; width >= std::max(24, h->minimumSectionSize()); --width) {
            SCOPED_TRACE(width);
            dragColumn(h, column, width);
            ASSERT_EQ(h->sectionSize(column), width);
            check(column);
        }
    }
    f.close();
}

} // namespace
