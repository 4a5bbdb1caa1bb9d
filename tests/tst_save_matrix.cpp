// Save and Save as from a document window with unsaved edits, against everything that can go
// wrong on disk: afterwards the file holds its old bytes and mode, or the new ones in full,
// nothing else is left in the folder, and a failed save leaves the edits to be saved again.
#include "forms/MDIEdit.h"
#include "forms/MDIFrame.h"
#include "platform/Application.h"
#include "platform/TextFile.h"
#include "testsupport/Files.h"
#include "testsupport/Nobody.h"
#include "testsupport/Program.h"
#include "testsupport/ScriptedModal.h"
#include "testsupport/Texts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The small file system: 16 pages.
constexpr int kDiskSize = 64 * 1024;

// Text lines with CR LF breaks, exactly size bytes: the form in which a save writes them.
QByteArray Lines(const char* word, qsizetype size)
{
    QByteArray bytes;
    for (int n = 0; bytes.size() < size; ++n)
        bytes += word + QByteArray(" line ") + QByteArray::number(n) + "\r\n";
    bytes.truncate(size);
    // A cut CR LF would be read back as a whole one.
    if (bytes.endsWith('\r'))
        bytes.back() = '.';
    return bytes;
}

bool GiveAway(const QString& path) { return ::GiveAway(Native(path).constData()); }

} // namespace

class TestSaveMatrix : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void matrix_data();
    void matrix();
    void killedWhileWriting();
    void otherProgram_data();
    void otherProgram();

private:
    std::unique_ptr<ScriptedModal> modal;
    std::unique_ptr<QTemporaryDir> dir;
    QString mounted;
    mode_t umaskBefore = 0;

    TfrmEdit* Open(const QString& path);
    // The small file system at folder: its own tmpfs, or else a file-size limit for the saving
    // process (then nothing tells a file that fits alone from one that fits beside another).
    bool MountSmallDisk(const QString& folder);
    // Why a small ext2 (a file system without fallocate) cannot be mounted at folder, or "".
    QString MountSmallExt2(const QString& folder);
};

void TestSaveMatrix::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    QCOMPARE(::chmod(Native(dir->path()).constData(), 0755), 0);
    umaskBefore = ::umask(022);
    modal = std::make_unique<ScriptedModal>();
    StartProgram();
}

void TestSaveMatrix::cleanup()
{
    EndProgram();
    modal.reset();
    if (!mounted.isEmpty())
        ::umount2(Native(mounted).constData(), MNT_DETACH);
    mounted.clear();
    ::umask(umaskBefore);
    for (const QString& sub : Listing(dir->path()))
        ::chmod(Native(dir->filePath(sub)).constData(), 0755);
    dir.reset();
}

TfrmEdit* TestSaveMatrix::Open(const QString& path)
{
    modal->Files.push_back({true, path.toStdString(), 4});
    frmMain->MenuOpenClick(nullptr);
    TfrmEdit* child = frmMain->ActiveDocument();
    return child && child->PathName == path.toStdString() ? child : nullptr;
}

bool TestSaveMatrix::MountSmallDisk(const QString& folder)
{
    const QByteArray options = "size=" + QByteArray::number(kDiskSize) +
                               ",mode=0755,uid=" + QByteArray::number(kNobody) + ",gid=" + QByteArray::number(kNobody);
    if (::mount("tmpfs", Native(folder).constData(), "tmpfs", 0, options.constData()) != 0) {
        qWarning("no tmpfs of our own (%s): a file-size limit stands in for the full disk", std::strerror(errno));
        return false;
    }
    mounted = folder;
    return true;
}

QString TestSaveMatrix::MountSmallExt2(const QString& folder)
{
    // 96 KiB of image leave about 73 KiB for files.
    const QString why = MountExt2(dir->filePath("disk.img"), folder, 96 * 1024);
    if (why.isEmpty())
        mounted = folder;
    return why;
}

void TestSaveMatrix::matrix_data()
{
    QTest::addColumn<bool>("saveAs");    // else Save of the file the window was opened from
    QTest::addColumn<QString>("target"); // in the test's folder; "link.txt" is a link to doc.txt
    QTest::addColumn<int>("fileMode");   // of doc.txt; -1: there is none
    QTest::addColumn<int>("folderMode");
    // "": the ordinary one; "small": 64 KiB of its own; "limit": a 64 KiB file-size limit;
    // "ext2": about 73 KiB of a file system that cannot reserve room by fallocate
    QTest::addColumn<QString>("disk");
    QTest::addColumn<int>("oldSize");
    QTest::addColumn<int>("newSize");
    QTest::addColumn<QString>("error"); // "": saved; else the error box's text, %1 the path

    const QString create = QString::fromStdString(texts::CannotCreateFile("%1") + ".");
    const QString write = QString::fromStdString(texts::kFailedToSave + ".");
    // The disk fills up while the new text goes out.
    QTest::newRow("Save, full disk") << false << "doc.txt" << 0644 << 0755 << "small" << 1000 << 100'000 << write;
    QTest::newRow("Save as a new file, full disk")
        << true << "doc.txt" << -1 << 0755 << "small" << 0 << 100'000 << write;
    QTest::newRow("Save as over a file, full disk")
        << true << "doc.txt" << 0640 << 0755 << "small" << 1000 << 100'000 << write;
    // The new text goes beside the old until it is complete, so it must fit beside it.
    QTest::newRow("Save, room only in place of the old")
        << false << "doc.txt" << 0644 << 0755 << "small" << 40'000 << 30'000 << write;
    QTest::newRow("Save, room beside the old") << false << "doc.txt" << 0644 << 0755 << "small" << 1000 << 30'000 << "";
    // Expected: the file saved in place keeps its old bytes when the new ones do not fit.
    // Buggy: it was cut to the part of the new text that fitted.
    QTest::newRow("Save in place in a read-only folder, full disk")
        << false << "doc.txt" << 0644 << 0555 << "small" << 1000 << 100'000 << write;
    QTest::newRow("Save in place in a read-only folder, file-size limit")
        << false << "doc.txt" << 0644 << 0555 << "limit" << 1000 << 100'000 << write;
    // Expected: the old bytes kept. Buggy: the file was cut to what fitted, room being taken
    // only where fallocate works.
    QTest::newRow("Save in place in a read-only folder, full disk without fallocate")
        << false << "doc.txt" << 0644 << 0555 << "ext2" << 1000 << 100'000 << write;
    // A file it may write but not read cannot be put back: only the room taken first guards it.
    QTest::newRow("Save in place of a write-only file, full disk without fallocate")
        << false << "doc.txt" << 0200 << 0555 << "ext2" << 1000 << 100'000 << write;
    // Expected: saved. Buggy: refused wherever fallocate is missing.
    QTest::newRow("Save in place in a read-only folder, room without fallocate")
        << false << "doc.txt" << 0644 << 0555 << "ext2" << 1000 << 30'000 << "";
    // Permissions, as an ordinary user meets them.
    QTest::newRow("Save as over a read-only file") << true << "doc.txt" << 0444 << 0755 << "" << 100 << 200 << create;
    QTest::newRow("Save, read-only file in a read-only folder")
        << false << "doc.txt" << 0444 << 0555 << "" << 100 << 200 << create;
    QTest::newRow("Save, writable file in a read-only folder: in place")
        << false << "doc.txt" << 0644 << 0555 << "" << 100 << 200 << "";
    QTest::newRow("Save as a new file in a read-only folder")
        << true << "doc.txt" << -1 << 0555 << "" << 0 << 200 << create;
    QTest::newRow("Save as into a missing folder")
        << true << "missing/doc.txt" << -1 << 0755 << "" << 0 << 200 << create;
    // Links and modes are kept.
    QTest::newRow("Save through a symbolic link") << false << "link.txt" << 0640 << 0755 << "" << 100 << 200 << "";
    QTest::newRow("Save as over a symbolic link") << true << "link.txt" << 0640 << 0755 << "" << 100 << 200 << "";
    // Expected: the overwrite question. Buggy: a link to nothing was taken for a free name.
    QTest::newRow("Save as over a dangling symbolic link") << true << "link.txt" << -1 << 0755 << "" << 0 << 200 << "";
    QTest::newRow("Save, mode 0600") << false << "doc.txt" << 0600 << 0755 << "" << 100 << 200 << "";
    QTest::newRow("Save, mode 0640") << false << "doc.txt" << 0640 << 0755 << "" << 100 << 200 << "";
    QTest::newRow("Save as over a 0600 file") << true << "doc.txt" << 0600 << 0755 << "" << 100 << 200 << "";
    QTest::newRow("Save as a new file: 0644") << true << "doc.txt" << -1 << 0755 << "" << 0 << 200 << "";
}

void TestSaveMatrix::matrix()
{
    QFETCH(bool, saveAs);
    QFETCH(QString, target);
    QFETCH(int, fileMode);
    QFETCH(int, folderMode);
    QFETCH(QString, disk);
    QFETCH(int, oldSize);
    QFETCH(int, newSize);
    QFETCH(QString, error);

    const QString folder = dir->filePath("folder");
    QVERIFY(QDir().mkpath(folder));
    bool sizeLimit = disk == "limit";
    if (disk == "ext2") {
        const QString why = MountSmallExt2(folder);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
    }
    if (disk == "small" && !MountSmallDisk(folder)) {
        if (QTest::currentDataTag() == QByteArray("Save, room only in place of the old"))
            QSKIP("a file-size limit cannot tell room beside the old file from room in its place: "
                  "this needs a tmpfs of its own, and mount failed");
        sizeLimit = true;
    }
    QVERIFY(GiveAway(folder));

    const QString doc = folder + "/doc.txt";
    const QString path = folder + "/" + target;
    const QByteArray old = Lines("old", oldSize);
    QStringList expectedListing;
    if (fileMode >= 0) {
        QVERIFY(WriteFile(doc, old));
        QVERIFY(GiveAway(doc));
        QCOMPARE(::chmod(Native(doc).constData(), mode_t(fileMode)), 0);
        expectedListing << "doc.txt";
    }
    const bool link = target == "link.txt";
    if (link) {
        QCOMPARE(::symlink("doc.txt", Native(path).constData()), 0);
        QVERIFY(GiveAway(path));
        expectedListing << "link.txt";
    }

    // The document: the file itself, or another that is then saved as the target.
    const QString source = saveAs ? dir->filePath("source.txt") : path;
    if (saveAs)
        QVERIFY(WriteFile(source, "source\r\n"));
    TfrmEdit* child = Open(source);
    QVERIFY(child);
    const QByteArray edited = Lines("new", newSize);
    child->Editor->SelectAll();
    child->Editor->SetSelTextBuf(edited.toStdString());
    QVERIFY(child->Editor->Modified());
    QCOMPARE(::chmod(Native(folder).constData(), mode_t(folderMode)), 0);
    modal->Messages.clear();

    const bool overwrite = saveAs && (fileMode >= 0 || link);
    const std::string got = AsNobody(
        [&] {
            if (saveAs) {
                modal->Files.push_back({true, path.toStdString(), 4});
                if (overwrite)
                    modal->Presses.push_back("&Yes");
                child->MenuSaveAs->Click();
            } else {
                child->MenuSave->Click();
            }
            std::string report;
            for (const ShownMessage& m : modal->Messages)
                report += m.Caption + ": " + m.Text + "\n";
            report += child->Editor->Modified() ? "modified" : "not modified";
            return report;
        },
        [&] {
            if (sizeLimit) {
                const rlimit limit{kDiskSize, kDiskSize};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                std::signal(SIGXFSZ, SIG_IGN);
            }
        });
    std::string expected;
    if (overwrite)
        expected += "Confirm: " + texts::OverwriteQuestion(path.toStdString()) + "\n";
    if (!error.isEmpty())
        expected += "Tarvik: " + error.arg(path).toStdString() + "\n";
    expected += error.isEmpty() ? "not modified" : "modified";
    QCOMPARE(QByteArray::fromStdString(got), QByteArray::fromStdString(expected));

    ::chmod(Native(folder).constData(), 0755);
    const bool saved = error.isEmpty();
    if (saved && fileMode < 0)
        expectedListing << "doc.txt";
    if (target.startsWith("missing/"))
        QVERIFY(!QFileInfo::exists(folder + "/missing"));
    expectedListing.sort();
    QCOMPARE(Listing(folder), expectedListing);
    QCOMPARE(ReadFile(doc), saved ? edited : fileMode >= 0 ? old : QByteArray("<missing>"));
    if (fileMode >= 0)
        QCOMPARE(ModeOf(doc), fileMode);
    else if (saved)
        QCOMPARE(ModeOf(doc), 0644);
    if (link) {
        char held[256] = {};
        QVERIFY(::readlink(Native(path).constData(), held, sizeof held - 1) > 0);
        QCOMPARE(QByteArray(held), QByteArray("doc.txt"));
    }
}

// Another program changes the file between the window's load and its Save: a change is asked
// about before it is written over, and a No keeps it and the edits; a deleted file is made again.
void TestSaveMatrix::otherProgram_data()
{
    QTest::addColumn<QString>("change"); // what the other program does to doc.txt
    QTest::addColumn<QString>("answer"); // to the question, if it comes
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QByteArray>("after"); // doc.txt after the Save; "edited": the window's text

    // Expected: the question first. Buggy: the other program's bytes were written over unasked.
    QTest::newRow("wrote it, Yes") << "write"
                                   << "&Yes" << true << QByteArray("edited");
    QTest::newRow("wrote it, No") << "write"
                                  << "&No" << true << QByteArray("other's");
    QTest::newRow("wrote it, Cancel") << "write"
                                      << "Cancel" << true << QByteArray("other's");
    QTest::newRow("wrote as many bytes, No") << "same size"
                                             << "&No" << true << QByteArray("odd");
    QTest::newRow("put another file in its place, No") << "replace"
                                                       << "&No" << true << QByteArray("other's");
    QTest::newRow("put another file in its place, Yes") << "replace"
                                                        << "&Yes" << true << QByteArray("edited");
    // Expected: the question names the file the link leads to, and No leaves it alone. Buggy: the
    // document was written into the link's target unasked.
    QTest::newRow("put a link to another file in its place, No") << "link"
                                                                 << "&No" << true << QByteArray("other's");
    QTest::newRow("put a link to another file in its place, Yes") << "link"
                                                                  << "&Yes" << true << QByteArray("edited");
    QTest::newRow("deleted it") << "delete"
                                << "" << false << QByteArray("edited");
    QTest::newRow("left it alone") << ""
                                   << "" << false << QByteArray("edited");
}

void TestSaveMatrix::otherProgram()
{
    QFETCH(QString, change);
    QFETCH(QString, answer);
    QFETCH(bool, asked);
    QFETCH(QByteArray, after);

    const QString doc = dir->filePath("doc.txt");
    QVERIFY(WriteFile(doc, "old"));
    TfrmEdit* child = Open(doc);
    QVERIFY(child);
    child->Editor->SelectAll();
    child->Editor->SetSelTextBuf("edited");
    const QByteArray path = Native(doc);
    if (change == "write") {
        QVERIFY(WriteFile(doc, "other's"));
    } else if (change == "same size") {
        // Only the time of the change tells; the clock's tick may not have moved on since the
        // load, so the other program's write is dated a second later.
        struct stat info {};
        QCOMPARE(::stat(path.constData(), &info), 0);
        const timespec times[2] = {info.st_atim, {info.st_mtim.tv_sec + 1, info.st_mtim.tv_nsec}};
        QVERIFY(WriteFile(doc, "odd") && ::utimensat(AT_FDCWD, path.constData(), times, 0) == 0);
    } else if (change == "replace") {
        QVERIFY(WriteFile(doc + ".new", "other's"));
        QCOMPARE(::rename(Native(doc + ".new").constData(), path.constData()), 0);
    } else if (change == "link") {
        QVERIFY(WriteFile(dir->filePath("other.txt"), "other's"));
        QCOMPARE(::unlink(path.constData()), 0);
        QCOMPARE(::symlink("other.txt", path.constData()), 0);
    } else if (change == "delete") {
        QCOMPARE(::unlink(path.constData()), 0);
    }
    if (!answer.isEmpty())
        modal->Presses.push_back(answer.toStdString());
    child->MenuSave->Click();

    const QString leadsTo = change == "link" ? dir->filePath("other.txt") : doc;
    const std::vector<std::string> question = {leadsTo.toStdString() +
                                               " has been changed by another program. Save over its changes?"};
    QCOMPARE(modal->Texts(), asked ? question : std::vector<std::string>{});
    QCOMPARE(ReadFile(doc), after);
    QCOMPARE(child->Editor->Modified(), after != "edited");
    QCOMPARE(Listing(dir->path()), change == "link" ? QStringList({"doc.txt", "other.txt"}) : QStringList({"doc.txt"}));
    if (change == "link")
        QVERIFY(QFileInfo(doc).isSymLink());
}

// Bytes the process has written so far into an open file in folder that has no name yet; -1
// while it has none open.
static qint64 UnnamedBytesWritten(pid_t pid, const QString& folder)
{
    const QString fds = QString("/proc/%1/fd").arg(pid);
    for (const QString& fd :
         QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        char held[4096] = {};
        const QByteArray link = Native(fds + "/" + fd);
        if (::readlink(link.constData(), held, sizeof held - 1) <= 0)
            continue;
        const QString target = QString::fromLocal8Bit(held);
        struct stat info {};
        if (target.startsWith(folder + "/") && target.endsWith("(deleted)") && ::stat(link.constData(), &info) == 0)
            return info.st_size;
    }
    return -1;
}

// The process dies in the middle of writing a 100 MB document: the file keeps its old bytes and
// mode, and nothing is left beside it, since the bytes were going to a file without a name.
// Expected: only doc.txt in the folder. Buggy: a partly written .doc.txt.XXXXXX stayed behind.
void TestSaveMatrix::killedWhileWriting()
{
    const QString folder = dir->filePath("folder");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/doc.txt";
    const QByteArray old = Lines("old", 1000);
    QVERIFY(WriteFile(path, old));
    QCOMPARE(::chmod(Native(path).constData(), 0640), 0);
    const std::string bytes = Lines("new", 100 * 1024 * 1024).toStdString();

    qint64 written = -1;
    for (int attempt = 0; attempt < 5 && written < 0; ++attempt) {
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            try {
                WriteWholeFile(path.toStdString(), bytes);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        for (;;) {
            const qint64 size = UnnamedBytesWritten(pid, QFileInfo(folder).canonicalFilePath());
            if (size > 0 && size < qint64(bytes.size())) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                written = size;
                break;
            }
            if (::waitpid(pid, &status, WNOHANG) == pid)
                break; // done before it was seen: try again
        }
        if (written < 0) {
            // Caught too late: start again from the old file alone.
            for (const QString& name : Listing(folder))
                if (name != "doc.txt")
                    QVERIFY(QFile::remove(folder + "/" + name));
            QVERIFY(WriteFile(path, old));
            QCOMPARE(::chmod(Native(path).constData(), 0640), 0);
        }
    }
    QVERIFY2(written > 0, "the save was never caught part way");
    qInfo("killed with %lld of %zu bytes written", written, bytes.size());

    QCOMPARE(ReadFile(path), old);
    QCOMPARE(ModeOf(path), 0640);
    QCOMPARE(Listing(folder), QStringList({"doc.txt"}));

    // The next save, from a window, of the file the dead process was saving.
    TfrmEdit* child = Open(path);
    QVERIFY(child);
    QVERIFY(child->Editor->GetTextBuf() == old.toStdString());
    child->Editor->SetSelStart(0);
    child->Editor->SetSelTextBuf("again ");
    child->MenuSave->Click();
    QCOMPARE(modal->Texts(), std::vector<std::string>{});
    QVERIFY(!child->Editor->Modified());
    QCOMPARE(ReadFile(path), "again " + old);
    QCOMPARE(ModeOf(path), 0640);
    QCOMPARE(Listing(folder), QStringList({"doc.txt"}));
}

QTEST_MAIN(TestSaveMatrix)
#include "tst_save_matrix.moc"
