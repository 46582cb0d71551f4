// The forms of the program: modal dialogs created once at start-up, kept under their instance
// names ("Form30") for the whole run and shown modally on request. They keep their state between
// shows.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace ui {

class FormHost : public QObject {
    Q_OBJECT
public:
    // Forms become windows over `mainWindow` (centred on it, deleted with it); without one the
    // host deletes them itself.
    explicit FormHost(QWidget* mainWindow = nullptr, QObject* parent = nullptr);
    ~FormHost() override;

    // Takes a form under its instance name, which becomes its object name. A name already in use
    // is refused (std::logic_error): every form exists once.
    QDialog& add(const QString& name, std::unique_ptr<QDialog> form);
    template <class T, class... Args> T& create(const QString& name, Args&&... args) {
        auto form = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *form;
        add(name, std::move(form));
        return ref;
    }

    // nullptr when no form has that name.
    QDialog* form(const QString& name) const;
    template <class T> T* form(const QString& name) const { return qobject_cast<T*>(form(name)); }
    // Instance names in creation order.
    QStringList names() const;

    // Shows the form modally and returns when it is closed with its result (QDialog::Accepted or
    // Rejected). In non-blocking mode the form is shown application-modal and show() returns at
    // once with -1; the caller (a test) drives and closes it.
    int show(const QString& name);
    int show(QDialog& form);
    // Whether the form is on screen now.
    bool isShowing(const QString& name) const;

    void setBlocking(bool blocking) { blocking_ = blocking; }
    bool blocking() const { return blocking_; }

    // The host of this run (set by the main window); nullptr before.
    static FormHost* current();
    static void setCurrent(FormHost* host);

signals:
    // Before a form is shown: the place to refresh what it shows.
    void aboutToShow(QDialog* form);

private:
    QPointer<QWidget> mainWindow_;
    std::vector<QPointer<QDialog>> forms_;
    bool blocking_ = true;
};

} // namespace ui
