// How the host sizes a form as it shows: grid columns fitted to their titles and values (and again
// when the rows change or the grid gets a new model, a column the user dragged kept), a grid's last,
// long column as wide as the screen lets it be, grids showing whole rows, a window grown only as far
// as its grids use the growth, content too tall for the screen scrolling under a command bar that
// stays in view, and a window with nothing that scrolls kept at its size.
#include "ui/form_host.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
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
        {2, 320, 320}, // a long value: cut at the limit
        {3, std::max(h->sectionSizeHint(3), least) + 2, h->sectionSizeHint(3)}, // empty values: its title
    };
    for (const Case& c : cases) {
        EXPECT_LE(h->sectionSize(c.column), c.atMost) << "column " << c.column;
        EXPECT_GE(h->sectionSize(c.column), c.atLeast) << "column " << c.column;
    }
    EXPECT_LT(columnsWidth(v), 4 * 300) << "the designed widths are no floor";

    // Rows read anew with longer values: the columns follow them, but one the user dragged stays.
    h->resizeSection(1, 150);
    auto* model = static_cast<QStandardItemModel*>(v->model());
    model->appendRow({new QStandardItem(QStringLiteral("123456789012")),
                      new QStandardItem(QStringLiteral("N")), new QStandardItem(QStringLiteral("y")),
                      new QStandardItem(QString(30, QLatin1Char('M')))});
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

// A grid's long text column: the last one takes the width the screen gives (the window growing for
// it, cut only where the screen ends); one before others is cut at the value limit.
TEST_F(FormFit, LastLongTextColumnTakesTheWidthTheScreenGives) {
    struct Case {
        const char* name;
        int textChars;
        bool last;
    };
    const QString word = QStringLiteral("Mentés ellenőrzése a szerveren ");
    for (const Case c : {Case{"a long last column", 90, true}, Case{"longer than the screen", 400, true},
                         Case{"a long column before another", 90, false}}) {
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
        auto form = std::make_unique<QDialog>();
        QTableView* v = grid(form.get(), titles, {row, row}, 100);
        (new QVBoxLayout(form.get()))->addWidget(v);
        QDialog& f = show(std::move(form));
        const int textColumn = v->horizontalHeader()->sectionSize(2);
        const int need = valuesWidth(v, 2);
        ASSERT_GT(need, 320);
        EXPECT_LE(f.frameGeometry().width(), screen().width());
        if (!c.last) {
            EXPECT_EQ(textColumn, 320);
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

} // namespace
