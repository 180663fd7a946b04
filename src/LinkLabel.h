#pragma once

#include <QLabel>

// A label that is one link, drawn in the window's text colour like any label and marked by the
// hand cursor. A single click follows it (QLabel::linkActivated), and so do Enter and Space
// once Tab has brought the focus to it; a double-click follows it once, as a link in a web page
// does. Screen readers meet it as a link they can press.
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(QWidget *parent = nullptr);

    // Follows the link.
    void Activate();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};
