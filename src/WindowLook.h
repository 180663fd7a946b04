#pragma once

// The main window's design on a free desktop: its fonts, its labels' widths, its frame and place.

#include <QList>

class QWidget;

// The window's design names two Windows fonts. Maps them, once for the application, to the free
// fonts closest in shape.
void SubstituteWindowsFonts();

// The design's fonts, in pixels. The window's text is 15 pixels high: set before its controls
// are made, they are made in it, and measure their text once.
void SetWindowFont(QWidget *window);
// The text of `captions` is 12 pixels high; the result list's is 19, and black.
void SetDesignFonts(const QList<QWidget *> &captions, QWidget *resultList);

// Labels take the width their text needs, as the design's auto-sized labels do; the design's
// width is the least they get. Pictures and the status bar's panels keep theirs.
void FitLabelsToText(QWidget *window);

// A window of fixed size with a title, the system menu, minimize and close buttons, in the middle
// of the primary screen.
void PlaceAsDesigned(QWidget *window);
