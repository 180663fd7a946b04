/*
 * Builds the dialog that shows one result-list record's share: a bold title, a status-and-summary
 * line, shared, expiry and sharer lines, a three-column entry tree and a note, with buttons to
 * open or copy the record's address. ShowRecord binds the window to a list's model, keeps a
 * persistent index to the row and calls Refresh, which rebuilds every line and the tree from the
 * record's data roles. A dataChanged signal covering that row calls Refresh again. Open and
 * CopyLink use m_address, which only Refresh sets.
 */
#include "ShareDetailsWindow.h"

#include "DefaultBrowser.h"
#include "ErrorBox.h"
#include "RecordItem.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Column indexes of the entry tree, in the order of the header labels and resize modes set in the
// constructor.
enum Column { NameColumn, KindColumn, SizeColumn };

QLabel *PlainLabel(const char *name)
{
    auto *label = new QLabel;
    label->setObjectName(QLatin1String(name));
    // Names and titles come from pages: never rendered as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A line with empty text is hidden, so facts that are not known take no room in the layout.
void SetLine(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

// Why nothing is listed for a record without details.
QString NothingKnown(const QListWidgetItem *record)
{
    // Tested before the status: an unchecked record gets this text whatever status it holds. For
    // example, a record marked Gone by the engine's words but never visited still says it was not
    // checked.
    if (!record->data(RecordRoles::Checked).toBool())
        return QStringLiteral("还没有检查这个分享：检查时能打开的分享，才知道其中有什么。");
    switch (RecordStatus(record->data(RecordRoles::Status))) {
    case ShareStatus::Gone:
        return QStringLiteral("这个分享已失效。");
    case ShareStatus::NeedsCode:
    case ShareStatus::HasCode:
        return QStringLiteral("这个分享要提取码：不输入提取码，看不到其中的文件。");
    case ShareStatus::Open:
        return QStringLiteral("分享页没有列出其中的文件。");
    // Unknown and Undetermined leave the switch for the generic message below, as does any stored
    // int outside the enum.
    case ShareStatus::Unknown:
    case ShareStatus::Undetermined:
        break;
    }
    return QStringLiteral("检查没能打开这个分享，不知道其中有什么。");
}

} // namespace

ShareDetailsWindow::ShareDetailsWindow(QWidget *owner)
    : QDialog(owner),
      m_title(PlainLabel("Label_Title")),
      m_summary(PlainLabel("Label_Summary")),
      m_sharedOn(PlainLabel("Label_SharedOn")),
      m_expiry(PlainLabel("Label_Expiry")),
      m_sharer(PlainLabel("Label_Sharer")),
      m_entries(new QTreeWidget),
      m_note(PlainLabel("Label_Note")),
      m_open(new QPushButton(QStringLiteral("打开"))),
      m_copy(new QPushButton(QStringLiteral("复制链接"))),
      m_close(new QPushButton(QStringLiteral("关闭")))
{
    setObjectName(QStringLiteral("ShareDetailsWindow"));
    setWindowTitle(QStringLiteral("分享详情"));
    setAccessibleName(windowTitle());
    resize(560, 420);

    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);

    m_entries->setObjectName(QStringLiteral("Tree_Entries"));
    m_entries->setAccessibleName(QStringLiteral("文件列表"));
    m_entries->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("类型"), QStringLiteral("大小")});
    m_entries->setRootIsDecorated(false);
    m_entries->setUniformRowHeights(true);
    m_entries->setSelectionMode(QAbstractItemView::SingleSelection);
    m_entries->setTextElideMode(Qt::ElideMiddle);
    QHeaderView *header = m_entries->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(KindColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(SizeColumn, QHeaderView::ResizeToContents);

    m_open->setObjectName(QStringLiteral("Button_Open"));
    m_open->setAccessibleName(m_open->text());
    m_open->setAccessibleDescription(QStringLiteral("用默认浏览器打开这个分享"));
    m_open->setDefault(true);
    m_copy->setObjectName(QStringLiteral("Button_CopyLink"));
    m_copy->setAccessibleName(m_copy->text());
    m_copy->setAccessibleDescription(QStringLiteral("把分享的链接复制到剪贴板"));
    m_close->setObjectName(QStringLiteral("Button_Close"));
    m_close->setAccessibleName(m_close->text());

    auto *layout = new QVBoxLayout(this);
    for (QLabel *line : {m_title, m_summary, m_sharedOn, m_expiry, m_sharer})
        layout->addWidget(line);
    layout->addWidget(m_entries, 1);
    layout->addWidget(m_note);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(m_open, QDialogButtonBox::ActionRole);
    buttons->addButton(m_copy, QDialogButtonBox::ActionRole);
    buttons->addButton(m_close, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    setTabOrder(m_entries, m_open);
    setTabOrder(m_open, m_copy);
    setTabOrder(m_copy, m_close);

    connect(m_open, &QPushButton::clicked, this, &ShareDetailsWindow::Open);
    connect(m_copy, &QPushButton::clicked, this, &ShareDetailsWindow::CopyLink);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

void ShareDetailsWindow::ShowRecord(QListWidget *list, int row)
{
    // Connects only when the list changes, so repeated calls for the same list do not stack
    // handlers that would refresh several times per change. m_list is a QPointer: once the old
    // list is destroyed it reads null and the disconnect is skipped.
    if (m_list != list) {
        if (m_list)
            disconnect(m_list->model(), nullptr, this, nullptr);
        m_list = list;
        connect(list->model(), &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                    // Refreshes only when the changed rows span the shown record. Once the record
                    // is removed, m_record turns invalid and later changes are ignored.
                    if (m_record.isValid() && m_record.row() >= topLeft.row()
                        && m_record.row() <= bottomRight.row())
                        Refresh();
                });
    }
    // A persistent index follows the record when rows before it are inserted or removed.
    m_record = QPersistentModelIndex(list->model()->index(row, 0));
    Refresh();
    show();
    raise();
    activateWindow();
    // Runs after show(), because isVisible is false while the dialog itself is hidden. The tree is
    // hidden when the record has no details; focus then goes to Open.
    if (m_entries->isVisible() && m_entries->topLevelItemCount() > 0) {
        m_entries->setCurrentItem(m_entries->topLevelItem(0));
        m_entries->setFocus(Qt::OtherFocusReason);
    } else {
        m_open->setFocus(Qt::OtherFocusReason);
    }
}

void ShareDetailsWindow::Refresh()
{
    // Returns without touching the window when the list is gone or the record left it, so the last
    // content stays shown.
    const QListWidgetItem *record = m_list && m_record.isValid() ? m_list->itemFromIndex(m_record) : nullptr;
    if (!record)
        return;
    m_address = RecordOpenAddress(record);
    m_title->setText(RecordTitle(record));

    const QString status = ShareStatusWord(RecordStatus(record->data(RecordRoles::Status)));
    const std::optional<ShareDetails> details = RecordDetails(record);
    // Cleared in both branches, so a record that no longer has details shows no stale entries.
    m_entries->clear();
    if (!details) {
        SetLine(m_summary, status);
        for (QLabel *line : {m_sharedOn, m_expiry, m_sharer})
            SetLine(line, {});
        m_entries->hide();
        SetLine(m_note, NothingKnown(record));
    } else {
        // For example "可打开 · 12 个文件 · 3.2 GB".
        SetLine(m_summary, status + QStringLiteral(" · ") + ShareSummary(*details));
        SetLine(m_sharedOn, SharedOnText(*details));
        SetLine(m_expiry, ExpiryText(*details));
        SetLine(m_sharer, details->sharer.isEmpty() ? QString() : QStringLiteral("分享者：") + details->sharer);
        // Items are built first and added in one addTopLevelItems call rather than one at a time.
        QList<QTreeWidgetItem *> rows;
        rows.reserve(details->entries.size());
        for (const ShareEntry &entry : details->entries) {
            auto *item = new QTreeWidgetItem;
            item->setText(NameColumn, entry.name);
            // Shown whole when the column is too narrow; as plain text, whatever the name holds.
            item->setToolTip(NameColumn, Qt::convertFromPlainText(entry.name));
            item->setText(KindColumn, entry.isFolder ? QStringLiteral("文件夹") : FileKindWord(entry.kind));
            item->setText(SizeColumn, entry.isFolder ? QString() : SizeText(entry.size));
            item->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
            rows.append(item);
        }
        m_entries->addTopLevelItems(rows);
        m_entries->show();
        // Shown only when the page listed more than was kept: 300 kept of 1200 listed gives "只列出前
        // 300 项（共 1200 项）".
        SetLine(m_note, details->entryCount > details->entries.size()
                            ? QStringLiteral("只列出前 %1 项（共 %2 项）").arg(details->entries.size()).arg(details->entryCount)
                            : QString());
    }
}

void ShareDetailsWindow::Open()
{
    // Opens the address read by the last Refresh, not the record's current one.
    RunGuarded(this, [this] { OpenInDefaultBrowser(this, m_address); });
}

void ShareDetailsWindow::CopyLink()
{
    // As the record menu copies: the clipboard only, never the selection a middle click pastes.
    QGuiApplication::clipboard()->setText(m_address, QClipboard::Clipboard);
}
