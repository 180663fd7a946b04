#pragma once

#include "SearchWalk.h"

#include <QString>
#include <QWidget>

#include <optional>

class Browser;
class CaseFoldedIndex;
class FilterBar;
class HumanCheckWindow;
class PacingTimer;
class QListWidget;
class RecordMenu;
class RecordVisibility;
class ShareChecker;
class ShareDetailsWindow;
class StatusProgress;
class WindowInputFilter;
struct LinkSnapshot;

namespace Ui {
class TForm1;
}

// Percent-encodes every UTF-8 byte of the term ("ab" gives "%61%62"), letters included.
QString EncodeSearchTerm(const QString &term);

// The main window: the search box, the result list, the hidden browser that walks the search
// engine's result pages, and the links to the publisher.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    // The window takes ownership of the browser.
    explicit TForm1(Browser *browser, QWidget *parent = nullptr);
    ~TForm1() override;

    // True once the search has moved on from its first result page; page links found after
    // that are not followed.
    bool InSecondQuery = false;

    PacingTimer *Timer1() const { return m_timer; }

    // The hidden browser cannot be started (it has no private folder to keep its files in):
    // the status bar says so, and the search stays off.
    void SearchUnavailable();

    // Search box
    void ComboBox_SearchChange();
    void ComboBox_SearchDblClick();
    void ComboBox_SearchEnter();

    // Searching
    void Button_Search1Click();
    void WebBrowser1DownloadBegin();
    void WebBrowser1DownloadComplete();
    void WebBrowser1DocumentParsed();
    void WebBrowser1HistoryChanged();
    void ScanResultPage(const LinkSnapshot &snapshot);
    void WebBrowser1HumanCheck(const LinkSnapshot &check);
    void HumanCheckStopClick();
    void HumanCheckOpenClick();
    void HumanCheckBackClick();
    void Timer1Timer();
    void Button_Search2Click();

    // Share checks
    void ShowProgress();
    void RecheckSelectedRecord();
    void ResumeChecks();
    void ShowSelectedRecordDetails();

    // Results
    void ListBox_TitleDblClick();
    void ShowFilterBar();
    void ListBox_LinkDblClick();

    // Publisher and promotion links
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Label2Click();
    void Label4Click();
    void Button4Click();

private:
    SearchWalk::Window WalkWindow();
    void ConnectHandlers();
    void SetStatusText(int panel, const QString &text);
    QString VersionText() const;
    bool HumanCheckShown() const;
    std::optional<QString> TakeNextPage();

    Ui::TForm1 *ui;
    Browser *m_browser;
    PacingTimer *m_timer;
    CaseFoldedIndex *m_pageLinks;
    CaseFoldedIndex *m_records;
    RecordVisibility *m_shownRecords;
    RecordMenu *m_recordMenu;
    FilterBar *m_filterBar;
    SearchWalk *m_walk;
    bool m_searchIsDefault = false;
    bool m_searchUnavailable = false;
    HumanCheckWindow *m_humanCheck = nullptr;
    ShareDetailsWindow *m_detailsWindow = nullptr;
    ShareChecker *m_checker;
    StatusProgress *m_progress;
    WindowInputFilter *m_input;
    // The result pages asked for in this search, the first one included.
    int m_pagesAskedFor = 0;
    QString m_humanCheckAddress; // the address of the check page shown
};
