/*
 * Readies the data folder and builds the program, turning an exception on the way into a message
 * and a null result.
 */
#include "program/start.h"

#include "store/data_folder.h"
#include "ui/error_handler.h"
#include "ui/services.h"

#include <QDir>

#include <new>

namespace program {

QString startFailureText(std::exception_ptr error, const std::filesystem::path& folder) {
    QString reason;
    try {
        // Rethrown only to sort it by type, so error must not be null. std::bad_alloc is caught
        // before its base std::exception, or its own text would never be used.
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        reason = QStringLiteral("Nincs elég memória a program indításához.");
    } catch (const std::exception& e) {
        reason = ui::errorText(e);
    } catch (...) {
        reason = QStringLiteral("Ismeretlen hiba !");
    }
    // arg applies to this literal alone, so a "%1" inside reason stays as it is.
    return reason + QStringLiteral("\nAdatkönyvtár: %1\n\nA program nem indítható !!!")
                        .arg(QDir::toNativeSeparators(QString::fromStdString(folder.string())));
}

std::unique_ptr<shell::Program> start(const std::filesystem::path& folder, ui::Services& services,
                                      const std::vector<shell::Program::FormFactory>& formFactories) {
    try {
        // No message here, as prepareDataFolder reports its own findings.
        if (!store::prepareDataFolder(folder, services)) return nullptr;
        // Each subsystem creates its forms and registers its reports.
        return std::make_unique<shell::Program>(folder, formFactories);
    } catch (...) {
        services.message(startFailureText(std::current_exception(), folder), ui::applicationTitle(), ui::Button::Ok,
                         ui::Icon::Critical);
        return nullptr;
    }
}

} // namespace program
