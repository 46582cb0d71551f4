// Kelvaro: the register of an organisation's computer assets.
#include "dbase/file_reads.h"
#include "dbase/signals.h"
#include "imaging/sane_scanner.h"
#include "program/start.h"
#include "program/subsystems.h"
#include "shell/main_window.h"
#include "shell/startup.h"
#include "store/data_folder.h"
#include "ui/application.h"
#include "ui/form_host.h"
#include "ui/qt_services.h"

#include <QEvent>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>

namespace {

// Start-up measurement (bench/startup_bench.cpp). With KELVARO_EXIT_AFTER_SHOW set the program answers
// its own message boxes, prints the steady-clock time at which the main window was first painted, the
// number of forms and the bytes the engine had read of the data folder by then ("shown <nanoseconds>
// forms <count> read <bytes>") and ends.
class ProbeServices : public ui::QtServices {
public:
    ui::Button message(const QString&, const QString&, ui::Buttons buttons, ui::Icon, ui::Button) override {
        if (buttons & ui::Button::Ok) return ui::Button::Ok;
        if (buttons & ui::Button::No) return ui::Button::No;
        return ui::Button::Cancel;
    }
};

class FirstPaint : public QObject {
public:
    explicit FirstPaint(int forms) : forms_(forms) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
            std::printf("shown %lld forms %d read %llu\n", ns, forms_,
                        static_cast<unsigned long long>(dbase::file_reads::bytes()));
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int forms_;
    bool done_ = false;
};

int run(int argc, char** argv, std::filesystem::path& folder) {
    dbase::installSignalHandlers();
    ui::Application application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kelvaro"));

    const bool probe = qEnvironmentVariableIsSet("KELVARO_EXIT_AFTER_SHOW");
    std::unique_ptr<ui::QtServices> services =
        probe ? std::make_unique<ProbeServices>() : std::make_unique<ui::QtServices>();
    services->setScanner(std::make_unique<imaging::SaneScanner>());
    ui::setServices(services.get());

    folder = store::dataFolderPath();
    std::unique_ptr<shell::Program> program =
        program::start(folder, *services, program::subsystemFormFactories());
    if (!program) {
        ui::setServices(nullptr);
        return 1;
    }

    shell::TForm1& mainWindow = program->mainWindow();
    QObject::connect(&mainWindow, &shell::TForm1::programTerminated, &application,
                     [] { QCoreApplication::exit(0); });
    FirstPaint firstPaint(static_cast<int>(mainWindow.forms().names().size()));
    if (probe) {
        mainWindow.installEventFilter(&firstPaint);
        QTimer::singleShot(10000, &application, [] { QCoreApplication::exit(2); }); // never painted
    }
    mainWindow.show();
    const int result = application.exec();
    program.reset();
    ui::setServices(nullptr);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    // The start reports its own failures; this catches what escapes before a message can be shown
    // (the application object itself) or after the window is gone, so the run still ends with a
    // message and an exit code, never through std::terminate.
    std::filesystem::path folder;
    try {
        return run(argc, argv, folder);
    } catch (...) {
        const QString text = program::startFailureText(std::current_exception(), folder);
        std::fprintf(stderr, "Kelvaro: %s\n", text.toLocal8Bit().constData());
        return 1;
    }
}
