#include "HumanCheckWindow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

namespace {

const QSize PageSize(900, 700);

} // namespace

HumanCheckWindow::HumanCheckWindow(QWidget *owner)
    : QDialog(owner),
      m_line(new QLabel(QStringLiteral("搜索引擎要求确认是真人在查询。请在下面的网页中完成验证，完成后查询会自动继续。"))),
      m_layout(new QVBoxLayout(this)),
      m_back(new QPushButton(QStringLiteral("返回"))),
      m_open(new QPushButton(QStringLiteral("在浏览器中打开"))),
      m_stop(new QPushButton(QStringLiteral("停止查询")))
{
    setObjectName(QStringLiteral("HumanCheckWindow"));
    setWindowTitle(QStringLiteral("人机验证"));
    setAccessibleName(windowTitle());
    setAccessibleDescription(m_line->text());

    m_line->setObjectName(QStringLiteral("Label_HumanCheck"));
    m_line->setWordWrap(true);
    m_line->setAccessibleName(m_line->text());
    m_back->setObjectName(QStringLiteral("Button_Back"));
    m_back->setAccessibleName(m_back->text());
    m_back->setAccessibleDescription(QStringLiteral("回到上一个网页（Alt+左方向键）"));
    m_open->setObjectName(QStringLiteral("Button_OpenInBrowser"));
    m_open->setAccessibleName(m_open->text());
    m_open->setAccessibleDescription(QStringLiteral("用默认浏览器打开这个验证网页"));
    m_stop->setObjectName(QStringLiteral("Button_StopSearch"));
    m_stop->setAccessibleName(m_stop->text());
    // Enter in the page belongs to the page (its check may want it): no button is the
    // default. A focused button takes Enter as it takes Space (see eventFilter).
    for (QPushButton *button : {m_back, m_open, m_stop}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->installEventFilter(this);
    }

    m_layout->addWidget(m_line);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_back);
    buttons->addStretch(1);
    buttons->addWidget(m_open);
    buttons->addWidget(m_stop);
    m_layout->addLayout(buttons);

    connect(m_back, &QPushButton::clicked, this, &HumanCheckWindow::BackRequested);
    connect(m_open, &QPushButton::clicked, this, &HumanCheckWindow::OpenInBrowserRequested);
    connect(m_stop, &QPushButton::clicked, this, &HumanCheckWindow::reject);
    // Esc stops wherever the focus is, the page included: a dialog only hears the keys its
    // focused control leaves alone, and the page takes them all.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &HumanCheckWindow::reject);
    auto *back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    back->setContext(Qt::WindowShortcut);
    // As the button: nothing while there is no page to go back to.
    connect(back, &QShortcut::activated, m_back, &QPushButton::click);
}

HumanCheckWindow::~HumanCheckWindow()
{
    ReturnPage();
}

void HumanCheckWindow::ShowPage(QWidget *view)
{
    if (view && view != m_view) {
        ReturnPage();
        m_view = view;
        m_viewParent = view->parentWidget();
        m_viewGeometry = view->geometry();
        m_viewFocusPolicy = view->focusPolicy();
        m_viewWasHidden = view->isHidden();
        m_viewAccessibleName = view->accessibleName();
        // The user works in the page: it takes the focus by click and by Tab.
        view->setFocusPolicy(Qt::StrongFocus);
        view->setAccessibleName(QStringLiteral("验证网页"));
        m_layout->insertWidget(1, view, 1);
        view->show();

        // About 900 × 700 for the page, as far as the screen allows; smaller by hand.
        view->setMinimumSize(PageSize);
        m_layout->activate();
        QSize size = minimumSizeHint();
        view->setMinimumSize(PageSize / 3);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
        resize(size);
    }
    show();
    raise();
    activateWindow();
}

void HumanCheckWindow::Dismiss()
{
    hide();
    ReturnPage();
}

void HumanCheckWindow::reject()
{
    // Esc and the close box come here too; a window already gone stops nothing.
    if (!isVisible())
        return;
    Dismiss();
    setResult(Rejected);
    Q_EMIT StopRequested();
}

bool HumanCheckWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        auto *button = qobject_cast<QPushButton *>(watched);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (button && enter
            && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            button->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void HumanCheckWindow::ReturnPage()
{
    if (!m_view)
        return;
    QWidget *view = std::exchange(m_view, nullptr);
    m_layout->removeWidget(view);
    view->setMinimumSize(0, 0);
    view->setFocusPolicy(m_viewFocusPolicy);
    view->setAccessibleName(m_viewAccessibleName);
    view->setParent(m_viewParent);
    view->setGeometry(m_viewGeometry);
    view->setHidden(m_viewWasHidden);
}
