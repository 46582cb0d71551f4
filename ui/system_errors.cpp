#include "ui/system_errors.h"

#include <QDir>
#include <QStringList>

#include <cstring>
#include <new>

namespace ui {

QString systemErrorText(const std::error_code& code) {
    // The C library's words for the generic and system categories alike; another category (the
    // library's own, as for streams) has no text of the system and keeps its own.
    if (code.category() == std::generic_category() || code.category() == std::system_category()) {
        char buffer[256];
        return QString::fromLocal8Bit(::strerror_r(code.value(), buffer, sizeof buffer));
    }
    return QString::fromLocal8Bit(code.message());
}

QString exceptionText(const std::exception& error, const std::filesystem::path& named) {
    if (dynamic_cast<const std::bad_alloc*>(&error)) return QStringLiteral("Nincs elég memória.");
    if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
        QStringList paths;
        for (const std::filesystem::path& p : {fs->path1(), fs->path2()})
            if (!p.empty() && p != named)
                paths.append(QDir::toNativeSeparators(QString::fromStdString(p.string())));
        const QString text = systemErrorText(fs->code());
        return paths.isEmpty() ? text : paths.join(QStringLiteral(", ")) + QStringLiteral(": ") + text;
    }
    if (const auto* system = dynamic_cast<const std::system_error*>(&error))
        return systemErrorText(system->code());
    return QString::fromUtf8(error.what());
}

} // namespace ui
