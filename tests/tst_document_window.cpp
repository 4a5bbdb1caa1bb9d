/*
 * Drives the frame and its document windows through their menu and button handlers, then checks
 * captions, saved bytes, questions, menus, window places, buttons and the status bar. Dialogs are
 * answered by a ScriptedModal: a test queues answers in Files and Presses before the action that
 * needs them and reads back what was asked from Messages and FileRequests. Tests run in a
 * temporary folder that is also the current one and is emptied after each. A closed window is gone
 * only after FlushDeferredEvents, so tests flush first and then look at weak alive tokens instead
 * of the old pointer.
 */
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "platform/Application.h"
#include "testsupport/Files.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/Texts.h"
#include "testsupport/Widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

using Strings = std::vector<std::string>;

namespace {

// Asked anew each time, because opening, creating and closing windows all change which document is
// active.
TfrmEdit* Active() { return frmMain->ActiveDocument(); }

// Reads the menu bar as it stands, so the titles are those after merging. The "&" that marks a
// shortcut letter is taken out to keep the expected lists plain.
QStringList MenuTitles()
{
    QStringList titles;
    for (QAction* a : widgets::FrameWindowOf(*frmMain)->menuBar()->actions())
        titles << a->text().remove(u'&');
    return titles;
}

// Gives null when no menu has the title. Items goes through its argument without a check, so pass
// it only a menu that is there.
QMenu* TopMenu(const QString& title)
{
    for (QAction* a : widgets::FrameWindowOf(*frmMain)->menuBar()->actions())
        if (a->text().remove(u'&') == title)
            return a->menu();
    return nullptr;
}

// The items of a menu as shown: separators as "-", the checked one marked with '*', one that
// shows an empty check box with "[ ]".
QStringList Items(QMenu* menu)
{
    QStringList items;
    for (QAction* a : menu->actions())
        items << (a->isSeparator() ? QStringLiteral("-")
                                   : a->text() + (a->isChecked()     ? "*"
                                                  : a->isCheckable() ? "[ ]"
                                                                     : ""));
    return items;
}

// The order counts: the tests pass 0 as the default button and 2 as the Escape button, which are
// places in this list.
const Strings kYesNoCancel = {"&Yes", "&No", "Cancel"};

} // namespace

class TestDocumentWindow : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init and cleanup around every data row, not just around each test function, so
    // each row gets a program of its own.
    void init();
    void cleanup();

    void captionOnOpen_data();
    void captionOnOpen();
    void captionFromCommandLine_data();
    void captionFromCommandLine();
    void openFailure_data();
    void openFailure();
    void saveAsTarget_data();
    void saveAsTarget();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void saveNewAsksForName();
    void closeQuestion_data();
    void closeQuestion();
    void closeUnmodifiedAsksNothing();
    void menuMerging();
    void windowList();
    void windowPlaces_data();
    void windowPlaces();
    void toolButtons();
    void toolButtonsWithoutDocument();
    void statusBarHoldsItsText_data();
    void statusBarHoldsItsText();
    void exitAsksEachDocument_data();
    void exitAsksEachDocument();

private:
    TfrmEdit* Open(const QString& path, int filterIndex);
    void ExpectMessage(size_t index, TMsgDlgType type, const std::string& caption, const std::string& text,
                       const Strings& buttons, int defaultButton, int escapeButton);

    std::unique_ptr<ScriptedModal> modal;
    QTemporaryDir dir;
    // The current folder from before the test, which cleanup returns to.
    QString home;
};

void TestDocumentWindow::init()
{
    QVERIFY(dir.isValid());
    home = QDir::currentPath();
    // Makes the test folder current, so that relative paths such as "a.tx" in captionOnOpen land
    // in it.
    QVERIFY(QDir::setCurrent(dir.path()));
    // Set up before the program starts, so that a message shown during the start is recorded too.
    modal = std::make_unique<ScriptedModal>();
    StartProgram();
}

void TestDocumentWindow::cleanup()
{
    EndProgram();
    modal.reset();
    // Leaves the folder before removing it, so that the process is not left standing in one that
    // no longer exists.
    QDir::setCurrent(home);
    QDir(dir.path()).removeRecursively();
    // The same QTemporaryDir serves the whole class, and the next init has to be able to enter its
    // folder again.
    QDir().mkpath(dir.path());
}

// Queues one confirmed answer for the Open dialog, then runs the command that asks for it. The
// filter index matters beyond the dialog, since the caption depends on it. When the file cannot be
// opened, the document returned is an untitled one, as openFailure checks.
TfrmEdit* TestDocumentWindow::Open(const QString& path, int filterIndex)
{
    modal->Files.push_back({true, path.toStdString(), filterIndex});
    frmMain->MenuOpenClick(nullptr);
    return Active();
}

void TestDocumentWindow::ExpectMessage(size_t index, TMsgDlgType type, const std::string& caption,
                                       const std::string& text, const Strings& buttons, int defaultButton,
                                       int escapeButton)
{
    // Has to come before the next line, which indexes the vector without a range check.
    QVERIFY2(index < modal->Messages.size(), "message not shown");
    const ShownMessage& m = modal->Messages[index];
    QCOMPARE(m.Text, text);
    QCOMPARE(m.Caption, caption);
    QCOMPARE(int(m.Type), int(type));
    QCOMPARE(m.Buttons, buttons);
    QCOMPARE(m.DefaultButton, defaultButton);
    QCOMPARE(m.EscapeButton, escapeButton);
}

// --- captions -------------------------------------------------------------------------------

void TestDocumentWindow::captionOnOpen_data()
{
    QTest::addColumn<QString>("path"); // "%1" is the test folder; without it, relative to it
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("caption");

    // With filters 1 to 3 the last four characters of the path are cut, whatever they are, and the
    // caption is what then follows the last slash. Filter 4 cuts nothing.
    QTest::newRow("1 ASP: .asp cut") << "%1/web/index.asp" << 1 << "index";
    QTest::newRow("2 HTML: .htm cut") << "%1/web/index.htm" << 2 << "index";
    QTest::newRow("3 Text: .txt cut") << "%1/notes.txt" << 3 << "notes";
    QTest::newRow("4 All files: name kept") << "%1/web/notes.html" << 4 << "notes.html";
    // "notes.html" without "html" leaves "notes.", with its dot.
    QTest::newRow("2 HTML: four characters cut from .html") << "%1/web/notes.html" << 2 << "notes.";
    QTest::newRow("1 ASP: no extension still loses four") << "%1/docs/readme" << 1 << "re";
    // The cut is made on the whole path: ".../web/abc" loses "/abc", so the last part left is the
    // folder's name.
    QTest::newRow("3 Text: short name cut into the folder") << "%1/web/abc" << 3 << "web";
    // Four characters or fewer leave nothing to show. One more, as in "a.txt", leaves "a".
    QTest::newRow("1 ASP: path of four characters") << "a.tx" << 1 << "";
    QTest::newRow("1 ASP: path of three characters") << "abc" << 1 << "";
    QTest::newRow("3 Text: path of five characters") << "a.txt" << 3 << "a";
    QTest::newRow("4 All files: short path kept") << "abc" << 4 << "abc";
}

void TestDocumentWindow::captionOnOpen()
{
    QFETCH(QString, path);
    QFETCH(int, filterIndex);
    QFETCH(QString, caption);

    // Only paths with the marker go through arg, which warns when there is no place to fill.
    if (path.contains("%1"))
        path = path.arg(dir.path());
    QVERIFY(WriteFile(path, "line one\nline two\n"));

    TfrmEdit* child = Open(path, filterIndex);
    QVERIFY(child);
    QCOMPARE(modal->Texts(), Strings{});
    QCOMPARE(QString::fromStdString(child->Caption()), caption);
    QCOMPARE(QString::fromStdString(child->PathName), path);
    QCOMPARE(QString::fromStdString(frmMain->StatusBar->Panels(1)->Text()), path);
    // A freshly opened document has its caret at the very start and nothing selected. Other tests
    // build on this when they insert text and expect it in front of the old contents.
    QCOMPARE(child->Editor->SelStart(), 0);
    QCOMPARE(child->Editor->SelLength(), 0);
    QVERIFY(!child->Editor->Modified());
    // The file was written with bare line feeds; in the editor each line ends in CR LF.
    QCOMPARE(child->Editor->GetTextBuf(), std::string("line one\r\nline two\r\n"));
}

void TestDocumentWindow::captionFromCommandLine_data()
{
    // No dialog takes part here, so there is no filter index to choose. The expected captions are
    // those of filter 1: the last four characters go, whether or not they are an extension.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("caption");

    // The Open dialog has never been used: its filter is still the first.
    QTest::newRow("no extension loses four") << "/docs/readme"
                                             << "re";
    QTest::newRow(".asp cut") << "/web/index.asp"
                              << "index";
    QTest::newRow(".html loses four") << "/web/notes.html"
                                      << "notes.";
}

void TestDocumentWindow::captionFromCommandLine()
{
    QFETCH(QString, path);
    QFETCH(QString, caption);

    path = dir.path() + path;
    QVERIFY(WriteFile(path, "text"));
    // The arguments are set after init has started the program but before the frame is shown. The
    // first stands in the place of the program's own name, as in argv, and the file comes second.
    Application->SetArguments({"tarvik", path.toStdString()});
    // Showing the frame is what opens the file: nothing else is called before the document is
    // counted.
    frmMain->Show();

    QCOMPARE(frmMain->MDIChildCount(), 1);
    TfrmEdit* child = Active();
    QCOMPARE(modal->Texts(), Strings{});
    QCOMPARE(QString::fromStdString(child->Caption()), caption);
    QCOMPARE(QString::fromStdString(child->PathName), path);
    QCOMPARE(child->Editor->SelStart(), 0);
    QVERIFY(!child->Editor->Modified());
    QCOMPARE(child->Editor->GetTextBuf(), std::string("text"));
}

void TestDocumentWindow::openFailure_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("commandLine");

    QTest::newRow("missing file, Open dialog") << "missing file" << false;
    QTest::newRow("missing folder, Open dialog") << "missing folder" << false;
    QTest::newRow("a folder, Open dialog") << "folder" << false;
    // Opening a named pipe for reading normally waits until someone writes to it. Nobody does
    // here, so a program that simply opened it would hang instead of reporting a failure.
    QTest::newRow("a named pipe, Open dialog") << "fifo" << false;
    QTest::newRow("missing file, command line") << "missing file" << true;
    QTest::newRow("a named pipe, command line") << "fifo" << true;
}

void TestDocumentWindow::openFailure()
{
    QFETCH(QString, kind);
    QFETCH(bool, commandLine);

    // This name is never created, which serves "missing file". The folder and pipe cases assign
    // path inside the very call that makes the thing, so path and object cannot differ; "missing
    // folder" creates nothing.
    QString path = dir.filePath("absent.txt");
    if (kind == "missing folder")
        path = dir.filePath("no such folder/absent.txt");
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(path = dir.filePath("folder.txt")));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path = dir.filePath("pipe.txt")).constData(), 0644), 0);

    if (commandLine) {
        Application->SetArguments({"tarvik", path.toStdString()});
        frmMain->Show();
    } else {
        Open(path, 3);
    }

    QCOMPARE(modal->Messages.size(), size_t(1));
    ExpectMessage(0, mtInformation, "Information", texts::CannotOpen(path.toStdString()), {"OK"}, 0, 0);
    // A failed open still leaves a document: one window, untitled and empty, the same from the
    // dialog and from the command line.
    QCOMPARE(frmMain->MDIChildCount(), 1);
    TfrmEdit* child = Active();
    QCOMPARE(child->Caption(), texts::kUntitled);
    QCOMPARE(child->PathName, texts::kUntitled);
    QCOMPARE(child->Editor->GetTextLen(), 0);
}

// --- saving ---------------------------------------------------------------------------------

void TestDocumentWindow::saveAsTarget_data()
{
    // Two rules meet in these rows. The chosen filter's extension is added unless the name already
    // ends in a known one, in lower case; filter 4 adds nothing. The caption then loses the last
    // four characters of the resulting name.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("caption");

    QTest::newRow("page, 1 ASP: .asp added") << "page" << 1 << "page.asp"
                                             << "page";
    QTest::newRow("page, 2 HTML: .htm added") << "page" << 2 << "page.htm"
                                              << "page";
    QTest::newRow("page, 3 Text: .txt added") << "page" << 3 << "page.txt"
                                              << "page";
    QTest::newRow("page.htm, 1 ASP: known extension kept") << "page.htm" << 1 << "page.htm"
                                                           << "page";
    QTest::newRow("page.txt, 2 HTML: known extension kept") << "page.txt" << 2 << "page.txt"
                                                            << "page";
    // ".ASP" does not count as known, so ".asp" is added, and the caption's cut takes off just
    // that addition.
    QTest::newRow("page.ASP, 1 ASP: upper case is not known") << "page.ASP" << 1 << "page.ASP.asp"
                                                              << "page.ASP";
    QTest::newRow("page.html, 2 HTML: .htm added") << "page.html" << 2 << "page.html.htm"
                                                   << "page.html";
    // Here saving differs from opening. Under filter 4 an opened file keeps its whole name as the
    // caption, but a saved one still loses four characters, so "readme" becomes "re".
    QTest::newRow("readme, 4 All files: nothing added, four cut") << "readme" << 4 << "readme"
                                                                  << "re";
    QTest::newRow("page.html, 4 All files: four cut") << "page.html" << 4 << "page.html"
                                                      << "page.";
}

void TestDocumentWindow::saveAsTarget()
{
    QFETCH(QString, typed);
    QFETCH(int, filterIndex);
    QFETCH(QString, target);
    QFETCH(QString, caption);

    frmMain->MenuNewClick(nullptr);
    TfrmEdit* child = Active();
    child->Editor->SetSelTextBuf("hello\r\nworld");
    QVERIFY(child->Editor->Modified());

    // The scripted dialog hands back the name just as typed, so whatever extension turns up in the
    // target was added by the program.
    modal->Files.push_back({true, dir.filePath(typed).toStdString(), filterIndex});
    child->MenuSaveAsClick(nullptr);

    QCOMPARE(modal->FileRequests.size(), size_t(1));
    const TFileDialogRequest& asked = modal->FileRequests[0];
    QVERIFY(asked.Save);
    QCOMPARE(asked.FileName, texts::kUntitled);
    QCOMPARE(asked.FilterIndex, 1);
    QCOMPARE(asked.Filters.size(), size_t(4));
    // Filter indexes count from 1 and the vector from 0, so Filters[3] is filter 4 of the rows.
    QCOMPARE(asked.Filters[3].Pattern, std::string("*.*"));
    QCOMPARE(modal->Texts(), Strings{});

    const QString path = dir.filePath(target);
    QCOMPARE(QString::fromStdString(child->PathName), path);
    QCOMPARE(QString::fromStdString(child->Caption()), caption);
    QCOMPARE(QString::fromStdString(frmMain->StatusBar->Panels(1)->Text()), path);
    QCOMPARE(ReadFile(path), QByteArray("hello\r\nworld"));
    QVERIFY(!child->Editor->Modified());
    // Where an extension was added, the bare name must not have been created as well. Where none
    // was, typed and target are the same file, which of course exists.
    if (typed != target)
        QVERIFY(!QFile::exists(dir.filePath(typed)));
}

void TestDocumentWindow::overwriteQuestion_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("overwritten");

    QTest::newRow("Yes overwrites") << "&Yes" << true;
    QTest::newRow("No leaves everything") << "&No" << false;
    QTest::newRow("Cancel leaves everything") << "Cancel" << false;
    // An empty press stands for the Escape key rather than a button.
    QTest::newRow("Escape leaves everything") << "" << false;
}

void TestDocumentWindow::overwriteQuestion()
{
    QFETCH(QString, press);
    QFETCH(bool, overwritten);

    const QString a = dir.filePath("a.txt");
    const QString b = dir.filePath("b.txt");
    QVERIFY(WriteFile(a, "old a"));
    QVERIFY(WriteFile(b, "old b"));
    TfrmEdit* child = Open(a, 3);
    // The caret is at the start after opening, so the text goes in front: "old a" becomes "new old
    // a".
    child->Editor->SetSelTextBuf("new ");

    // Both answers are queued before the command runs, because it does not return until its
    // dialogs are done.
    modal->Presses.push_back(press.toStdString());
    modal->Files.push_back({true, b.toStdString(), 3});
    child->MenuSaveAsClick(nullptr);

    QCOMPARE(modal->Messages.size(), size_t(1));
    ExpectMessage(0, mtConfirmation, "Confirm", texts::OverwriteQuestion(b.toStdString()), kYesNoCancel, 0, 2);
    // Saving under another name never touches the first file, whichever button is pressed.
    QCOMPARE(ReadFile(a), QByteArray("old a"));
    // The document takes on the new name only if the file was written. Otherwise path, caption and
    // status bar stay with the old file.
    const QString kept = overwritten ? b : a;
    QCOMPARE(QString::fromStdString(child->PathName), kept);
    QCOMPARE(child->Caption(), std::string(overwritten ? "b" : "a"));
    QCOMPARE(QString::fromStdString(frmMain->StatusBar->Panels(1)->Text()), kept);
    QCOMPARE(ReadFile(b), QByteArray(overwritten ? "new old a" : "old b"));
    // The edits are still unsaved if the overwrite was refused.
    QCOMPARE(child->Editor->Modified(), !overwritten);
}

void TestDocumentWindow::saveNewAsksForName()
{
    frmMain->MenuNewClick(nullptr);
    TfrmEdit* child = Active();
    child->Editor->SetSelTextBuf("text");

    // Nothing was queued in Files, and that is what makes this dialog come back cancelled.
    child->MenuSaveClick(nullptr); // the dialog is cancelled
    QCOMPARE(modal->FileRequests.size(), size_t(1));
    QVERIFY(modal->FileRequests[0].Save);
    QCOMPARE(modal->FileRequests[0].FileName, texts::kUntitled);
    QCOMPARE(child->PathName, texts::kUntitled);
    QVERIFY(child->Editor->Modified());
    // Hidden entries are listed too, so a stray temporary file would be noticed. The check relies
    // on cleanup having emptied the folder after the test before.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    // A document with a name is saved without asking.
    const QString path = dir.filePath("named.txt");
    QVERIFY(WriteFile(path, "old"));
    // From here on child is the opened document; the untitled one stays open behind it with its
    // edits.
    child = Open(path, 3);
    child->Editor->SetSelTextBuf("new ");
    child->MenuSaveClick(nullptr);
    QCOMPARE(modal->FileRequests.size(), size_t(2)); // the Open dialog only
    QCOMPARE(ReadFile(path), QByteArray("new old"));
    QVERIFY(!child->Editor->Modified());
}

// --- closing --------------------------------------------------------------------------------

void TestDocumentWindow::closeQuestion_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("confirmSave"); // the answer to a Save dialog, if one comes
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saveDialog");

    // Expected: the window stays open with the edits, asking again next time.
    // Buggy: the window closed and the edits were lost.
    QTest::newRow("Yes, Save dialog cancelled: stays open, modified") << "&Yes" << false << false << true;
    QTest::newRow("Yes, saved: closes") << "&Yes" << true << true << true;
    QTest::newRow("No: closes without saving") << "&No" << false << true << false;
    QTest::newRow("Cancel: stays open") << "Cancel" << false << false << false;
    QTest::newRow("Escape: stays open") << "" << false << false << false;
}

void TestDocumentWindow::closeQuestion()
{
    QFETCH(QString, press);
    QFETCH(bool, confirmSave);
    QFETCH(bool, closed);
    QFETCH(bool, saveDialog);

    frmMain->MenuNewClick(nullptr);
    TfrmEdit* child = Active();
    child->Editor->SetSelTextBuf("unsaved");
    // After a close, child may point to a deleted window. The token tells whether the document
    // still lives without touching it, and child is used again only in the branch where the window
    // stayed open.
    const std::weak_ptr<bool> alive = child->AliveToken();

    const QString target = dir.filePath("saved.txt");
    modal->Presses.push_back(press.toStdString());
    // Queued for every row, also where no Save dialog is expected. The count of FileRequests below
    // shows whether it was used.
    modal->Files.push_back({confirmSave, target.toStdString(), 3});
    child->MenuCloseClick(nullptr);
    // The window is not deleted inside its own click handler but later, so the pending deletion
    // has to run before the token is looked at.
    FlushDeferredEvents();

    QCOMPARE(modal->Messages.size(), size_t(1));
    ExpectMessage(0, mtConfirmation, "Confirm", texts::SaveChanges(texts::kUntitled), kYesNoCancel, 0, 2);
    QCOMPARE(modal->FileRequests.size(), size_t(saveDialog ? 1 : 0));
    QCOMPARE(alive.expired(), closed);
    QCOMPARE(frmMain->MDIChildCount(), closed ? 0 : 1);
    // This ReadFile gives "<missing>" for a file that is not there, which keeps an absent file
    // apart from an empty one.
    QCOMPARE(ReadFile(target), QByteArray(saveDialog && confirmSave ? "unsaved" : "<missing>"));
    if (!closed) {
        QCOMPARE(Active(), child);
        QVERIFY(child->Editor->Modified());
        QCOMPARE(child->PathName, texts::kUntitled);
        QCOMPARE(child->Editor->GetTextBuf(), std::string("unsaved"));
        // And the question comes again.
        modal->Presses.push_back("&No");
        // The refused close must not have used up the question. This time the answer is No, so the
        // count goes to two and the window closes with its edits dropped.
        child->MenuCloseClick(nullptr);
        FlushDeferredEvents();
        QCOMPARE(modal->Messages.size(), size_t(2));
        QVERIFY(alive.expired());
    }
}

void TestDocumentWindow::closeUnmodifiedAsksNothing()
{
    const QString path = dir.filePath("plain.txt");
    QVERIFY(WriteFile(path, "as on disk"));
    const std::weak_ptr<bool> opened = Open(path, 3)->AliveToken();
    frmMain->MenuNewClick(nullptr);
    const std::weak_ptr<bool> fresh = Active()->AliveToken();

    // The first close takes the new document, which is active. No events are flushed in between,
    // so the second works only if the opened file has become active by then, while the first
    // window may still await deletion.
    Active()->MenuCloseClick(nullptr);
    Active()->MenuCloseClick(nullptr);
    FlushDeferredEvents();
    QCOMPARE(modal->Texts(), Strings{});
    QVERIFY(opened.expired());
    QVERIFY(fresh.expired());
    QCOMPARE(frmMain->MDIChildCount(), 0);
}

// --- the frame ------------------------------------------------------------------------------

void TestDocumentWindow::menuMerging()
{
    // Edit, Search and Character come from the document windows and are placed between the frame's
    // own File and Window menus.
    const QStringList frameMenus = {"File", "Window", "Help"};
    const QStringList merged = {"File", "Edit", "Search", "Character", "Window", "Help"};
    QCOMPARE(MenuTitles(), frameMenus);

    frmMain->MenuNewClick(nullptr);
    QCOMPARE(MenuTitles(), merged);
    // The document's File menu stands in for the frame's.
    QVERIFY(Items(TopMenu("File")).contains("&Save"));
    // A second document must not bring in its menus a second time.
    frmMain->MenuNewClick(nullptr);
    QCOMPARE(MenuTitles(), merged);

    Active()->MenuCloseClick(nullptr);
    FlushDeferredEvents();
    // One document is still open, so the merged menus have to stay. Only the last close below
    // brings the frame's own bar back.
    QCOMPARE(MenuTitles(), merged);
    Active()->MenuCloseClick(nullptr);
    FlushDeferredEvents();
    QCOMPARE(frmMain->MDIChildCount(), 0);
    QCOMPARE(MenuTitles(), frameMenus);
    QVERIFY(!Items(TopMenu("File")).contains("&Save"));
}

void TestDocumentWindow::windowList()
{
    const QStringList arrange = {"&Tile", "&Cascade", "&Arrange icons"};
    // Fetched once and used to the end, so the list has to be refilled in this same menu object
    // while windows come and go.
    QMenu* menu = TopMenu("Window");
    QVERIFY(menu);
    // The list is built when the menu is about to show. Emitting the signal has that done without
    // opening a popup, and it must be repeated after every change of windows.
    emit menu->aboutToShow();
    // Without documents there is no separator either.
    QCOMPARE(Items(menu), arrange);

    frmMain->MenuNewClick(nullptr);
    frmMain->MenuNewClick(nullptr);
    emit menu->aboutToShow();
    // The star marks the active window, here the newest. Entries for the others carry no "[ ]", so
    // Items also shows that they are not checkable.
    QCOMPARE(Items(menu), arrange + QStringList({"-", "&1 Untitled", "&2 Untitled*"}));

    const QString path = dir.filePath("index.asp");
    QVERIFY(WriteFile(path, ""));
    Open(path, 1);
    emit menu->aboutToShow();
    QCOMPARE(Items(menu), arrange + QStringList({"-", "&1 Untitled", "&2 Untitled", "&3 index*"}));

    Active()->MenuCloseClick(nullptr);
    FlushDeferredEvents();
    emit menu->aboutToShow();
    // With the active document closed, its entry goes and the mark passes to the second window.
    QCOMPARE(Items(menu), arrange + QStringList({"-", "&1 Untitled", "&2 Untitled*"}));
}

void TestDocumentWindow::windowPlaces_data()
{
    QTest::addColumn<QString>("arrange");
    // Each new window: stepped down from the last one, whole inside the client area.
    QTest::newRow("new windows") << QString();
    // One window dragged half out of the area first, so that scroll bars show.
    QTest::newRow("Tile") << QStringLiteral("Tile");
    QTest::newRow("Cascade") << QStringLiteral("Cascade");
}

void TestDocumentWindow::windowPlaces()
{
    QFETCH(QString, arrange);

    frmMain->Show();
    auto* area = qobject_cast<QMdiArea*>(widgets::FrameWindowOf(*frmMain)->centralWidget());
    QVERIFY(area);
    // Window positions are measured from the area's inner corner, hence the origin at 0,0. The
    // size comes from contentsRect, which does not shrink when scroll bars show, so windows
    // arranged to a smaller space would fail the checks below.
    const QRect room(QPoint(0, 0), area->contentsRect().size());
    std::vector<QWidget*> windows;
    for (int i = 0; i < 3; ++i) {
        frmMain->MenuNewClick(nullptr);
        // Taken straight after each New, while that document is the active one, so the vector is
        // in order of creation.
        windows.push_back(widgets::WindowOf(*Active()));
    }
    if (!arrange.isEmpty()) {
        windows[0]->move(room.width() / 2, room.height() / 2);
        // Lets the area react to the move, so that any scroll bars are up before the windows are
        // arranged.
        QCoreApplication::processEvents();
        if (arrange == "Tile")
            frmMain->MenuTileClick(nullptr);
        else
            frmMain->MenuCascadeClick(nullptr);
    }

    // The first two windows set the step, and the others are held to multiples of it.
    const QPoint step = windows[1]->pos() - windows[0]->pos();
    for (size_t i = 0; i < windows.size(); ++i) {
        const QRect place = windows[i]->geometry();
        QVERIFY2(room.contains(place), qPrintable(QString("window %1 at %2,%3 %4x%5 in %6x%7")
                                                      .arg(i)
                                                      .arg(place.x())
                                                      .arg(place.y())
                                                      .arg(place.width())
                                                      .arg(place.height())
                                                      .arg(room.width())
                                                      .arg(room.height())));
        // Three tiles lie one above the other over the full width. The height is a whole-number
        // division: a room 301 pixels high gives tiles of 100.
        if (arrange == "Tile") {
            QCOMPARE(place.width(), room.width());
            QCOMPARE(place.height(), room.height() / 3);
        } else {
            // The last check below works in steps. With a room 600 pixels high and steps of 20,
            // 600 / (3 * 20) is 10, so window 0 ends 10 steps or 200 pixels short of the right
            // edge, and window 2 ends 8 steps or 160 pixels short. All three are thus equally
            // wide.
            QCOMPARE(place.topLeft(), windows[0]->pos() + int(i) * step);
            // Comes before the next check because that one divides by step.y().
            QVERIFY(step.x() > 0 && step.x() == step.y());
            // As large as the steps leave room for.
            QCOMPARE(place.right(), room.right() - (room.height() / (3 * step.y()) - int(i)) * step.x());
        }
    }
}

void TestDocumentWindow::toolButtons()
{
    // The clipboard outlives a single test, and text left on it could turn the Paste button on.
    QApplication::clipboard()->clear();
    // Collects the names in the order of this list, so the expected lists below have to keep the
    // same order.
    const auto enabled = [] {
        QStringList on;
        for (TToolButton* b : {frmMain->NewButton, frmMain->OpenButton, frmMain->SaveButton, frmMain->PrintButton,
                               frmMain->CutButton, frmMain->CopyButton, frmMain->PasteButton, frmMain->UndoButton})
            if (b->Enabled())
                on << QString::fromStdString(b->Name);
        return on;
    };
    QCOMPARE(enabled(), QStringList({"NewButton", "OpenButton"}));

    frmMain->MenuNewClick(nullptr);
    // An empty document can be saved and printed, but it has no selection to cut or copy and no
    // edit to undo, and the clipboard is empty.
    QCOMPARE(enabled(), QStringList({"NewButton", "OpenButton", "SaveButton", "PrintButton"}));

    // Everything on: a selection, text on the clipboard, the editor entered.
    frmMain->MenuNewClick(nullptr);
    TfrmEdit* child = Active();
    child->Editor->SetSelTextBuf("some text");
    child->Editor->SelectAll();
    child->EditorEnter(nullptr);
    QApplication::clipboard()->setText("clip");
    // Run last, once the selection and the clipboard text are both there, so that the count below
    // is taken after the buttons had a chance to follow them.
    child->EditorSelectionChange(nullptr);
    // Eight is the whole list in the lambda.
    QCOMPARE(enabled().size(), 8);

    // Closing one of two keeps them.
    modal->Presses.push_back("&No");
    child->MenuCloseClick(nullptr);
    FlushDeferredEvents();
    QCOMPARE(frmMain->MDIChildCount(), 1);
    QVERIFY(enabled().contains("SaveButton"));
    QVERIFY(enabled().contains("PrintButton"));

    // This document was never edited, so it closes without a question and needs no queued press.
    Active()->MenuCloseClick(nullptr);
    FlushDeferredEvents();
    QCOMPARE(frmMain->MDIChildCount(), 0);
    QCOMPARE(enabled(), QStringList({"NewButton", "OpenButton"}));
    // Without documents there is no caret to report, so the first panel is empty and the second
    // shows a quote in place of a path.
    QCOMPARE(frmMain->StatusBar->Panels(0)->Text(), std::string());
    const std::string quote = frmMain->StatusBar->Panels(1)->Text();
    QVERIFY2(texts::IsQuote(quote), quote.c_str());
    // Leaves nothing behind for tests that run later in the same process.
    QApplication::clipboard()->clear();
}

// Panel 0 holds the longest caret text whole, and the bar a line of text, in the program's font
// at any size; where the specified 100 and 19 pixels hold them, they are kept.
void TestDocumentWindow::statusBarHoldsItsText_data()
{
    QTest::addColumn<int>("points"); // the program's font; 0: as it is
    QTest::newRow("the program's font") << 0;
    QTest::newRow("a small font") << 6;
    QTest::newRow("a large font") << 20;
}

void TestDocumentWindow::statusBarHoldsItsText()
{
    QFETCH(int, points);
    // Ends the program that init started, because the frame has to be built anew under the changed
    // font.
    EndProgram();
    // The font belongs to the QApplication, which all tests share, so it is kept here to be put
    // back.
    const QFont before = QApplication::font();
    QFont font = before;
    if (points > 0)
        font.setPointSize(points);
    QApplication::setFont(font);
    StartProgram();
    frmMain->Show();
    const QString text = QStringLiteral("Line 99999    Col 9999");
    frmMain->StatusBar->Panels(0)->SetText(text.toStdString());
    QStatusBar* bar = widgets::FrameWindowOf(*frmMain)->statusBar();
    auto* panel = bar->findChild<QLabel*>(QStringLiteral("StatusBar.Panel0"));
    QVERIFY(panel);
    // Lets the layout settle before widths and heights are read.
    QCoreApplication::processEvents();
    const QFontMetrics metrics = panel->fontMetrics();
    // A framed label sets its text in by half an 'x'.
    const int needed = metrics.horizontalAdvance(text) + metrics.horizontalAdvance(QLatin1Char('x')) / 2;
    // Put back ahead of the size checks, since a failing one returns at once and would leave the
    // changed font to later tests.
    QApplication::setFont(before);
    // Expected: whole. Buggy: cut at 100 pixels, in the column's number.
    QVERIFY2(panel->contentsRect().width() >= needed,
             qPrintable(QStringLiteral("%1 pixels for %2").arg(panel->contentsRect().width()).arg(needed)));
    QVERIFY(panel->contentsRect().height() >= metrics.height());
    QVERIFY(panel->geometry().bottom() < bar->height());
    // Only the small font is expected to fit the specified sizes, so exact numbers are checked for
    // it alone. For the others it is enough that the text fits.
    if (points == 6) {
        QCOMPARE(panel->width(), 100);
        QCOMPARE(bar->height(), 19 + 4);
    }
}

// The buttons that act on a document are disabled without one; their handlers still hold if
// one runs all the same (a click already queued when the last window closed).
void TestDocumentWindow::toolButtonsWithoutDocument()
{
    QCOMPARE(frmMain->MDIChildCount(), 0);
    // Each handler gets its own button as the sender, as a real click would pass it.
    frmMain->SaveButtonClick(frmMain->SaveButton);
    frmMain->PrintButtonClick(frmMain->PrintButton);
    frmMain->CutButtonClick(frmMain->CutButton);
    frmMain->CopyButtonClick(frmMain->CopyButton);
    frmMain->PasteButtonClick(frmMain->PasteButton);
    frmMain->UndoButtonClick(frmMain->UndoButton);
    // With no document to act on, the handlers show no message, open no file or print dialog, and
    // create no window.
    QCOMPARE(modal->Texts(), Strings{});
    QCOMPARE(modal->FileRequests.size(), size_t(0));
    QCOMPARE(modal->PrintRequests.size(), size_t(0));
    QCOMPARE(frmMain->MDIChildCount(), 0);
}

void TestDocumentWindow::exitAsksEachDocument_data()
{
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<QStringList>("asked"); // documents, in the order asked
    QTest::addColumn<bool>("terminated");
    QTest::addColumn<bool>("savedB");

    // The document opened last is asked first. A refusal ends the round at once, so a.txt is not
    // asked about at all.
    QTest::newRow("Cancel at the first: both kept") << QStringList{"Cancel"} << QStringList{"b.txt"} << false << false;
    QTest::newRow("No, then Cancel at the second: both kept")
        << QStringList{"&No", "Cancel"} << QStringList{"b.txt", "a.txt"} << false << false;
    // b.txt has a name, so Yes writes it without a Save dialog. It stays written, and its window
    // stays open, although the exit is then called off.
    QTest::newRow("Yes saves the first, Escape at the second: both kept")
        << QStringList{"&Yes", ""} << QStringList{"b.txt", "a.txt"} << false << true;
    QTest::newRow("No to both: program ends")
        << QStringList{"&No", "&No"} << QStringList{"b.txt", "a.txt"} << true << false;
}

void TestDocumentWindow::exitAsksEachDocument()
{
    QFETCH(QStringList, presses);
    QFETCH(QStringList, asked);
    QFETCH(bool, terminated);
    QFETCH(bool, savedB);
    // A row before this one may have ended the program, so this makes sure that the new start
    // cleared that state.
    QVERIFY(!Application->Terminated());

    QVERIFY(WriteFile(dir.filePath("a.txt"), "a"));
    QVERIFY(WriteFile(dir.filePath("b.txt"), "b"));
    TfrmEdit* a = Open(dir.filePath("a.txt"), 3);
    // Inserted at the start of the text, so the contents become "edited a" and, further down,
    // "edited b".
    a->Editor->SetSelTextBuf("edited ");
    TfrmEdit* b = Open(dir.filePath("b.txt"), 3);
    b->Editor->SetSelTextBuf("edited ");
    const std::weak_ptr<bool> aliveA = a->AliveToken(), aliveB = b->AliveToken();
    const std::weak_ptr<bool> aliveFrame = frmMain->AliveToken();

    // Presses are used up in the order they are queued, one for each question.
    for (const QString& p : presses)
        modal->Presses.push_back(p.toStdString());
    frmMain->MenuExitClick(nullptr);

    QCOMPARE(modal->Messages.size(), size_t(asked.size()));
    for (qsizetype i = 0; i < asked.size(); ++i)
        ExpectMessage(size_t(i), mtConfirmation, "Confirm", texts::SaveChanges(dir.filePath(asked[i]).toStdString()),
                      kYesNoCancel, 0, 2);
    QCOMPARE(Application->Terminated(), terminated);
    // No row answers Yes for a.txt, so its contents on disk never change.
    QCOMPARE(ReadFile(dir.filePath("a.txt")), QByteArray("a"));
    QCOMPARE(ReadFile(dir.filePath("b.txt")), QByteArray(savedB ? "edited b" : "b"));
    if (!terminated) {
        FlushDeferredEvents();
        // Flushed first, so a deletion already under way would show. No window closes before every
        // document has agreed: in the row with No and then Cancel, b.txt also stays.
        QVERIFY(!aliveA.expired() && !aliveB.expired());
        QCOMPARE(frmMain->MDIChildCount(), 2);
        QVERIFY(a->Editor->Modified());
        // b.txt counts as unmodified only where Yes saved it; after No it keeps its edits and its
        // mark.
        QCOMPARE(b->Editor->Modified(), !savedB);
        QCOMPARE(Active(), b);
        QVERIFY(!frmMain->Released());
    } else {
        FlushDeferredEvents();
        // Once all have agreed, the frame goes too, along with both documents. The pointers a and
        // b must not be used from here on.
        QVERIFY(aliveFrame.expired());
        QVERIFY(aliveA.expired() && aliveB.expired());
        // The frame is deleted by now, so the global is cleared before cleanup ends the program
        // and could reach through it.
        frmMain = nullptr;
    }
}

// Creates one QApplication for the whole run, while init and cleanup start and end the program
// inside it. That is why font, clipboard and current folder have to be put back by the tests
// themselves.
QTEST_MAIN(TestDocumentWindow)
#include "tst_document_window.moc"
