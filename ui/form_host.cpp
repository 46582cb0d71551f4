/*
 * Keeps dialogs in a list by name, each either present or still to be made, and shows them
 * modally. A waiting entry becomes a dialog when form() passes it to make(), and both add() and
 * make() send the dialog through install(), so its set-up is the same whichever way it came. The
 * host never takes an entry out of the list; one whose made dialog has been deleted is just no
 * longer found.
 */
#include "form_host.h"

#include "default_buttons.h"
#include "form_fit.h"
#include "read_only_look.h"

#include <exception>
#include <stdexcept>
#include <utility>

namespace ui {

QString formClassOf(const QString& instanceName) {
    return instanceName.isEmpty() ? QString() : QLatin1Char('T') + instanceName;
}

namespace {
FormHost* currentHost = nullptr;
}

FormHost::FormHost(QWidget* mainWindow, QObject* parent) : QObject(parent), mainWindow_(mainWindow) {}

FormHost::~FormHost() {
    // Clears the pointer only if it is this host's, so a host set as current later stays current.
    if (currentHost == this) currentHost = nullptr;
    for (auto& e : forms_)
        delete e->form.data(); // those the main window has not taken with it
}

// Once a made dialog is deleted, its QPointer is null and pending is false, so the name can be
// taken again.
FormHost::Entry* FormHost::entry(const QString& name) const {
    for (const auto& e : forms_)
        if (e->name == name && (e->form || e->pending)) return e.get();
    return nullptr;
}

void FormHost::install(QDialog* f, const QString& name) {
    f->setObjectName(name);
    // setParent() replaces the window flags; without Qt::Dialog the form would become a plain
    // child inside the main window.
    if (mainWindow_ && f->parentWidget() != mainWindow_)
        f->setParent(mainWindow_, f->windowFlags() | Qt::Dialog);
    f->setModal(true);
    noDefaultButtons(f);
    readOnlyLook(f);
    fitOnShow(*f);
}

QDialog& FormHost::add(const QString& name, std::unique_ptr<QDialog> form) {
    if (name.isEmpty() || entry(name))
        throw std::logic_error("form name empty or in use: " + name.toStdString());
    QDialog* f = form.release();
    install(f, name);
    auto e = std::make_unique<Entry>();
    e->name = name;
    e->form = f;
    forms_.push_back(std::move(e));
    return *f;
}

void FormHost::later(const QString& name, Maker make) {
    if (name.isEmpty() || entry(name) || !make)
        throw std::logic_error("form name empty or in use: " + name.toStdString());
    auto e = std::make_unique<Entry>();
    e->name = name;
    e->make = std::move(make);
    e->pending = true;
    forms_.push_back(std::move(e));
}

void FormHost::whenMade(const QString& name, std::function<void(QDialog&)> step) {
    Entry* e = entry(name);
    if (!e) throw std::logic_error("no form named " + name.toStdString());
    if (e->form)
        step(*e->form);
    else
        e->then.push_back(std::move(step));
}

QDialog* FormHost::make(Entry& e) const {
    // A form whose making asks for itself finds none, as it would before it existed.
    if (e.making) return nullptr;
    e.making = true;
    std::unique_ptr<QDialog> made;
    try {
        made = e.make();
    } catch (...) {
        e.making = false; // still registered: the next request tries again
        throw;
    }
    e.making = false;
    if (!made) throw std::logic_error("form not made: " + e.name.toStdString());
    auto* self = const_cast<FormHost*>(this);
    QDialog* f = made.release();
    self->install(f, e.name);
    // Recorded before the steps run, so a step that asks form() for this name gets this dialog
    // instead of starting another making.
    e.form = f;
    e.pending = false;
    // A step that fails does not keep the others or the made signal from their form; its error is
    // raised once they have run.
    std::exception_ptr failed;
    // If the first of two steps throws, the second still runs and formMade is emitted, then the
    // first error is raised. Later errors are dropped.
    for (const auto& step : std::exchange(e.then, {})) {
        try {
            step(*f);
        } catch (...) {
            if (!failed) failed = std::current_exception();
        }
    }
    emit self->formMade(f);
    if (failed) std::rethrow_exception(failed);
    return f;
}

QDialog* FormHost::form(const QString& name) const {
    Entry* e = entry(name);
    if (!e) return nullptr;
    if (e->form) return e->form;
    return make(*e);
}

QDialog* FormHost::made(const QString& name) const {
    const Entry* e = entry(name);
    return e ? e->form.data() : nullptr;
}

bool FormHost::has(const QString& name) const {
    return entry(name) != nullptr;
}

QStringList FormHost::names() const {
    QStringList out;
    for (const auto& e : forms_)
        if (e->form || e->pending) out << e->name;
    return out;
}

int FormHost::show(const QString& name) {
    QDialog* f = form(name);
    if (!f) throw std::logic_error("no form named " + name.toStdString());
    return show(*f);
}

// Listeners of aboutToShow may change the content, so the form is measured against the screen only
// after them. The -1 of the non-blocking way cannot be taken for Rejected (0) or Accepted (1).
int FormHost::show(QDialog& form) {
    noDefaultButtons(&form); // buttons added since creation too
    emit aboutToShow(&form);
    scrollWhenTooLarge(form, screenRoom(form));
    if (!blocking_) {
        form.setWindowModality(Qt::ApplicationModal);
        form.show();
        return -1;
    }
    return form.exec();
}

bool FormHost::isShowing(const QString& name) const {
    const QDialog* f = made(name);
    return f && f->isVisible();
}

FormHost* FormHost::current() {
    return currentHost;
}

void FormHost::setCurrent(FormHost* host) {
    currentHost = host;
}

} // namespace ui
