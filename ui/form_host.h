// The forms of the program: modal dialogs kept under their instance names ("Form30") for the whole
// run and shown modally on request. They keep their state between shows. Most are made on their
// first use: a subsystem registers how to make each one, and the form exists from the first time it
// is asked for, so a start-up builds only the windows it shows.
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

// A form's class name, derived and never stored: "T" followed by its instance name ("Form76" →
// "TForm76"); empty for a form without an instance name.
QString formClassOf(const QString& instanceName);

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

    // Registers a form made on its first use: `make` runs when the form is first asked for (form(),
    // show()), and its form is then taken as add() takes it. The name is in use from now on.
    using Maker = std::function<std::unique_ptr<QDialog>()>;
    void later(const QString& name, Maker make);
    // The same for `T(args...)`. The arguments are kept as copies for the host's whole life (a form
    // may keep a reference to its descriptor): pass what must stay a reference (a table, the host)
    // with std::ref or as a pointer.
    template <class T, class... Args> void createLater(const QString& name, Args&&... args) {
        later(name,
              [... kept = std::decay_t<Args>(std::forward<Args>(
                   args))]() mutable -> std::unique_ptr<QDialog> { return std::make_unique<T>(kept...); });
    }
    // Runs `step` on the form once it exists: now when it does, else right after it is made.
    void whenMade(const QString& name, std::function<void(QDialog&)> step);

    // The form of that name, made now if it was registered for later; nullptr when no form has that
    // name (or while its own making asks for it).
    QDialog* form(const QString& name) const;
    template <class T> T* form(const QString& name) const { return qobject_cast<T*>(form(name)); }
    // The form of that name only if it has been made already: never makes one.
    QDialog* made(const QString& name) const;
    // Whether a form of that name exists or is registered: what lights a command up.
    bool has(const QString& name) const;
    // Instance names in the order they were taken or registered.
    QStringList names() const;

    // Shows the form modally and returns when it is closed with its result (QDialog::Accepted or
    // Rejected). In non-blocking mode the form is shown application-modal and show() returns at
    // once with -1; the caller (a test) drives and closes it. Every form opens sized to its content
    // and the screen (form_fit.h).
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
    // A form registered for later has just been made (and taken, its whenMade steps run).
    void formMade(QDialog* form);

private:
    struct Entry {
        QString name;
        QPointer<QDialog> form;
        Maker make;           // kept after the form is made: what it captured may be referred to by the form
        bool pending = false; // registered, not made yet
        std::vector<std::function<void(QDialog&)>> then;
        bool making = false;
    };
    Entry* entry(const QString& name) const;
    void install(QDialog* form, const QString& name);
    QDialog* make(Entry& e) const;

    QPointer<QWidget> mainWindow_;
    // Forms and their registrations are few (a few hundred) and looked up by name rarely enough
    // for a list; mutable, because asking for a registered form makes it.
    mutable std::vector<std::unique_ptr<Entry>> forms_;
    bool blocking_ = true;
};

} // namespace ui
