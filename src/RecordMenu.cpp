#include "RecordMenu.h"

#include "ListSelection.h"
#include "RecordItem.h"
#include "RecordVisibility.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>

namespace {

void CopyToClipboard(const QString &text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

bool IsGone(const QListWidgetItem *item)
{
    return RecordStatus(item->data(RecordRoles::Status)) == ShareStatus::Gone;
}

// A title with its line breaks made blanks, so that a record is one line.
QString OneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

} // namespace

QString AllLinksText(const QListWidget *list)
{
    QStringList lines;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem *item = list->item(row);
        if (list->isRowHidden(row) || IsGone(item))
            continue;
        QString line = OneLine(RecordTitle(item));
        if (const std::optional<ShareDetails> details = RecordDetails(item))
            line += QStringLiteral("（") + ShareSummary(*details) + QStringLiteral("）");
        lines.append(line + QLatin1Char(' ') + RecordOpenAddress(item));
    }
    return lines.join(u'\n');
}

RecordMenu::RecordMenu(QListWidget *list, RecordVisibility *shown)
    : QObject(list), m_list(list), m_shown(shown), m_menu(new QMenu(list))
{
    m_menu->setAccessibleName(QStringLiteral("资源菜单"));
    m_open = m_menu->addAction(QStringLiteral("打开"));
    m_details = m_menu->addAction(QStringLiteral("查看详情"));
    m_copy = m_menu->addAction(QStringLiteral("复制链接"));
    m_copyAll = m_menu->addAction(QStringLiteral("复制全部链接"));
    m_recheck = m_menu->addAction(QStringLiteral("重新检查"));
    m_resume = m_menu->addAction(QStringLiteral("继续检查"));
    m_resume->setVisible(false);
    m_menu->addSeparator();
    m_filter = m_menu->addAction(QStringLiteral("筛选…"));
    m_hideGone = m_menu->addAction(QStringLiteral("隐藏已失效的资源"));
    m_hideGone->setCheckable(true);
    // Shown in the menu; the list itself takes the keys (see eventFilter), so that they act on
    // the list whether or not the menu was ever opened.
    m_open->setShortcut(QKeySequence(Qt::Key_Enter));
    m_details->setShortcut(QKeySequence(Qt::Key_Space));
    m_copy->setShortcut(QKeySequence::Copy);
    m_filter->setShortcut(QKeySequence::Find);
    for (QAction *action : {m_open, m_details, m_copy, m_filter})
        action->setShortcutContext(Qt::WidgetShortcut);

    connect(m_open, &QAction::triggered, this, &RecordMenu::OpenRequested);
    connect(m_details, &QAction::triggered, this, &RecordMenu::DetailsRequested);
    connect(m_copy, &QAction::triggered, this, &RecordMenu::CopySelected);
    connect(m_copyAll, &QAction::triggered, this, &RecordMenu::CopyAll);
    connect(m_recheck, &QAction::triggered, this, &RecordMenu::RecheckRequested);
    connect(m_filter, &QAction::triggered, this, &RecordMenu::FilterRequested);
    connect(m_resume, &QAction::triggered, this, &RecordMenu::ResumeRequested);
    connect(m_hideGone, &QAction::toggled, this, &RecordMenu::HideGone);
    connect(m_shown, &RecordVisibility::FilterOnChanged, this, &RecordMenu::NameCopyAll);

    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
}

void RecordMenu::CopySelected()
{
    if (const QListWidgetItem *item = SelectedListItem(m_list))
        CopyToClipboard(RecordOpenAddress(item));
}

void RecordMenu::CopyAll()
{
    CopyToClipboard(AllLinksText(m_list));
}

void RecordMenu::HideGone(bool hide)
{
    if (m_hideGone->isChecked() != hide) {
        m_hideGone->setChecked(hide); // comes back here through the toggle
        return;
    }
    m_shown->SetHideGone(hide);
}

void RecordMenu::OfferResume(bool paused)
{
    m_resume->setVisible(paused);
}

// While a filter is on, the copy takes the records shown, and says so. Without one, the only
// rows hidden are dead ones, which the copy leaves out anyway: it copies every live record.
void RecordMenu::NameCopyAll(bool filterOn)
{
    m_copyAll->setText(filterOn ? QStringLiteral("复制显示的链接") : QStringLiteral("复制全部链接"));
}

bool RecordMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu) {
        const auto *request = static_cast<QContextMenuEvent *>(event);
        if (request->reason() == QContextMenuEvent::Mouse) {
            // A right-click acts on the record under the pointer.
            const QPoint at = m_list->viewport()->mapFromGlobal(request->globalPos());
            if (QListWidgetItem *item = m_list->itemAt(at))
                m_list->setCurrentItem(item);
            PopUp(request->globalPos());
        } else {
            PopUpAtCurrentRow();
        }
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched == m_list) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if ((key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)
            || (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
            PopUpAtCurrentRow();
            return true;
        }
        if (key->key() == Qt::Key_Space && modifiers == Qt::NoModifier && SelectedListItem(m_list)) {
            // Before the list's own Space, which only selects what is selected already.
            Q_EMIT DetailsRequested();
            return true;
        }
        if (key->matches(QKeySequence::Copy)) {
            // Before the list's own copy, which would take the record's whole text.
            CopySelected();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void RecordMenu::PopUpAtCurrentRow()
{
    QPoint at(0, 0);
    if (const QListWidgetItem *item = m_list->currentItem(); item && !item->isHidden()) {
        m_list->scrollToItem(item);
        at = m_list->visualItemRect(item).bottomLeft();
    }
    PopUp(m_list->viewport()->mapToGlobal(at));
}

void RecordMenu::PopUp(const QPoint &globalPos)
{
    // The Menu key may come both as a key and as a menu request; one menu is enough.
    if (m_menu->isVisible())
        return;
    const bool selected = SelectedListItem(m_list) != nullptr;
    m_open->setEnabled(selected);
    m_details->setEnabled(selected);
    m_copy->setEnabled(selected);
    m_copyAll->setEnabled(m_shown->Shown() > 0);
    m_recheck->setEnabled(selected);
    m_menu->popup(globalPos);
}
