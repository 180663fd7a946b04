#include "Unit1.h"
#include "ui_Unit1.h"

#include "AppError.h"
#include "Artwork.h"
#include "CaseFoldedIndex.h"
#include "ComboBoxAccessible.h"
#include "DefaultBrowser.h"
#include "ErrorBox.h"
#include "FilterBar.h"
#include "FixedValues.h"
#include "HumanCheckWindow.h"
#include "ListSelection.h"
#include "PacingTimer.h"
#include "PublisherLinks.h"
#include "RecordDelegate.h"
#include "RecordItem.h"
#include "RecordMenu.h"
#include "RecordVisibility.h"
#include "ResultLinks.h"
#include "SearchWalk.h"
#include "ShareChecker.h"
#include "ShareDetailsWindow.h"
#include "StatusProgress.h"
#include "WindowInputFilter.h"
#include "WindowLook.h"
#include "browser/Browser.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>

using namespace FixedValues;

QString EncodeSearchTerm(const QString &term)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    const QByteArray bytes = term.toUtf8();
    QString encoded(bytes.size() * 3, Qt::Uninitialized);
    QChar *out = encoded.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = u'%';
        *out++ = QLatin1Char(Hex[byte >> 4]);
        *out++ = QLatin1Char(Hex[byte & 0x0F]);
    }
    return encoded;
}

TForm1::TForm1(Browser *browser, QWidget *parent)
    : QWidget(parent),
      ui(new Ui::TForm1),
      m_browser(browser),
      m_timer(new PacingTimer(3000, this))
{
    SubstituteWindowsFonts();
    InstallComboBoxAccessible();
    SetWindowFont(this);
    ui->setupUi(this);
    SetDesignFonts({ui->Label1, ui->Button_Search1, ui->GroupBox2, ui->GroupBox1},
                   ui->ListBox_Title);
    // The program's icon, given once the window's first frame is out.
    Artwork::GiveProgramIconAfterFirstFrame(this);
    // The banner drawn for the density of the screen the window opens on; should the window
    // move to a screen of another density, the label scales it smoothly to its size.
    ui->Image1->setPixmap(Artwork::Banner(devicePixelRatioF()));
    ui->Image1->setScaledContents(true);
    m_browser->setParent(this);
    m_pageLinks = new CaseFoldedIndex(ui->ListBox_Link);
    m_records = new CaseFoldedIndex(ui->ListBox_Title);
    ui->ListBox_Title->setItemDelegate(new RecordDelegate(ui->ListBox_Title));
    m_shownRecords = new RecordVisibility(ui->ListBox_Title);
    m_recordMenu = new RecordMenu(ui->ListBox_Title, m_shownRecords);
    m_filterBar = new FilterBar(ui->ListBox_Title, m_shownRecords);
    m_walk = new SearchWalk(m_browser, m_timer, WalkWindow(), this);

    PlaceAsDesigned(this);

    ensurePolished();
    FitLabelsToText(this);
    ui->StatusBar1->addWidget(ui->StatusPanel0);
    ui->StatusBar1->addWidget(ui->StatusPanel1, 1);
    m_checker = new ShareChecker(m_browser, ui->ListBox_Title, this);
    // The walk's and the checks' progress, at the status bar's right end while either runs.
    m_progress = new StatusProgress;
    ui->StatusBar1->addPermanentWidget(m_progress);
    // A screen reader that lands in the search box's text field names it as the box.
    ui->ComboBox_Search->lineEdit()->setAccessibleName(ui->ComboBox_Search->accessibleName());

    // The browser's view stays hidden, out of the window, so that the pages it loads know they
    // are not seen (some hide their results from a reader they believe is looking); only the
    // check's window shows it.
    if (QWidget *view = m_browser->View())
        view->setFocusPolicy(Qt::NoFocus);

    ConnectHandlers();
}

TForm1::~TForm1()
{
    delete m_input;
    // The browser may answer pending link reads as it goes: they must find no search to feed.
    m_walk->Close();
    delete m_browser;
    delete ui;
}

// What the walk drives in the window.
SearchWalk::Window TForm1::WalkWindow()
{
    SearchWalk::Window window;
    window.harvest = [this](const LinkSnapshot &snapshot) { ScanResultPage(snapshot); };
    window.takeNextPage = [this] { return TakeNextPage(); };
    window.clearQueue = [this] { ui->ListBox_Link->clear(); };
    window.showStatus = [this](const QString &text) { SetStatusText(0, text); };
    window.searchOver = [this] {
        ui->Button_Search1->setEnabled(true);
        // The result pages are walked: their shares may be visited now.
        m_checker->SetWalking(false);
        ShowProgress();
    };
    window.interval = [this] {
        return IntervalForSpeed(ui->ComboBox_WangSu->currentText(), m_timer->Interval());
    };
    window.showCheck = [this](const LinkSnapshot &check) { WebBrowser1HumanCheck(check); };
    window.closeCheck = [this] {
        if (HumanCheckShown())
            m_humanCheck->Dismiss();
    };
    window.guarded = [this](const std::function<void()> &event) { RunGuarded(this, event); };
    return window;
}

void TForm1::ConnectHandlers()
{
    // Every handler runs guarded: an error that leaves it is shown in the error box.
    const auto guarded = [this](void (TForm1::*handler)()) {
        return [this, handler] { RunGuarded(this, [this, handler] { (this->*handler)(); }); };
    };

    connect(ui->ComboBox_Search->lineEdit(), &QLineEdit::textEdited, this,
            guarded(&TForm1::ComboBox_SearchChange));
    // Focus, double-clicks and the default button's Enter are picked out of the application's
    // event stream.
    m_input = new WindowInputFilter(
        {this, ui->ComboBox_Search, ui->Button_Search1, ui->ListBox_Title, ui->ListBox_Link, m_filterBar},
        {[this] { return m_searchIsDefault; }, [this] { ComboBox_SearchEnter(); },
         [this] { ComboBox_SearchDblClick(); }, [this] { ListBox_TitleDblClick(); },
         [this] { ListBox_LinkDblClick(); }});

    connect(ui->Button_Search1, &QPushButton::clicked, this, guarded(&TForm1::Button_Search1Click));
    connect(ui->Button_Search2, &QPushButton::clicked, this, guarded(&TForm1::Button_Search2Click));
    connect(m_timer, &PacingTimer::Tick, this, guarded(&TForm1::Timer1Timer));

    connect(m_browser, &Browser::DownloadBegin, this, guarded(&TForm1::WebBrowser1DownloadBegin));
    connect(m_browser, &Browser::DownloadComplete, this,
            guarded(&TForm1::WebBrowser1DownloadComplete));
    connect(m_browser, &Browser::DocumentParsed, this,
            guarded(&TForm1::WebBrowser1DocumentParsed));
    connect(m_browser, &Browser::HistoryChanged, this, guarded(&TForm1::WebBrowser1HistoryChanged));
    connect(m_checker, &ShareChecker::ProgressChanged, this, guarded(&TForm1::ShowProgress));

    connect(m_recordMenu, &RecordMenu::OpenRequested, this, guarded(&TForm1::ListBox_TitleDblClick));
    connect(m_recordMenu, &RecordMenu::RecheckRequested, this,
            guarded(&TForm1::RecheckSelectedRecord));
    connect(m_recordMenu, &RecordMenu::FilterRequested, this, guarded(&TForm1::ShowFilterBar));
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this,
            guarded(&TForm1::ShowFilterBar));
    connect(m_recordMenu, &RecordMenu::ResumeRequested, this, guarded(&TForm1::ResumeChecks));
    connect(m_recordMenu, &RecordMenu::DetailsRequested, this,
            guarded(&TForm1::ShowSelectedRecordDetails));

    connect(ui->Button1, &QPushButton::clicked, this, guarded(&TForm1::Button1Click));
    connect(ui->Button2, &QPushButton::clicked, this, guarded(&TForm1::Button2Click));
    connect(ui->Button3, &QPushButton::clicked, this, guarded(&TForm1::Button3Click));
    connect(ui->Button4, &QPushButton::clicked, this, guarded(&TForm1::Button4Click));
    connect(ui->Label2, &QLabel::linkActivated, this, guarded(&TForm1::Label2Click));
    connect(ui->Label4, &QLabel::linkActivated, this, guarded(&TForm1::Label4Click));
}

void TForm1::SetStatusText(int panel, const QString &text)
{
    (panel == 0 ? ui->StatusPanel0 : ui->StatusPanel1)->setText(text);
}

void TForm1::SearchUnavailable()
{
    m_searchUnavailable = true;
    ui->Button_Search1->setEnabled(false);
    SetStatusText(1, QStringLiteral("无法创建内置浏览器的私有文件夹，不能查询"));
}

QString TForm1::VersionText() const
{
    return ui->Edit_SoftVer->text();
}

// --- Search box -------------------------------------------------------------------------------

void TForm1::ComboBox_SearchChange()
{
    ui->Button_Search1->setEnabled(!m_searchUnavailable);
}

void TForm1::ComboBox_SearchDblClick()
{
    ui->ComboBox_Search->clear();
    ui->ComboBox_Search->clearEditText();
}

void TForm1::ComboBox_SearchEnter()
{
    m_searchIsDefault = true;
    ui->Button_Search1->setDefault(true);
}

// --- Searching --------------------------------------------------------------------------------

void TForm1::Button_Search1Click()
{
    // A press that arrives while a search runs starts nothing: the button's delayed click (an
    // accessibility press, a keyboard click) lands even after the button has been disabled.
    if (!ui->Button_Search1->isEnabled())
        return;
    ui->Button_Search1->setEnabled(false);
    SetStatusText(0, SearchWalk::Searching());
    InSecondQuery = false;
    // A new search drops the old one's checks; its own wait until its pages are walked.
    m_checker->Drop();
    m_checker->SetWalking(true);
    m_pagesAskedFor = 1;
    ui->ListBox_Link->clear();
    ui->ListBox_Title->clear();
    // A search that cannot start just ends; editing the term enables the button again.
    m_walk->Start(SearchAddressPrefix + EncodeSearchTerm(ui->ComboBox_Search->currentText()));
    ShowProgress();
}

void TForm1::WebBrowser1DownloadBegin()
{
    m_walk->LoadBegun();
}

void TForm1::WebBrowser1DownloadComplete()
{
    m_walk->LoadEnded();
}

void TForm1::WebBrowser1DocumentParsed()
{
    m_walk->DocumentParsed();
}

// 返回 in the check's window is there while there is a page to go back to.
void TForm1::WebBrowser1HistoryChanged()
{
    if (m_humanCheck)
        m_humanCheck->BackButton()->setEnabled(m_browser->CanGoBack());
}

void TForm1::ScanResultPage(const LinkSnapshot &snapshot)
{
    QStringList pageLinks;
    if (!InSecondQuery) {
        for (const DocumentLink &link : snapshot.links) {
            if (IsPageLink(link.href))
                pageLinks.append(link.href);
        }
    }
    const QList<ResultRecord> found = PageRecords(snapshot.links);
    QStringList records;
    records.reserve(found.size());
    for (const ResultRecord &record : found)
        records.append(record.ListedText());
    m_pageLinks->AppendNew(pageLinks);
    // Each record keeps its address, and what its result says of the share, with its item; the
    // new ones are checked in the background.
    const int firstNew = ui->ListBox_Title->count();
    m_records->AppendNew(records, [&found](qsizetype i) { return NewRecordItem(found.at(i)); });
    m_checker->EnqueueRows(firstNew, ui->ListBox_Title->count() - 1);
    ShowProgress();

    // A document that could not be read to its end leaves the total as it was.
    if (snapshot.complete)
        SetStatusText(1, QStringLiteral("共[%1个资源]").arg(ui->ListBox_Title->count()));
}

bool TForm1::HumanCheckShown() const
{
    return m_humanCheck && m_humanCheck->isVisible();
}

// The engine asks whether a person is searching: its page is shown in a window of its own,
// where the user can pass the check.
void TForm1::WebBrowser1HumanCheck(const LinkSnapshot &check)
{
    m_humanCheckAddress = check.address;
    if (!m_humanCheck) {
        m_humanCheck = new HumanCheckWindow(this);
        connect(m_humanCheck, &HumanCheckWindow::StopRequested, this,
                [this] { RunGuarded(this, [this] { HumanCheckStopClick(); }); });
        connect(m_humanCheck, &HumanCheckWindow::OpenInBrowserRequested, this,
                [this] { RunGuarded(m_humanCheck, [this] { HumanCheckOpenClick(); }); });
        connect(m_humanCheck, &HumanCheckWindow::BackRequested, this,
                [this] { RunGuarded(m_humanCheck, [this] { HumanCheckBackClick(); }); });
    }
    WebBrowser1HistoryChanged();
    m_humanCheck->ShowPage(m_browser->View());
}

// The user gave the check up: the search ends where it is, with what it found.
void TForm1::HumanCheckStopClick()
{
    m_walk->StopAtCheck();
}

// For a check the embedded engine cannot pass: the user's own browser may.
void TForm1::HumanCheckOpenClick()
{
    OpenInDefaultBrowser(m_humanCheck, m_humanCheckAddress);
}

// Back to the check from a page the user went to inside its window.
void TForm1::HumanCheckBackClick()
{
    m_browser->GoBack();
}

void TForm1::Timer1Timer()
{
    ui->Button_Search2->click();
}

void TForm1::Button_Search2Click()
{
    m_walk->Tick();
    ShowProgress();
}

// The continuation step's queue: from the first continuation on, no page links are queued.
std::optional<QString> TForm1::TakeNextPage()
{
    InSecondQuery = true;
    if (ui->ListBox_Link->count() == 0)
        return std::nullopt;
    // Taken off the queue first: a page the browser refuses is dropped, not tried again at every
    // tick while the pages after it wait.
    const std::unique_ptr<QListWidgetItem> next(ui->ListBox_Link->takeItem(0));
    ++m_pagesAskedFor;
    return next->text();
}

// --- Share checks -----------------------------------------------------------------------------

// The status bar's progress: the result pages while the search walks them, then the checks of
// their shares; hidden when nothing runs.
void TForm1::ShowProgress()
{
    m_recordMenu->OfferResume(m_checker->Paused());
    if (m_walk->Running())
        m_progress->ShowPages(m_pagesAskedFor, m_pagesAskedFor + ui->ListBox_Link->count());
    else
        m_progress->ShowChecks(m_checker->Done(), m_checker->Total(), m_checker->Running(),
                               m_checker->Paused());
}

// 重新检查 in the record menu.
void TForm1::RecheckSelectedRecord()
{
    m_checker->Recheck(SelectedRow(ui->ListBox_Title));
}

// 继续检查 in the record menu.
void TForm1::ResumeChecks()
{
    m_checker->Resume();
}

// 查看详情 in the record menu, or Space on a selected record.
void TForm1::ShowSelectedRecordDetails()
{
    const int row = ui->ListBox_Title->row(&SelectedListItemOrError(ui->ListBox_Title));
    if (!m_detailsWindow)
        m_detailsWindow = new ShareDetailsWindow(this);
    m_detailsWindow->ShowRecord(ui->ListBox_Title, row);
}

// --- Results ----------------------------------------------------------------------------------

void TForm1::ListBox_TitleDblClick()
{
    // The record opens the address it was built from, kept with it, with the share's code where
    // one is known; its text only shows it.
    const QListWidgetItem &record = SelectedListItemOrError(ui->ListBox_Title);
    if (record.data(RecordRoles::Address).toString().isEmpty())
        throw ListIndexError(1); // an item that is no record
    OpenInDefaultBrowser(this, RecordOpenAddress(&record));
}

// Ctrl+F anywhere in the window, or 筛选… in the record menu.
void TForm1::ShowFilterBar()
{
    ui->PageControl1->setCurrentWidget(ui->TabSheet1);
    m_filterBar->Open();
}

void TForm1::ListBox_LinkDblClick()
{
    m_browser->Navigate(SelectedListItemOrError(ui->ListBox_Link).text());
}

// --- Publisher and promotion links ------------------------------------------------------------

void TForm1::Button1Click()
{
    QMessageBox box(QMessageBox::NoIcon, AppTitle,
                    QStringLiteral("Tolvane ") + PublisherHost + QStringLiteral(" 原创软件栏目"),
                    QMessageBox::Ok, this);
    box.exec();
    OpenInDefaultBrowser(this, PromotionAddress());
}

void TForm1::Button2Click()
{
    OpenInDefaultBrowser(this, InviteAddress(VersionText()));
}

void TForm1::Button3Click()
{
    OpenInDefaultBrowser(this, PublisherHomeAddress(VersionText()));
}

void TForm1::Label2Click()
{
    OpenInDefaultBrowser(this, SecondSiteAddress(VersionText()));
}

void TForm1::Label4Click()
{
    OpenInDefaultBrowser(this, PublisherDownloadsAddress(VersionText()));
}

void TForm1::Button4Click()
{
    close();
}
