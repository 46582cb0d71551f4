/*
 * Shows the program's title and version together with facts about the computer. The constructor
 * builds the fixed parts and leaves the value labels empty; each show event then runs FormShow,
 * which reads the facts through ui::services and passes them through the text functions into the
 * labels. The clock is worked out from two counter readings and falls back to the figure the
 * system reports. Event handlers run inside ui::guard.
 */
#include "shell/about_box.h"

#include "shell/version.h"
#include "ui/default_buttons.h"
#include "ui/error_handler.h"
#include "ui/form_host.h"
#include "ui/hints.h"
#include "ui/services.h"
#include "ui/value_text.h"

#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace shell {

namespace {

// Length of the measurement in milliseconds. FormShow measures with it and clockMHz divides by it,
// so one constant has to serve both.
constexpr int kSpanMs = 500;

// Draws the picture in code, so no image file is needed. A new pixmap has undefined contents,
// which is why the gradient covers the whole area before the letter is drawn.
QPixmap picture() {
    QPixmap pm(64, 64);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 64, 64);
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    g.setColorAt(1, QColor(0x6a, 0x9f, 0xd4));
    p.fillRect(pm.rect(), g);
    QFont f = p.font();
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("K"));
    return pm;
}

QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

QString operatingSystemText(const QString& platform, const QString& release) {
    // Up to three numbers from the start of the release; whatever follows is dropped.
    // "6.1.0-13-amd64" gives 6.1.0, "6.5" gives 6.5.0, and a text that does not begin with a digit
    // gives 0.0.0.
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = numbers.match(release);
    QStringList parts;
    for (int i = 1; i <= 3; ++i) {
        const QString n = m.hasMatch() ? m.captured(i) : QString();
        parts << QString::number(n.isEmpty() ? 0 : n.toLongLong());
    }
    return platform + QStringLiteral("  (") + parts.join(u'.') + u')';
}

double clockMHz(std::uint64_t start, std::uint64_t end) {
    // Ticks divided by microseconds are megahertz: 1050715000 ticks in 500 ms, or 500000
    // microseconds, make 2101.43. The unsigned subtraction stays right even if the counter wraps
    // once between the readings.
    return static_cast<double>(end - start) / (kSpanMs * 1000.0);
}

QString clockText(double mhz) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(mhz, 'f', 2) + QStringLiteral(" MHz");
}

QString physicalMemoryText(qint64 bytes) {
    // The integer division drops a part of a kilobyte.
    return ui::groupedNumber(bytes / 1024) + QStringLiteral(" KB");
}

TForm198::TForm198(QWidget* parent) : QDialog(parent) {
    // The object name must be set first, as the form class on the next line is derived from it.
    setObjectName(QString::fromLatin1(AboutBoxForm));
    setProperty("formClass", ui::formClassOf(objectName()));
    setWindowTitle(QStringLiteral(" Bemutatkozás:"));

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("Panel1"));
    header->setFrameShape(QFrame::StyledPanel);
    auto* image = label(header, "Image1", QString());
    image->setPixmap(picture());
    auto* title = label(header, "Label1", QStringLiteral("Kelvaro"));
    QFont big = title->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    title->setFont(big);
    auto* version = label(header, "Label2", QStringLiteral("V") + QString::fromLatin1(ProgramVersion));
    auto* titles = new QVBoxLayout;
    titles->addWidget(title);
    titles->addWidget(version);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->addWidget(image);
    headerRow->addLayout(titles, 1);

    auto* info = new QFrame(this);
    info->setObjectName(QStringLiteral("Panel2"));
    info->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(info);
    // Each row pairs a fixed caption with the member that will hold its value label. The loop
    // stores the new label through the slot pointer, so FormShow can rely on all five members
    // being set.
    const struct {
        const char* caption;
        const char* captionText;
        const char* value;
        QLabel** slot;
    } rows[] = {
        {"Label7", "Operációs rendszer:", "Label12", &Label12},
        {"Label8", "Processzor típusa:", "Label13", &Label13},
        {"Label9", "Processzor sebessége:", "Label14", &Label14},
        {"Label10", "Fizikai memória:", "Label15", &Label15},
        {"Label11", "Memória használatban:", "Label16", &Label16},
    };
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(label(info, r.caption, QString::fromUtf8(r.captionText)), row, 0);
        *r.slot = label(info, r.value, QString());
        grid->addWidget(*r.slot, row++, 1);
    }

    BitBtn2 = new QPushButton(QStringLiteral("MS Infó"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    ui::setHint(BitBtn2, QStringLiteral("Rendszerinformáció megjelenítése !"));
    BitBtn1 = new QPushButton(QStringLiteral("Befejezés"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ui::guard(this, [this] { BitBtn2Click(); }); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn2);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(info);
    layout->addLayout(buttons);
    // Comes last, when both buttons already exist.
    ui::noDefaultButtons(this);
}

void TForm198::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::guard(this, [this] { FormShow(); });
}

void TForm198::FormShow() {
    ui::Services& services = ui::services();
    // One snapshot serves all lines of this show.
    const ui::SystemInfo facts = services.systemInfo();
    Label12->setText(operatingSystemText(facts.osName, facts.osVersion));
    Label15->setText(physicalMemoryText(facts.totalMemory));
    Label16->setText(QString::number(facts.memoryLoad) + QStringLiteral(" %"));
    // The counter at normal priority: raising the program to real time needs privileges and can stall
    // the desktop. Without a counter, the clock the system reports.
    const std::optional<ui::CounterSpan> span = services.timeStampCounter(kSpanMs);
    const double mhz = span ? clockMHz(span->start, span->end) : facts.cpuMHz;
    Label14->setText(clockText(mhz));
    Label13->setText(QString::number(facts.cpuFamily) + QStringLiteral("  Rev. ") +
                     QString::number(facts.cpuRevision));
    // Checked at each show, so the button follows a tool installed or removed meanwhile. A path
    // set with setSystemInfoTool counts from the next show on.
    BitBtn2->setEnabled(QFileInfo(tool_).isFile());
}

void TForm198::BitBtn1Click() {
    close();
}

void TForm198::BitBtn2Click() {
    ui::services().startProgram(tool_, {}); // its result is not examined
}

} // namespace shell
