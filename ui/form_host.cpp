#include "form_host.h"

#include "default_buttons.h"
#include "read_only_look.h"

#include <stdexcept>

namespace ui {

namespace {
FormHost* currentHost = nullptr;
}

FormHost::FormHost(QWidget* mainWindow, QObject* parent) : QObject(parent), mainWindow_(mainWindow) {}

FormHost::~FormHost() {
    if (currentHost == this) currentHost = nullptr;
    for (auto& f : forms_)
        delete f.data(); // those the main window has not taken with it
}

QDialog& FormHost::add(const QString& name, std::unique_ptr<QDialog> form) {
    if (name.isEmpty() || this->form(name))
        throw std::logic_error("form name empty or in use: " + name.toStdString());
    QDialog* f = form.release();
    f->setObjectName(name);
    if (mainWindow_ && f->parentWidget() != mainWindow_)
        f->setParent(mainWindow_, f->windowFlags() | Qt::Dialog);
    f->setModal(true);
    noDefaultButtons(f);
    readOnlyLook(f);
    forms_.emplace_back(f);
    return *f;
}

QDialog* FormHost::form(const QString& name) const {
    for (const auto& f : forms_)
        if (f && f->objectName() == name) return f;
    return nullptr;
}

QStringList FormHost::names() const {
    QStringList out;
    for (const auto& f : forms_)
        if (f) out << f->objectName();
    return out;
}

int FormHost::show(const QString& name) {
    QDialog* f = form(name);
    if (!f) throw std::logic_error("no form named " + name.toStdString());
    return show(*f);
}

int FormHost::show(QDialog& form) {
    noDefaultButtons(&form); // buttons added since creation too
    emit aboutToShow(&form);
    if (!blocking_) {
        form.setWindowModality(Qt::ApplicationModal);
        form.show();
        return -1;
    }
    return form.exec();
}

bool FormHost::isShowing(const QString& name) const {
    const QDialog* f = form(name);
    return f && f->isVisible();
}

FormHost* FormHost::current() {
    return currentHost;
}

void FormHost::setCurrent(FormHost* host) {
    currentHost = host;
}

} // namespace ui
