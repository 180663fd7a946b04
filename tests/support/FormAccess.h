#pragma once

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QTextDocument>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

// The window's control named as in its design; a missing control ends the test run at once.
template <typename T>
T *Control(const QWidget &form, const char *name)
{
    T *control = form.findChild<T *>(QString::fromLatin1(name));
    if (!control) {
        std::fprintf(stderr, "the window has no control %s of the expected kind\n", name);
        std::abort();
    }
    return control;
}

// What a label shows, without its markup.
inline QString ShownText(const QLabel *label)
{
    if (label->textFormat() != Qt::RichText)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// The texts of a list's items, in order.
inline QStringList Items(const QListWidget *list)
{
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        items.append(list->item(row)->text());
    return items;
}

inline QString StatusText(const QWidget &form, int panel)
{
    return Control<QLabel>(form, panel == 0 ? "StatusPanel0" : "StatusPanel1")->text();
}

#include <QTest>

// Types text with one key event a character, as a keyboard would (QTest::keyClicks only
// handles ASCII).
inline void TypeText(QWidget *widget, const QString &text)
{
    for (const char32_t codePoint : text.toUcs4())
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown,
                            QString::fromUcs4(&codePoint, 1), Qt::NoModifier);
}

// Starts a search as the user would: the pages a test then completes are that search's pages.
inline void PressSearch(const QWidget &form)
{
    auto *button = Control<QPushButton>(form, "Button_Search1");
    button->setEnabled(true);
    button->click();
}
