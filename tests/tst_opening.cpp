/*
 * Starts the editor with file arguments, or drops files on it, and checks which document windows
 * open, in what order and with which error messages. initTestCase builds one tree of files for the
 * whole run; each test or data row then gets a new ScriptedModal, starts the program through
 * startFrame and has it ended by cleanup. checkWindows compares the windows and the messages
 * gathered so far with what is expected. Paths are kept as bytes, because some names in the tree
 * are not UTF-8.
 */
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "platform/Application.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/Texts.h"
#include "testsupport/Widgets.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMainWindow>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace {
// Set in the copy of this program that runs as nobody (see unreadableFileStopsTheBatch).
const char* const kAsNobody = "TARVIK_TEST_AS_NOBODY";
// Serves as the group id as well as the user id.
constexpr uid_t kNobody = 65534;
// The path of a window that holds no file: a new one, or one whose file could not be opened.
const QByteArray kUntitled = QByteArray::fromStdString(texts::kUntitled);

bool makeFile(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    // close comes first in the condition so that the descriptor is released even after a failed or
    // short write.
    return ::close(fd) == 0 && written;
}

QByteArray CannotOpen(const QByteArray& path)
{
    return QByteArray::fromStdString(texts::CannotOpen(path.toStdString()));
}

std::vector<AnsiString> toStrings(const QByteArrayList& list)
{
    std::vector<AnsiString> strings;
    for (const QByteArray& s : list)
        strings.push_back(s.toStdString());
    return strings;
}
} // namespace

// Tree, under the temporary folder T (also the current folder):
//   a.txt, Sub/B.txt, -style, locked.txt (mode 000)
//   ddd.../fff....txt (a path longer than 254 characters)
//   names that are not UTF-8: caf\xE9.txt, d\xE9j\xE0/x.txt; and caf\xC3\xA9.txt in UTF-8
class TestOpening : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void commandLine_data();
    void commandLine();
    void unreadableFileStopsTheBatch();
    void dropFiles_data();
    void dropFiles();
    void dropEvent();
    void filesAreDroppedAsCopies_data();
    void filesAreDroppedAsCopies();
    void droppedNamesAreBytes_data();
    void droppedNamesAreBytes();

private:
    // The argument brings its own slash: t("/a.txt") is the full path of a.txt.
    QByteArray t(const char* rest) const { return m_root + rest; }
    void startFrame(const QByteArrayList& args);
    void checkWindows(const QByteArrayList& paths, const QByteArrayList& messages);

    // Optional so that the folder is made only after initTestCase has changed the user id. Made
    // along with the test object, it would belong to root and the copy running as nobody could not
    // write in it.
    std::optional<QTemporaryDir> m_dir;
    QByteArray m_root;
    QByteArray m_long;
    QString m_oldCurrent;
    // Made anew by init for each test function and data row, so messages do not carry over.
    std::optional<ScriptedModal> m_modal;
};

void TestOpening::initTestCase()
{
    // If one of these calls failed unnoticed, the copy would still be root, read locked.txt and
    // start yet another copy from the test.
    if (qEnvironmentVariableIsSet(kAsNobody)) {
        // Groups first: once the user id is dropped nothing else can be.
        QVERIFY(::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0);
    }
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    m_root = QFile::encodeName(m_dir->path());
    const std::string root = m_root.toStdString();
    QVERIFY(makeFile(root + "/a.txt", "alpha\n"));
    QCOMPARE(::mkdir((root + "/Sub").c_str(), 0755), 0);
    QVERIFY(makeFile(root + "/Sub/B.txt", "beta\n"));
    QVERIFY(makeFile(root + "/-style", "a file, not an option\n"));
    QVERIFY(makeFile(root + "/locked.txt", "secret\n"));
    // Mode 000 keeps out the file's own owner too, though not root.
    QCOMPARE(::chmod((root + "/locked.txt").c_str(), 0), 0);
    // The folder name has 120 characters and the file name 144, so with two slashes the path is
    // 266 characters beyond the root. Each name alone stays below the usual limit of 255 bytes.
    const std::string folder = root + "/" + std::string(120, 'd');
    QCOMPARE(::mkdir(folder.c_str(), 0755), 0);
    m_long = QByteArray::fromStdString(folder + "/" + std::string(140, 'f') + ".txt");
    QVERIFY(m_long.size() > 254);
    QVERIFY(makeFile(m_long.toStdString(), "long\n"));
    // This name and the next spell the same word in two encodings, but are two files. Their
    // different texts show which one was opened.
    QVERIFY(makeFile(root + "/caf\xE9.txt", "Latin-1 name\n"));
    QVERIFY(makeFile(root + "/caf\xC3\xA9.txt", "UTF-8 name\n"));
    QCOMPARE(::mkdir((root + "/d\xE9j\xE0").c_str(), 0755), 0);
    QVERIFY(makeFile(root + "/d\xE9j\xE0/x.txt", "in a Latin-1 folder\n"));

    // Relative arguments resolve against T.
    m_oldCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestOpening::cleanupTestCase() { QDir::setCurrent(m_oldCurrent); }

// The modal is there before the program starts and goes only after it has ended, so a box shown
// during the start is caught as well.
void TestOpening::init() { m_modal.emplace(); }

void TestOpening::cleanup()
{
    // Also runs after the root branch of unreadableFileStopsTheBatch, where no program was started
    // in this process.
    EndProgram();
    m_modal.reset();
}

void TestOpening::startFrame(const QByteArrayList& args)
{
    // An empty list starts the program with no document window, which the drop tests count on.
    StartProgram(toStrings(args));
    frmMain->Show();
}

// One document window per path, in order, the last one active; the messages shown meanwhile.
void TestOpening::checkWindows(const QByteArrayList& paths, const QByteArrayList& messages)
{
    QByteArrayList opened;
    // The cast is unchecked: each child window of the frame is taken to be a document.
    for (TForm* child : frmMain->MDIChildren())
        opened << QByteArray::fromStdString(static_cast<TfrmEdit*>(child)->PathName);
    QCOMPARE(opened, paths);
    const std::vector<TForm*> children = frmMain->MDIChildren();
    // With no windows the active child must be null; the test for empty also keeps back() off an
    // empty vector.
    QCOMPARE(frmMain->ActiveMDIChild(), children.empty() ? nullptr : children.back());

    QByteArrayList shown;
    for (const std::string& text : m_modal->Texts())
        shown << QByteArray::fromStdString(text);
    // Compares the whole list since init, so an extra, missing or reordered message fails as well.
    QCOMPARE(shown, messages);
}

void TestOpening::commandLine_data()
{
    QTest::addColumn<QByteArrayList>("args");
    // One entry per expected window, kUntitled where the file could not be opened.
    QTest::addColumn<QByteArrayList>("paths");
    QTest::addColumn<QByteArrayList>("messages");

    const QByteArrayList none;
    QTest::newRow("no arguments") << none << none << none;
    QTest::newRow("two files") << QByteArrayList{t("/a.txt"), t("/Sub/B.txt")}
                               << QByteArrayList{t("/a.txt"), t("/Sub/B.txt")} << none;
    QTest::newRow("wrong letter case") << QByteArrayList{t("/A.TXT"), t("/sub/b.txt")}
                                       << QByteArrayList{t("/a.txt"), t("/Sub/B.txt")} << none;
    // The message says Sub, not SUB: the folder's case is put right even though the file is
    // missing. The failed file keeps an untitled window between the other two.
    QTest::newRow("missing file, the rest still open")
        << QByteArrayList{t("/a.txt"), t("/SUB/gone.txt"), t("/Sub/B.txt")}
        << QByteArrayList{t("/a.txt"), kUntitled, t("/Sub/B.txt")} << QByteArrayList{CannotOpen(t("/Sub/gone.txt"))};
    // The first component of a relative path is used as given, so "sub" fails, while in
    // "Sub/b.TXT" the file name after it is corrected. The path stays relative.
    QTest::newRow("relative") << QByteArrayList{"sub/B.txt", "Sub/b.TXT"} << QByteArrayList{kUntitled, "Sub/B.txt"}
                              << QByteArrayList{CannotOpen("sub/B.txt")};
    // Arguments are the bytes the file system knows the file by, UTF-8 or not.
    QTest::newRow("names that are not UTF-8")
        << QByteArrayList{t("/caf\xE9.txt"), t("/d\xE9j\xE0/X.TXT"), t("/caf\xC3\xA9.txt")}
        << QByteArrayList{t("/caf\xE9.txt"), t("/d\xE9j\xE0/x.txt"), t("/caf\xC3\xA9.txt")} << none;
    QTest::newRow("-style is a file name") << QByteArrayList{"-style"} << QByteArrayList{"-style"} << none;
    // "//" starts a network path, which is not looked up: the wrong case stays.
    QTest::newRow("network path as given") << QByteArrayList{"/" + t("/A.TXT")} << QByteArrayList{kUntitled}
                                           << QByteArrayList{CannotOpen("/" + t("/A.TXT"))};
}

void TestOpening::commandLine()
{
    QFETCH(QByteArrayList, args);
    QFETCH(QByteArrayList, paths);
    QFETCH(QByteArrayList, messages);

    startFrame(args);
    checkWindows(paths, messages);
    // The quote comes last, over what the documents wrote there.
    const std::string panel = frmMain->StatusBar->Panels(1)->Text();
    QVERIFY2(texts::IsQuote(panel), panel.c_str());
    // Lets queued work run: nothing that comes late may write over the quote or change it.
    QCoreApplication::processEvents();
    QCOMPARE(frmMain->StatusBar->Panels(1)->Text(), panel);
}

void TestOpening::unreadableFileStopsTheBatch()
{
    // The copy has dropped root by the time it gets here, so it skips this branch and does not
    // start a further copy. A run by an ordinary user goes straight to the test as well.
    if (::geteuid() == 0) {
        // Root reads a file whatever its mode, so this runs again in a copy of the program
        // that drops to nobody before it makes its files.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only the presence of the variable is tested, not its value.
        env.insert(kAsNobody, "1");
        child.setProcessEnvironment(env);
        // Puts both output streams into the one text that is shown if the copy fails.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The argument limits the copy to this test function; initTestCase still runs before it
        // and makes a tree of its own.
        child.start(QCoreApplication::applicationFilePath(), {"unreadableFileStopsTheBatch"});
        QVERIFY(child.waitForFinished(-1));
        const QByteArray output = child.readAll();
        // A crash shows in the exit status, a failed check in a nonzero exit code.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        return;
    }

    // Unlike a missing file, after which the rest still open, an unreadable one is followed by
    // nothing. Hence a file on each side of it.
    startFrame({t("/a.txt"), t("/locked.txt"), t("/Sub/B.txt")});
    // The error ends the batch: the window stays, untitled, and B.txt is not opened.
    checkWindows({t("/a.txt"), kUntitled},
                 {QByteArray::fromStdString(texts::CannotOpenFile(t("/locked.txt").toStdString()) + ".")});
    QCOMPARE(m_modal->Messages.front().Type, mtError);
    QCOMPARE(m_modal->Messages.front().Caption, std::string("Tarvik"));
    QCOMPARE(frmMain->MDIChildren().back()->Caption(), kUntitled.toStdString());
    // A completed start ends by writing the quote; the error leaves before that step.
    QVERIFY(!texts::IsQuote(frmMain->StatusBar->Panels(1)->Text()));
}

void TestOpening::dropFiles_data()
{
    QTest::addColumn<QByteArrayList>("items");
    QTest::addColumn<QByteArrayList>("paths");
    QTest::addColumn<QByteArrayList>("messages");

    const QByteArrayList none;
    QTest::newRow("nothing") << none << none << none;
    QTest::newRow("three files") << QByteArrayList{t("/a.txt"), t("/Sub/B.txt"), t("/-style")}
                                 << QByteArrayList{t("/a.txt"), t("/Sub/B.txt"), t("/-style")} << none;
    QTest::newRow("path longer than 254") << QByteArrayList{m_long} << QByteArrayList{m_long} << none;
    // An address that is not a local file is treated like a missing one: an untitled window, a
    // message naming it as given, and the next item still opens.
    QTest::newRow("not a local file") << QByteArrayList{"http://example.com/x.htm", t("/a.txt")}
                                      << QByteArrayList{kUntitled, t("/a.txt")}
                                      << QByteArrayList{CannotOpen("http://example.com/x.htm")};
}

void TestOpening::dropFiles()
{
    QFETCH(QByteArrayList, items);
    QFETCH(QByteArrayList, paths);
    QFETCH(QByteArrayList, messages);

    startFrame({});
    // Hands over the list directly, without Qt's drag events; dropEvent covers the way through
    // those.
    frmMain->WMDropFiles(toStrings(items));
    checkWindows(paths, messages);
}

void TestOpening::dropEvent()
{
    startFrame({});
    QMainWindow* frame = widgets::FrameWindowOf(*frmMain);
    QVERIFY(frame && frame->isVisible());

    QMimeData mime;
    // A web address between two local files shows that the order is kept and that one failure does
    // not stop the rest.
    mime.setUrls({QUrl::fromLocalFile(QFile::decodeName(t("/a.txt"))), QUrl("http://example.com/x.htm"),
                  QUrl::fromLocalFile(QFile::decodeName(m_long))});
    // The events are sent by hand, so the test keeps the order of a real drag itself: enter, then
    // drop.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &drop);
    checkWindows({t("/a.txt"), kUntitled, m_long}, {CannotOpen("http://example.com/x.htm")});
}

// Shift proposes a move: a source told its files were moved may delete them, so the drop is a
// copy wherever it lands.
void TestOpening::filesAreDroppedAsCopies_data()
{
    QTest::addColumn<bool>("onDocument");
    QTest::newRow("on the frame") << false;
    QTest::newRow("on a document") << true;
}

void TestOpening::filesAreDroppedAsCopies()
{
    QFETCH(bool, onDocument);
    startFrame({});
    // This window must stay as it is: the drop opens a second one beside it and does not load into
    // it.
    if (onDocument)
        frmMain->MenuNewClick(nullptr);
    const QByteArrayList opened = onDocument ? QByteArrayList{kUntitled, t("/a.txt")} : QByteArrayList{t("/a.txt")};
    // On a document the events go to the editor's own surface, not to the frame around it.
    QWidget* target = onDocument ? widgets::EditorSurfaceOf(*frmMain->ActiveDocument()->Editor)
                                 : static_cast<QWidget*>(widgets::FrameWindowOf(*frmMain));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QFile::decodeName(t("/a.txt")))});
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(QPoint(10, 10), offered, &mime, Qt::LeftButton, Qt::ShiftModifier);
    // Checks the premise: with both actions offered, Shift has to propose a move, or the checks
    // for a copy below would prove nothing.
    QCOMPARE(enter.proposedAction(), Qt::MoveAction);
    QCoreApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    // Expected: copied. Buggy: the proposed move taken.
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    // Each move event carries its own action, again starting from the proposed move, so the copy
    // has to be chosen anew.
    if (onDocument) {
        QDragMoveEvent move(QPoint(12, 12), offered, &mime, Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(target, &move);
        QVERIFY(move.isAccepted());
        QCOMPARE(move.dropAction(), Qt::CopyAction);
    }
    QDropEvent drop(QPointF(12, 12), offered, &mime, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    checkWindows(opened, {});

    // What offers only a move is not taken.
    QDropEvent moveOnly(QPointF(12, 12), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &moveOnly);
    QVERIFY(!moveOnly.isAccepted());
    // Refusing the event is not enough; no further window may have opened either.
    checkWindows(opened, {});
}

// A dropped file's URL stands for the bytes of its name: each %XX is one byte, whether or not
// the bytes are UTF-8.
void TestOpening::droppedNamesAreBytes_data()
{
    QTest::addColumn<QByteArray>("uri");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("text");
    // The root is encoded once and the rows append their escapes by hand, because a QString name
    // cannot carry a lone byte such as E9.
    const QByteArray root = QUrl::fromLocalFile(QFile::decodeName(m_root)).toEncoded();
    // Expected: the file named by byte E9. Buggy: that byte became U+FFFD, and so the file
    // named by its UTF-8 (EF BF BD) was looked for.
    QTest::newRow("Latin-1 name") << root + "/caf%E9.txt" << t("/caf\xE9.txt") << QByteArray("Latin-1 name\r\n");
    // makeFile wrote LF, but the editor holds the line break as CR LF.
    QTest::newRow("UTF-8 name") << root + "/caf%C3%A9.txt" << t("/caf\xC3\xA9.txt") << QByteArray("UTF-8 name\r\n");
    QTest::newRow("Latin-1 folder") << root + "/d%E9j%E0/x.txt" << t("/d\xE9j\xE0/x.txt")
                                    << QByteArray("in a Latin-1 folder\r\n");
    // The decoded blank must stay: "Sub " is not Sub, and no such folder exists. The empty text
    // marks a row that expects a failure.
    QTest::newRow("blank, written as %20") << root + "/Sub%20/B.txt" << t("/Sub /B.txt") << QByteArray();
}

void TestOpening::droppedNamesAreBytes()
{
    QFETCH(QByteArray, uri);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, text);
    startFrame({});
    QMimeData mime;
    // Sets the raw list that a file manager would send, one address per line ended by CR LF, so
    // the escapes arrive exactly as written.
    mime.setData("text/uri-list", uri + "\r\n");
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widgets::FrameWindowOf(*frmMain), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widgets::FrameWindowOf(*frmMain), &drop);
    // For a row that fails, the message has to name the decoded path, blank included, and the
    // window is untitled.
    const QByteArrayList messages = text.isEmpty() ? QByteArrayList{CannotOpen(path)} : QByteArrayList{};
    checkWindows({text.isEmpty() ? kUntitled : path}, messages);
    TfrmEdit* child = frmMain->ActiveDocument();
    QVERIFY(child);
    // In a failed row this checks that the untitled window is empty.
    QCOMPARE(QByteArray::fromStdString(child->Editor->GetTextBuf()), text);
}

// Creates a full QApplication, which the frame and the editor widgets need.
QTEST_MAIN(TestOpening)
#include "tst_opening.moc"
