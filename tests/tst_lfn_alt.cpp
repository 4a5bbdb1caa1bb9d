/*
 * Builds a small tree of files, links and case variants in a temporary folder, then runs
 * FindLongName and ExpandLongPath over tables of paths and compares the results byte for byte.
 * initTestCase makes the tree and enters it, which the relative rows depend on; cleanupTestCase
 * goes back. The rows stay independent of the folder's random name, because inTree puts the real
 * path in only when a row runs. Paths are held as QByteArray or std::string, since one name in the
 * tree is not UTF-8.
 */
#include "modules/LFN_ALT.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Tree, under the temporary folder T:
//   .hidden
//   Web Sites/Index Page.htm
//   Web Sites/b.HTML
//   Web Sites/link.htm -> Index Page.htm
//   Web Sites/dangling -> nowhere
//   Sites -> Web Sites
//   case/A.txt, case/a.TXT
//   case/\xC4.txt (a Latin-1 byte, not UTF-8)
class TestLfnAlt : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void findLongName_data();
    void findLongName();
    void expandLongPath_data();
    void expandLongPath();

private:
    // Deletes the tree when the test object is destroyed, so after cleanupTestCase has left the
    // folder.
    QTemporaryDir m_dir;
    std::string m_root;
    QString m_oldCurrent;
};

static bool makeFile(const std::string& path)
{
    // open takes the name as raw bytes, so "\xC4.txt" is created with exactly that byte.
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    return fd >= 0 && ::close(fd) == 0;
}

void TestLfnAlt::initTestCase()
{
    // A failed check in initTestCase makes Qt Test skip the test functions, so no row meets a
    // half-built tree.
    QVERIFY(m_dir.isValid());
    m_root = QFile::encodeName(m_dir.path()).toStdString();
    QVERIFY(makeFile(m_root + "/.hidden"));
    QCOMPARE(::mkdir((m_root + "/Web Sites").c_str(), 0755), 0);
    QVERIFY(makeFile(m_root + "/Web Sites/Index Page.htm"));
    QVERIFY(makeFile(m_root + "/Web Sites/b.HTML"));
    // The target is relative to the folder that holds the link, hence no "Web Sites/" in it.
    QCOMPARE(::symlink("Index Page.htm", (m_root + "/Web Sites/link.htm").c_str()), 0);
    // No "nowhere" is made: the link exists but following it fails, so a lookup must take the name
    // from the folder itself.
    QCOMPARE(::symlink("nowhere", (m_root + "/Web Sites/dangling").c_str()), 0);
    QCOMPARE(::symlink("Web Sites", (m_root + "/Sites").c_str()), 0);
    QCOMPARE(::mkdir((m_root + "/case").c_str(), 0755), 0);
    QVERIFY(makeFile(m_root + "/case/A.txt"));
    // Needs a file system that tells case apart; on one that does not, this would reopen A.txt and
    // still succeed.
    QVERIFY(makeFile(m_root + "/case/a.TXT"));
    QVERIFY(makeFile(m_root + "/case/\xC4.txt"));

    // Relative rows resolve against T.
    m_oldCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestLfnAlt::cleanupTestCase()
{
    QDir::setCurrent(m_oldCurrent);
    // QDir cannot name a file whose name is not UTF-8, so QTemporaryDir would leave it behind.
    ::unlink((m_root + "/case/\xC4.txt").c_str());
}

// In both tables a leading "T" in a path stands for the temporary folder.
static std::string inTree(const std::string& root, const QByteArray& path)
{
    // "T/case" becomes the root plus "/case". The conversion goes by length, so a NUL inside the
    // path survives. A relative row must not begin with a capital T, or it would be taken for the
    // folder.
    return path.startsWith('T') ? root + path.mid(1).toStdString() : path.toStdString();
}

void TestLfnAlt::findLongName_data()
{
    QTest::addColumn<QByteArray>("path");
    // The last component's name as stored on disk, without its folder; empty when nothing is
    // found.
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("T/Web Sites") << QByteArray("T/Web Sites") << QByteArray("Web Sites");
    QTest::newRow("T/web SITES") << QByteArray("T/web SITES") << QByteArray("Web Sites");
    QTest::newRow("T/Web Sites/missing") << QByteArray("T/Web Sites/missing") << QByteArray("");
    // After the trailing '/' the last component is empty, so there is no name to find; "/" gives
    // the same.
    QTest::newRow("T/Web Sites/ trailing") << QByteArray("T/Web Sites/") << QByteArray("");
    QTest::newRow("/") << QByteArray("/") << QByteArray("");
    QTest::newRow("bare name, relative") << QByteArray("Web Sites") << QByteArray("Web Sites");
    // A pattern counts in the last component only: W* would fit Web Sites, but as a folder it
    // finds nothing.
    QTest::newRow("T/W*/Index Page.htm") << QByteArray("T/W*/Index Page.htm") << QByteArray("");
    // The folder part is resolved too, so a wrong-case folder still finds its entries.
    QTest::newRow("T/web sites/Index Page.htm")
        << QByteArray("T/web sites/Index Page.htm") << QByteArray("Index Page.htm");
    QTest::newRow("T/WEB SITES/index page.HTM")
        << QByteArray("T/WEB SITES/index page.HTM") << QByteArray("Index Page.htm");
    QTest::newRow("T/web sites/*.htm") << QByteArray("T/web sites/*.htm") << QByteArray("Index Page.htm");
    QTest::newRow("T/nofolder/x") << QByteArray("T/nofolder/x") << QByteArray("");
    QTest::newRow("T/sites/LINK.HTM: through a folder link")
        << QByteArray("T/sites/LINK.HTM") << QByteArray("link.htm");
    QTest::newRow("T/SITES: the link's own name") << QByteArray("T/SITES") << QByteArray("Sites");
    // The part before the first '/' is used as given, as ExpandLongPath leaves it.
    QTest::newRow("relative: web sites/index page.htm") << QByteArray("web sites/index page.htm") << QByteArray("");
    QTest::newRow("relative: Web Sites/index page.htm")
        << QByteArray("Web Sites/index page.htm") << QByteArray("Index Page.htm");
    // Index Page.htm and link.htm both match; 'I' (49 hex) sorts before 'l' (6C), so the first is
    // returned.
    QTest::newRow("T/Web Sites/*.htm") << QByteArray("T/Web Sites/*.htm") << QByteArray("Index Page.htm");
    QTest::newRow("T/Web Sites/?.HTML") << QByteArray("T/Web Sites/?.HTML") << QByteArray("b.HTML");
    // Plain names ignore ASCII case but patterns do not, so b.HTML is no match.
    QTest::newRow("T/Web Sites/*.html (case-sensitive)") << QByteArray("T/Web Sites/*.html") << QByteArray("");
    // '.' (2E hex) sorts before the letters that start the other names, so .hidden comes first
    // once it counts as a match.
    QTest::newRow("T/* matches a leading dot") << QByteArray("T/*") << QByteArray(".hidden");
    QTest::newRow("T/Web Sites/DANGLING") << QByteArray("T/Web Sites/DANGLING") << QByteArray("dangling");
    QTest::newRow("T/Web Sites/dangling") << QByteArray("T/Web Sites/dangling") << QByteArray("dangling");
    // A.txt sorts earlier ('A' is 41 hex, 'a' is 61) and matches without case, yet the exact name
    // wins.
    QTest::newRow("exact beats first in byte order") << QByteArray("T/case/a.TXT") << QByteArray("a.TXT");
    // Neither stored name is exactly a.txt, so byte order decides between the two.
    QTest::newRow("case variants: first in byte order") << QByteArray("T/case/a.txt") << QByteArray("A.txt");
    // E4 is the Latin-1 small letter for C4, but only ASCII letters are folded.
    QTest::newRow("non-ASCII bytes compare exactly") << QByteArray("T/case/\xE4.TXT") << QByteArray("");
    QTest::newRow("non-ASCII byte, ASCII case folded") << QByteArray("T/case/\xC4.TXT") << QByteArray("\xC4.txt");
    // The length 14 counts the 12 bytes of "T/case/A.txt", the NUL and the x. Without it the array
    // would end at the NUL and the row would find A.txt.
    QTest::newRow("embedded NUL") << QByteArray("T/case/A.txt\0x", 14) << QByteArray("");
}

void TestLfnAlt::findLongName()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(FindLongName(inTree(m_root, path))), expected);
}

void TestLfnAlt::expandLongPath_data()
{
    QTest::addColumn<QByteArray>("path");
    // Written with a leading T as well; expandLongPath passes both columns through inTree.
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("notes.txt") << QByteArray("notes.txt") << QByteArray("notes.txt");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
    QTest::newRow("/") << QByteArray("/") << QByteArray("/");
    QTest::newRow("T/web sites/index page.HTM")
        << QByteArray("T/web sites/index page.HTM") << QByteArray("T/Web Sites/Index Page.htm");
    QTest::newRow("T/Web Sites/ keeps the trailing /") << QByteArray("T/Web Sites/") << QByteArray("T/Web Sites/");
    // A missing entry keeps its name.
    QTest::newRow("T/web sites/new.html") << QByteArray("T/web sites/new.html") << QByteArray("T/Web Sites/new.html");
    QTest::newRow("T/NoFolder/new.html") << QByteArray("T/NoFolder/new.html") << QByteArray("T/NoFolder/new.html");
    QTest::newRow("T/Web Sites/*.htm") << QByteArray("T/Web Sites/*.htm") << QByteArray("T/Web Sites/Index Page.htm");
    QTest::newRow("T/Web Sites/*.xyz keeps the pattern")
        << QByteArray("T/Web Sites/*.xyz") << QByteArray("T/Web Sites/*.xyz");
    // W* fits Web Sites alone at the top of the tree; x does not exist in it and so stays.
    QTest::newRow("T/W*/x: folder pattern found, x kept") << QByteArray("T/W*/x") << QByteArray("T/Web Sites/x");
    QTest::newRow("T/Web Sites/LINK.HTM: the link's own name")
        << QByteArray("T/Web Sites/LINK.HTM") << QByteArray("T/Web Sites/link.htm");
    QTest::newRow("T/SITES/index page.htm: a folder link keeps its name")
        << QByteArray("T/SITES/index page.htm") << QByteArray("T/Sites/Index Page.htm");
    // "nowhere" is only the target text of the dangling link, not an entry of the folder, so
    // NOWHERE matches nothing.
    QTest::newRow("T/web sites/NOWHERE/x.htm: missing folder, names kept")
        << QByteArray("T/web sites/NOWHERE/x.htm") << QByteArray("T/Web Sites/NOWHERE/x.htm");
    QTest::newRow("T//CASE//A.TXT: empty components kept")
        << QByteArray("T//CASE//A.TXT") << QByteArray("T//case//A.txt");
    QTest::newRow("relative: Web Sites/INDEX PAGE.htm")
        << QByteArray("Web Sites/INDEX PAGE.htm") << QByteArray("Web Sites/Index Page.htm");
    QTest::newRow("relative: ./case/A.TXT") << QByteArray("./case/A.TXT") << QByteArray("./case/A.txt");
    // The first component is never looked up and the lookups beneath it use
    // it as given, so on Linux a wrong-case one hides the entries below.
    QTest::newRow("relative: web sites/INDEX PAGE.htm")
        << QByteArray("web sites/INDEX PAGE.htm") << QByteArray("web sites/INDEX PAGE.htm");
    // From the root: every component of the temporary folder's own path given upper-cased.
    const QByteArray root = QByteArray::fromStdString(m_root);
    // Both values begin with '/', so inTree leaves them as they are.
    QTest::newRow("absolute, all upper-cased")
        << (root.toUpper() + "/WEB SITES/INDEX PAGE.HTM") << (root + "/Web Sites/Index Page.htm");
}

void TestLfnAlt::expandLongPath()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, expected);
    QCOMPARE(QByteArray::fromStdString(ExpandLongPath(inTree(m_root, path))),
             QByteArray::fromStdString(inTree(m_root, expected)));
}

// Creates a QCoreApplication only, so the test runs without a display.
QTEST_GUILESS_MAIN(TestLfnAlt)
#include "tst_lfn_alt.moc"
