#include "FilterBar.h"

#include "RecordVisibility.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

#include <utility>

namespace {

struct KindToggle
{
    FileKind kind;
    const char16_t *caption;
    const char *name;
};

constexpr KindToggle KindToggles[] = {
    {FileKind::Video, u"视频", "FilterVideo"},
    {FileKind::Audio, u"音频", "FilterAudio"},
    {FileKind::Picture, u"图片", "FilterPicture"},
    {FileKind::Document, u"文档", "FilterDocument"},
    {FileKind::Archive, u"压缩包", "FilterArchive"},
    {FileKind::Application, u"软件", "FilterApplication"},
};

// The widest count the bar makes room for, so that it does not jump as the numbers grow.
const QString WidestCount = QStringLiteral("显示 8888 / 共 8888");

QString CountText(int shown, int total)
{
    return QStringLiteral("显示 %1 / 共 %2").arg(shown).arg(total);
}

// QAbstractScrollArea leaves setting the viewport's margins to its subclasses; the result list
// is the design's own QListWidget. A margin as high as the bar lets every row scroll into view
// above it.
struct ViewportMargins : QAbstractScrollArea
{
    static void Set(QAbstractScrollArea *area, const QMargins &margins)
    {
        const auto set = static_cast<void (QAbstractScrollArea::*)(const QMargins &)>(
            &ViewportMargins::setViewportMargins);
        (area->*set)(margins);
    }
};

// As wide as the button's caption needs: the style's least width for a push button would leave
// the text field no room.
void FitButtonToText(QPushButton *button)
{
    button->ensurePolished();
    const QStyle *style = button->style();
    const int edges = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button)
                           + style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + edges);
}

} // namespace

FilterBar::FilterBar(QListWidget *list, RecordVisibility *shown)
    : QFrame(list->parentWidget()), m_list(list), m_shown(shown)
{
    setObjectName(QStringLiteral("FilterBar"));
    setAccessibleName(QStringLiteral("筛选"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    hide();

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("FilterText"));
    m_field->setAccessibleName(QStringLiteral("筛选内容"));
    m_field->setPlaceholderText(QStringLiteral("输入词语筛选"));
    // (Its clear button is added when the bar first opens: the style looks its picture up in
    // the desktop's icon themes, which would take a good part of the window's start.)

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(3, 2, 3, 2);
    layout->setSpacing(3);
    layout->addWidget(m_field, 1);
    for (const KindToggle &kind : KindToggles) {
        QPushButton *button = AddToggle(QString::fromUtf16(kind.caption));
        button->setObjectName(QLatin1String(kind.name));
        m_kinds.append({kind.kind, button});
    }
    layout->addSpacing(4);
    m_openOnly = AddToggle(QStringLiteral("只看可打开"));
    m_openOnly->setObjectName(QStringLiteral("FilterOpenOnly"));
    m_openOnly->setToolTip(QStringLiteral("只显示可打开和有提取码的资源"));

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("FilterCount"));
    m_count->setTextFormat(Qt::PlainText);
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_count);

    m_close = new QPushButton(QStringLiteral("×"), this);
    m_close->setObjectName(QStringLiteral("FilterClose"));
    m_close->setAccessibleName(QStringLiteral("关闭筛选"));
    m_close->setToolTip(QStringLiteral("关闭筛选（Esc）"));
    layout->addWidget(m_close);

    // Tab goes from the list into the bar: the field, the toggles, the close button, then on.
    QWidget *previous = m_list;
    for (QWidget *next : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (next->focusPolicy() & Qt::TabFocus) {
            setTabOrder(previous, next);
            previous = next;
        }
    }

    connect(m_field, &QLineEdit::textChanged, this, &FilterBar::Apply);
    connect(m_close, &QPushButton::clicked, this, &FilterBar::Close);
    connect(m_shown, &RecordVisibility::CountChanged, this, &FilterBar::ShowCount);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &FilterBar::Close);

    m_field->installEventFilter(this);
    m_list->installEventFilter(this);
    // The viewport narrows when a scroll bar appears.
    m_list->viewport()->installEventFilter(this);
}

QPushButton *FilterBar::AddToggle(const QString &caption)
{
    auto *button = new QPushButton(caption, this);
    button->setCheckable(true);
    static_cast<QHBoxLayout *>(layout())->addWidget(button);
    connect(button, &QPushButton::toggled, this, &FilterBar::Apply);
    return button;
}

QPushButton *FilterBar::KindButton(FileKind kind) const
{
    for (const KindButtonOf &each : m_kinds) {
        if (each.kind == kind)
            return each.button;
    }
    return nullptr;
}

void FilterBar::Open()
{
    if (isHidden()) {
        FitToText();
        // The field has no text until the bar shows, and with no text no clear button.
        m_field->setClearButtonEnabled(true);
        show();
        raise();
        Place();
        ShowCount();
    }
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

// Measured when the bar first opens, not with the window: the hidden bar's controls would
// otherwise be styled and their text measured as the window starts.
void FilterBar::FitToText()
{
    if (std::exchange(m_fitted, true))
        return;
    for (QPushButton *button : findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly))
        FitButtonToText(button);
    m_count->ensurePolished();
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(WidestCount) + 4);
}

void FilterBar::Close()
{
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    hide();
    Place();
    // Cleared as one change: one pass over the records, not one for each control.
    {
        const QSignalBlocker quietField(m_field);
        m_field->clear();
        for (const KindButtonOf &each : m_kinds) {
            const QSignalBlocker quiet(each.button);
            each.button->setChecked(false);
        }
        const QSignalBlocker quiet(m_openOnly);
        m_openOnly->setChecked(false);
    }
    Apply();
    if (hadFocus)
        m_list->setFocus(Qt::OtherFocusReason);
}

void FilterBar::Apply()
{
    KindSet kinds = 0;
    for (const KindButtonOf &each : m_kinds) {
        if (each.button->isChecked())
            kinds |= KindBit(each.kind);
    }
    m_shown->SetFilter(MakeRecordFilter(m_field->text(), kinds, m_openOnly->isChecked()));
}

// Written only while the bar shows: records arrive by the thousand on a large page.
void FilterBar::ShowCount()
{
    if (isHidden())
        return;
    const QString text = CountText(m_shown->Shown(), m_shown->Total());
    m_count->setText(text);
    // Read with the field too, where the focus is while the user types.
    m_field->setAccessibleDescription(text);
}

// Over the list's last rows: the list's rows end above the bar, and its scroll bars stay whole
// beside and below it.
void FilterBar::Place()
{
    if (m_placing)
        return; // the margin resizes the viewport, which comes back here
    m_placing = true;
    const int height = sizeHint().height();
    ViewportMargins::Set(m_list, QMargins(0, 0, 0, isHidden() ? 0 : height));
    const QWidget *viewport = m_list->viewport();
    setGeometry(QRect(viewport->mapTo(parentWidget(), QPoint(0, viewport->height())),
                      QSize(viewport->width(), height)));
    m_placing = false;
}

void FilterBar::GoToFirstShown()
{
    for (int row = 0; row < m_list->count(); ++row) {
        if (!m_list->isRowHidden(row)) {
            m_list->setCurrentRow(row);
            m_list->scrollToItem(m_list->item(row));
            m_list->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

bool FilterBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == m_list->viewport() && !isHidden()) {
        Place();
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (watched == m_field && modifiers == Qt::NoModifier
            && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            GoToFirstShown();
            return true;
        }
        if (watched == m_list && key->text() == u"/"
            && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            Open();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
