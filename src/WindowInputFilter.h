#pragma once

// What Enter, focus and double-clicks do in the main window, beyond what Qt gives its controls.

#include <QObject>

#include <functional>

class QComboBox;
class QEvent;
class QListWidget;
class QPushButton;
class QWidget;

// Picks those events out of the application's event stream, so that they are seen before the
// controls' own handling. The window installs it; every action it starts runs guarded, as the
// window's handlers do.
class WindowInputFilter : public QObject
{
    Q_OBJECT

public:
    // The window's controls the filter watches.
    struct Controls
    {
        QWidget *window;
        QComboBox *searchBox;
        QPushButton *searchButton;
        QListWidget *records;
        QListWidget *pageLinks;
        QWidget *filterBar; // acts on Enter itself
    };

    // What the window does on them.
    struct Handlers
    {
        // True once the search button is the window's default button.
        std::function<bool()> searchIsDefault;
        std::function<void()> searchBoxEntered;
        std::function<void()> searchBoxDoubleClicked;
        std::function<void()> openSelectedRecord;
        std::function<void()> pageLinkDoubleClicked;
    };

    // Filters the application's events from now until it is destroyed.
    WindowInputFilter(const Controls &controls, Handlers handlers);
    ~WindowInputFilter() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Guarded(const std::function<void()> &action) const;
    bool IsPlainEnterForFocus(QObject *receiver, const QEvent *event) const;
    QPushButton *FocusedButtonTakingEnter(QObject *receiver, const QEvent *event) const;
    bool OpensSelectedRecord(QObject *receiver, const QEvent *event) const;
    bool RunsDefaultButton(QObject *receiver, const QEvent *event) const;

    Controls m_controls;
    Handlers m_handlers;
};
