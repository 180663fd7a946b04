#pragma once

#include <QLabel>

// A label that is one link: a single click follows it, and a single Tab reaches it ready for
// Enter (a plain QLabel takes a second Tab to select its link).
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

protected:
    void focusInEvent(QFocusEvent *event) override;
};
