/*
 * Provokes failing and awkward saves on real files and checks what is left on disk. A test builds
 * its files in a fresh temporary folder, saves through WriteWholeFile or the editor window, then
 * compares the report, contents, mode and folder listing with the data row. Saves that depend on
 * ownership or permission bits run through AsNobody or InChild, which hand their outcome back as
 * text, so checks stay in the test function. The listing comes last in many tests because it would
 * reveal a leftover temporary file.
 */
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

#include <csignal>
#include <cstring>
#include <functional>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// What a save did, as one line: "saved" or the exception's class and text.
std::string Save(const QString& path, const std::string& bytes)
{
    // The two specific classes stand ahead of std::exception because the first matching handler
    // wins; the prefix then tells a failed create from a failed write.
    try {
        WriteWholeFile(path.toStdString(), bytes);
        return "saved";
    } catch (const EFCreateError& e) {
        return std::string("EFCreateError: ") + e.what();
    } catch (const EWriteError& e) {
        return std::string("EWriteError: ") + e.what();
    } catch (const std::exception& e) {
        return std::string("exception: ") + e.what();
    }
}

// Whether the user the saves run as is the ordinary kind that permission bits stop.
bool RunAsRoot() { return ::geteuid() == 0; }

// The leading :: picks the global function. Unqualified, the name would find this wrapper again,
// convert the char pointer back to a QString and recurse without end.
bool GiveAway(const QString& path) { return ::GiveAway(Native(path).constData()); }

} // namespace

// Qt Test runs the private slots in declared order and calls a slot once per row of its _data
// partner. init() and cleanup() surround every such row, so rows share no files.
class TestSaveFailures : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void failureHalfWay_data();
    void failureHalfWay();
    void permissions_data();
    void permissions();
    void cannotCreate_data();
    void cannotCreate();
    void longestNames_data();
    void longestNames();
    void symbolicLinks_data();
    void symbolicLinks();
    void modesKept_data();
    void modesKept();
    void ownerKept();
    void fileKeptWhole_data();
    void fileKeptWhole();
    void longestPath_data();
    void longestPath();
    void unsyncableFile();
    void withoutProc();
    void windowKeepsEdits_data();
    void windowKeepsEdits();

private:
    // Lives from before StartProgram() until after EndProgram(), so the program has it for its
    // whole run.
    std::unique_ptr<ScriptedModal> modal;
    // Owns the test folder; resetting it deletes the folder and its contents.
    std::unique_ptr<QTemporaryDir> dir;
    // Mount point that cleanup() has to detach; empty when the row mounted nothing.
    QString mounted;
};

void TestSaveFailures::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    // The child that runs as nobody has to reach the folder.
    QCOMPARE(::chmod(Native(dir->path()).constData(), 0755), 0);
    modal = std::make_unique<ScriptedModal>();
    StartProgram();
}

void TestSaveFailures::cleanup()
{
    // Teardown mirrors init(): the program ends while its scripted dialogs still exist, and the
    // folder goes last.
    EndProgram();
    modal.reset();
    // cleanup() also runs after a failed check has returned early from the test, so the mount is
    // undone here and not in the test. It must precede the folder's removal, since a mount point
    // cannot be deleted. MNT_DETACH works even if something still holds the file system open.
    if (!mounted.isEmpty())
        ::umount2(Native(mounted).constData(), MNT_DETACH);
    // The same test object serves the next row, which must not try to unmount this path again.
    mounted.clear();
    // Folders made read-only for a case must be removable again.
    for (const QString& sub : Listing(dir->path()))
        ::chmod(Native(dir->filePath(sub)).constData(), 0755);
    dir.reset();
}

void TestSaveFailures::failureHalfWay_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("payload");
    QTest::addColumn<QByteArray>("report");

    // 64 * 1024 is 65,536 bytes and has to equal the limit set in failureHalfWay(). A payload of
    // 65,537 then fails on its last byte, while 65,536 just fits.
    const int limit = 64 * 1024;
    QTest::newRow("old file, 1 MiB against a 64 KiB limit")
        << true << 1024 * 1024 << QByteArray::fromStdString("EWriteError: " + texts::kFailedToSave);
    QTest::newRow("old file, one byte over the limit")
        << true << limit + 1 << QByteArray::fromStdString("EWriteError: " + texts::kFailedToSave);
    QTest::newRow("new file, 1 MiB against a 64 KiB limit")
        << false << 1024 * 1024 << QByteArray::fromStdString("EWriteError: " + texts::kFailedToSave);
    QTest::newRow("old file, within the limit: saved") << true << limit << QByteArray("saved");
}

// The disk fills up (a file-size limit stands in for it) while the new contents go out.
void TestSaveFailures::failureHalfWay()
{
    QFETCH(bool, exists);
    QFETCH(int, payload);
    QFETCH(QByteArray, report);

    const QString path = dir->filePath("doc.txt");
    // Old and new contents use different letters and lengths, so a truncated, mixed or
    // half-written file cannot pass for the old one.
    const QByteArray old(1000, 'o');
    if (exists) {
        QVERIFY(WriteFile(path, old));
        QCOMPARE(::chmod(Native(path).constData(), 0640), 0);
        QVERIFY(GiveAway(path));
    }
    // The folder changes hands too, because creating or renaming an entry needs write permission
    // on the folder, not on the file.
    QVERIFY(GiveAway(dir->path()));

    const std::string bytes(size_t(payload), 'n');
    // SIGXFSZ keeps its default action: a limit must fail the save, not end the program.
    const std::string got = AsNobody([&] { return Save(path, bytes); },
                                     [] {
                                         // Soft and hard limit are equal, so a process without
                                         // privileges cannot raise the soft one again. The limit
                                         // applies to file size, so small writes elsewhere still
                                         // work.
                                         const rlimit limit{64 * 1024, 64 * 1024};
                                         ::setrlimit(RLIMIT_FSIZE, &limit);
                                     });
    QCOMPARE(QByteArray::fromStdString(got), report);

    // The expected report also selects the expected disk state: new bytes after a save, the old
    // 1000 bytes after a failure on an existing file, and no file after a failure on a new one.
    const bool saved = report == "saved";
    if (saved)
        QCOMPARE(ReadFile(path), QByteArray::fromStdString(bytes));
    else if (exists)
        QCOMPARE(ReadFile(path), old);
    else
        QVERIFY(!QFile::exists(path));
    if (exists)
        QCOMPARE(ModeOf(path), 0640);
    // A single name, or none for a failed new file, shows that the partly written data was
    // removed.
    QCOMPARE(Listing(dir->path()), exists || saved ? QStringList{"doc.txt"} : QStringList{});
}

void TestSaveFailures::permissions_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode"); // -1: no file yet
    QTest::addColumn<bool>("saved");

    // Renaming a new file over this one would succeed, as that needs only folder permission. The
    // row demands that the file's own 0444 still counts.
    QTest::newRow("read-only file, writable folder: refused") << 0755 << 0444 << false;
    QTest::newRow("read-only file, read-only folder: refused") << 0555 << 0444 << false;
    QTest::newRow("new file, read-only folder: refused") << 0555 << -1 << false;
    // Nothing can be created or renamed in a 0555 folder, so the bytes have to go into the
    // existing file.
    QTest::newRow("writable file, read-only folder: saved in place") << 0555 << 0644 << true;
    QTest::newRow("writable file, writable folder: saved") << 0755 << 0600 << true;
    QTest::newRow("new file, writable folder: saved") << 0755 << -1 << true;
}

void TestSaveFailures::permissions()
{
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(bool, saved);

    const QString folder = dir->filePath("folder");
    const QString path = folder + "/doc.txt";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(GiveAway(folder));
    if (fileMode >= 0) {
        QVERIFY(WriteFile(path, "old"));
        QVERIFY(GiveAway(path));
        QCOMPARE(::chmod(Native(path).constData(), mode_t(fileMode)), 0);
    }
    // The folder's mode is set after the file exists, since 0555 would keep an ordinary user from
    // creating it.
    QCOMPARE(::chmod(Native(folder).constData(), mode_t(folderMode)), 0);

    const std::string got = AsNobody([&] { return Save(path, "new"); });
    // A refusal has to surface as EFCreateError, that is before writing begins, and its text
    // carries the path as the caller gave it.
    QCOMPARE(QByteArray::fromStdString(got),
             saved ? QByteArray("saved")
                   : QByteArray::fromStdString("EFCreateError: " + texts::CannotCreateFile(path.toStdString())));

    // ReadFile's "<missing>" stands for an absent file: with fileMode -1 and saved false, both
    // conditions fail and that text is expected.
    QCOMPARE(ReadFile(path), QByteArray(saved ? "new" : fileMode >= 0 ? "old" : "<missing>"));
    if (fileMode >= 0)
        QCOMPARE(ModeOf(path), fileMode);
    QCOMPARE(Listing(folder), fileMode >= 0 || saved ? QStringList{"doc.txt"} : QStringList{});
}

void TestSaveFailures::cannotCreate_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("missing folder") << "missing folder";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a named pipe") << "fifo";
    QTest::newRow("empty path") << "empty";
    // Expected: refused, both links kept.
    // Buggy: the link was replaced by a regular file holding the text.
    QTest::newRow("symbolic link loop") << "loop";
}

void TestSaveFailures::cannotCreate()
{
    QFETCH(QString, kind);

    // The "empty" row has no branch below, so the path simply stays an empty string.
    QString path;
    if (kind == "missing folder")
        path = dir->filePath("no such folder/doc.txt");
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(path = dir->filePath("doc.txt")));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(Native(path = dir->filePath("doc.txt")).constData(), 0644), 0);
    else if (kind == "loop") {
        // A link's text is resolved from the link's own folder, so a.txt leads to b.txt and back
        // to a.txt without reaching a file.
        QCOMPARE(::symlink("b.txt", Native(path = dir->filePath("a.txt")).constData()), 0);
        QCOMPARE(::symlink("a.txt", Native(dir->filePath("b.txt")).constData()), 0);
    }
    const QStringList before = Listing(dir->path());

    // This save runs as the current user, root or not, because none of these refusals depends on
    // permission bits.
    QCOMPARE(QByteArray::fromStdString(Save(path, "new")),
             QByteArray::fromStdString("EFCreateError: " + texts::CannotCreateFile(path.toStdString())));
    QCOMPARE(Listing(dir->path()), before);
    // Equal listings prove only that the names survived. A link replaced by a regular file keeps
    // its name, so the type is checked as well.
    for (const QString& name : before)
        if (kind == "loop")
            QVERIFY2(QFileInfo(dir->filePath(name)).isSymLink(), qPrintable(name));
}

void TestSaveFailures::longestNames_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("exists");

    // Expected: any name the file system takes can be saved.
    // Buggy: names over 247 bytes failed, the temporary file's name being too long.
    QTest::newRow("200 bytes, new") << 200 << false;
    // 255 bytes is the usual limit for one name on Linux file systems. At 248, adding even eight
    // characters for a temporary name would exceed it.
    QTest::newRow("248 bytes, new") << 248 << false;
    QTest::newRow("255 bytes, new") << 255 << false;
    QTest::newRow("255 bytes, old") << 255 << true;
}

void TestSaveFailures::longestNames()
{
    QFETCH(int, length);
    QFETCH(bool, exists);

    // The suffix takes 4 of the bytes: length 255 gives 251 letters plus ".txt". The letters are
    // ASCII, so characters and bytes agree.
    const QString name = QString(length - 4, u'n') + ".txt";
    const QString path = dir->filePath(name);
    if (exists) {
        QVERIFY(WriteFile(path, "old"));
        QCOMPARE(::chmod(Native(path).constData(), 0640), 0);
    }
    QCOMPARE(QByteArray::fromStdString(Save(path, "new")), QByteArray("saved"));
    QCOMPARE(ReadFile(path), QByteArray("new"));
    if (exists)
        QCOMPARE(ModeOf(path), 0640);
    QCOMPARE(Listing(dir->path()), QStringList{name});
}

void TestSaveFailures::symbolicLinks_data()
{
    QTest::addColumn<QString>("link");   // in the test folder
    QTest::addColumn<QString>("points"); // what the link holds
    QTest::addColumn<QString>("target"); // the file it comes to, in the test folder
    QTest::addColumn<bool>("exists");

    QTest::newRow("relative link") << "link.txt"
                                   << "real.txt"
                                   << "real.txt" << true;
    // The temporary folder's path is not known here, so %1 holds its place until symbolicLinks()
    // fills it in.
    QTest::newRow("absolute link") << "link.txt"
                                   << "%1/real.txt"
                                   << "real.txt" << true;
    QTest::newRow("link into another folder") << "link.txt"
                                              << "other/real.txt"
                                              << "other/real.txt" << true;
    // "../real.txt" counts from other/, where the link lies. Resolving it from the current
    // directory or the test folder would miss the target.
    QTest::newRow("link from another folder") << "other/link.txt"
                                              << "../real.txt"
                                              << "real.txt" << true;
    QTest::newRow("link to a link") << "link.txt"
                                    << "middle.txt"
                                    << "real.txt" << true;
    QTest::newRow("dangling link: target made") << "link.txt"
                                                << "real.txt"
                                                << "real.txt" << false;
}

void TestSaveFailures::symbolicLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, points);
    QFETCH(QString, target);
    QFETCH(bool, exists);

    points.replace("%1", dir->path());
    QVERIFY(QDir().mkpath(dir->filePath("other")));
    const QString targetPath = dir->filePath(target);
    if (exists) {
        QVERIFY(WriteFile(targetPath, "old"));
        QCOMPARE(::chmod(Native(targetPath).constData(), 0640), 0);
    }
    if (points == "middle.txt")
        QCOMPARE(::symlink("real.txt", Native(dir->filePath("middle.txt")).constData()), 0);
    const QString linkPath = dir->filePath(link);
    QCOMPARE(::symlink(Native(points).constData(), Native(linkPath).constData()), 0);
    // Both folders are listed, because a temporary file could be left beside the link or beside
    // its target.
    const QStringList before = Listing(dir->path()), beforeOther = Listing(dir->filePath("other"));

    QCOMPARE(QByteArray::fromStdString(Save(linkPath, "new")), QByteArray("saved"));

    QVERIFY(QFileInfo(linkPath).isSymLink());
    // readlink adds no terminator. The zeroed buffer and the one byte held back from it keep the
    // result a valid string.
    char held[4096] = {};
    QVERIFY(::readlink(Native(linkPath).constData(), held, sizeof held - 1) > 0);
    QCOMPARE(QString::fromLocal8Bit(held), points);
    QVERIFY(!QFileInfo(targetPath).isSymLink());
    QCOMPARE(ReadFile(targetPath), QByteArray("new"));
    if (exists) {
        QCOMPARE(ModeOf(targetPath), 0640);
        QCOMPARE(Listing(dir->path()), before);
        QCOMPARE(Listing(dir->filePath("other")), beforeOther);
    } else {
        // The dangling row starts without real.txt, so the earlier listing cannot serve; the save
        // must add exactly that name.
        QCOMPARE(Listing(dir->path()), QStringList({"link.txt", "other", "real.txt"}));
    }
}

void TestSaveFailures::modesKept_data()
{
    QTest::addColumn<int>("mode"); // -1: a new file
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("expected");

    QTest::newRow("0600 kept") << 0600 << 022 << 0600;
    QTest::newRow("0640 kept") << 0640 << 022 << 0640;
    // A replacement file created under umask 077 would come out as 0700 at most, so the old mode
    // has to be restored explicitly.
    QTest::newRow("0755 kept") << 0755 << 077 << 0755;
    QTest::newRow("0666 kept whatever the umask") << 0666 << 077 << 0666;
    // A new file starts from 0666 less the umask bits: 022 leaves 0644, and 027 in the next row
    // leaves 0640.
    QTest::newRow("new file, umask 022: 0644") << -1 << 022 << 0644;
    QTest::newRow("new file, umask 027: 0640") << -1 << 027 << 0640;
}

void TestSaveFailures::modesKept()
{
    QFETCH(int, mode);
    QFETCH(int, umask);
    QFETCH(int, expected);

    const QString path = dir->filePath("doc.txt");
    if (mode >= 0) {
        QVERIFY(WriteFile(path, "old"));
        QCOMPARE(::chmod(Native(path).constData(), mode_t(mode)), 0);
    }
    // The umask belongs to the whole process. It is put back before the first check, since a
    // failing QCOMPARE returns at once and would leak it into later tests.
    const mode_t previous = ::umask(mode_t(umask));
    const std::string got = Save(path, "new");
    ::umask(previous);

    QCOMPARE(QByteArray::fromStdString(got), QByteArray("saved"));
    QCOMPARE(ReadFile(path), QByteArray("new"));
    QCOMPARE(ModeOf(path), expected);
    QCOMPARE(Listing(dir->path()), QStringList{"doc.txt"});
}

void TestSaveFailures::ownerKept()
{
    if (!RunAsRoot())
        QSKIP("saving someone else's file as its owner needs root");
    const QString path = dir->filePath("doc.txt");
    QVERIFY(WriteFile(path, "old"));
    QCOMPARE(::chown(Native(path).constData(), kNobody, kNobody), 0);

    // Here root does the saving, so a replacement file would belong to root unless its ownership
    // were handed back.
    QCOMPARE(QByteArray::fromStdString(Save(path, "new")), QByteArray("saved"));
    struct stat info {};
    QCOMPARE(::stat(Native(path).constData(), &info), 0);
    QCOMPARE(info.st_uid, kNobody);
    QCOMPARE(info.st_gid, gid_t(kNobody));
    QCOMPARE(ReadFile(path), QByteArray("new"));
}

void TestSaveFailures::fileKeptWhole_data()
{
    QTest::addColumn<int>("folderMode"); // of a folder with the file's owner
    QTest::addColumn<bool>("rootsFile"); // else nobody's, who saves it
    QTest::addColumn<bool>("hardLink");  // a second name, second.txt
    QTest::addColumn<bool>("attribute"); // user.origin

    // Expected: the file stays root's, its second name and its attribute see the new text.
    // Buggy: it became nobody's, second.txt kept the old text, the attribute was gone.
    QTest::newRow("root's 0666 file, hard-linked, with an attribute, in a 0777 folder") << 0777 << true << true << true;
    QTest::newRow("root's 0666 file in a 0777 folder") << 0777 << true << false << false;
    // Expected: saved in place. Buggy: the rename was refused, "Cannot create file".
    QTest::newRow("root's 0666 file in a sticky folder") << 01777 << true << false << false;
    // Both names share one inode. Renaming a new file over doc.txt would split them and leave
    // second.txt with the old text.
    QTest::newRow("own hard-linked file") << 0755 << false << true << false;
    QTest::newRow("own file with an attribute") << 0755 << false << false << true;
}

// Owner, group, mode, extended attributes and hard links outlive a save by another user, on
// a file system of the test's own that takes user attributes.
void TestSaveFailures::fileKeptWhole()
{
    QFETCH(int, folderMode);
    QFETCH(bool, rootsFile);
    QFETCH(bool, hardLink);
    QFETCH(bool, attribute);

    if (!RunAsRoot())
        QSKIP("files of another user need root");
    const QString folder = dir->filePath("disk");
    QVERIFY(QDir().mkpath(folder));
    // An empty result means the mount worked; otherwise the text is the reason shown for the skip.
    const QString why = MountExt2(dir->filePath("disk.img"), folder, 1024 * 1024);
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    // Recorded straight after the mount, so cleanup() detaches it even if the next check fails.
    mounted = folder;
    const uid_t owner = rootsFile ? 0 : kNobody;
    const QString path = folder + "/doc.txt", second = folder + "/second.txt";
    QVERIFY(WriteFile(path, "old"));
    QCOMPARE(::chown(Native(path).constData(), owner, owner), 0);
    QCOMPARE(::chmod(Native(path).constData(), 0666), 0);
    if (hardLink)
        QCOMPARE(::link(Native(path).constData(), Native(second).constData()), 0);
    if (attribute)
        QCOMPARE(::setxattr(Native(path).constData(), "user.origin", "kept", 4, 0), 0);
    // Done after mounting, so it changes the root folder of the mounted file system and not the
    // directory hidden beneath it.
    QCOMPARE(::chown(Native(folder).constData(), owner, owner), 0);
    QCOMPARE(::chmod(Native(folder).constData(), mode_t(folderMode)), 0);

    QCOMPARE(QByteArray::fromStdString(AsNobody([&] { return Save(path, "new"); })), QByteArray("saved"));

    QCOMPARE(ReadFile(path), QByteArray("new"));
    struct stat info {};
    QCOMPARE(::stat(Native(path).constData(), &info), 0);
    QCOMPARE(info.st_uid, owner);
    QCOMPARE(info.st_gid, gid_t(owner));
    QCOMPARE(ModeOf(path), 0666);
    // A link count of 2 shows that both names still lead to the same inode.
    QCOMPARE(int(info.st_nlink), hardLink ? 2 : 1);
    if (hardLink)
        QCOMPARE(ReadFile(second), QByteArray("new"));
    if (attribute) {
        // The attribute was stored as 4 bytes without a terminator; the zeroed buffer supplies one
        // for the comparison.
        char value[16] = {};
        QCOMPARE(::getxattr(Native(path).constData(), "user.origin", value, sizeof value), ssize_t(4));
        QCOMPARE(QByteArray(value), QByteArray("kept"));
    }
    QCOMPARE(Listing(folder), hardLink ? QStringList({"doc.txt", "second.txt"}) : QStringList{"doc.txt"});
}

void TestSaveFailures::longestPath_data()
{
    QTest::addColumn<bool>("exists");

    // Expected: saved. Buggy: "Cannot create file", the temporary file's path being too long.
    QTest::newRow("4,090-byte path, new file") << false;
    QTest::newRow("4,090-byte path, old file") << true;
}

void TestSaveFailures::longestPath()
{
    QFETCH(bool, exists);

    const QString name = "doc.txt";
    // Linux limits a path to 4096 bytes including the terminator, so 4090 is valid but leaves no
    // room for a noticeably longer sibling name.
    const int length = 4090;
    QString folder = dir->path();
    while (folder.size() < length - 1 - name.size()) {
        // The folder must reach 4082 characters: 4090 less a slash and the 7 of "doc.txt". From a
        // 20-character start, sixteen steps of 251 give 4036; then room is 45, and the slash plus
        // 45 letters make 4082. The cap of 250 keeps each part below the name limit.
        const qsizetype room = length - 1 - name.size() - folder.size() - 1;
        folder += "/" + QString(std::min<qsizetype>(room, 250), u'f');
        QCOMPARE(::mkdir(Native(folder).constData(), 0755), 0);
    }
    const QString path = folder + "/" + name;
    QCOMPARE(path.size(), length);
    if (exists) {
        QVERIFY(WriteFile(path, "old"));
        QCOMPARE(::chmod(Native(path).constData(), 0640), 0);
    }

    QCOMPARE(QByteArray::fromStdString(Save(path, "new")), QByteArray("saved"));
    QCOMPARE(ReadFile(path), QByteArray("new"));
    if (exists)
        QCOMPARE(ModeOf(path), 0640);
    QCOMPARE(Listing(folder), QStringList{name});
}

// A file whose file system cannot sync it: what was written is saved.
// Expected: saved. Buggy: fsync's EINVAL was taken for a failure, "Failed to Save Stream".
void TestSaveFailures::unsyncableFile()
{
    // Writing to /proc/self/comm renames the running process, so a child takes the new name
    // instead of the test program.
    const std::string got = InChild([] {
        const std::string report = Save("/proc/self/comm", "renamed");
        return report + ", " + ReadFile("/proc/self/comm").toStdString();
    });
    // The kernel appends the newline when comm is read; it was not part of the saved text.
    QCOMPARE(QByteArray::fromStdString(got), QByteArray("saved, renamed\n"));
}

// Without /proc a file without a name cannot always be named: the save still works.
// Expected: saved. Buggy: every save failed.
void TestSaveFailures::withoutProc()
{
    if (!RunAsRoot())
        QSKIP("a mount namespace without /proc needs root");
    const QString old = dir->filePath("old.txt"), fresh = dir->filePath("new.txt");
    QVERIFY(WriteFile(old, "old"));
    QVERIFY(GiveAway(old));
    QVERIFY(GiveAway(dir->path()));
    const std::string got = InChild([&]() -> std::string {
        // Making the mounts private, recursively, keeps the unmounting below from spreading to the
        // rest of the system. Problems travel back as text beginning "<skip: ", which the test
        // function turns into a QSKIP.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("<skip: no mount namespace of our own: ") + std::strerror(errno) + ">";
        // Several mounts can be stacked on /proc, so they are peeled off until /proc/self is gone.
        while (::access("/proc/self", F_OK) == 0)
            if (::umount2("/proc", MNT_DETACH) != 0)
                return std::string("<skip: /proc cannot be unmounted: ") + std::strerror(errno) + ">";
        // The change of user comes last, because unshare and umount2 need root.
        return AsNobody([&] {
            // One save replaces an existing file and the other creates one, so both routes are
            // tried without /proc.
            const std::string report = Save(old, "new");
            return report + ", " + Save(fresh, "new");
        });
    });
    if (got.starts_with("<skip: "))
        QSKIP(got.c_str());
    QCOMPARE(QByteArray::fromStdString(got), QByteArray("saved, saved"));
    QCOMPARE(ReadFile(old), QByteArray("new"));
    QCOMPARE(ReadFile(fresh), QByteArray("new"));
    QCOMPARE(Listing(dir->path()), QStringList({"new.txt", "old.txt"}));
}

void TestSaveFailures::windowKeepsEdits_data()
{
    QTest::addColumn<bool>("toolButton");

    QTest::newRow("File > Save") << false;
    QTest::newRow("Save tool button") << true;
}

// Saving onto a read-only file: the error box, and the edits are still there to save elsewhere.
void TestSaveFailures::windowKeepsEdits()
{
    QFETCH(bool, toolButton);

    const QString path = dir->filePath("locked.txt");
    QVERIFY(WriteFile(path, "old"));
    QVERIFY(GiveAway(path));
    QCOMPARE(::chmod(Native(path).constData(), 0444), 0);
    // The answer for the open dialog is queued before MenuOpenClick() asks for it.
    modal->Files.push_back({true, path.toStdString(), 3});
    frmMain->MenuOpenClick(nullptr);
    TfrmEdit* child = frmMain->ActiveDocument();
    QCOMPARE(child->PathName, path.toStdString());
    // Typing into the editor marks the document as modified, the state that has to survive the
    // failed save.
    child->Editor->SetSelTextBuf("new ");

    // The messages and the editor's state after the click exist where the save ran, so they are
    // gathered there into one string and compared outside.
    const std::string got = AsNobody([&] {
        // The button sits on the main window and the menu item on the document window; both must
        // give the same report.
        if (toolButton)
            frmMain->SaveButton->Click();
        else
            child->MenuSave->Click();
        std::string report = std::to_string(modal->Messages.size()) + " message(s)";
        for (const ShownMessage& m : modal->Messages) {
            report += "\ntype " + std::to_string(int(m.Type)) + "\ncaption " + m.Caption + "\ntext " + m.Text;
            for (const std::string& b : m.Buttons)
                report += "\nbutton " + b;
        }
        report += child->Editor->Modified() ? "\nmodified" : "\nnot modified";
        report += "\npath " + child->PathName;
        return report;
    });
    // The box shows the exception's text plus a full stop. "modified" and the unchanged path show
    // that the document still counts as unsaved under its old name.
    const std::string expected = "1 message(s)\ntype " + std::to_string(int(mtError)) + "\ncaption Tarvik\ntext " +
                                 texts::CannotCreateFile(path.toStdString()) + ".\nbutton OK\nmodified\npath " +
                                 path.toStdString();
    QCOMPARE(QByteArray::fromStdString(got), QByteArray::fromStdString(expected));
    QCOMPARE(ReadFile(path), QByteArray("old"));
    QCOMPARE(ModeOf(path), 0444);
    QCOMPARE(Listing(dir->path()), QStringList{"locked.txt"});
}

QTEST_MAIN(TestSaveFailures)
#include "tst_save_failures.moc"
